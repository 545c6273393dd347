/*
 * Keeps a document's text, rich model and page geometry together, and builds new documents from
 * the user's preferences. Plain text is a cache that text() refreshes from the QTextDocument or
 * from the rich model, as two flags direct. While a file is still loading, finishLoading() ends
 * the load and moves the complete model in; text() calls it first, whereas the page and notice
 * methods use what is already there. Page size and margins live in the object's own fields and are
 * written into the model when a page is adopted.
 */
#include "Document/TarnoDocument.h"
#include "Document/NewDocumentPage.h"

#include "Document/Preferences.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/CanonicalText.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/PageSetupLimits.h"
#include "Document/Text/TextLoading.h"
#include "Platform/TextFill.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

namespace tarno {

// One reason is enough: an import, a file opened as text, or a load that reports it ended short.
// Without a load the last test is false.
bool TarnoDocument::requiresSaveAs() const
{
    return importedFrom.has_value() || openedAsText || (loadingText && loadingText->endedShort());
}

// Does nothing without a load, and a second call moves nothing, because the loaded model is reset
// once taken. It is const so that readers such as text() can call it.
void TarnoDocument::finishLoading() const
{
    if (!loadingText)
        return;
    // Must come before m_loadedModel is touched, since until then the producer may still be
    // writing to it.
    loadingText->finish();
    // The producer has ended: its model is complete, and this thread's now.
    if (m_loadedModel && *m_loadedModel) {
        // Saved before the move replaces the whole model, which would otherwise drop the page
        // setup that adoptPageSetup() stored.
        const std::optional<PageSetup> page = richDocument ? richDocument->pageSetup : std::nullopt;
        richDocument = std::move(*m_loadedModel);
        m_loadedModel->reset();
        // The page as opening adopted it, as a whole read records it.
        if (page)
            richDocument->pageSetup = page;
    }
}

bool TarnoDocument::isLoading() const
{
    return loadingText && !loadingText->isComplete();
}

// Empty when there is no model or nothing to report. One equation and three drawings give "Saving
// does not keep 1 equation, 3 drawings"; a tracked changes sentence comes first, and no full stop
// is added at the end.
QString TarnoDocument::unkeptContentNotice() const
{
    if (!richDocument)
        return {};
    const UnkeptContent& unkept = richDocument->unkept;
    QStringList sentences;
    if (unkept.trackedChanges)
        sentences << QStringLiteral("Tracked changes are shown accepted; saving keeps them accepted");
    // Each kind by how many there are, so the user knows what to look for.
    QStringList lost;
    const auto count = [&lost](int n, const QString& one, const QString& many) {
        if (n == 1)
            lost << QStringLiteral("1 ") + one;
        else if (n > 1)
            lost << QString::number(n) + QLatin1Char(' ') + many;
    };
    count(unkept.equations, QStringLiteral("equation"), QStringLiteral("equations"));
    count(unkept.embeddedObjects, QStringLiteral("embedded object"), QStringLiteral("embedded objects"));
    count(unkept.drawings, QStringLiteral("drawing"), QStringLiteral("drawings"));
    count(unkept.textBoxes, QStringLiteral("text box or frame (its text is in the body)"),
          QStringLiteral("text boxes and frames (their text is in the body)"));
    if (!lost.isEmpty())
        sentences << QStringLiteral("Saving does not keep %1").arg(lost.join(QStringLiteral(", ")));
    return sentences.join(QStringLiteral(". "));
}

namespace {

struct PageSize
{
    double width;
    double height;
};

// Sizes are in points, and names match by exact case. Landscape swaps the sides, so A4 becomes 842
// by 595; any other orientation stays upright.
PageSize pageSizeFor(const QString& name, const QString& orientation)
{
    PageSize size{612, 792}; // Letter, also for every unknown name
    if (name == QLatin1String("A4"))
        size = {595, 842};
    else if (name == QLatin1String("Legal"))
        size = {612, 1008};
    if (orientation == QLatin1String("Landscape"))
        std::swap(size.width, size.height);
    return size;
}

} // namespace

// Margins are passed on as the preferences give them, without checking that they fit the page; the
// constructor does that check for its own use.
PageSetup customMarginsPage(const Preferences& preferences)
{
    const PageSize size = pageSizeFor(preferences.defaultPageSize(), preferences.defaultOrientation());
    PageSetup page;
    page.width = size.width;
    page.height = size.height;
    page.marginTop = preferences.defaultMarginTop();
    page.marginBottom = preferences.defaultMarginBottom();
    page.marginLeft = preferences.defaultMarginLeft();
    page.marginRight = preferences.defaultMarginRight();
    return page;
}

TarnoDocument::TarnoDocument() : TarnoDocument(Preferences::shared()) {}

TarnoDocument::TarnoDocument(const Preferences& preferences)
    : attributedText(defaultAttributedString(QString(), preferences))
{
    const PageSize size = pageSizeFor(preferences.defaultPageSize(), preferences.defaultOrientation());
    pageWidth = size.width;
    pageHeight = size.height;
    const QString preset = preferences.defaultMarginPreset();
    // One inch, which also serves a preset name not known here.
    double margin = 72;
    if (preset == QLatin1String("Narrow"))
        margin = 36;
    else if (preset == QLatin1String("Wide"))
        margin = 108;
    marginTop = marginBottom = marginLeft = marginRight = margin;
    if (preset == QLatin1String("Custom")) {
        const PageSetup custom = customMarginsPage(preferences);
        marginTop = custom.marginTop;
        marginBottom = custom.marginBottom;
        marginLeft = custom.marginLeft;
        marginRight = custom.marginRight;
        // Margins from the settings file must leave a page to write on.
        if (pageWidth - marginLeft - marginRight < minimumTextExtent)
            marginLeft = marginRight = 72;
        if (pageHeight - marginTop - marginBottom < minimumTextExtent)
            marginTop = marginBottom = 72;
    }
}

// Returns a reference to the cache, so its content changes with a later refresh or setText().
const QString& TarnoDocument::text() const
{
    // Comes first, because both sources below may be incomplete until the load has ended.
    finishLoading();
    if (m_textIsStale) {
        m_text = CanonicalText(*attributedText).text();
        m_textIsStale = false;
    }
    // Runs after the stale check, so the model's text wins if both flags are set. A missing model
    // gives an empty string.
    if (m_textFromModel) {
        m_text = richDocument ? extractPlainText(*richDocument) : QString();
        m_textFromModel = false;
    }
    return m_text;
}

// Clears both flags, or the next text() would overwrite the string just set. The QTextDocument and
// the rich model are left alone.
void TarnoDocument::setText(QString text)
{
    m_text = std::move(text);
    m_textIsStale = false;
    m_textFromModel = false;
}

// Starts from the model's page setup so that fields other than the six set here survive; size and
// margins come from this object, even if the model disagrees.
PageSetup TarnoDocument::pageSetup() const
{
    PageSetup page = richDocument && richDocument->pageSetup ? *richDocument->pageSetup : PageSetup{};
    page.width = pageWidth;
    page.height = pageHeight;
    page.marginTop = marginTop;
    page.marginBottom = marginBottom;
    page.marginLeft = marginLeft;
    page.marginRight = marginRight;
    return page;
}

void TarnoDocument::adoptPageSetup(const PageSetup& asked)
{
    // The current page is passed along with the asked one, so it has to be read before the fields
    // below are overwritten.
    const PageSetup page = usablePageSetup(asked, pageSetup());
    pageWidth = page.width;
    pageHeight = page.height;
    marginTop = page.marginTop;
    marginBottom = page.marginBottom;
    marginLeft = page.marginLeft;
    marginRight = page.marginRight;
    if (richDocument)
        richDocument->pageSetup = page;
}

// Also used with an empty string for a new document, so the formats must be in place even where no
// text is inserted.
std::unique_ptr<QTextDocument> TarnoDocument::defaultAttributedString(const QString& text,
                                                                      const Preferences& preferences)
{
    auto document = std::make_unique<QTextDocument>();

    QFont font(installedFamilyOr(preferences.defaultFontName()));
    font.setPointSizeF(preferences.defaultFontSize());
    document->setDefaultFont(font);

    QTextCharFormat chars;
    chars.setFontFamilies({font.family()});
    chars.setFontPointSize(font.pointSizeF());
    // No foreground: the view's palette supplies the text colour.
    QTextBlockFormat paragraph;
    // Proportional height is a percentage: a spacing of 1.15 becomes 115.
    paragraph.setLineHeight(preferences.defaultLineSpacing() * 100, QTextBlockFormat::ProportionalHeight);
    paragraph.setBottomMargin(preferences.defaultParagraphSpacing());

    {
        const TextFill fill(*document);
        QTextCursor cursor(document.get());
        cursor.setBlockFormat(paragraph);
        // Gives the empty first paragraph its font, which insertText() with an empty string would
        // not do.
        cursor.setBlockCharFormat(chars);
        cursor.insertText(text, chars);
    }
    // Inserting text marks the document as modified; a fresh one must not look edited. The fill
    // and the cursor have gone out of scope by now.
    document->setModified(false);
    registerAttachmentHandlers(document.get());
    return document;
}

// Empty lines are kept as paragraphs: "a\n\nb" gives three, and an empty string gives one. Text is
// stored as UTF-8, which extractPlainText() reads back.
RichDocument TarnoDocument::richDocumentFromPlainText(const QString& text)
{
    std::vector<Paragraph> paragraphs;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        Paragraph paragraph;
        paragraph.runs.emplace_back(TextRun{line.toStdString(), {}});
        paragraphs.push_back(std::move(paragraph));
    }
    return RichDocument::fromParagraphs(std::move(paragraphs));
}

