// Opening a file into a TarnoDocument: the size limit, the reader chosen by
// content type, and the fallback to the file's text.

#include "Document/TarnoDocument.h"

#include "Document/Code/CodeListing.h"
#include "Document/Code/LanguageSyntax.h"
#include "Document/Code/SyntaxHighlighter.h"
#include "Document/Code/SyntaxTheme.h"
#include "Document/DocumentFileIO.h"
#include "Document/DocumentRoundtrip.h"
#include "Document/DocumentRtf.h"
#include "Document/DocxPartReader.h"
#include "Document/FileFailures.h"
#include "Document/Html/HTMLImporter.h"
#include "Document/Markdown/MarkdownImporter.h"
#include "Document/ModelFromFile.h"
#include "Document/Preferences.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/CanonicalText.h"
#include "Document/Text/FaceSubstitutes.h"
#include "Document/Text/TextLoading.h"
#include "FormatKit/OOXMLArchive.h"
#include "Platform/ActivityLabel.h"
#include "Platform/ContentType.h"
#include "Platform/RtfReader.h"
#include "Platform/WordDocumentConverter.h"
#include "TarnoEngine/DocxFontTableParser.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/FileNameFields.h"
#include "TarnoEngine/ODTParser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextDocument>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string_view>

namespace tarno {

namespace {

// A long Markdown file opens with about this much of its source, a few
// pages, and reads the rest in parts of the second size, each appended in
// a turn of the main thread's event loop short enough not to hold up
// typing.
constexpr qsizetype markdownFirstPartCharacters = 24'000;
constexpr qsizetype markdownPartCharacters = 32'000;
// A DOCX file opens with about this many blocks of its body, and reads the
// rest in parts of the second size.
constexpr std::size_t docxFirstPartBlocks = 60;
constexpr std::size_t docxPartBlocks = 300;

enum class Format
{
    docx,
    odt,
    doc,
    rtf,
    markdown,
    html,
    text
};

Format formatFor(const ContentType& type)
{
    const QString extension = type.preferredFilenameExtension().value_or(QString());
    if (type == ContentType::docx())
        return Format::docx;
    if (type == ContentType::odt())
        return Format::odt;
    if (type == ContentType::doc())
        return Format::doc;
    if (type == ContentType::rtf())
        return Format::rtf;
    if (type == ContentType::markdown() || type.identifier() == QLatin1String("public.markdown") ||
        type.conforms(ContentType::markdown()) || extension == QLatin1String("md") ||
        extension == QLatin1String("markdown"))
        return Format::markdown;
    if (type.conforms(ContentType::html()) || extension == QLatin1String("html") ||
        extension == QLatin1String("htm"))
        return Format::html;
    return Format::text;
}

std::optional<QString> utf8Text(const Bytes& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text =
        decoder.decode(QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString requireUtf8Text(const Bytes& bytes)
{
    std::optional<QString> text = utf8Text(bytes);
    if (!text)
        throw DocumentReadError::inapplicableStringEncoding();
    return *std::move(text);
}

QByteArray byteArray(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Code files as the highlighter counts them.
bool isCodeFile(const ContentType& type)
{
    for (const ContentType* code :
         {&ContentType::sourceCode(), &ContentType::shellScript(), &ContentType::html(), &ContentType::xml(),
          &ContentType::json(), &ContentType::yaml()}) {
        if (type.conforms(*code))
            return true;
    }
    static const QStringList identifiers = {QStringLiteral("public.css"), QStringLiteral("public.markdown"),
                                            QStringLiteral("com.apple.property-list"),
                                            QStringLiteral("public.script")};
    return identifiers.contains(type.identifier());
}

// A .doc section may end with a table; the office suite reads it so, but
// its DOCX of the file has to close the section in a paragraph, which it
// writes bare (no style of its own, no runs) after the table. That
// paragraph is no part of the document: it is hidden, so it takes no room
// on the page and a save says so, rather than ending every such section a
// line lower and often on a page of its own.
void hideSectionCarriersAfterTables(RichDocument& model)
{
    for (std::size_t k = 1; k < model.blocks.size(); ++k) {
        auto* paragraph = std::get_if<Paragraph>(&model.blocks[k]);
        if (!paragraph || !std::holds_alternative<DocTable>(model.blocks[k - 1]))
            continue;
        if (paragraph->runs.size() != 1 || !paragraph->style.styleName.empty())
            continue;
        auto* text = std::get_if<TextRun>(&paragraph->runs.front());
        if (!text || text->text != std::string(1, sectionBreakCharacter) ||
            !(text->style == CharacterStyle{}))
            continue;
        text->style.isHidden = true;
        CharacterStyle mark = paragraph->style.markStyle ? *paragraph->style.markStyle : CharacterStyle{};
        mark.isHidden = true;
        paragraph->style.markStyle = MarkStyle(std::move(mark));
    }
}

// What a file named as a Word 97-2004 document holds when it is another
// format Tarno reads: a DOCX, an ODT or an RTF file renamed, or saved under
// the older name by a program that writes those.
std::optional<ContentType> typeHeldInsteadOfDoc(const std::shared_ptr<const Bytes>& bytes)
{
    const QByteArray data =
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
    if (data.startsWith("{\\rtf"))
        return ContentType::rtf();
    if (!data.startsWith("PK\x03\x04"))
        return std::nullopt;
    try {
        const OOXMLArchive package(bytes);
        if (package.hasPart("word/document.xml"))
            return ContentType::docx();
        // An OpenDocument package names its kind in its first part.
        if (const std::optional<std::uint64_t> size = package.declaredPartSize("mimetype");
            size && *size < 100) {
            const Bytes kind = package.readPart("mimetype");
            if (std::string_view(reinterpret_cast<const char*>(kind.data()), kind.size()) ==
                "application/vnd.oasis.opendocument.text")
                return ContentType::odt();
        }
    } catch (const std::exception&) {
        // Not a package after all: the Word reader says what it is not.
    }
    return std::nullopt;
}

// The file a configuration was read from: its path where its folder is
// known, else its name.
QString documentPath(const ReadConfiguration& configuration)
{
    return configuration.folder.isEmpty() ? configuration.fileName
                                          : QDir(configuration.folder).filePath(configuration.fileName);
}

} // namespace

void checkOpenSize(std::uint64_t byteCount, const QString& fileName)
{
    if (byteCount > maximumOpenSize)
        throw DocumentOpenError::fileTooLarge(fileName.isEmpty() ? QStringLiteral("document") : fileName);
}

ReadConfiguration ReadConfiguration::fromFile(const QString& path)
{
    const QFileInfo info(path);
    ReadConfiguration configuration{ContentType::forFileName(info.fileName()), std::nullopt, info.fileName(),
                                    info.absolutePath()};
    if (!info.exists())
        throw DocumentReadError::fileReadFailed(ENOENT, info.fileName(), QString());
    if (info.isDir())
        throw DocumentReadError::fileReadFailed(EISDIR, info.fileName(), QString());
    if (!info.isFile())
        return configuration; // opening reports it as a corrupt file
    checkOpenSize(std::uint64_t(info.size()), info.fileName());
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        throw DocumentReadError::fileReadFailed(errno, info.fileName(), file.errorString());
    // Read at most one byte past the limit: a file that grew since it was
    // measured is still refused without reading all of it. The measured size
    // comes first, so that no buffer of the limit's size is ever reserved,
    // and the bytes go straight into the buffer the document keeps.
    const qint64 limit = qint64(maximumOpenSize) + 1;
    Bytes bytes(std::size_t(std::min(info.size() + 1, limit)));
    const auto readInto = [&](std::size_t from) {
        const qint64 count =
            file.read(reinterpret_cast<char*>(bytes.data() + from), qint64(bytes.size() - from));
        if (count < 0 || file.error() != QFileDevice::NoError)
            throw DocumentReadError::fileReadFailed(errno, info.fileName(), file.errorString());
        return from + std::size_t(count);
    };
    std::size_t size = readInto(0);
    // A file that grew fills the buffer: read on in steps.
    constexpr std::size_t growthStep = 1 << 20;
    while (size == bytes.size() && qint64(size) < limit) {
        bytes.resize(std::size_t(std::min(qint64(size + growthStep), limit)));
        size = readInto(size);
    }
    bytes.resize(size);
    configuration.contents = std::move(bytes);
    // Such a file opens, and saves back, as what it holds.
    if (configuration.contentType == ContentType::doc()) {
        if (const std::optional<ContentType> held = typeHeldInsteadOfDoc(configuration.contents.shared()))
            configuration.contentType = *held;
    }
    return configuration;
}

DocumentReadError DocumentReadError::fileReadCorrupt()
{
    return DocumentReadError(Case::fileReadCorrupt,
                             "The file couldn't be opened because it isn't in the correct format.");
}

DocumentReadError DocumentReadError::inapplicableStringEncoding()
{
    return DocumentReadError(Case::inapplicableStringEncoding,
                             "The file couldn't be opened because the text encoding of its contents can't be "
                             "determined.");
}

DocumentReadError DocumentReadError::fileReadFailed(int errorNumber, const QString& fileName,
                                                    const QString& systemText)
{
    return DocumentReadError(
        Case::fileReadFailed,
        fileFailureText(errorNumber, FileAccess::reading, fileName, systemText).toStdString());
}

DocumentReadError DocumentReadError::formatUnavailable(const QString& formatName)
{
    return DocumentReadError(Case::formatUnavailable,
                             formatName.toStdString() +
                                 " files can't be opened or saved by this version of Tarno.");
}

TarnoDocument::TarnoDocument(const ReadConfiguration& configuration)
{
    const ContentType& type = configuration.contentType;
    const ActivityScope activity(QStringLiteral("open-") +
                                 type.preferredFilenameExtension().value_or(QStringLiteral("file")));

    if (!configuration.contents)
        throw DocumentReadError::fileReadCorrupt();
    const Bytes& bytes = *configuration.contents;
    checkOpenSize(bytes.size(), configuration.fileName);
    const Preferences& preferences = Preferences::shared();

    // A file its reader rejects opens as its text only when it is text: a
    // damaged package must not open as an empty document that a save would
    // then write over the original.
    const auto openAsText = [&](std::exception_ptr readerError) {
        std::optional<QString> decoded = utf8Text(bytes);
        if (!decoded)
            std::rethrow_exception(readerError);
        setText(*decoded);
        attributedText = defaultAttributedString(*decoded, preferences);
        openedAsText = true;
    };
    const auto keepBytes = [&](const QString& asType) {
        originalData = configuration.contents.shared();
        originalType = asType;
    };
    // The text, zones and page of a model read whole. Its FILENAME fields
    // name the file opened, not a copy it was read through.
    const auto showModel = [&](RichDocument document) {
        if (!configuration.fileName.isEmpty())
            showFileName(document, documentPath(configuration).toStdString());
        m_textFromModel = true;
        attributedText = attributedString(document);
        takeZones(document);
        richDocument = std::move(document);
        if (richDocument->pageSetup)
            adoptPageSetup(*richDocument->pageSetup);
    };

    switch (formatFor(type)) {
    case Format::docx:
    case Format::odt: {
        const bool docx = formatFor(type) == Format::docx;
        if (docx)
            rememberDescribedFaces(DocxFontTableParser::parsePackage(configuration.contents.shared()));
        // The package's parts, and its pictures when first drawn, are read
        // from the bytes kept for saving it back unchanged.
        if (docx && configuration.loadInParts && configuration.deferTextModel) {
            try {
                if (openDocxInParts(configuration.contents.shared())) {
                    keepBytes(type.identifier());
                    break;
                }
            } catch (const std::exception&) {
                openAsText(std::current_exception());
                break;
            }
        }
        try {
            showModel(docx ? DocxParser::parse(configuration.contents.shared()) : ODTParser::parse(bytes));
            keepBytes(type.identifier());
        } catch (const std::exception&) {
            openAsText(std::current_exception());
        }
        break;
    }
    case Format::doc:
        // The office suite's DOCX of the file, read as any DOCX is; the
        // file's own bytes are what an unchanged save writes back.
        try {
            WordDocumentConverter converter;
            converter.setStopRequested(configuration.stopRequested);
            const QByteArray docx = converter.docToDocx(byteArray(bytes), configuration.fileName);
            const auto package = std::make_shared<const Bytes>(docx.cbegin(), docx.cend());
            rememberDescribedFaces(DocxFontTableParser::parsePackage(package));
            RichDocument model = DocxParser::parse(package);
            hideSectionCarriersAfterTables(model);
            showModel(std::move(model));
            keepBytes(type.identifier());
        } catch (const WordDocumentError& error) {
            // Stopped, the file was not read at all: nobody waits for it.
            if (error.errorCase() == WordDocumentError::Case::stopped)
                throw;
            openAsText(std::current_exception());
        } catch (const std::exception&) {
            openAsText(std::current_exception());
        }
        break;
    case Format::rtf: {
        try {
            RtfZones zones;
            DocumentSection first;
            NoteNumbering footnotes;
            attributedText = readRtfText(byteArray(bytes), &zones, &first, &footnotes);
            setText(CanonicalText(*attributedText).text());
            richDocument = richDocumentFromPlainText(text());
            // The zones as the other formats give them: model blocks, and
            // their text drawn from those.
            for (const HeaderFooterZone zone : allHeaderFooterZones) {
                if (const auto& zoneDocument = zones.texts[zoneIndex(zone)]) {
                    std::vector<DocumentBlock> blocks = DocumentRoundtrip::headerFooterBlocks(*zoneDocument);
                    zoneText(zone) = hfAttributedString(blocks);
                    zoneBlocks(*richDocument, zone) = std::move(blocks);
                }
            }
            differentFirstPage = richDocument->differentFirstPage =
                zones.titlePage &&
                (zones.texts[RtfZones::firstPageHeader] || zones.texts[RtfZones::firstPageFooter]);
            oddEvenHeaders = richDocument->oddEvenHeaders =
                zones.facingPages && (zones.texts[RtfZones::evenHeader] || zones.texts[RtfZones::evenFooter]);
            pageNumbering = richDocument->pageNumbering = PageNumbering{
                first.pageNumberFormat, first.pageNumberStart.value_or(1), first.pageNumberFormatName};
            richDocument->columns = first.columns;
            richDocument->footnoteNumbering = footnotes;
            richDocument->sectionFootnoteNumbering = first.footnoteNumbering;
            if (first.page)
                adoptPageSetup(*first.page);
        } catch (const std::exception&) {
            openAsText(std::current_exception());
        }
        break;
    }
    case Format::markdown:
        // The model of a text read in parts comes from the whole file later.
        if (configuration.loadInParts && configuration.deferTextModel) {
            auto reader = std::make_shared<MarkdownPartReader>(requireUtf8Text(bytes), configuration.folder);
            attributedText = reader->nextPart(markdownFirstPartCharacters);
            if (!reader->atEnd())
                loadingText = std::make_shared<TextLoading>(
                    [reader](TextLoading& loading) {
                        while (!reader->atEnd() && !loading.stopRequested())
                            loading.deliver(reader->nextPart(markdownPartCharacters));
                    },
                    attributedText);
        } else {
            attributedText = MarkdownImporter::parse(requireUtf8Text(bytes), configuration.folder);
        }
        // The words a reader sees, not the markup's "#" and "*": built when
        // first asked, since a long file's first page must not wait for them.
        textDidChange();
        if (!configuration.deferTextModel)
            richDocument = DocumentRoundtrip::richDocument(*attributedText);
        else
            m_modelFromFile =
                std::make_shared<ModelFromFile>([configuration] { return openedTextModel(configuration); });
        keepBytes(ContentType::markdown().identifier());
        break;
    case Format::html: {
        const QString source = requireUtf8Text(bytes);
        setText(source);
        if (std::unique_ptr<QTextDocument> imported =
                HTMLImporter::parse(source, preferences.defaultFontName())) {
            attributedText = std::move(imported);
            setText(CanonicalText(*attributedText).text());
            richDocument = DocumentRoundtrip::richDocument(*attributedText);
            importedFrom = QStringLiteral("HTML");
        } else {
            // What the importer rejects is still worth reading as its source.
            richDocument = richDocumentFromPlainText(source);
            attributedText =
                CodeListing::highlight(source, LanguageSyntax::html(), SyntaxTheme::defaultTheme());
        }
        break;
    }
    case Format::text: {
        const bool code = isCodeFile(type);
        const QString source = requireUtf8Text(bytes);
        setText(source);
        richDocument = richDocumentFromPlainText(source);
        if (source.contains(QLatin1String("\r\n")))
            lineEnding = QStringLiteral("\r\n");
        QString lines = source;
        lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        const QString suffix = QFileInfo(configuration.fileName).suffix();
        const LanguageSyntax* language =
            code ? SyntaxHighlighter::language(
                       type.qMimeType(), suffix.isEmpty() ? std::nullopt : std::optional<QString>(suffix))
                 : nullptr;
        if (language)
            attributedText = CodeListing::highlight(lines, *language, SyntaxTheme::defaultTheme());
        else
            attributedText = defaultAttributedString(lines, preferences);
        break;
    }
    }
}

void TarnoDocument::takeZones(const RichDocument& model)
{
    for (const HeaderFooterZone zone : allHeaderFooterZones) {
        if (!zoneBlocks(model, zone).empty())
            zoneText(zone) =
                hfAttributedString(zoneBlocks(model, zone), model.pageSetup, model.linesWithoutFontGap);
    }
    differentFirstPage = model.differentFirstPage;
    oddEvenHeaders = model.oddEvenHeaders;
    pageNumbering = model.pageNumbering;
}

bool TarnoDocument::openDocxInParts(std::shared_ptr<const Bytes> bytes)
{
    std::unique_ptr<DocxParser::InParts> reading = DocxParser::parseInParts(std::move(bytes));
    if (!reading)
        return false;
    auto reader = std::make_shared<DocxPartReader>(std::move(reading));
    attributedText = reader->nextPart(docxFirstPartBlocks);
    registerAttachmentHandlers(attributedText.get());
    // The model but the body: the page, zones and notes the window shows
    // from the start.
    takeZones(reader->model());
    if (reader->atEnd()) {
        richDocument = reader->takeModel();
    } else {
        richDocument = reader->model();
        // A long file's body would double what its text costs in memory;
        // the bytes kept for saving hold it, and a save reads it from them.
        reader->letGoOfBody();
        m_bodyInOriginal = true;
        m_loadedModel = std::make_shared<std::optional<RichDocument>>();
        loadingText = std::make_shared<TextLoading>(
            [reader, loaded = m_loadedModel](TextLoading& loading) {
                while (!reader->atEnd() && !loading.stopRequested())
                    loading.deliver(reader->nextPart(docxPartBlocks));
                if (reader->atEnd())
                    *loaded = reader->takeModel();
            },
            attributedText);
    }
    // The plain text comes from the text when first asked.
    textDidChange();
    if (richDocument->pageSetup)
        adoptPageSetup(*richDocument->pageSetup);
    return true;
}

std::optional<RichDocument> TarnoDocument::openedTextModel(const ReadConfiguration& configuration)
{
    if (!configuration.deferTextModel || !configuration.contents ||
        formatFor(configuration.contentType) != Format::markdown)
        return std::nullopt;
    const std::unique_ptr<QTextDocument> text =
        MarkdownImporter::parse(requireUtf8Text(*configuration.contents), configuration.folder);
    return DocumentRoundtrip::richDocument(*text);
}

} // namespace tarno
