#include "Editor/PasteHandling.h"

#include "Document/Html/HTMLImporter.h"
#include "Document/Html/HTMLTableHelper.h"
#include "Document/Html/HTMLTableNesting.h"
#include "Document/Html/RestrictedResourceDocument.h"
#include "Document/Math/MathRenderer.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/BoundedFontSizes.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/NoteMarks.h"
#include "Editor/EditorFragment.h"
#include "Editor/PasteCleanup.h"
#include "Editor/ZoneItem.h"
#include "Platform/ActivityLabel.h"
#include "Platform/ClipboardTypes.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGraphicsScene>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <optional>

namespace tarno {

namespace {

// Formulas in text without a size of its own.
constexpr double formulaSize = 14;

std::unique_ptr<QTextDocument> scratchDocument()
{
    auto scratch = std::make_unique<RestrictedResourceDocument>();
    scratch->setUndoRedoEnabled(false);
    return scratch;
}

// Plain text in the caret's formats, as typing it would give.
std::unique_ptr<QTextDocument> plainText(const QString& text, const QTextCursor& at)
{
    auto scratch = scratchDocument();
    QTextCursor cursor(scratch.get());
    cursor.setBlockFormat(at.blockFormat());
    // Beside a picture the caret's format is the picture's.
    const QTextCharFormat format =
        at.charFormat().objectType() == QTextFormat::NoObject ? at.charFormat() : at.blockCharFormat();
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = normalized.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(at.blockFormat(), format);
        cursor.insertText(lines.at(i), format);
    }
    return scratch;
}

std::unique_ptr<QTextDocument> htmlText(const QString& html)
{
    auto scratch = scratchDocument();
    if (!HTMLTableNesting::setHtml(*scratch, html))
        return nullptr;
    HTMLImporter::adoptPictures(*scratch);
    return scratch;
}

std::unique_ptr<QTextDocument> pictureText(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        return nullptr;
    QSizeF size = image.size();
    const qreal ratio = image.devicePixelRatio();
    size /= ratio > 0 ? ratio : 1;
    const ImageRun run = ImageRun::withData(Bytes(png.cbegin(), png.cend()), size.width(), size.height());
    auto scratch = scratchDocument();
    QTextCursor cursor(scratch.get());
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), insertedImageFormat(run, size));
    return scratch;
}

// The whole text at each step: a formula replaced shortens it.
void clean(QTextDocument& text, qreal maxWidth)
{
    auto length = [&text] { return text.characterCount() - 1; };
    PasteCleanup::lightCleanPastedRange(text, 0, length(), maxWidth);
    MathRenderer::replaceMathInRange(text, 0, length(), formulaSize);
    PasteCleanup::fixPastedTableWidths(text, 0, length());
    PasteCleanup::styleCodeBlocks(text, 0, length());
}

bool isBlank(const QTextDocument& text)
{
    // An object character is content even where the plain text is blank.
    return text.toRawText().trimmed().isEmpty();
}

// The first paragraph of what is inserted, from `start` to `end` of its
// document: its format and the list it is an item of, as that document
// gives them. Absent where it starts with a table, whose cells bring their
// own.
struct FirstParagraph
{
    QTextBlockFormat format; // without its list
    std::optional<QTextListFormat> list;
    // The paragraph after it is an item of the same list.
    bool listGoesOn = false;
    bool hasText = false;
};

std::optional<FirstParagraph> firstParagraphOf(const QTextDocument& document, int start, int end)
{
    const QTextBlock block = document.findBlock(start);
    if (!block.isValid() || QTextCursor(block).currentTable())
        return std::nullopt;
    FirstParagraph first{block.blockFormat()};
    first.format.setObjectIndex(-1);
    first.hasText = start < block.position() + block.length() - 1;
    if (const QTextList* list = block.textList()) {
        first.list = list->format();
        const QTextBlock next = block.next();
        first.listGoesOn = next.isValid() && next.position() < end && next.textList() == list;
    }
    return first;
}

