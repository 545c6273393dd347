/*
 * Maps file names, MIME types and identifiers to content types, and tells whether one type is a
 * kind of another. A single constant table, built on first use, holds the known types; the named
 * accessors return references into it, the lookups return copies. Parents are kept as identifiers,
 * so conforms() climbs by looking them up in the table again. forFileName() asks the table first
 * and the Qt MIME database second, and can build a type the table lacks, tied to it by its
 * parents.
 */
#include "Platform/ContentType.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>

namespace tarno {

namespace {

ContentType make(const char* identifier, const char* mime, QStringList extensions, QStringList parents)
{
    return ContentType(QString::fromLatin1(identifier), QString::fromLatin1(mime), std::move(extensions),
                       std::move(parents));
}

// Every known type, parents before children where that matters to nobody:
// conformance walks identifiers, not positions.
const std::vector<ContentType>& table()
{
    // Each extension and each non-empty MIME name stands in one row, so the lookups, which take
    // the first match, do not depend on the order. The docx, doc and odt rows name no parents, so
    // those types conform to no broader one.
    static const std::vector<ContentType> types = {
        make("org.openxmlformats.wordprocessingml.document",
             "application/vnd.openxmlformats-officedocument.wordprocessingml.document", {"docx"}, {}),
        make("com.microsoft.word.doc", "application/msword", {"doc"}, {}),
        make("org.oasis-open.opendocument.text", "application/vnd.oasis.opendocument.text", {"odt"}, {}),
        make("public.rtf", "text/rtf", {"rtf"}, {"public.text"}),
        make("net.daringfireball.markdown", "text/markdown", {"md", "markdown"}, {"public.plain-text"}),
        make("public.text", "", {}, {"public.data"}),
        make("public.plain-text", "text/plain", {"txt", "text"}, {"public.text"}),
        make("public.source-code", "", {}, {"public.plain-text"}),
        make("public.script", "", {}, {"public.source-code"}),
        make("public.shell-script", "application/x-shellscript", {"sh", "command"}, {"public.script"}),
        make("public.swift-source", "text/x-swift", {"swift"}, {"public.source-code"}),
        make("public.c-source", "text/x-csrc", {"c"}, {"public.source-code"}),
        make("public.c-plus-plus-source", "text/x-c++src", {"cpp", "mm", "cc", "cxx"},
             {"public.source-code"}),
        make("public.objective-c-source", "text/x-objcsrc", {"m"}, {"public.source-code"}),
        make("public.assembly-source", "text/x-asm", {"s"}, {"public.source-code"}),
        make("public.c-header", "text/x-chdr", {"h"}, {"public.source-code"}),
        make("public.c-plus-plus-header", "text/x-c++hdr", {"hpp", "hh", "hxx"}, {"public.source-code"}),
        make("public.python-script", "text/x-python3", {"py"}, {"public.script"}),
        make("com.netscape.javascript-source", "text/javascript", {"js", "mjs"}, {"public.source-code"}),
        make("public.html", "text/html", {"html", "htm"}, {"public.text"}),
        make("public.xml", "application/xml", {"xml"}, {"public.text"}),
        make("public.json", "application/json", {"json"}, {"public.text"}),
        make("public.yaml", "application/yaml", {"yaml", "yml"}, {"public.text"}),
        make("public.css", "text/css", {"css"}, {"public.text"}),
        make("public.data", "application/octet-stream", {}, {}),
    };
    return types;
}

// The identifier must be in the table: running off the end of the loop is undefined behaviour, not
// an error return, so a new accessor needs its row.
const ContentType& known(const char* identifier)
{
    for (const ContentType& type : table()) {
        if (type.identifier() == QLatin1String(identifier))
            return type;
    }
    Q_UNREACHABLE();
}

} // namespace

ContentType::ContentType(QString identifier, QString mimeType, QStringList extensions, QStringList parents)
    : m_identifier(std::move(identifier)), m_mimeType(std::move(mimeType)),
      m_extensions(std::move(extensions)), m_parents(std::move(parents))
{
}

const ContentType& ContentType::docx()
{
    return known("org.openxmlformats.wordprocessingml.document");
}
const ContentType& ContentType::doc()
{
    return known("com.microsoft.word.doc");
}
const ContentType& ContentType::odt()
{
    return known("org.oasis-open.opendocument.text");
}
const ContentType& ContentType::rtf()
{
    return known("public.rtf");
}
const ContentType& ContentType::markdown()
{
    return known("net.daringfireball.markdown");
}
const ContentType& ContentType::text()
{
    return known("public.text");
}
const ContentType& ContentType::plainText()
{
    return known("public.plain-text");
}
const ContentType& ContentType::sourceCode()
{
    return known("public.source-code");
}
const ContentType& ContentType::script()
{
    return known("public.script");
}
const ContentType& ContentType::shellScript()
{
    return known("public.shell-script");
}
const ContentType& ContentType::swiftSource()
{
    return known("public.swift-source");
}
const ContentType& ContentType::cSource()
{
    return known("public.c-source");
}
const ContentType& ContentType::cPlusPlusSource()
{
    return known("public.c-plus-plus-source");
}
const ContentType& ContentType::objectiveCSource()
{
    return known("public.objective-c-source");
}
const ContentType& ContentType::assemblyLanguageSource()
{
    return known("public.assembly-source");
}
const ContentType& ContentType::html()
{
    return known("public.html");
}
const ContentType& ContentType::xml()
{
    return known("public.xml");
}
const ContentType& ContentType::json()
{
    return known("public.json");
}
const ContentType& ContentType::yaml()
{
    return known("public.yaml");
}

const std::vector<ContentType>& ContentType::readableContentTypes()
{
    // Not every row is listed: the Python script type, for one, is absent but conforms to
    // sourceCode() by way of script().
    static const std::vector<ContentType> types = {
        docx(),
        doc(),
        odt(),
        rtf(),
        markdown(),
        plainText(),
        sourceCode(),
        swiftSource(),
        cSource(),
        cPlusPlusSource(),
        objectiveCSource(),
        assemblyLanguageSource(),
        html(),
        xml(),
        json(),
        yaml(),
        shellScript(),
    };
    return types;
}

const std::vector<ContentType>& ContentType::writableContentTypes()
{
    static const std::vector<ContentType> types = {docx(), doc(), odt(), rtf(), markdown(), plainText()};
    return types;
}

std::optional<ContentType> ContentType::withIdentifier(const QString& identifier)
{
    // The match is exact, case included; conforms() relies on it to climb from parent to parent.
    for (const ContentType& type : table()) {
        if (type.identifier() == identifier)
            return type;
    }
    return std::nullopt;
}

std::optional<ContentType> ContentType::withMimeType(const QString& mimeType)
{
    // Abstract rows such as public.text have an empty MIME name, and an empty argument would match
    // the first of them.
    if (mimeType.isEmpty())
        return std::nullopt;
    for (const ContentType& type : table()) {
        if (type.mimeType() == mimeType)
            return type;
    }
    return std::nullopt;
}

ContentType ContentType::forFileName(const QString& fileName)
{
    // The last suffix counts, in lower case: Report.DOCX gives docx, archive.tar.gz gives gz.
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (!extension.isEmpty()) {
        // Coming first, the table decides for its own extensions, whatever the MIME database says
        // of them.
        for (const ContentType& type : table()) {
            if (type.filenameExtensions().contains(extension))
                return type;
        }
    }
    // Matching by extension looks at the name alone, so the file need not exist or be readable.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    // The default type means that nothing matched; such a name ends as public.data.
    if (mime.isValid() && !mime.isDefault()) {
        if (auto type = withMimeType(mime.name()))
            return *type;
        // A text type the table lacks (most programming languages): it is
        // text, and source code when the MIME database says so.
        QStringList parents;
        // So text/x-java becomes source code and text/csv plain text, while a type that is no
        // text, such as image/png, keeps an empty parent list.
        if (mime.inherits(QStringLiteral("text/plain"))) {
            const bool code = mime.name().startsWith(QLatin1String("text/x-")) ||
                              mime.name().startsWith(QLatin1String("application/x-"));
            parents.push_back(code ? QStringLiteral("public.source-code")
                                   : QStringLiteral("public.plain-text"));
        }
        QStringList suffixes = mime.suffixes();
        // The file's own extension goes to the front, where preferredFilenameExtension() takes it:
        // from jpg, jpeg, jpe, a name ending in jpeg makes jpeg, jpg, jpe.
        if (!extension.isEmpty() && suffixes.contains(extension)) {
            suffixes.removeAll(extension);
            suffixes.prepend(extension);
        }
        // The MIME name serves as the identifier too. withIdentifier() will not find it, but a
        // parent given above is a row of the table, so conforms() can climb from here.
        return ContentType(mime.name(), mime.name(), suffixes, parents);
    }
    return known("public.data");
}

std::optional<QString> ContentType::preferredFilenameExtension() const
{
    if (m_extensions.isEmpty())
        return std::nullopt;
    return m_extensions.front();
}

// Goes through the parents breadth first, and upwards only: a shell script conforms to plain text
// by way of script and source code, but plain text does not conform to a shell script. An
// identifier is compared before it is looked up, so even a parent without a row would count.
bool ContentType::conforms(const ContentType& other) const
{
    if (*this == other)
        return true;
    // The table is a tree of a few levels; a cap keeps a cycle harmless.
    QStringList pending = m_parents;
    for (int step = 0; step < 64 && !pending.isEmpty(); ++step) {
        const QString identifier = pending.takeFirst();
        if (identifier == other.identifier())
            return true;
        if (auto parent = withIdentifier(identifier))
            pending += parent->m_parents;
    }
    return false;
}

// Gives nothing for an abstract type, and nothing for a MIME name that the database on this system
// does not know.
std::optional<QMimeType> ContentType::qMimeType() const
{
    if (m_mimeType.isEmpty())
        return std::nullopt;
    const QMimeType mime = QMimeDatabase().mimeTypeForName(m_mimeType);
    if (!mime.isValid())
        return std::nullopt;
    return mime;
}

} // namespace tarno
