// Saving a TarnoDocument: the bytes as read when nothing changed, else the
// text converted by the writer of the requested type.

#include "Document/TarnoDocument.h"

#include "Document/DocumentFileIO.h"
#include "Document/DocumentRoundtrip.h"
#include "Document/DocumentRtf.h"
#include "Document/FileFailures.h"
#include "Document/Markdown/MarkdownPictures.h"
#include "Document/Markdown/MarkdownWriter.h"
#include "Document/ModelFromFile.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/CanonicalText.h"
#include "Document/Text/DisplayOnlyText.h"
#include "Document/Text/FaceSubstitutes.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextCopy.h"
#include "Platform/ActivityLabel.h"
#include "Platform/ContentType.h"
#include "Platform/WordDocumentConverter.h"
#include "TarnoEngine/DocxFontTable.h"
#include "TarnoEngine/DocxListDefinitions.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/ODTWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>

#include <cerrno>
#include <mutex>

#include <unistd.h>

namespace tarno {

namespace {

// What every save reads, wherever it comes from.
struct SaveSource
{
    const QTextDocument& text;
    const std::optional<RichDocument>& richDocument;
    // richDocument's body is to be read from originalData.
    bool bodyInOriginal;
    // The model when richDocument is none.
    const std::shared_ptr<ModelFromFile>& modelFromFile;
    const std::shared_ptr<const Bytes>& originalData;
    const std::optional<QString>& originalType;
    qint64 changeCount;
    const QString& lineEnding;
    const HeaderFooterTexts& zones;
    // The document's page; written when the file had one or it differs from
    // the default page.
    const PageSetup& page;
};

Bytes bytesOf(const QByteArray& data)
{
    return Bytes(data.begin(), data.end());
}

bool hasDisplayOnlyText(const QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (isDisplayOnly(it.fragment().charFormat()))
                return true;
        }
    }
    return false;
}

// The opened model with the body it let go after opening, read again from
// the bytes it came from. A body that cannot be read again (the file's rest
// was damaged) leaves the text alone to say what the body holds.
std::optional<RichDocument> modelWithBodyReadAgain(const SaveSource& source)
{
    if (!source.richDocument || !source.bodyInOriginal || !source.originalData)
        return std::nullopt;
    RichDocument model = *source.richDocument;
    try {
        model.blocks = DocxParser::parse(source.originalData).blocks;
    } catch (const std::exception&) {
        model.blocks.clear();
    }
    return model;
}

// The package of the model, naming its faces with what is known of them in
// the font table a DOCX writes where the file had none to keep (a new
// document, one opened from another format).
Bytes docxWithFaces(const RichDocument& model, DocxListDefinitions lists = DocxListDefinitions::shared)
{
    std::vector<FontFaceDescription> faces;
    if (!docx::keepsFontTable(model)) {
        for (const std::string& name : docx::namedFaces(model))
            faces.push_back(describedFace(QString::fromStdString(name)));
    }
    return docx::writeWithFaces(model, std::move(faces), lists);
}

Bytes write(const SaveSource& source, const ContentType& type)
{
    const ActivityScope activity(QStringLiteral("save-") +
                                 type.preferredFilenameExtension().value_or(QStringLiteral("file")));

    if (source.originalData && source.changeCount == 0 && source.originalType &&
        *source.originalType == type.identifier())
        return *source.originalData;

    // Line numbers of a code listing are for display only: no save may
    // carry them, so the converters get a copy without them.
    std::unique_ptr<QTextDocument> withoutDisplayOnly;
    const QTextDocument& text = [&]() -> const QTextDocument& {
        if (!hasDisplayOnlyText(source.text))
            return source.text;
        withoutDisplayOnly = cloneWithUnplacedNotes(source.text);
        removeDisplayOnly(*withoutDisplayOnly);
        return *withoutDisplayOnly;
    }();
    const auto converted = [&] {
        // The opened model gives the text what it cannot hold itself.
        const std::optional<RichDocument> readAgain = modelWithBodyReadAgain(source);
        const RichDocument* previous = readAgain              ? &*readAgain
                                       : source.richDocument  ? &*source.richDocument
                                       : source.modelFromFile ? source.modelFromFile->model()
                                                              : nullptr;
        RichDocument model = DocumentRoundtrip::richDocument(text, previous, source.page);
        DocumentRoundtrip::applyHeaderFooterTexts(model, source.zones, previous);
        if (model.pageSetup || source.page != PageSetup{})
            model.pageSetup = source.page;
        return model;
    };
    if (type == ContentType::docx())
        return docxWithFaces(converted());
    // A .doc goes through the DOCX the suite reads whole, as it was read:
    // its RTF would lose the drawings' places, the embedded objects and
    // every shape RTF has no word for. Its lists are numbered in the one
    // form the suite's export keeps.
    if (type == ContentType::doc()) {
        const Bytes docx = docxWithFaces(converted(), DocxListDefinitions::ownPerList);
        return bytesOf(WordDocumentConverter().docxToDoc(
            QByteArray(reinterpret_cast<const char*>(docx.data()), qsizetype(docx.size()))));
    }
    if (type == ContentType::odt())
        return ODTWriter::writeToData(converted());
    if (type == ContentType::rtf()) {
        // The first section's columns and note numbering are the opened
        // model's; the later ones' are on their breaks in the text.
        if (!source.richDocument)
            return bytesOf(writeRtfText(text, source.zones, source.page));
        const RichDocument& opened = *source.richDocument;
        return bytesOf(writeRtfText(text, source.zones, source.page, opened.columns, opened.footnoteNumbering,
                                    opened.sectionFootnoteNumbering, opened.lineGrid));
    }
    if (type == ContentType::markdown())
        return bytesOf(MarkdownWriter::writeToData(text));

    QString plain = CanonicalText(text).text();
    if (source.lineEnding != QLatin1String("\n"))
        plain.replace(QLatin1Char('\n'), source.lineEnding);
    // An unpaired surrogate has no UTF-8 form; the encoder writes a
    // replacement character for it rather than dropping the text.
    return bytesOf(plain.toUtf8());
}

} // namespace

