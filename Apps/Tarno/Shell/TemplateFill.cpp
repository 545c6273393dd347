/*
 * Replaces the whole text of a window's editor with a template's content, at once if the editor
 * has appeared and otherwise when it does. Input rules, caret following and undo recording are
 * switched off around the insertion and then put back to the values found, so the saves and
 * restores must stay paired.
 */
#include "Shell/TemplateFill.h"

#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/RichTextEditor.h"
#include "Editor/RichTextEditorCoordinator.h"
#include "Shell/DocumentTemplate.h"
#include "Window/TarnoEditorView.h"

#include <QGraphicsScene>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

namespace tarno {

namespace {

void fillEditor(TarnoEditorView& view, const QString& templateName, const Preferences& preferences)
{
    PagedDocumentView* page = view.pageView();
    RichTextEditorCoordinator* coordinator = page ? RichTextEditor::coordinator(page) : nullptr;
    PageTextItem* item = coordinator ? coordinator->pageTextItem() : nullptr;
    if (!item || !coordinator->textStorage())
        return;
    if (page->window() && page->isVisible())
        page->setFocus(Qt::OtherFocusReason);
    // Focus comes before the content check, so a template without content still leaves the editor
    // ready for typing.
    page->scene()->setFocusItem(item, Qt::OtherFocusReason);

    const QTextDocumentFragment content = templateContent(templateName, preferences);
    if (content.isEmpty())
        return;
    QTextDocument& text = *coordinator->textStorage();
    const bool undo = text.isUndoRedoEnabled();
    // The template's "1. Introduction" and bullet lines are its text, not
    // typing for the input rules to turn into lists.
    const bool applyingRule = coordinator->isApplyingInputRule();
    coordinator->setApplyingInputRule(true);
    // The caret the fill carries to the end of the text is not where the
    // user starts: the view must not glide after it.
    const bool follows = item->followsCaretOnEdit();
    item->setFollowsCaretOnEdit(false);
    text.setUndoRedoEnabled(false);
    {
        QTextCursor all(&text);
        // The block makes removing the old text and inserting the new one a single change.
        all.beginEditBlock();
        all.select(QTextCursor::Document);
        all.insertFragment(content);
        all.endEditBlock();
    }
    text.setUndoRedoEnabled(undo);
    text.clearUndoRedoStacks();
    coordinator->setApplyingInputRule(applyingRule);
    item->setFollowsCaretOnEdit(follows);
    // A fresh cursor on the document stands at position 0, which moves the caret back to the
    // start.
    item->setTextCursor(QTextCursor(&text));
    page->scrollRangeIntoView(0, 0);
    coordinator->updateSelectionState(item);
}

} // namespace

void fillWithTemplate(QWidget& window, const QString& templateName, const Preferences& preferences)
{
    auto* view = window.findChild<TarnoEditorView*>();
    if (!view)
        return;
    if (view->hasAppeared()) {
        fillEditor(*view, templateName, preferences);
        return;
    }
    const QPointer<TarnoEditorView> target(view);
    // `preferences` is captured by reference and must live until the signal comes; the single-shot
    // connection stops a later signal from filling again.
    QObject::connect(
        view, &TarnoEditorView::appeared, view,
        [target, templateName, &preferences] {
            if (target)
                fillEditor(*target, templateName, preferences);
        },
        Qt::SingleShotConnection);
}

} // namespace tarno
