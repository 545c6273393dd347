#include "Editor/RichTextEditorCoordinator.h"

#include <QEvent>

#include "Document/Text/CanonicalText.h"
#include "Document/Text/SectionBreaks.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextLoading.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"
#include "Editor/SpellChecker.h"
#include "Editor/SpellingOverlay.h"

#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>

namespace tarno {

RichTextEditorCoordinator::RichTextEditorCoordinator(const RichTextEditor& parentEditor, QObject* parent)
    : QObject(parent), m_parent(parentEditor)
{
}

RichTextEditorCoordinator::~RichTextEditorCoordinator()
{
    // Nobody reads the rest of the file once its window has gone; a save on
    // the way out has finished it already.
    if (m_loading) {
        m_loading->cancel();
    }
}

PageTextItem* RichTextEditorCoordinator::pageTextItem() const
{
    return m_documentView ? m_documentView->textItem() : nullptr;
}

void RichTextEditorCoordinator::attach(PagedDocumentView* view, std::shared_ptr<QTextDocument> storage)
{
    m_documentView = view;
    m_storage = std::move(storage);
    PageTextItem* item = view->textItem();
    const QPointer<QGraphicsTextItem> guardedItem(item);
    // contentsChanged comes once per finished edit (an edit block is one
    // signal), whoever made it: typing, paste, a command, undo or redo.
    connect(m_storage.get(), &QTextDocument::contentsChanged, this, [this, guardedItem] {
        if (guardedItem) {
            textDidChange(guardedItem);
        }
    });
    connect(view, &PagedDocumentView::pageCountChanged, this, [this](int pages) {
        if (m_parent.selectionState) {
            m_parent.selectionState->setPageCount(pages);
            refreshCaretPage();
        }
    });
    // The view has laid out its text before it is handed over: the count
    // it has now is the first one, no change will announce it.
    if (m_parent.selectionState) {
        m_parent.selectionState->setPageCount(view->pageCount());
    }
    watchSelection(item);
    // A window just opened acts on its own page before its caret first
    // moves: commands must never reach the window behind it.
    view->installEventFilter(this);
    m_spelling = new SpellingOverlay(view->pagedLayout(), nullptr, item);
    m_spelling->setVisible(m_textChecking.continuousSpellChecking);
}

bool RichTextEditorCoordinator::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched == m_documentView && !m_lastActiveTextView) {
        m_lastActiveTextView = m_documentView->textItem();
    }
    return QObject::eventFilter(watched, event);
}

void RichTextEditorCoordinator::setZoneTexts(std::array<std::shared_ptr<QTextDocument>, 6> texts)
{
    m_zoneTexts = std::move(texts);
}

void RichTextEditorCoordinator::watchSelection(QGraphicsTextItem* textView)
{
    // QGraphicsTextItem keeps its editing control private and publishes no
    // selection signal; the control is its child and has the signals.
    textView->textCursor(); // makes the control
    for (QObject* child : textView->children()) {
        if (child->inherits("QWidgetTextControl")) {
            connect(child, SIGNAL(selectionChanged()), this, SLOT(controlSelectionChanged()));
            connect(child, SIGNAL(cursorPositionChanged()), this, SLOT(controlSelectionChanged()));
        }
    }
}

void RichTextEditorCoordinator::controlSelectionChanged()
{
    if (auto* textView = qobject_cast<QGraphicsTextItem*>(sender() ? sender()->parent() : nullptr)) {
        textViewDidChangeSelection(textView);
    }
}

void RichTextEditorCoordinator::addZoneEditor(QGraphicsTextItem* editor, HeaderFooterZone zone)
{
    m_zones.push_back({editor, zone});
    const QPointer<QGraphicsTextItem> guarded(editor);
    connect(editor->document(), &QTextDocument::contentsChanged, this, [this, guarded] {
        if (guarded) {
            textDidChange(guarded);
        }
    });
    watchSelection(editor);
}

bool RichTextEditorCoordinator::isHeaderFooterTextView(const QGraphicsTextItem* textView) const
{
    return std::any_of(m_zones.begin(), m_zones.end(),
                       [textView](const Zone& zone) { return zone.editor && zone.editor == textView; });
}