Bytes TarnoDocument::fileWrapper(const ContentType& contentType) const
{
    finishLoading();
    return write(SaveSource{*attributedText, richDocument, m_bodyInOriginal, m_modelFromFile, originalData,
                            originalType, changeCount, lineEnding, headerFooterTexts(), pageSetup()},
                 contentType);
}

struct DocumentSnapshot::Text
{
    TextCopy copy;
    std::once_flag made;
    std::unique_ptr<QTextDocument> document;
};

const QTextDocument& DocumentSnapshot::text() const
{
    std::call_once(m_text->made, [text = m_text.get()] { text->document = text->copy.document(); });
    return *m_text->document;
}

DocumentSnapshot TarnoDocument::snapshot() const
{
    finishLoading();
    DocumentSnapshot copy;
    copy.m_text = std::make_shared<DocumentSnapshot::Text>();
    copy.m_text->copy = TextCopy(*attributedText);
    // While the text is read elsewhere: what shares nothing with it.
    copy.m_richDocument = richDocument;
    copy.m_bodyInOriginal = m_bodyInOriginal;
    copy.m_modelFromFile = m_modelFromFile;
    copy.m_originalData = originalData;
    copy.m_originalType = originalType;
    copy.m_changeCount = changeCount;
    copy.m_lineEnding = lineEnding;
    copy.m_pageSetup = pageSetup();
    copy.m_text->copy.returned();
    // Copies, so that the zones may be written on another thread while
    // their editors go on; made once the text is back, since their formats
    // may be the text's very own.
    copy.m_zones = headerFooterTexts();
    for (auto& zone : copy.m_zones.texts) {
        if (zone)
            zone = cloneText(*zone);
    }
    return copy;
}

Bytes DocumentSnapshot::fileWrapper(const ContentType& contentType) const
{
    return write(SaveSource{text(), m_richDocument, m_bodyInOriginal, m_modelFromFile, m_originalData,
                            m_originalType, m_changeCount, m_lineEnding, m_zones, m_pageSetup},
                 contentType);
}

void DocumentSnapshot::writeFile(const QString& path, const ContentType& contentType) const
{
    const auto holdsPicture = [](const QTextDocument& text) {
        for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (isPicture(it.fragment().charFormat()))
                    return true;
            }
        }
        return false;
    };
    if (contentType != ContentType::markdown() || !holdsPicture(text())) {
        writeFileAtomically(path, fileWrapper(contentType));
        return;
    }
    std::unique_ptr<QTextDocument> withoutDisplayOnly;
    if (hasDisplayOnlyText(text())) {
        withoutDisplayOnly = cloneWithUnplacedNotes(text());
        removeDisplayOnly(*withoutDisplayOnly);
    }
    MarkdownPictureSink pictures(markdownPictureFolderName(path));
    const QString markdown =
        MarkdownWriter::write(withoutDisplayOnly ? *withoutDisplayOnly : text(), &pictures);
    writeMarkdownFile(path, markdown.toUtf8(), pictures.pictures());
}

void writeFileAtomically(const QString& path, const Bytes& data)
{
    const QString name = QFileInfo(path).fileName();
    const auto failed = [&name](int errorNumber, const QString& systemText) {
        return std::runtime_error(
            fileFailureText(errorNumber, FileAccess::writing, name, systemText).toStdString());
    };
    const QFileInfo info(path);
    if (info.isDir())
        throw failed(EISDIR, QString());
    // QSaveFile refuses a file it may not write with a sentence of its own,
    // which hides whether the file or the whole disk is read-only.
    if (info.exists() && ::access(QFile::encodeName(path).constData(), W_OK) != 0) {
        const int accessError = errno;
        throw failed(accessError, QString());
    }
    QSaveFile file(path);
    errno = 0;
    // Unbuffered, every byte reaches the system in the write below, where a
    // failure leaves its error number; buffered, the last of them would go
    // out only inside commit(), whose clean-up may change that number.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int openError = errno;
        throw failed(openError, file.errorString());
    }
    const qint64 written = file.write(reinterpret_cast<const char*>(data.data()), qint64(data.size()));
    if (written != qint64(data.size())) {
        // A write cut short by a full disk reports no error of the file's
        // own, only the system's error number.
        const int writeError = errno;
        throw failed(writeError, file.error() == QFileDevice::NoError ? QString() : file.errorString());
    }
    // Without commit() the new file is removed and the old one stays.
    errno = 0;
    if (!file.commit()) {
        const int commitError = errno;
        throw failed(commitError, file.errorString());
    }
}

} // namespace tarno
