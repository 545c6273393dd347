#pragma once

#include "Commands/CommandTarget.h"

#include <QMetaObject>
#include <QTextCursor>

class QTextDocument;

namespace tarno {

// What every command does around its own edit, as one object on the stack:
//
//   CommandScope scope(target);
//   if (!scope) return;                      // no target, or no text
//   QTextCursor& cursor = scope.edit();      // opens the one edit block
//   ... change the text through `cursor` ...
//   scope.setTypingFormat(...);              // at a caret
//   // the destructor closes the block, syncs and refreshes the selection
//
// Making the scope focuses the target with its insertion format kept. The
// edit is one undo step; the layout follows it when the block closes. Its
// change reaches the coordinator on its own (the text's contentsChanged),
// which syncs once; when the text did not change (a format set at a caret)
// the scope syncs instead, so every command raises the change count once.
// Then the selection state is refreshed. A text outside any editor is edited
// but not synced.
class CommandScope
{
public:
    explicit CommandScope(const CommandTarget& target);
    ~CommandScope();
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

    // False without a target or without a text: the command does nothing.
    explicit operator bool() const { return m_document != nullptr; }

    const CommandTarget& target() const { return m_target; }
    QTextDocument* document() const { return m_document; }
    // The target's cursor as the command found it: its selection, and at a
    // caret its insertion format.
    const QTextCursor& selection() const { return m_selection; }
    QTextCharFormat typingFormat() const { return m_selection.charFormat(); }
    // The format of what is selected, as the format bar shows it: with a
    // selection that of its first shown character (a break or paragraph end
    // it starts with passed over), at a caret the insertion format.
    QTextCharFormat selectionFormat() const;

    // A cursor for the command's changes; the first call opens the edit
    // block that the scope closes: a new undo step, or with `joinPrevious`
    // the step before, reopened.
    QTextCursor& edit(bool joinPrevious = false);
    // Closes the edit block for now, so that the layout follows what was
    // changed so far (pages can then be looked up); the next edit() reopens
    // the same undo step. The text's change is announced at each close.
    void settle();
    // Changes the target's insertion format (at a caret only).
    void setTypingFormat(const QTextCharFormat& format);
    // The command decided to change nothing: no sync, no refresh.
    void cancel() { m_cancelled = true; }

private:
    CommandTarget m_target;
    QTextDocument* m_document = nullptr;
    QTextCursor m_selection;
    QTextCursor m_edit;
    bool m_editing = false;
    bool m_settled = false;
    bool m_changed = false;
    bool m_cancelled = false;
    QMetaObject::Connection m_watch;
};

} // namespace tarno
