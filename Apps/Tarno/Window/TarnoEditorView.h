#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "Window/DocumentLists.h"
#include "Window/NoticeStrip.h"

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QScrollArea;
class QTextDocument;

namespace tarno {

class AutoSave;
class ChromeSlot;
class CommentsSidebar;
class DocumentHost;
class DocumentSaving;
class EditorState;
class ImportBanner;
class Inspector;
class OutlineSidebar;
class StatusBar;
class FindState;
class FocusMode;
class PagedDocumentView;
class Preferences;
class TarnoEditorActions;
class TextSelectionState;
class TypingDetector;
struct PageSetup;
struct TarnoDocument;

// The content of one document window: a column of the format bar, the find
// bar, the import banner, the notice strips, the main row (the page area,
// then the outline, comments and inspector panels) and the status bar. Each bar and panel is a
// slot that the feature building it fills with one call; until then it
// stands empty. The page area shows an editable page view of the document
// until a document host is put in its place.
//
// The window's state lives in state(); the menus reach it through
// editorActions(), which the view fills the first time it is shown. Keys are
// watched on this view's own window only, from the first show until the
// window is closed.
class TarnoEditorView : public QWidget
{
    Q_OBJECT
public:
    using Action = std::function<void()>;

    // The places the features fill.
    enum class Slot
    {
        formatBar,
        findBar,
        importBanner,
        outline,
        comments,
        inspector,
        statusBar,
    };

    // Panel widths in points.
    static constexpr qreal outlineWidth = 220;
    static constexpr qreal commentsWidth = 260;
    static constexpr qreal inspectorWidth = 280;
    static constexpr qreal formatBarMinimumHeight = 44;
    static constexpr qreal findBarMinimumHeight = 40;

    // `preferences` must outlive the view.
    TarnoEditorView(std::shared_ptr<TarnoDocument> document, Preferences& preferences,
                    QWidget* parent = nullptr);
    ~TarnoEditorView() override;

    TarnoDocument& document() const { return *m_document; }
    const std::shared_ptr<TarnoDocument>& sharedDocument() const { return m_document; }
    Preferences& preferences() const { return m_preferences; }
    EditorState& state() const { return *m_state; }
    // The find bar's search over the body of the page view.
    FindState& findState() const { return *m_find; }
    TarnoEditorActions& editorActions() const { return *m_actions; }
    // Written by the page view, read by the format bar, inspector and status
    // bar.
    TextSelectionState& selectionState() const { return *m_selectionState; }

    // Fills a slot with `content` (the view takes it over and deletes what
    // the slot held). The inspector's content is put in a vertical scroll
    // area; the others are used as they are.
    void setSlotContent(Slot slot, QWidget* content);
    QWidget* slotContent(Slot slot) const;
    // Replaces the page area's content (the default page view included).
    void setDocumentContent(QWidget* content);
    QWidget* documentContent() const { return m_documentContent; }
    // The default page view, while the page area shows it.
    PagedDocumentView* pageView() const;

    // Brings the default page view in line with the document's page size
    // and margins and the spelling settings; the state's own changes reach
    // it by themselves.
    void refreshPage();

    // What the actions call into for features built elsewhere; each does
    // nothing until set.
    void setFindSteps(Action next, Action previous);
    void setLinkPopoverOpener(Action open);
    // Called only when the selection state reports a selection.
    void setCommentPopoverOpener(Action open);
    void setCommentsRefresh(Action refresh);

    // The page view's maker, the periodic save and the filled slots.
    DocumentHost& host() const { return *m_host; }
    AutoSave& autoSave() const { return *m_autoSave; }
    StatusBar& statusBar() const { return *m_statusBarContent; }
    OutlineSidebar& outlineSidebar() const { return *m_outlineContent; }
    CommentsSidebar& commentsSidebar() const { return *m_commentsContent; }
    ImportBanner& importBanner() const { return *m_importBannerContent; }
    Inspector& inspector() const { return *m_inspectorContent; }
    // How the document is saved (not owned; null: the window's own way).
    void setDocumentSaving(DocumentSaving* saving);

    // Puts `strip` under the import banner, below those already shown; the
    // view owns it, and deleting it takes it away. The keyboard focus does
    // not move.
    void addNotice(NoticeStrip* strip);
    // The offer to save a document autosave cannot save by itself, while it
    // is shown.
    NoticeStrip* saveOffer() const { return m_saveOffer; }
    // Why the last autosave failed, with a way to save elsewhere, while it
    // is shown.
    NoticeStrip* saveFailure() const { return m_saveFailure; }
    // Says why autosave holds back an edit (another program changed the file).
    NoticeStrip* heldBackNotice() const { return m_heldBack; }

