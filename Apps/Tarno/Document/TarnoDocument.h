#pragma once

// The file document: the value the document machinery holds for each open
// document. Its text is a QTextDocument shared with the editor (after the
// first edit both hold the same object), so copying the value shares it.

#include "Document/Text/HeaderFooterZone.h"
#include "FormatKit/Bytes.h"
#include "TarnoEngine/RichDocument.h"

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QTextDocument;

namespace tarno {

class ContentType;
class TextLoading;
class DocumentSnapshot;
class ModelFromFile;
class Preferences;
struct ReadConfiguration;

struct TarnoDocument
{
    // A blank new document, its text settings and page from the preferences.
    TarnoDocument();
    explicit TarnoDocument(const Preferences& preferences);
    // Opens a file by its content type (TarnoDocumentReading.cpp). Throws
    // DocumentOpenError, DocumentReadError, or the reader's own error for a
    // file its reader rejects whose bytes are not UTF-8 text either.
    explicit TarnoDocument(const ReadConfiguration& configuration);

    // The model opening would have built from the text when the
    // configuration deferred it; none for a file whose model comes with its
    // text. Reads the bytes again: any thread. A document opened so builds
    // it when a save first needs it.
    static std::optional<RichDocument> openedTextModel(const ReadConfiguration& configuration);

    // The bytes of the document saved as `contentType`
    // (TarnoDocumentWriting.cpp). Call it on the thread that owns
    // attributedText; snapshot() is the way to save on another thread.
    Bytes fileWrapper(const ContentType& contentType) const;
    DocumentSnapshot snapshot() const;
    // An import, a rejected file read as text, or a file whose reading
    // failed part-way: saving over the original would lose what the text
    // does not show, so a save asks for a new name.
    bool requiresSaveAs() const;
    // What the opened file holds that a save will not keep, as the import
    // banner says it; empty when a save keeps everything the file held.
    QString unkeptContentNotice() const;

    // The engine document read from the file or built from the opened text;
    // at save it supplies metadata, header and footer, and the comments and
    // footnotes the text could not show. Of a file read in parts, all but
    // the body, which the saves read again from originalData;
    // finishLoading() completes the rest (hence mutable: whatever saves
    // finishes the load first).
    mutable std::optional<RichDocument> richDocument;
    // The plain text: the file's text as opened, and after the editor's
    // first edit the canonical text of attributedText. An edit only marks it
    // stale; the next read builds it again from attributedText (a book's
    // text is too long to build on every key), so read it on the thread that
    // owns attributedText.
    const QString& text() const;
    void setText(QString text);
    // Says attributedText was edited: text() reads it again when next asked.
    void textDidChange()
    {
        m_textIsStale = true;
        m_textFromModel = false;
    }
    // The editor's text. Never null.
    std::shared_ptr<QTextDocument> attributedText;
    // The rest of attributedText while a long file is still being read
    // (ReadConfiguration::loadInParts); null once opening built all of it.
    // The opener runs it on a worker; the editor appends its parts.
    std::shared_ptr<TextLoading> loadingText;
    // Waits for the rest of the text and appends it: whatever needs the
    // whole text calls it first. Main thread; does nothing when the text
    // is whole.
    void finishLoading() const;
    bool isLoading() const;
    // Edits since the document was created or opened.
    qint64 changeCount = 0;
    // The header and footer zone texts; null when the document has none.
    std::shared_ptr<QTextDocument> headerAttributedText;
    std::shared_ptr<QTextDocument> footerAttributedText;
    std::shared_ptr<QTextDocument> firstPageHeaderAttributedText;
    std::shared_ptr<QTextDocument> firstPageFooterAttributedText;
    std::shared_ptr<QTextDocument> evenHeaderAttributedText;
    std::shared_ptr<QTextDocument> evenFooterAttributedText;
    // Page 1 shows the first-page zones; even pages show the even zones.
    bool differentFirstPage = false;
    bool oddEvenHeaders = false;
    // How the page fields of the zones number the pages.
    PageNumbering pageNumbering;
    // The field above that holds a zone's text.
    std::shared_ptr<QTextDocument>& zoneText(HeaderFooterZone zone);
    const std::shared_ptr<QTextDocument>& zoneText(HeaderFooterZone zone) const;
    // All six zone texts, shared rather than copied, the two switches and
    // the numbering.
    HeaderFooterTexts headerFooterTexts() const;
    // The file's bytes as read and the content type they were read as; both
    // set or both absent. Shared, never copied: an opened package's pictures
    // are read from them too.
    std::shared_ptr<const Bytes> originalData;
    std::optional<QString> originalType;
    // "HTML" after an HTML import.
    std::optional<QString> importedFrom;
    // A file its reader rejected, opened as its UTF-8 text.
    bool openedAsText = false;
    // The line end of an opened text file ("\n" or "\r\n"), kept when it is
    // saved as text again.
    QString lineEnding = QStringLiteral("\n");
    // Page geometry in points.
    double pageWidth = 612;
    double pageHeight = 792;
    double marginTop = 72;
    double marginBottom = 72;
    double marginLeft = 72;
    double marginRight = 72;