void RichTextEditorCoordinator::textDidChange(QGraphicsTextItem* textView)
{
    if (m_isReloading || !textView) {
        return;
    }
    // The callbacks may hand the host a new value at once, which replaces
    // m_parent; so each is copied before it is called.
    const auto keystroke = m_parent.onKeystroke;
    const auto zone = std::find_if(m_zones.begin(), m_zones.end(),
                                   [textView](const Zone& z) { return z.editor == textView; });
    if (zone != m_zones.end()) {
        const HeaderFooterZone which = zone->zone;
        if (keystroke) {
            keystroke();
        }
        if (const auto callback = m_parent.onHeaderFooterChange) {
            callback(which, std::shared_ptr<QTextDocument>(textView->document()->clone()));
        }
        const auto count = m_parent.changeCount;
        count.set(count.get() + 1);
        return;
    }

    // An edit that came past the guards of the keys and commands: the rest
    // of the file comes in right after it, not inside its notification.
    if (isLoading()) {
        QTimer::singleShot(0, this, &RichTextEditorCoordinator::finishLoading);
    }
    if (keystroke) {
        keystroke();
    }
    // Repagination: the paged layout has already re-flowed the changed
    // paragraphs inside the edit, before this signal.
    syncAttributedText();
    if (const auto callback = m_parent.onTextChange) {
        callback();
    }
    // An input rule's own edits come back here; they run every step but
    // this one.
    if (!m_isApplyingInputRule && m_hooks.applyInputRules) {
        m_hooks.applyInputRules(textView);
    }
    if (m_hooks.ensureCursorVisible) {
        // The page item's own scrolling is let through only for this call.
        auto* pageItem = qobject_cast<PageTextItem*>(textView);
        const bool wasAllowed = pageItem && pageItem->autoScrollAllowed();
        if (pageItem) {
            pageItem->setAutoScrollAllowed(true);
        }
        m_hooks.ensureCursorVisible(textView);
        if (pageItem) {
            pageItem->setAutoScrollAllowed(wasAllowed);
        }
    }
    if (m_parent.focusMode && m_hooks.updateFocusDimming) {
        m_hooks.updateFocusDimming(textView);
    }
}

void RichTextEditorCoordinator::syncAttributedText()
{
    if (!m_documentView || !m_storage) {
        return;
    }
    m_lastPushedStringIsStale = true;
    const auto text = m_parent.attributedText;
    const auto count = m_parent.changeCount;
    const QPointer<TextSelectionState> state = m_parent.selectionState;
    text.set(m_storage);
    if (state) {
        state->setPageCount(m_documentView->pageCount());
    }
    count.set(count.get() + 1);
}

void RichTextEditorCoordinator::textViewDidChangeSelection(QGraphicsTextItem* textView)
{
    m_lastActiveTextView = textView;
    updateSelectionState(textView);
    if (m_parent.focusMode && m_hooks.updateFocusDimming) {
        m_hooks.updateFocusDimming(textView);
    }
}