// Gives the paragraph `block` the format `first` describes, as an item of
// the list of the paragraph after it where the two were one list.
void setFirstParagraph(const QTextBlock& block, const FirstParagraph& first)
{
    QTextList* following = first.listGoesOn ? block.next().textList() : nullptr;
    if (following && block.textList() == following)
        return;
    QTextCursor cursor(block);
    cursor.setBlockFormat(first.format);
    if (following)
        following->add(block);
    else if (first.list)
        cursor.createList(*first.list);
}

// Inserts `fragment` at the cursor, whose selection is already gone, as the
// paragraph there takes it in: what runs into the paragraph's own text
// keeps the paragraph's format, and pasted at its start, the paragraphs
// before that are paragraphs of their own, in their own formats. Qt keeps
// the paragraph's format for the first inserted line and gives the
// paragraph's own text the format of the last inserted one (at the text's
// very start even a single inserted line brings its own), so a paste of
// several paragraphs at a paragraph's start left the paragraph looking like
// the clipboard's last one and its first pasted paragraph looking like it.
void insertIntoParagraph(QTextCursor& cursor, const QTextDocumentFragment& fragment,
                         const std::optional<FirstParagraph>& first)
{
    const QTextBlockFormat own = cursor.blockFormat();
    const bool atStart = cursor.atBlockStart();
    const int startBlock = cursor.blockNumber();
    cursor.insertFragment(fragment);
    cursor.setBlockFormat(own);
    if (!atStart || !first || cursor.blockNumber() == startBlock)
        return;
    const QTextBlock pasted = cursor.document()->findBlockByNumber(startBlock);
    // A list item inserted into a paragraph of no list starts a block of
    // its own in the list: the paragraph's empty start stays behind it.
    if (first->hasText && pasted.length() == 1) {
        QTextCursor empty(pasted);
        empty.setBlockFormat(pasted.next().blockFormat());
        empty.setBlockCharFormat(pasted.next().charFormat());
        empty.deleteChar();
        return;
    }
    setFirstParagraph(pasted, *first);
}

} // namespace

std::unique_ptr<QTextDocument> PasteHandling::pastedText(const QMimeData& data, PasteMode mode,
                                                         const QTextCursor& at, qreal maxWidth)
{
    if (mode == PasteMode::MatchStyle)
        return data.hasText() ? plainText(data.text(), at) : nullptr;
    // The editor's own text was made for a page already: it is not cleaned.
    if (data.hasFormat(EditorFragment::mimeType())) {
        if (auto own = EditorFragment::read(data.data(EditorFragment::mimeType())))
            return own;
    }

    std::unique_ptr<QTextDocument> text;
    if (data.hasHtml()) {
        const QString html = data.html();
        if (mode == PasteMode::Clean && html.contains(QLatin1String("<table"), Qt::CaseInsensitive)) {
            HTMLTableHelper::dumpClipboardHTML(html);
            text = HTMLTableHelper::convertHTML(html, QFont(defaultSansFamily(), 14));
            if (text)
                HTMLImporter::adoptPictures(*text);
        }
        if (!text)
            text = htmlText(html);
        if (text && isBlank(*text))
            text.reset();
    }
    if (!text && data.hasImage())
        text = pictureText(qvariant_cast<QImage>(data.imageData()));
    if (!text && data.hasText())
        text = plainText(data.text(), at);
    if (!text)
        return nullptr;
    // Before the clean-up, which turns pixel sizes into point sizes.
    boundFontSizes(*text);
    if (mode == PasteMode::Clean)
        clean(*text, maxWidth);
    return text;
}

void PasteHandling::insertText(QTextCursor& cursor, const QTextDocument& text)
{
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insertIntoParagraph(cursor, QTextDocumentFragment(&text),
                        firstParagraphOf(text, 0, text.characterCount()));
    // Notes are numbered in text order, pasted ones too.
    if (!footnoteRuns(text).empty()) {
        QTextCursor numbering(cursor.document());
        renumberFootnoteMarkers(numbering);
    }
    cursor.endEditBlock();
}

