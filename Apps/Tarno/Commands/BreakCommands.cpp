/*
 * Inserts page breaks, section breaks and horizontal rules into the target text. The two breaks
 * share insertBreak and differ only in the character and the section mark, while the rule builds a
 * paragraph of its own. Both paths open a CommandScope, replace the selection through the scope's
 * edit cursor, and move the target's own caret last, because the two cursors are separate.
 */
#include "Commands/BreakCommands.h"

#include "Commands/CommandScope.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/TextAttributes.h"

#include <QTextBlock>

namespace tarno::RichTextCommands {

namespace {

QTextCharFormat withoutLink(QTextCharFormat format)
{
    format.clearProperty(QTextFormat::IsAnchor);
    format.clearProperty(QTextFormat::AnchorHref);
    format.clearProperty(QTextFormat::AnchorName);
    return format;
}

// The selection's place in the edit cursor, selected text and all.
QTextCursor& editAtSelection(CommandScope& scope)
{
    QTextCursor& edit = scope.edit();
    edit.setPosition(scope.selection().selectionStart());
    edit.setPosition(scope.selection().selectionEnd(), QTextCursor::KeepAnchor);
    return edit;
}

// Called while the scope is still alive, so the selection state its destructor refreshes is that
// of the new caret.
void placeCaret(const CommandTarget& target, int position)
{
    QTextCursor caret = target.textCursor();
    caret.setPosition(position);
    target.setTextCursor(caret);
}

void insertBreak(const CommandTarget& target, QChar character, bool section)
{
    // A header or footer is one band on every page: it has no page to end,
    // and no file format keeps a break in it.
    if (target.isHeaderFooterZone()) {
        return;
    }
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    QTextCharFormat format = withoutLink(scope.typingFormat());
    if (section) {
        setValue(format, TextKeys::sectionBreak, true);
    }
    QTextCursor& edit = editAtSelection(scope);
    // insertText deletes the selected text first, so break and deletion fall into the same edit
    // block.
    edit.insertText(QString(character), format);
    placeCaret(target, edit.position());
}

} // namespace

void insertPageBreak(const CommandTarget& target)
{
    insertBreak(target, QChar(0x0C), false);
}

void insertSectionBreak(const CommandTarget& target)
{
    insertBreak(target, QChar(0x1D), true);
}

void insertHorizontalRule(const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    const QTextCharFormat typing = withoutLink(scope.typingFormat());
    QTextCursor& edit = editAtSelection(scope);
    edit.removeSelectedText();
    // Read before the first insertBlock, which moves the cursor into the rule's paragraph. With
    // "ab|cd" the result is "ab", the rule and "cd", and "cd" gets this format back instead of the
    // rule's.
    const QTextBlockFormat paragraph = edit.blockFormat();
    edit.insertBlock(objectParagraphFormat(), typing);
    edit.insertText(QString(QChar::ObjectReplacementCharacter), horizontalRuleFormat());
    edit.insertBlock(paragraph, typing);
    placeCaret(target, edit.position());
}

} // namespace tarno::RichTextCommands
