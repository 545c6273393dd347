/*
 * Finds the text a command should act on and gives the same access to it whether it is a text item
 * on a page or a QTextEdit. The accessors ask the item first and the QTextEdit otherwise.
 * activeTextView tries the header or footer zone being edited, then the last active text of an
 * editor window, then the text of the active window; textViewOf searches one given window only.
 * Where nothing fits the result is a null target, which callers have to check.
 */
#include "Commands/CommandTarget.h"

#include "Commands/WindowOrder.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/RichTextEditor.h"
#include "Editor/RichTextEditorCoordinator.h"
#include "Editor/ZoneItem.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QTextEdit>

namespace tarno {

namespace {

// A scene may be shown by several views; the first one stands for it. An item without a scene, or
// a scene without a view, gives null.
QGraphicsView* viewOf(const QGraphicsTextItem* item)
{
    const QGraphicsScene* scene = item ? item->scene() : nullptr;
    return scene && !scene->views().isEmpty() ? scene->views().first() : nullptr;
}

bool isEditable(const QGraphicsTextItem* item)
{
    return item && (item->textInteractionFlags() & Qt::TextEditable);
}

// The editing control asks its item to show the caret whenever the cursor is
// set; a command must not scroll the page, so the page item is told to let
// that request pass.
void setItemCursor(QGraphicsTextItem* item, const QTextCursor& cursor)
{
    // The cast gives null for other kinds of item, whose cursor is then set directly. For a page
    // item the earlier setting is put back afterwards, not simply switched on, so a block set by a
    // caller survives.
    auto* page = qobject_cast<PageTextItem*>(item);
    const bool wasAllowed = page && page->autoScrollAllowed();
    if (page) {
        page->setAutoScrollAllowed(false);
    }
    item->setTextCursor(cursor);
    if (page) {
        page->setAutoScrollAllowed(wasAllowed);
    }
}

} // namespace

CommandTarget::CommandTarget(QGraphicsTextItem* item) : m_item(item) {}

CommandTarget::CommandTarget(QTextEdit* edit) : m_edit(edit) {}

QTextDocument* CommandTarget::document() const
{
    if (m_item) {
        return m_item->document();
    }
    return m_edit ? m_edit->document() : nullptr;
}

// Without any text this is a null cursor, which setTypingFormat checks for.
QTextCursor CommandTarget::textCursor() const
{
    if (m_item) {
        return m_item->textCursor();
    }
    return m_edit ? m_edit->textCursor() : QTextCursor();
}

void CommandTarget::setTextCursor(const QTextCursor& cursor) const
{
    if (m_item) {
        setItemCursor(m_item, cursor);
    } else if (m_edit) {
        m_edit->setTextCursor(cursor);
    }
}

// An item counts as a zone by its class alone, or else because the coordinator serving it lists it
// as a header or footer text.
bool CommandTarget::isHeaderFooterZone() const
{
    if (qobject_cast<const ZoneItem*>(m_item.data())) {
        return true;
    }
    const RichTextEditorCoordinator* serving = coordinator();
    return serving && serving->isHeaderFooterTextView(m_item);
}

QTextCharFormat CommandTarget::typingFormat() const
{
    return textCursor().charFormat();
}

void CommandTarget::setTypingFormat(const QTextCharFormat& format) const
{
    QTextCursor cursor = textCursor();
    // With a selection, setCharFormat would reformat the selected text instead of setting the
    // format for what is typed next.
    if (cursor.isNull() || cursor.hasSelection()) {
        return;
    }
    cursor.setCharFormat(format);
    // textCursor() hands out a copy, so the new format takes effect only when the cursor is given
    // back.
    setTextCursor(cursor);
}

RichTextEditorCoordinator* CommandTarget::coordinator() const
{
    return coordinatorOf(m_item);
}

bool CommandTarget::isFocused() const
{
    if (m_item) {
        const QGraphicsView* view = viewOf(m_item);
        // Both levels must agree: the item has the scene's focus and the view has its window's.
        // The window's own focus widget is asked, so the answer can be true for a window that is
        // not the active one.
        return view && m_item->scene()->focusItem() == m_item && view->window()->focusWidget() == view;
    }
    return m_edit && m_edit->window()->focusWidget() == m_edit;
}

void CommandTarget::focus() const
{
    if (isNull() || isFocused()) {
        return;
    }
    // Taking the focus can change the insertion format, for instance one just set at a caret and
    // not yet typed with. It is remembered here and put back below if it differs.
    const QTextCursor kept = textCursor();
    if (m_item) {
        if (QGraphicsScene* scene = m_item->scene()) {
            scene->setFocusItem(m_item, Qt::OtherFocusReason);
        }
        if (QGraphicsView* view = viewOf(m_item)) {
            view->setFocus(Qt::OtherFocusReason);
        }
    } else {
        m_edit->setFocus(Qt::OtherFocusReason);
    }
    if (!kept.hasSelection() && typingFormat() != kept.charFormat()) {
        setTypingFormat(kept.charFormat());
    }
}

RichTextEditorCoordinator* coordinatorOf(const QGraphicsTextItem* item)
{
    auto* view = qobject_cast<PagedDocumentView*>(viewOf(item));
    RichTextEditorCoordinator* coordinator = RichTextEditor::coordinator(view);
    if (!coordinator) {
        return nullptr;
    }
    // Sharing the editor's scene is not enough. An item that is neither the page text nor a header
    // or footer text gets no coordinator, so commands edit it without a sync.
    const bool serves = coordinator->pageTextItem() == item || coordinator->isHeaderFooterTextView(item);
    return serves ? coordinator : nullptr;
}

namespace RichTextCommands {

namespace {

CommandTarget zoneBeingEdited(QWidget* keyWindow)
{
    PagedDocumentView* view = findPagedDocView(keyWindow);
    // The scene still names a focus item while another widget has the focus, so the view must also
    // be the window's focus widget for a zone to count as being edited.
    if (!view || !view->scene() || keyWindow->focusWidget() != view) {
        return {};
    }
    // toGraphicsObject gives null for items that are no QObject, and isEditable below turns a null
    // item away.
    auto* item = qobject_cast<QGraphicsTextItem*>(
        view->scene()->focusItem() ? view->scene()->focusItem()->toGraphicsObject() : nullptr);
    RichTextEditorCoordinator* coordinator = RichTextEditor::coordinator(view);
    if (!isEditable(item) || !coordinator || !coordinator->isHeaderFooterTextView(item)) {
        return {};
    }
    return CommandTarget(item);
}

CommandTarget lastActiveOfFrontEditor()
{
    // While a document window is the active one, no other window's text is
    // a command's target.
    if (QWidget* active = QApplication::activeWindow()) {
        if (PagedDocumentView* view = findPagedDocView(active)) {
            const RichTextEditorCoordinator* coordinator = RichTextEditor::coordinator(view);
            if (coordinator && coordinator->lastActiveTextView()) {
                return CommandTarget(coordinator->lastActiveTextView());
            }
            // Returns in either case, even with a null target when the page text is not editable.
            // The loop below is therefore reached only when the active window holds no paged view.
            return isEditable(view->textItem()) ? CommandTarget(view->textItem()) : CommandTarget();
        }
    }
    // The first window in this list whose editor has a last active text wins; windows without an
    // editor are passed over.
    for (QWidget* window : WindowOrder::shared().windows()) {
        const RichTextEditorCoordinator* coordinator = RichTextEditor::coordinator(findPagedDocView(window));
        if (coordinator && coordinator->lastActiveTextView()) {
            return CommandTarget(coordinator->lastActiveTextView());
        }
    }
    return {};
}

// The window must not be null; both callers check that. A focused, writable QTextEdit comes before
// the page text, and the first writable QTextEdit found in the window comes last.
CommandTarget keyWindowText(QWidget* keyWindow)
{
    auto* focused = qobject_cast<QTextEdit*>(keyWindow->focusWidget());
    if (focused && !focused->isReadOnly()) {
        return CommandTarget(focused);
    }
    // A window whose caret has not moved yet has no last active text: its
    // page text is the one to act on.
    if (PagedDocumentView* view = findPagedDocView(keyWindow); view && isEditable(view->textItem())) {
        return CommandTarget(view->textItem());
    }
    if (QTextEdit* edit = findTextView(keyWindow)) {
        return CommandTarget(edit);
    }
    return {};
}

} // namespace

CommandTarget activeTextView()
{
    QWidget* keyWindow = QApplication::activeWindow();
    if (keyWindow) {
        if (CommandTarget zone = zoneBeingEdited(keyWindow); !zone.isNull()) {
            return zone;
        }
    }
    // Comes before the active window's own text fields: with a panel in front, the text last used
    // in an editor window is still the target, and a field of the panel is taken only when no
    // editor has one to offer.
    if (CommandTarget last = lastActiveOfFrontEditor(); !last.isNull()) {
        return last;
    }
    return keyWindow ? keyWindowText(keyWindow) : CommandTarget();
}

CommandTarget textViewOf(QWidget* window)
{
    if (!window) {
        return {};
    }
    if (CommandTarget zone = zoneBeingEdited(window); !zone.isNull()) {
        return zone;
    }
    // Unlike activeTextView this never turns to another window, so the controls of one window
    // cannot change the text of a different one.
    const RichTextEditorCoordinator* coordinator = RichTextEditor::coordinator(findPagedDocView(window));
    if (coordinator && coordinator->lastActiveTextView()) {
        return CommandTarget(coordinator->lastActiveTextView());
    }
    return keyWindowText(window);
}

CommandTarget focusedTextView()
{
    const CommandTarget target = activeTextView();
    target.focus();
    return target;
}

// Searches depth first, the root itself included, and stops at the first hit. A view nested deep
// in an early child is found before one that sits directly in a later child.
PagedDocumentView* findPagedDocView(QWidget* root)
{
    if (!root) {
        return nullptr;
    }
    if (auto* view = qobject_cast<PagedDocumentView*>(root)) {
        return view;
    }
    for (QObject* child : root->children()) {
        if (child->isWidgetType()) {
            if (PagedDocumentView* view = findPagedDocView(static_cast<QWidget*>(child))) {
                return view;
            }
        }
    }
    return nullptr;
}

QTextEdit* findTextView(QWidget* root)
{
    if (!root) {
        return nullptr;
    }
    // A read-only QTextEdit is passed over, but the search still goes on into its children.
    if (auto* edit = qobject_cast<QTextEdit*>(root); edit && !edit->isReadOnly()) {
        return edit;
    }
    for (QObject* child : root->children()) {
        if (child->isWidgetType()) {
            if (QTextEdit* edit = findTextView(static_cast<QWidget*>(child))) {
                return edit;
            }
        }
    }
    return nullptr;
}

} // namespace RichTextCommands

} // namespace tarno