const std::shared_ptr<QTextDocument>& TarnoDocument::zoneText(HeaderFooterZone zone) const
{
    return zoneTextField(*this, zone);
}

std::shared_ptr<QTextDocument>& TarnoDocument::zoneText(HeaderFooterZone zone)
{
    // The cast is sound because this overload runs only on a non-const object; it saves repeating
    // the lookup.
    return const_cast<std::shared_ptr<QTextDocument>&>(std::as_const(*this).zoneText(zone));
}

// Walks allHeaderFooterZones, so a new zone has to be in that list to be carried along.
HeaderFooterTexts TarnoDocument::headerFooterTexts() const
{
    HeaderFooterTexts zones;
    for (const HeaderFooterZone zone : allHeaderFooterZones)
        zones[zone] = zoneText(zone);
    zones.differentFirstPage = differentFirstPage;
    zones.oddEvenHeaders = oddEvenHeaders;
    zones.pageNumbering = pageNumbering;
    return zones;
}

// Blocks other than paragraphs add no line, while an empty paragraph adds an empty one. A line
// break inside a paragraph gives the same '\n' as a paragraph end, so splitting the result again
// turns it into two paragraphs.
QString TarnoDocument::extractPlainText(const RichDocument& document)
{
    QStringList lines;
    for (const DocumentBlock& block : document.blocks) {
        const auto* paragraph = std::get_if<Paragraph>(&block);
        if (!paragraph)
            continue;
        QString line;
        for (const Run& run : paragraph->runs) {
            if (const auto* textRun = std::get_if<TextRun>(&run))
                line += QString::fromStdString(textRun->text);
            else if (std::holds_alternative<ImageRun>(run))
                line += QLatin1String("[image]");
            else if (std::holds_alternative<LineBreak>(run))
                line += QLatin1Char('\n');
            else if (std::holds_alternative<Tab>(run))
                line += QLatin1Char('\t');
        }
        lines.push_back(line);
    }
    return lines.join(QLatin1Char('\n'));
}

DocumentOpenError::DocumentOpenError(Case errorCase, const std::string& description)
    : std::runtime_error(description), m_case(errorCase)
{
}

DocumentOpenError DocumentOpenError::fileTooLarge(const QString& fileName)
{
    return DocumentOpenError(Case::fileTooLarge, "File too large: \"" + fileName.toStdString() + "\"");
}

// This text and the suggestion below do not look at m_case; an error of another kind would need
// its own wording in both.
QString DocumentOpenError::failureReason() const
{
    return QStringLiteral("The file exceeds the maximum size Tarno can open.");
}

QString DocumentOpenError::recoverySuggestion() const
{
    return QStringLiteral(
        "Try opening the document in another app and re-saving it, or reduce the number and "
        "size of embedded images.");
}

} // namespace tarno