void RichTextEditorCoordinator::updateSelectionState(QGraphicsTextItem* textView)
{
    if (!textView) {
        return;
    }
    const QTextCursor cursor = textView->textCursor();
    const TextRange range{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    const QPointer<TextSelectionState> state = m_parent.selectionState;
    const QPointer<QGraphicsTextItem> view(textView);
    // A zone's positions are its own text's: what is set per section follows
    // the section whose band is being edited.
    std::optional<int> sectionPosition;
    if (isHeaderFooterTextView(textView)) {
        sectionPosition = m_documentView ? m_documentView->editedZoneSectionPosition() : -1;
    }
    // Each call refreshes once, in call order, with the range it captured.
    QMetaObject::invokeMethod(
        this,
        [state, view, range, sectionPosition] {
            if (!state || !view) {
                return;
            }
            const QTextCursor typing = view->textCursor();
            state->refresh(view->document(), range, typing.charFormat(), typing.blockFormat(),
                           sectionPosition);
        },
        Qt::QueuedConnection);
    if (textView == pageTextItem()) {
        refreshCaretPage();
    }
}

void RichTextEditorCoordinator::refreshCaretPage()
{
    const QPointer<TextSelectionState> state = m_parent.selectionState;
    const QPointer<PagedDocumentView> view = m_documentView;
    // After the selection refresh, and after the layout that placed the
    // caret's line once the edit that moved it has ended.
    QMetaObject::invokeMethod(
        this,
        [state, view] {
            if (!state || !view || !view->textItem()) {
                return;
            }
            const int page =
                view->pagedLayout()->pageOfPosition(view->textItem()->textCursor().position()) + 1;
            if (page != state->caretPage()) {
                state->setCaretPage(page);
            }
        },
        Qt::QueuedConnection);
}

void RichTextEditorCoordinator::setTextChecking(const TextChecking& checking)
{
    if (checking.continuousSpellChecking != m_textChecking.continuousSpellChecking) {
        m_textChecking.continuousSpellChecking = checking.continuousSpellChecking;
        if (m_spelling) {
            m_spelling->setVisible(checking.continuousSpellChecking);
        }
    }
    if (checking.grammarChecking != m_textChecking.grammarChecking) {
        m_textChecking.grammarChecking = checking.grammarChecking;
    }
    if (checking.automaticSpellingCorrection != m_textChecking.automaticSpellingCorrection) {
        m_textChecking.automaticSpellingCorrection = checking.automaticSpellingCorrection;
    }
    if (checking.automaticQuoteSubstitution != m_textChecking.automaticQuoteSubstitution) {
        m_textChecking.automaticQuoteSubstitution = checking.automaticQuoteSubstitution;
        m_textChecking.automaticDashSubstitution = checking.automaticQuoteSubstitution;
    }
    // The header and footer zones keep none of these.
    if (PageTextItem* item = pageTextItem()) {
        item->setTypingSubstitutions(TypingSubstitutions{m_textChecking.automaticQuoteSubstitution,
                                                         m_textChecking.automaticDashSubstitution,
                                                         m_textChecking.automaticSpellingCorrection});
    }
}

void RichTextEditorCoordinator::reload(const QTextDocument& text, const QString& plainText)
{
    if (!m_storage) {
        return;
    }
    const QScopedValueRollback<bool> reloading(m_isReloading, true);
    // A text from outside replaces the history too: undoing into the text it
    // replaced would mix two documents.
    m_storage->setUndoRedoEnabled(false);
    m_storage->setDefaultFont(text.defaultFont());
    QTextCursor cursor(m_storage.get());
    cursor.select(QTextCursor::Document);
    cursor.insertFragment(QTextDocumentFragment(&text));
    cursor.movePosition(QTextCursor::Start);
    cursor.setBlockFormat(text.begin().blockFormat());
    cursor.setBlockCharFormat(text.begin().charFormat());
    m_storage->setUndoRedoEnabled(true);
    setUnplacedCommentIds(*m_storage, unplacedCommentIds(text));
    setUnplacedFootnoteIds(*m_storage, unplacedFootnoteIds(text));
    m_lastPushedString = plainText;
    m_lastPushedStringIsStale = false;
}

void RichTextEditorCoordinator::appendLoadedText(const LoadedPart& part)
{
    if (!m_storage) {
        return;
    }
    // A caret at the end of the text read so far would be carried along
    // to the end of the part: it stays where the user put it.
    // (Numbers, not a cursor: a cursor would move along with it.)
    PageTextItem* item = pageTextItem();
    const int position = item ? item->textCursor().position() : 0;
    const int anchor = item ? item->textCursor().anchor() : 0;
    {
        const QScopedValueRollback<bool> loading(m_isReloading, true);
        appendLoadedPart(*m_storage, part);
    }
    if (item && item->document() == m_storage.get()) {
        QTextCursor after = item->textCursor();
        if (after.position() != position || after.anchor() != anchor) {
            after.setPosition(anchor);
            after.setPosition(position, QTextCursor::KeepAnchor);
            item->setTextCursor(after);
        }
    }
    m_lastPushedStringIsStale = true;
    // A document that opened empty edits a text of the editor's own until
    // the first sync: it gets that text now, its count unchanged.
    const auto text = m_parent.attributedText;
    if (text.get() != m_storage) {
        text.set(m_storage);
    }
}

void RichTextEditorCoordinator::followLoading(std::shared_ptr<TextLoading> loading)
{
    if (!loading || loading->isComplete()) {
        return;
    }
    m_loading = std::move(loading);
    const QPointer<RichTextEditorCoordinator> self(this);
    const auto finish = [self] {
        if (self) {
            self->finishLoading();
        }
    };
    if (m_documentView) {
        m_documentView->setTextCompleter(finish);
        if (PageTextItem* item = m_documentView->textItem()) {
            item->setLoadFinisher(finish);
        }
        if (PagedLayout* layout = m_documentView->pagedLayout()) {
            layout->setTextComingIn(true);
        }
    }
    connect(m_loading.get(), &TextLoading::completed, this, [self] {
        if (!self || !self->m_documentView) {
            return;
        }
        self->m_documentView->setTextCompleter({});
        if (PageTextItem* item = self->m_documentView->textItem()) {
            item->setLoadFinisher({});
        }
        if (PagedLayout* layout = self->m_documentView->pagedLayout()) {
            layout->setTextComingIn(false);
        }
        // The sections that came in may show bands the first part had none of.
        if (self->m_storage) {
            PageDecorations decorations = self->m_documentView->decorations();
            const bool header = decorations.showHeader || laterSectionShowsZone(*self->m_storage, true);
            const bool footer = decorations.showFooter || laterSectionShowsZone(*self->m_storage, false);
            if (header != decorations.showHeader || footer != decorations.showFooter) {
                decorations.showHeader = header;
                decorations.showFooter = footer;
                self->m_documentView->setDecorations(decorations);
            }
        }
    });
    m_loading->setReceiver([self](const LoadedPart& part) {
        if (self) {
            self->appendLoadedText(part);
        }
    });
}

void RichTextEditorCoordinator::finishLoading()
{
    if (m_loading) {
        m_loading->finish();
    }
}

bool RichTextEditorCoordinator::isLoading() const
{
    return m_loading && !m_loading->isComplete();
}

const QString& RichTextEditorCoordinator::lastPushedString() const
{
    if (m_lastPushedStringIsStale && m_storage) {
        m_lastPushedString = CanonicalText(*m_storage).text();
        m_lastPushedStringIsStale = false;
    }
    return m_lastPushedString;
}

void RichTextEditorCoordinator::finishFirstLayout()
{
    if (!m_documentView) {
        return;
    }
    PageTextItem* item = m_documentView->textItem();
    if (!item) {
        return;
    }
    if (m_documentView->window() && m_documentView->isVisible()) {
        m_documentView->setFocus(Qt::OtherFocusReason);
    }
    m_documentView->scene()->setFocusItem(item, Qt::OtherFocusReason);
    updateSelectionState(item);
}

} // namespace tarno