    // Recounts words, characters and the page estimate from the document's
    // text now. Counting walks the whole text, too slow to follow every key
    // of a long document, so an edit asks for a count that runs once the
    // changes pause for countsPauseMs.
    static constexpr int countsPauseMs = 400;
    void updateCounts();
    void scheduleCounts();
    const QTimer& countsTimer() const { return m_countsTimer; }

    // The two lists, rebuilt from this window's body text only, moving no
    // focus.
    void refreshComments();
    void refreshOutline();
    const std::vector<CommentEntry>& commentsList() const { return m_commentsList; }
    const std::vector<OutlineEntry>& outlineEntries() const { return m_outlineEntries; }
    // A card's actions: the caret to the comment's start (a place beyond the
    // text's end goes to the end), and the comment's removal as one undo step.
    void goToComment(const CommentEntry& entry);
    void deleteComment(const CommentEntry& entry);
    // The caret to a place of the body text, scrolled into view, with the
    // keyboard in the text.
    void goToLocation(int position);
    // The body text the page view edits.
    QTextDocument* bodyText() const;

    // Whether the first show has run the start-up step.
    bool hasAppeared() const { return m_appeared; }

    // The bars' and panels' frames, for the features that fill them.
    ChromeSlot& chromeSlot(Slot slot) const;
    QWidget& pageArea() const { return *m_pageArea; }
    QAbstractButton& exitButton() const { return *m_exitButton; }
    TypingDetector& typingDetector() const { return *m_typing; }

    // Runs `change` so that the panels it shows or hides slide over
    // `milliseconds` (when animations are on).
    void animated(int milliseconds, const std::function<void()>& change);

signals:
    // After the start-up step of the first show.
    void appeared();
    // The window was closed (not minimised): keys are no longer watched.
    void disappeared();
    // The document's change count rose by something other than a text edit
    // (turning the page).
    void changeCountRaised();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildLayout();
    void fillSlots();
    void bindState();
    void appear();
    void fillActions();
    void installDefaultPage();
    void updateChrome(bool animateFade);
    // Whether the window is wide enough for the inspector.
    bool inspectorFits() const;
    void updatePanels();
    // An import, or a file holding what a save will not keep.
    bool hasImportBanner() const;
    void placeExitButton();
    void watchOwnWindow();
    // The page takes the keyboard back when `panel`, going, holds it.
    void takeKeysBackFrom(const QWidget& panel);
    // The first section's page changed from `before`: a step of the text's
    // history, so Undo takes back the page and not the words before it.
    void recordFirstPage(const PageSetup& before);
    // The first section's page as Undo and Redo bring it back.
    void showFirstPage(const PageSetup& page);
    void offerSave();
    void showSaveFailure(const QString& reason);
    void showHeldBack();

    std::shared_ptr<TarnoDocument> m_document;
    Preferences& m_preferences;
    EditorState* m_state;
    TarnoEditorActions* m_actions;
    TextSelectionState* m_selectionState;
    TypingDetector* m_typing;
    FocusMode* m_focusMode;
    FindState* m_find = nullptr;

    ChromeSlot* m_formatBar = nullptr;
    ChromeSlot* m_findBar = nullptr;
    ChromeSlot* m_importBanner = nullptr;
    ChromeSlot* m_outline = nullptr;
    ChromeSlot* m_comments = nullptr;
    ChromeSlot* m_inspector = nullptr;
    ChromeSlot* m_statusBar = nullptr;
    QScrollArea* m_inspectorScroll = nullptr;
    QWidget* m_notices = nullptr;
    QPointer<NoticeStrip> m_saveOffer;
    QPointer<NoticeStrip> m_saveFailure;
    QPointer<NoticeStrip> m_heldBack;
    QWidget* m_pageArea = nullptr;
    QPointer<QWidget> m_documentContent;
    QAbstractButton* m_exitButton = nullptr;

    Action m_findNext;
    Action m_findPrevious;
    Action m_openLinkPopover;
    Action m_openCommentPopover;
    Action m_refreshComments;

    DocumentHost* m_host = nullptr;
    AutoSave* m_autoSave = nullptr;
    StatusBar* m_statusBarContent = nullptr;
    OutlineSidebar* m_outlineContent = nullptr;
    CommentsSidebar* m_commentsContent = nullptr;
    ImportBanner* m_importBannerContent = nullptr;
    Inspector* m_inspectorContent = nullptr;
    std::vector<CommentEntry> m_commentsList;
    std::vector<OutlineEntry> m_outlineEntries;
    QTimer m_countsTimer;

    bool m_appeared = false;
    // The slide of the panel changes being made now, in milliseconds.
    int m_transitionMs = 0;
};

} // namespace tarno
