#include "Commands/PageKeys.h"

#include "Commands/CommandFonts.h"
#include "Commands/CommandTarget.h"
#include "Commands/CommandText.h"
#include "Commands/InputRules.h"
#include "Commands/ListCommands.h"
#include "Commands/ListHelper.h"
#include "Commands/TableCommands.h"
#include "Document/Text/BlockCharFormat.h"
#include "Document/Text/ColorHex.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/ListItemMarker.h"
#include "Document/Text/ListMarkers.h"
#include "Document/Text/ParagraphStyleCatalog.h"
#include "Document/Text/TextAttributes.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/RichTextEditorCoordinator.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

namespace tarno::RichTextCommands {

namespace {

constexpr QChar pageBreak(0x0C);
constexpr QChar sectionBreak(0x1D);

bool isBreak(QChar c)
{
    return c == pageBreak || c == sectionBreak;
}

// The marker a list item's text starts with, without the tab after it: one
// the editor knows, or a bullet of the file's own ("o").
std::optional<QString> itemMarker(const QTextBlock& paragraph)
{
    const QString text = paragraph.text();
    if (std::optional<QString> marker =
            ListHelper::extractMarkerPrefix(text, ListHelper::MarkerContext::listParagraph)) {
        return marker;
    }
    const std::optional<QString> format = ListHelper::listFormat(paragraph);
    if (!format || !ListHelper::isBulletFormat(*format)) {
        return std::nullopt;
    }
    const int length = listItemMarkerLength(paragraph);
    if (length == 0) {
        return std::nullopt;
    }
    const bool separated = text.at(length - 1) == u'\t' || text.at(length - 1) == u' ';
    return text.left(separated ? length - 1 : length);
}

// The marker of the item after one an opened file's list shows ("2." after
// "1.", the same bullet), in that list's own numbering; nothing when the
// marker's number cannot be read.
std::optional<QString> nextOpenedMarker(const QString& marker, const QString& format, int level)
{
    const std::optional<ParagraphStyle::ListType> type = listTypeForMarkerFormat(format);
    if (!type || !isNumbered(*type))
        return marker;
    const QString label = marker.chopped(1);
    bool isDecimal = false;
    const int decimal = label.toInt(&isDecimal);
    const int number = isDecimal ? decimal : labelValue(*type, label);
    // Decimal lists may count from 0; no letter or numeral stands for it.
    if (number < (isDecimal ? 0 : 1))
        return std::nullopt;
    return listMarker(*type, level, number + 1);
}

// What a key meets: the selection, the caret's paragraph and what that
// paragraph belongs to.
struct KeyContext
{
    PageTextItem* item;
    QTextDocument* document;
    RichTextEditorCoordinator* coordinator;
    int location;
    int length;
    QTextBlock paragraph;
    std::optional<QString> list;
    bool inTable;