bool PasteHandling::paste(QGraphicsTextItem& target, const QMimeData& data, PasteMode mode, qreal maxWidth)
{
    std::optional<ActivityScope> activity;
    if (mode == PasteMode::Clean)
        activity.emplace(QStringLiteral("paste"));
    QTextCursor cursor = target.textCursor();
    const std::unique_ptr<QTextDocument> text = pastedText(data, mode, cursor, maxWidth);
    if (!text)
        return false;
    // A pasted note's number is a note of its own, with a copy of the
    // note's text: it neither joins the marker it was copied from nor
    // shares its place in the numbering.
    giveFootnoteMarkersNewIds(*text);
    if (qobject_cast<const ZoneItem*>(&target))
        ZoneItem::keepZoneContent(*text);
    insertText(cursor, *text);
    target.setTextCursor(cursor);
    return true;
}

void PasteHandling::copy(QGraphicsTextItem& source, bool cut)
{
    QTextCursor selection = source.textCursor();
    if (!selection.hasSelection())
        return;
    std::unique_ptr<QMimeData> data = EditorFragment::mimeData(selection);
    ClipboardTypes::record(data->formats());
    QApplication::clipboard()->setMimeData(data.release());
    if (cut && (source.textInteractionFlags() & Qt::TextEditable)) {
        selection.removeSelectedText();
        source.setTextCursor(selection);
    }
}

void PasteHandling::pasteClipboard(QGraphicsTextItem& target, PasteMode mode, qreal maxWidth)
{
    if (!(target.textInteractionFlags() & Qt::TextEditable)) {
        return;
    }
    if (const QMimeData* data = QApplication::clipboard()->mimeData()) {
        ClipboardTypes::record(data->formats());
        paste(target, *data, mode, maxWidth);
    }
}

bool PasteHandling::clipboardKey(QGraphicsTextItem& item, const QKeyEvent& event, qreal maxWidth)
{
    if (event.matches(QKeySequence::Paste)) {
        pasteClipboard(item, PasteMode::Clean, maxWidth);
        return true;
    }
    if (event.matches(QKeySequence::Copy) || event.matches(QKeySequence::Cut)) {
        const bool editable = item.textInteractionFlags() & Qt::TextEditable;
        copy(item, editable && event.matches(QKeySequence::Cut));
        return true;
    }
    return false;
}

bool PasteHandling::isOwnDrag(const QGraphicsTextItem& target, const QGraphicsSceneDragDropEvent& event)
{
    const QGraphicsScene* scene = target.scene();
    const QWidget* source = event.source();
    // Every item of a view drags with the view as its source. A drag starts
    // with a press on the selection, which gives its item the keyboard, and
    // the keyboard stays there until the drop: that names the item.
    if (!scene || !source || scene->focusItem() != &target)
        return false;
    const QList<QGraphicsView*> views = scene->views();
    return std::any_of(views.cbegin(), views.cend(), [source](const QGraphicsView* view) {
        return source == view || source == view->viewport();
    });
}

bool PasteHandling::drop(QGraphicsTextItem& target, const QMimeData& data, int position, bool moveSelection,
                         qreal maxWidth)
{
    QTextCursor selection = target.textCursor();
    if (moveSelection && selection.hasSelection()) {
        if (position >= selection.selectionStart() && position <= selection.selectionEnd())
            return false;
        const QTextDocumentFragment moved(selection);
        const std::optional<FirstParagraph> first =
            firstParagraphOf(*target.document(), selection.selectionStart(), selection.selectionEnd());
        QTextCursor cursor(target.document());
        cursor.setPosition(position);
        cursor.beginEditBlock();
        insertIntoParagraph(cursor, moved, first);
        // The selection's cursor followed the insertion.
        selection.removeSelectedText();
        // A note moved past another takes its place in the numbering.
        QTextCursor numbering(target.document());
        renumberFootnoteMarkers(numbering);
        cursor.endEditBlock();
        target.setTextCursor(cursor);
        return true;
    }
    QTextCursor caret(target.document());
    caret.setPosition(position);
    target.setTextCursor(caret);
    return paste(target, data, PasteMode::Clean, maxWidth);
}

} // namespace tarno
