/*
 * Frames one command on a target text. The constructor readies the target, takes its cursor and
 * starts listening for changes; edit() opens the undo block on first use, and the destructor
 * closes it and brings the coordinator up to date. The m_changed flag, set by the document's
 * signal, tells the destructor whether it still has to sync.
 */
#include "Commands/CommandScope.h"

#include "Commands/CommandText.h"
#include "Document/Text/BreakCharacters.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/RichTextEditorCoordinator.h"

#include <QTextDocument>

namespace tarno {

CommandScope::CommandScope(const CommandTarget& target) : m_target(target)
{
    if (m_target.isNull()) {
        return;
    }
    // A command acts on the whole text: a file still coming in comes in
    // first, so the command's undo step is the only one it leaves.
    if (RichTextEditorCoordinator* coordinator = m_target.coordinator()) {
        coordinator->finishLoading();
    }
    m_target.focus();
    m_document = m_target.document();
    if (!m_document) {
        return;
    }
    // Taken after loading and focusing, so its positions fit the complete text.
    m_selection = m_target.textCursor();
    m_watch = QObject::connect(m_document, &QTextDocument::contentsChanged, [this] { m_changed = true; });
}

CommandScope::~CommandScope()
{
    if (!m_document) {
        return;
    }
    // Must come before the disconnect: contentsChanged is emitted when the block closes, and
    // without it m_changed would stay false and the text would be synced a second time.
    if (m_editing) {
        m_edit.endEditBlock();
    }
    QObject::disconnect(m_watch);
    // Cancelling skips only the sync and the refresh. An edit already made through edit() stays in
    // the text.
    if (m_cancelled) {
        return;
    }
    RichTextEditorCoordinator* coordinator = m_target.coordinator();
    if (!coordinator) {
        return;
    }
    if (!m_changed) {
        coordinator->syncAttributedText();
    }
    coordinator->updateSelectionState(m_target.textItem());
}

QTextCharFormat CommandScope::selectionFormat() const
{
    if (!m_document || !m_selection.hasSelection()) {
        return typingFormat();
    }
    const int position =
        firstShownPosition(*m_document, m_selection.selectionStart(), m_selection.selectionEnd());
    return characterFormatAt(m_document, position);
}

QTextCursor& CommandScope::edit(bool joinPrevious)
{
    // While a block is open, `joinPrevious` has no effect; it counts only for the call that opens
    // one.
    if (!m_editing) {
        m_edit = QTextCursor(m_document);
        if (joinPrevious || m_settled) {
            m_edit.joinPreviousEditBlock();
        } else {
            m_edit.beginEditBlock();
        }
        m_editing = true;
    }
    return m_edit;
}

void CommandScope::settle()
{
    if (m_editing) {
        m_edit.endEditBlock();
        m_editing = false;
        m_settled = true;
    }
}

void CommandScope::setTypingFormat(const QTextCharFormat& format)
{
    m_target.setTypingFormat(format);
}

} // namespace tarno