    QTextCursor edit() const { return QTextCursor(document); }
    void placeCaret(int position) const
    {
        QTextCursor caret = item->textCursor();
        caret.setPosition(position);
        item->setTextCursor(caret);
    }
    void refresh() const
    {
        if (coordinator) {
            coordinator->updateSelectionState(item);
        }
    }
};

// The text a Backspace gives back after a conversion: Body, in the Body
// font, without list or style.
QTextCharFormat bodyCharacters()
{
    QTextCharFormat format;
    if (const ParagraphStyleDef* body = paragraphStyleNamed(QStringLiteral("Body"))) {
        setFont(format, fontWithTraits(body->fontFamily, body->isBold, body->isItalic, body->fontSize)
                            .value_or(withBold(systemFont(body->fontSize), body->isBold)));
    }
    setValue(format, TextKeys::paragraphStyleName, QStringLiteral("Body"));
    return format;
}

QTextBlockFormat bodyParagraph()
{
    QTextBlockFormat format;
    if (const ParagraphStyleDef* body = paragraphStyleNamed(QStringLiteral("Body"))) {
        format.setLineHeight(body->lineHeightMultiple * 100, QTextBlockFormat::ProportionalHeight);
        format.setBottomMargin(body->paragraphSpacing);
    }
    return format;
}

bool isBlockConversion(const QString& styleName)
{
    static const QStringList inlineKinds = {QStringLiteral("bold"), QStringLiteral("italic"),
                                            QStringLiteral("code"), QStringLiteral("strikethrough")};
    return !inlineKinds.contains(styleName);
}

// Backspace right after a typed conversion gives back what was typed: only
// while the converted text is unchanged, the caret stands at its start or
// end, and the revert would not pull in another paragraph's text.
bool revertConversion(const KeyContext& at)
{
    if (!at.coordinator || at.length != 0 || !at.coordinator->lastConversion) {
        return false;
    }
    const RichTextEditorCoordinator::LastMarkdownConversion& last = *at.coordinator->lastConversion;
    const qint64 age = last.timestamp.msecsTo(inputRuleNow());
    const int from = last.convertedRange.location;
    const int to = from + last.convertedRange.length;
    if (age < 0 || age >= conversionRevertMs || (at.location != from && at.location != to) ||
        to > at.document->characterCount() - 1) {
        return false;
    }
    QTextCursor edit = at.edit();
    edit.setPosition(from);
    edit.setPosition(to, QTextCursor::KeepAnchor);
    if (edit.selectedText() != last.convertedText) {
        return false;
    }
    // A conversion that ended in a new paragraph (the rule) made it empty.
    if (last.convertedText.endsWith(QChar::ParagraphSeparator) && at.document->findBlock(to).length() > 1) {
        return false;
    }
    const bool block = isBlockConversion(last.styleName);
    const QTextCharFormat restored =
        block ? bodyCharacters() : (to > from ? characterFormatAt(at.document, to - 1) : QTextCharFormat());
    at.coordinator->setApplyingInputRule(true);
    edit.beginEditBlock();
    edit.insertText(last.originalText, restored);
    if (block) {
        edit.setBlockFormat(bodyParagraph());
        setBlockCharFormat(edit, restored);
    }
    edit.endEditBlock();
    at.coordinator->setApplyingInputRule(false);
    at.placeCaret(from + int(last.originalText.size()));
    at.coordinator->lastConversion.reset();
    return true;
}

bool returnKey(const KeyContext& at, bool shift)
{
    if (shift) {
        QTextCursor caret = at.item->textCursor();
        caret.insertText(QString(QChar::LineSeparator));
        at.item->setTextCursor(caret);
        return true;
    }
    if (!at.list) {
        return false;
    }
    const QString text = at.paragraph.text();
    const std::optional<QString> marker = itemMarker(at.paragraph);
    QTextCursor edit = at.edit();
    if (marker && text.trimmed() == *marker) {
        // Return on an empty item ends the list there.
        edit.beginEditBlock();
        ListHelper::removeListFromParagraph(edit, at.paragraph);
        edit.endEditBlock();
        at.refresh();
        return true;
    }
    QTextCursor caret = at.item->textCursor();
    const QTextCharFormat typing = caret.charFormat();
    const int level = ListHelper::listLevel(at.paragraph);
    // A first guess at the number; the renumbering below sets the real one.
    // Only the run is counted: a long text in front of the list would cost
    // every Return a walk over all of it.
    const int number = ListHelper::countRunItems(at.paragraph, *at.list) + 1;
    // An opened file's items show their markers as their file numbers them
    // and are never renumbered: the new item follows them in kind.
    const bool fileMarker = boolValue(at.paragraph.blockFormat(), TextKeys::fileListMarker);
    const bool opened = marker && text.size() > marker->size() &&
                        (text.at(marker->size()) == u' ' || (fileMarker && text.at(marker->size()) == u'\t'));
    const std::optional<QString> openedNext =
        opened ? nextOpenedMarker(*marker, *at.list, level) : std::nullopt;
    const QString newMarker = openedNext
                                  ? *openedNext + text.at(marker->size())
                                  : ListHelper::markerForLevel(*at.list, level, number) + QLatin1Char('\t');
    caret.beginEditBlock();
    caret.removeSelectedText();
    caret.insertBlock(at.paragraph.blockFormat(), typing);
    caret.insertText(newMarker, typing);
    ListHelper::renumberList(edit, caret.position());
    caret.endEditBlock();
    at.item->setTextCursor(caret);
    at.refresh();
    return true;
}

bool backspaceInMarker(const KeyContext& at)
{
    if (!at.list || at.length != 0) {
        return false;
    }
    const std::optional<QString> marker = itemMarker(at.paragraph);
    if (!marker || at.location - at.paragraph.position() > marker->size() + 1) {
        return false;
    }
    const int start = at.paragraph.position();
    QTextCursor edit = at.edit();
    edit.beginEditBlock();
    ListHelper::removeListFromParagraph(edit, at.paragraph);
    edit.endEditBlock();
    at.placeCaret(start);
    at.refresh();
    return true;
}

bool tabKey(const KeyContext& at, bool shift)
{
    const CommandTarget target(at.item);
    if (at.inTable && !at.list) {
        if (shift) {
            tableTabToPreviousCell(target);
        } else {
            tableTabToNextCell(target);
        }
        return true;
    }
    if (!at.list) {
        return false;
    }
    if (!shift) {
        increaseIndent(target);
    } else if (at.paragraph.blockFormat().leftMargin() > ListHelper::levelIndent) {
        decreaseIndent(target);
    } else {
        QTextCursor edit = at.edit();
        edit.beginEditBlock();
        ListHelper::removeListFromParagraph(edit, at.paragraph);
        edit.endEditBlock();
        at.refresh();
    }
    return true;
}

// Backspace after, or Delete before, a page or section break removes just
// the break.
bool deleteBreak(const KeyContext& at, int position)
{
    if (at.length != 0 || position < 0 || position >= at.document->characterCount() - 1 ||
        !isBreak(at.document->characterAt(position))) {
        return false;
    }
    QTextCursor edit = at.edit();
    edit.setPosition(position);
    edit.setPosition(position + 1, QTextCursor::KeepAnchor);
    edit.removeSelectedText();
    at.placeCaret(position);
    return true;
}

// Return at the end of a shaded paragraph (a callout) opens a plain one:
// the new paragraph takes neither the shading, the borders, the background
// nor the callout's indents and name.
bool returnFromShading(const KeyContext& at, QKeyEvent* event)
{
    const std::optional<QString> shading = paragraphString(at.paragraph, TextKeys::tarnoParagraphBg);
    if (!shading || at.list || at.inTable) {
        return false;
    }
    static const TextKey* const shadingKeys[] = {&TextKeys::tarnoParagraphBg, &TextKeys::tarnoTopBorder,
                                                 &TextKeys::tarnoLeftBorder, &TextKeys::tarnoBottomBorder,
                                                 &TextKeys::tarnoRightBorder};
    auto plain = [&](QTextCharFormat& format) {
        for (const TextKey* key : shadingKeys) {
            clearValue(format, *key);
        }
        clearValue(format, TextKeys::paragraphStyleName);
        if (format.hasProperty(QTextFormat::BackgroundBrush) &&
            hexString(format.background().color()).compare(*shading, Qt::CaseInsensitive) == 0) {
            format.clearBackground();
        }
    };
    QTextCursor edit = at.edit();
    edit.beginEditBlock();
    at.item->defaultKeyPress(event);
    QTextCursor caret = at.item->textCursor();
    const QTextBlock fresh = at.document->findBlock(caret.position());
    if (fresh != at.paragraph && fresh.isValid()) {
        QTextBlockFormat block = fresh.blockFormat();
        for (const TextKey* key : shadingKeys) {
            clearValue(block, *key);
        }
        block.setLeftMargin(0);
        block.setRightMargin(0);
        block.setTextIndent(0);
        edit.setPosition(fresh.position());
        edit.setBlockFormat(block);
        QTextCharFormat blockChars = fresh.charFormat();
        plain(blockChars);
        setBlockCharFormat(edit, blockChars);
        edit.setPosition(fresh.position() + fresh.length() - 1, QTextCursor::KeepAnchor);
        for (const TextKey* key : shadingKeys) {
            clearParagraphValue(edit, *key);
        }
    }
    edit.endEditBlock();
    QTextCharFormat typing = caret.charFormat();
    plain(typing);
    caret = at.item->textCursor();
    caret.setCharFormat(typing);
    at.item->setTextCursor(caret);
    return true;
}

} // namespace

bool handlePageKey(PageTextItem* item, QKeyEvent* event)
{
    QTextDocument* document = item->document();
    if (!document) {
        return false;
    }
    const QTextCursor selection = item->textCursor();
    const int location = selection.selectionStart();
    QTextCursor at(document);
    at.setPosition(location);
    const QTextBlock paragraph = document->findBlock(location);
    const KeyContext context{item,
                             document,
                             coordinatorOf(item),
                             location,
                             selection.selectionEnd() - location,
                             paragraph,
                             ListHelper::listFormat(paragraph),
                             at.currentTable() != nullptr};
    // An empty text leaves its keys to the editor, all but the Backspace
    // that gives back a conversion which emptied it ("# " typed into the
    // first paragraph of a new document).
    if (document->isEmpty()) {
        return event->key() == Qt::Key_Backspace && revertConversion(context);
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Backspace:
        return revertConversion(context) || backspaceInMarker(context) || deleteBreak(context, location - 1);
    case Qt::Key_Delete:
        return deleteBreak(context, location);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return returnKey(context, shift) || (!shift && returnFromShading(context, event));
    case Qt::Key_Tab:
        return tabKey(context, shift);
    case Qt::Key_Backtab:
        return tabKey(context, true);
    default:
        return false;
    }
}

void installPageRules(PagedDocumentView* view)
{
    PageTextItem* item = view ? view->textItem() : nullptr;
    if (!item) {
        return;
    }
    item->setKeyRules(handlePageKey);
    item->setInputRules(applyMarkdownInputRules);
}

} // namespace tarno::RichTextCommands