    // The page geometry above as the engine's page value; the header and
    // footer distances come from the file's page where it stated one.
    PageSetup pageSetup() const;
    // Takes a file's page where it leaves a text area (else as much of it as
    // does, see usablePageSetup) and records it for the next save.
    void adoptPageSetup(const PageSetup& page);

    // The editor's body text of a model: paragraphs, lists, footnote markers,
    // pictures (never decoded here), tables and comments. The result has its
    // attachment handlers registered and undo enabled with an empty history.
    static std::unique_ptr<QTextDocument> attributedString(const RichDocument& document);
    // The header or footer zone text of its blocks, laid out as the body's
    // on a page of `page` (tables take its text width); text without a
    // size of its own is smaller than the body's; its lines leave out
    // their fonts' gap where the document's do.
    static std::unique_ptr<QTextDocument> hfAttributedString(const std::vector<DocumentBlock>& blocks,
                                                             const std::optional<PageSetup>& page = {},
                                                             bool linesWithoutFontGap = false);

    // One paragraph per line of the text (split at "\n", empty lines kept),
    // each one unformatted text run.
    static RichDocument richDocumentFromPlainText(const QString& text);
    // The text of the model's paragraph blocks, one line each: pictures as
    // "[image]", tabs and line breaks as themselves, footnote markers as
    // nothing; tables contribute nothing.
    static QString extractPlainText(const RichDocument& document);
    // The text with the new-document typing attributes of the preferences.
    static std::unique_ptr<QTextDocument> defaultAttributedString(const QString& text,
                                                                  const Preferences& preferences);

private:
    // Opens a DOCX file with the first part of its body and leaves the rest
    // to loadingText; false when the file must be read whole.
    bool openDocxInParts(std::shared_ptr<const Bytes> bytes);
    // The zone texts of an opened model, and how its pages show them.
    void takeZones(const RichDocument& model);

    mutable QString m_text;
    mutable bool m_textIsStale = false;
    // The opened file's plain text is read from its model when first asked:
    // a long file's first page must not wait for it.
    mutable bool m_textFromModel = false;
    // The model (without its body, see m_bodyInOriginal) once the reading
    // of a file in parts has made it.
    std::shared_ptr<std::optional<RichDocument>> m_loadedModel;
    // richDocument holds no body blocks: a save reads them again from
    // originalData (a long DOCX file opened in parts).
    bool m_bodyInOriginal = false;
    // The model of a file opened without one (Markdown), built by the
    // first save that needs it.
    std::shared_ptr<ModelFromFile> m_modelFromFile;
};

// The document's own open failure.
class DocumentOpenError : public std::runtime_error
{
public:
    enum class Case
    {
        fileTooLarge
    };

    static DocumentOpenError fileTooLarge(const QString& fileName);

    Case errorCase() const { return m_case; }
    QString failureReason() const;
    QString recoverySuggestion() const;

private:
    DocumentOpenError(Case errorCase, const std::string& description);
    Case m_case;
};

} // namespace tarno
