/*
 * Assembles one document window and carries events between its parts. Menus, panels and the page
 * mostly act by setting EditorState, whose signals drive updatePanels and updateChrome. Page
 * options changed there are copied into the document and raise its change count, which autosave
 * hears of through changeCountRaised; text edits restart the timer for the counts. The constructor
 * makes the parts in order of dependence, the first show reads the preferences, fills the actions
 * and starts autosave, and the destructor takes the parts down in reverse.
 */
#include "Window/TarnoEditorView.h"

#include "Commands/RichTextCommands.h"
#include "Document/Preferences.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/TextLoading.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"
#include "Editor/RichTextEditor.h"
#include "Editor/RichTextEditorCoordinator.h"
#include "Editor/TextSelectionState.h"
#include "Themes/LiquidGlassBackground.h"
#include "Themes/SuiteDivider.h"
#include "UIComponents/PaintedButton.h"
#include "UIComponents/SymbolImage.h"
#include "UIComponents/WindowAccessor.h"
#include "Window/AutoSave.h"
#include "Window/ChromeSlot.h"
#include "Window/CommentsSidebar.h"
#include "Window/DocumentCounts.h"
#include "Window/DocumentHost.h"
#include "Window/EditorState.h"
#include "Window/FindBar.h"
#include "Window/FindState.h"
#include "Window/FocusMode.h"
#include "Window/FormatBar.h"
#include "Window/ImportBanner.h"
#include "Window/Inspector.h"
#include "Window/NoticeStrip.h"
#include "Window/OutlineSidebar.h"
#include "Window/PageSetupStep.h"
#include "Window/StatusBar.h"
#include "Window/TarnoEditorActions.h"
#include "Window/TypingDetector.h"
#include "Window/WindowAnimations.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMessageBox>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tarno {

namespace {

using Material = VisualEffectView::Material;
using Blending = VisualEffectView::BlendingMode;

// These are the lengths asked for. WindowAnimations::duration turns each into the one used, and
// that may be 0, in which case a change must complete without an animation.
constexpr int chromeFadeMs = 300;
constexpr int focusModeToggleMs = 300;
constexpr int inspectorToggleMs = 200;
constexpr int exitButtonFadeMs = 200;
constexpr int importBannerCloseMs = 200;
constexpr int exitButtonSize = 24;
constexpr int exitButtonTopInset = 20;
constexpr int exitButtonTrailingInset = 48;

// The paint callback reads the hover flag and the parent's palette at each paint, so a change of
// either shows with the next repaint. It holds both the state and the parent unowned, and they
// must outlive the button.
QAbstractButton* makeExitButton(EditorState& state, QWidget* parent)
{
    auto* button = new PaintedButton(
        [&state, parent](QPainter& painter, const QRect& rect) {
            painter.setRenderHint(QPainter::Antialiasing);
            // The inset leaves room for the shadow: in the 24-point button the disc spans 1 to 23,
            // and the shadow, one point lower, ends at 24.
            const QRectF circle = QRectF(rect).adjusted(1, 1, -1, -1);
            const bool hovering = state.exitButtonHovering();
            const QPalette& palette = parent->palette();
            // A soft shadow one point below the disc.
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.15));
            painter.drawEllipse(circle.translated(0, 1));
            QColor gray(Qt::gray);
            gray.setAlphaF(0.7);
            painter.setBrush(hovering ? gray : palette.color(QPalette::Base));
            painter.drawEllipse(circle);
            QColor ring(Qt::gray);
            ring.setAlphaF(0.35);
            painter.setPen(QPen(ring, 0.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(circle);
            SymbolImage::paint(painter, QStringLiteral("xmark"), circle,
                               hovering ? QColor(Qt::white) : palette.color(QPalette::WindowText), 10,
                               QFont::DemiBold);
        },
        parent);
    button->setFixedSize(exitButtonSize, exitButtonSize);
    button->setToolTip(QStringLiteral("Exit Focus Mode (Esc)"));
    button->setCursor(Qt::ArrowCursor);
    return button;
}

// Runs `react` after each resize of the watched widget.
class ResizeWatch : public QObject
{
public:
    // The watch is a child of the widget it watches and goes with it, so callers keep no pointer.
    // The reaction runs before the widget's own resizeEvent, but the widget already reports its
    // new size.
    ResizeWatch(QWidget* watched, std::function<void()> react) : QObject(watched), m_react(std::move(react))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            m_react();
        // False passes the event on; returning true would keep the resize from the widget itself.
        return false;
    }

private:
    std::function<void()> m_react;
};

// Runs `react` on the next turn after the first paint of `widget`.
class AfterFirstPaint : public QObject
{
public:
    // The receiver is the timer's context object: if it is destroyed before the next turn, the
    // reaction is dropped. The watch itself belongs to the painted widget.
    AfterFirstPaint(QWidget* widget, QObject* receiver, std::function<void()> react)
        : QObject(widget), m_receiver(receiver), m_react(std::move(react))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            // Removed first, so that a further paint cannot queue a second call with the function
            // already moved away.
            watched->removeEventFilter(this);
            QTimer::singleShot(0, m_receiver, std::move(m_react));
            // Put off to the event loop, because this object's own eventFilter is still running.
            deleteLater();
        }
        return false;
    }

private:
    QObject* m_receiver;
    std::function<void()> m_react;
};

// Follows the pointer over the exit button into the window's state.
class HoverWatch : public QObject
{
public:
    HoverWatch(EditorState& state, QWidget* button) : QObject(button), m_state(state)
    {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            m_state.setExitButtonHovering(event->type() == QEvent::Enter);
            // The button's paint callback reads the flag just set, so the repaint has to be asked
            // for after it.
            static_cast<QWidget*>(watched)->update();
        }
        return false;
    }

private:
    EditorState& m_state;
};

} // namespace

// The document must not be null and is shared with whoever else holds it. The preferences are only
// referenced and must outlive the window.
TarnoEditorView::TarnoEditorView(std::shared_ptr<TarnoDocument> document, Preferences& preferences,
                                 QWidget* parent)
    : QWidget(parent), m_document(std::move(document)), m_preferences(preferences),
      m_state(new EditorState(this)), m_actions(new TarnoEditorActions(this)),
      m_selectionState(new TextSelectionState(this)), m_typing(new TypingDetector(*m_state, this))
{
    Q_ASSERT(m_document);
    // FocusMode gets the page size and the animation as functions, because the caret's page and
    // the document's geometry can change between two uses. Without a laid-out page the size falls
    // back to the document's own fields.
    m_focusMode = new FocusMode(
        *m_state, *this,
        [this] {
            // The page the caret is on: a landscape section's page is wider
            // than the document's first.
            if (PagedDocumentView* view = pageView(); view && view->pagedLayout() && view->textItem()) {
                const PagedLayout& layout = *view->pagedLayout();
                const int position = view->textItem()->textCursor().position();
                const QSizeF page = layout.pageRect(layout.pageOfPosition(position)).size();
                if (!page.isEmpty())
                    return page;
            }
            return QSizeF(m_document->pageWidth, m_document->pageHeight);
        },
        [this](int milliseconds, const std::function<void()>& change) { animated(milliseconds, change); },
        this);
    // The action is looked up when it is called, not copied now: at this point it still does
    // nothing, and fillActions replaces it on the first show.
    m_typing->setLeaveFocusMode([this] { m_actions->toggleFocusMode(); });
    m_state->setDimWhileWriting(m_preferences.dimWhileWriting());
    connect(&m_preferences, &Preferences::changed, this, [this](const QString& key) {
        if (key == QLatin1String(PreferenceKeys::dimWhileWriting))
            m_state->setDimWhileWriting(m_preferences.dimWhileWriting());
        // The page view reads the spelling keys itself when it is updated.
        if (key == QLatin1String(PreferenceKeys::spellCheckEnabled) ||
            key == QLatin1String(PreferenceKeys::grammarCheckEnabled))
            refreshPage();
    });

    m_host = new DocumentHost(*m_document, *m_state, *m_selectionState, m_preferences, this);
    // Single shot, and started anew by each text change: the count runs once the typing has paused
    // for countsPauseMs.
    m_countsTimer.setSingleShot(true);
    m_countsTimer.setInterval(countsPauseMs);
    connect(&m_countsTimer, &QTimer::timeout, this, &TarnoEditorView::updateCounts);
    connect(m_host, &DocumentHost::textChanged, this, &TarnoEditorView::scheduleCounts);
    // The counts and lists of a file still coming in wait for all of it.
    if (m_document->isLoading())
        connect(m_document->loadingText.get(), &TextLoading::completed, this, [this] {
            // A file whose rest could not be read says so, as a file that
            // could not be read at all does; it now needs a new name.
            if (const QString failure = m_document->loadingText->failure(); !failure.isEmpty()) {
                auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tarno"),
                                            QStringLiteral("The rest of the document could not be read."),
                                            QMessageBox::Ok, this);
                box->setObjectName(QStringLiteral("loadFailure"));
                box->setInformativeText(failure);
                box->setAttribute(Qt::WA_DeleteOnClose);
                // Opens without blocking, so the rest of this handler finishes the loading while
                // the box is still up.
                box->open();
            }
            // What the file holds that a save does not keep is known once
            // all of it was read.
            const QString before = m_document->unkeptContentNotice();
            m_document->finishLoading();
            const QString notice = m_document->unkeptContentNotice();
            // The notice was read on both sides of finishLoading, and the banner is touched only
            // if it differs: one the user has already closed does not come back with the same
            // words. The content is null if loading completes before fillSlots has made it.
            if (m_importBannerContent && notice != before) {
                m_importBannerContent->setNotice(notice);
                m_state->setShowImportBanner(hasImportBanner());
            }
            updateCounts();
            // The rest came in without an undo history: the text as opened
            // is whole only now.
            if (m_appeared)
                m_autoSave->watchBody(bodyText());
            // Closed lists are skipped, as opening the outline or toggling the comments sidebar on
            // reads the text then.
            if (m_state->showOutlineSidebar())
                refreshOutline();
            if (m_state->showCommentsSidebar() && m_refreshComments)
                m_refreshComments();
        });
    // Queued: the editor raises the change count after telling the host, and
    // the window's edited mark must see the raised count.
    connect(m_host, &DocumentHost::zoneChanged, this, &TarnoEditorView::changeCountRaised,
            Qt::QueuedConnection);
    m_autoSave = new AutoSave(*m_document, m_preferences, this);
    // The body text is handed to autosave through watchBody. Edits that do not go through that
    // text, such as those in other zones or in the page options, reach it by this signal.
    connect(this, &TarnoEditorView::changeCountRaised, m_autoSave, &AutoSave::noteOtherEdit);
    connect(m_autoSave, &AutoSave::saveOffered, this, &TarnoEditorView::offerSave);
    // The offer has done its work once the document saves where it is, and
    // a failure's strip once a save succeeded.
    connect(m_autoSave, &AutoSave::statusChanged, this, [this] {
        // Deleted later and not at once: the status may change in answer to a click on the strip's
        // own button, whose signal is then still being delivered.
        if (m_saveOffer && m_autoSave->savesInPlace())
            m_saveOffer->deleteLater();
        if (m_saveFailure && m_autoSave->status() == SaveStatus::saved)
            m_saveFailure->deleteLater();
        if (m_heldBack && m_autoSave->status() == SaveStatus::saved)
            m_heldBack->deleteLater();
    });
    // A failure comes while the user may be typing: a strip, never a box
    // that would take the next words and a space as its answer.
    connect(m_autoSave, &AutoSave::saveFailed, this, &TarnoEditorView::showSaveFailure);
    connect(m_autoSave, &AutoSave::heldBack, this, &TarnoEditorView::showHeldBack);

    // The order matters. The page and the slot contents need the containers buildLayout makes, and
    // fillSlots connects its focus handlers before bindState connects updatePanels: Qt calls slots
    // in the order they were connected, so a closing panel gives up the keyboard before it is
    // hidden. The last two calls bring the widgets in line with the state, the chrome without a
    // fade.
    buildLayout();
    installDefaultPage();
    fillSlots();
    bindState();
    updatePanels();
    updateChrome(false);
}

TarnoEditorView::~TarnoEditorView()
{
    // Nothing of the window may be called once it has started to go: its
    // members go before the widgets below it, and those still announce
    // things as they go. A file still coming in stops here, while the whole
    // window stands, and tells the window nothing more.
    if (const std::shared_ptr<TextLoading>& loading = m_document->loadingText) {
        disconnect(loading.get(), nullptr, this, nullptr);
        loading->cancel();
    }
    // Cuts the connections from all descendants to this window, including lambdas that have the
    // window as their context. Connections with another context, such as the find bar, are left in
    // place.
    for (QObject* part : findChildren<QObject*>())
        disconnect(part, nullptr, this, nullptr);
    m_countsTimer.stop();
    m_typing->detach();
    // Parts made later lean on those made before them (the panels and the
    // page on the window's state and selection): they go first, so that
    // none outlives what it reads.
    QList<QPointer<QObject>> parts;
    // New children are appended to the list, so pushing each to the front puts the last made
    // first.
    for (QObject* part : children())
        parts.push_front(part);
    // Deleting one part can take others along; QPointer then reads null, and deleting null does
    // nothing.
    for (const QPointer<QObject>& part : parts)
        delete part.data();
}

// Builds the frame with its slots still empty: bars and notices are stacked in a column, around
// one row that holds the outline, the page area, the comments and the inspector. That row has the
// column's stretch and so gets the spare height.
void TarnoEditorView::buildLayout()
{
    LiquidGlassBackground::placeBehind(this, Material::underWindowBackground, Blending::behindWindow);
    auto* accessor = new WindowAccessor(this);
    // Put at the bottom of the stacking order, so that it covers none of the widgets beside it.
    accessor->lower();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Focus mode narrows the window while the panels are still sliding out:
    // their widths must not hold the window wide.
    column->setSizeConstraint(QLayout::SetNoConstraint);

    m_formatBar = new ChromeSlot(ChromeSlot::Kind::bar, formatBarMinimumHeight, this);
    m_findBar = new ChromeSlot(ChromeSlot::Kind::bar, findBarMinimumHeight, this);
    m_importBanner = new ChromeSlot(ChromeSlot::Kind::bar, 0, this);
    m_statusBar = new ChromeSlot(ChromeSlot::Kind::bar, 0, this);
    for (ChromeSlot* bar : {m_formatBar, m_findBar, m_statusBar})
        bar->setGlassBackground(m_state->formatBarMaterial(), m_state->formatBarBlending());

    m_pageArea = new QWidget(this);
    LiquidGlassBackground::placeBehind(m_pageArea, Material::sidebar, Blending::behindWindow);
    auto* pageLayout = new QVBoxLayout(m_pageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);

    m_outline = new ChromeSlot(ChromeSlot::Kind::panelFromLeading, outlineWidth, this);
    m_outline->setGlassBackground(Material::sidebar, Blending::behindWindow);
    SuiteDivider::attach(m_outline, SuiteDivider::Edge::trailing);
    m_comments = new ChromeSlot(ChromeSlot::Kind::panelFromTrailing, commentsWidth, this);
    m_comments->setPaletteBackground(QPalette::Base);
    SuiteDivider::attach(m_comments, SuiteDivider::Edge::leading);
    m_inspector = new ChromeSlot(ChromeSlot::Kind::panelFromTrailing, inspectorWidth, this);
    m_inspector->setGlassBackground(Material::sidebar, Blending::behindWindow);
    m_inspector->setLeadingLine(0.5);

    auto* mainRow = new QHBoxLayout;
    mainRow->setContentsMargins(0, 0, 0, 0);
    mainRow->setSpacing(0);
    mainRow->addWidget(m_outline);
    // The stretch gives the page area the width the panels leave over, so it grows and shrinks as
    // they slide.
    mainRow->addWidget(m_pageArea, 1);
    mainRow->addWidget(m_comments);
    mainRow->addWidget(m_inspector);

    column->addWidget(m_formatBar);
    column->addWidget(m_findBar);
    column->addWidget(m_importBanner);
    // The notices have a holder of their own between the import banner and the main row, so
    // addNotice can append to it without knowing the order of the column.
    m_notices = new QWidget(this);
    auto* notices = new QVBoxLayout(m_notices);
    notices->setContentsMargins(0, 0, 0, 0);
    notices->setSpacing(0);
    column->addWidget(m_notices);
    column->addLayout(mainRow, 1);
    column->addWidget(m_statusBar);

    // The import banner and the status bar are left out: the pointer entering them does not reset
    // the typing detector.
    for (ChromeSlot* slot : {m_formatBar, m_findBar, m_outline, m_comments, m_inspector})
        connect(slot, &ChromeSlot::pointerEntered, m_typing, &TypingDetector::hoverReset);

    // The button floats over the page outside any layout, so nothing else would move it: the watch
    // below places it again after each resize of the page area.
    m_exitButton = makeExitButton(*m_state, m_pageArea);
    new HoverWatch(*m_state, m_exitButton);
    // The button owns this effect. updatePanels fades its opacity and casts the button's effect to
    // this type, so the two places must agree.
    m_exitButton->setGraphicsEffect(new QGraphicsOpacityEffect(m_exitButton));
    m_exitButton->hide();
    new ResizeWatch(m_pageArea, [this] { placeExitButton(); });
    connect(m_exitButton, &QAbstractButton::clicked, this, [this] { m_actions->toggleFocusMode(); });
}

void TarnoEditorView::bindState()
{
    // One slot serves these seven signals, because updatePanels reads all the flags anew whichever
    // of them changed.
    for (auto signal : {&EditorState::showInspectorChanged, &EditorState::showFindBarChanged,
                        &EditorState::showOutlineSidebarChanged, &EditorState::showCommentsSidebarChanged,
                        &EditorState::showImportBannerChanged, &EditorState::windowWidthChanged,
                        &EditorState::focusModeChanged})
        connect(m_state, signal, this, &TarnoEditorView::updatePanels);
    connect(m_state, &EditorState::chromeChanged, this, [this] { updateChrome(true); });
    // The document saves which zones its pages use and how they number: a
    // new choice is an edit like any other, so the window shows it edited,
    // autosave writes it and closing asks.
    const auto edited = [this](auto& field, auto value) {
        // Appearing copies the document's own values into the state, and the resulting signals
        // come back here. The equal value ends them, so opening a window does not mark its
        // document edited.
        if (field == value)
            return;
        field = value;
        // Raised before the signal goes out, since those who listen look at the count.
        ++m_document->changeCount;
        emit changeCountRaised();
    };
    connect(m_state, &EditorState::differentFirstPageChanged, this,
            [this, edited] { edited(m_document->differentFirstPage, m_state->differentFirstPage()); });
    connect(m_state, &EditorState::oddEvenHeadersChanged, this,
            [this, edited] { edited(m_document->oddEvenHeaders, m_state->oddEvenHeaders()); });
    connect(m_state, &EditorState::pageNumberStartAtChanged, this,
            [this, edited] { edited(m_document->pageNumbering.start, m_state->pageNumberStartAt()); });
    connect(m_state, &EditorState::pageNumberFormatChanged, this, [this, edited] {
        const PageNumbering::Format format = pageNumberFormatNamed(m_state->pageNumberFormat());
        // A style of the file's own that shows as decimal stays until
        // another is chosen.
        if (format != m_document->pageNumbering.format)
            m_document->pageNumbering.formatName.clear();
        // Must come last: it stores the new format, and the comparison above needs the old one.
        edited(m_document->pageNumbering.format, format);
    });
    // The outline does not follow the text while it is hidden, so each showing reads it afresh.
    connect(m_state, &EditorState::showOutlineSidebarChanged, this, [this] {
        if (m_state->showOutlineSidebar())
            refreshOutline();
    });
}

// Makes the content of each slot and wires it to the window. The openers, find steps and comments
// refresh stored here are what the actions from fillActions call later.
void TarnoEditorView::fillSlots()
{
    auto* formatBar = new FormatBar(*m_actions, *m_state, *m_selectionState);
    setSlotContent(Slot::formatBar, formatBar);
    // The popovers belong to the format bar; the window keeps just a function to open each, which
    // the link and comment actions use.
    setLinkPopoverOpener([formatBar] { formatBar->openLinkPopover(); });
    setCommentPopoverOpener([formatBar] { formatBar->openCommentPopover(); });

    m_statusBarContent = new StatusBar(*m_state, *m_selectionState, m_preferences, *m_autoSave);
    setSlotContent(Slot::statusBar, m_statusBarContent);

    // The page view is passed as a function, since setDocumentContent can replace the view during
    // the window's life.
    m_find = new FindState([this] { return pageView(); }, this);
    auto* findBar = new FindBar(*m_find, *m_state);
    setSlotContent(Slot::findBar, findBar);
    // Showing the bar asks for a search to be typed; once it goes, keys
    // would land nowhere unless the page takes them back.
    connect(m_state, &EditorState::showFindBarChanged, findBar, [this, findBar] {
        if (m_state->showFindBar()) {
            findBar->findField().setFocus(Qt::ShortcutFocusReason);
            // The previous search is selected whole, so typing replaces it.
            findBar->findField().selectAll();
        } else {
            takeKeysBackFrom(*findBar);
        }
    });
    setFindSteps([this] { m_find->findNext(); }, [this] { m_find->findPrevious(); });

    m_outlineContent = new OutlineSidebar;
    setSlotContent(Slot::outline, m_outlineContent);
    connect(m_outlineContent, &OutlineSidebar::refreshRequested, this, &TarnoEditorView::refreshOutline);
    connect(m_outlineContent, &OutlineSidebar::closeRequested, this,
            [this] { m_state->setShowOutlineSidebar(false); });
    connect(m_outlineContent, &OutlineSidebar::entryActivated, this, &TarnoEditorView::goToLocation);
    connect(m_state, &EditorState::showOutlineSidebarChanged, this, [this] {
        if (!m_state->showOutlineSidebar())
            takeKeysBackFrom(*m_outlineContent);
    });

    m_commentsContent = new CommentsSidebar;
    setSlotContent(Slot::comments, m_commentsContent);
    connect(m_commentsContent, &CommentsSidebar::closeRequested, this,
            [this] { m_state->setShowCommentsSidebar(false); });
    connect(m_commentsContent, &CommentsSidebar::goToRequested, this, &TarnoEditorView::goToComment);
    // A click on a card leaves the keyboard in the list; once the panel
    // goes Qt would pass it on to the next field, an inspector setting.
    // Connected before the panels' own update, which hides them.
    connect(m_state, &EditorState::showCommentsSidebarChanged, this, [this] {
        if (!m_state->showCommentsSidebar())
            takeKeysBackFrom(*m_commentsContent);
    });
    // Queued: the card that asked is rebuilt by the refresh.
    connect(m_commentsContent, &CommentsSidebar::deleteRequested, this, &TarnoEditorView::deleteComment,
            Qt::QueuedConnection);
    setCommentsRefresh([this] { refreshComments(); });

    // The inspector works on the document directly and then calls back, to update the page or to
    // record a change of the first page. That last call carries the page as it was before, since
    // the document already holds the new one.
    m_inspectorContent =
        new Inspector(InspectorContext{*m_state,
                                       *m_selectionState,
                                       *m_document,
                                       m_preferences,
                                       [this] { m_actions->toggleFocusMode(); },
                                       [this] { m_host->scheduleUpdate(); },
                                       [this](const PageSetup& before) { recordFirstPage(before); },
                                       {}});
    // The inspector is itself the scroll area. Setting the content of the inspector slot later
    // exchanges the widget inside this area and leaves the slot's own content as it is.
    m_inspectorScroll = m_inspectorContent;
    m_inspector->setContent(m_inspectorContent);
    connect(formatBar, &FormatBar::inspectorSectionOpened, m_inspectorContent, &Inspector::reveal);

    m_importBannerContent = new ImportBanner;
    if (m_document->importedFrom)
        m_importBannerContent->setSource(*m_document->importedFrom);
    m_importBannerContent->setNotice(m_document->unkeptContentNotice());
    setSlotContent(Slot::importBanner, m_importBannerContent);
    // Closing clears the flag in the state and does not touch the slot: updatePanels then slides
    // the banner away, with the time that animated has set.
    connect(m_importBannerContent, &ImportBanner::closeRequested, this,
            [this] { animated(importBannerCloseMs, [this] { m_state->setShowImportBanner(false); }); });
}

void TarnoEditorView::setSlotContent(Slot slot, QWidget* content)
{
    if (slot == Slot::inspector) {
        // The scroll area takes ownership of the content and deletes the widget it held before, so
        // pointers to the old one must not be used afterwards.
        m_inspectorScroll->setWidget(content);
        return;
    }
    chromeSlot(slot).setContent(content);
}

QWidget* TarnoEditorView::slotContent(Slot slot) const
{
    if (slot == Slot::inspector)
        return m_inspectorScroll->widget();
    return chromeSlot(slot).content();
}

ChromeSlot& TarnoEditorView::chromeSlot(Slot slot) const
{
    // Without a default branch the compiler can warn of a Slot value that has no case. The status
    // bar leaves the switch, so that the function still ends in a return.
    switch (slot) {
    case Slot::formatBar:
        return *m_formatBar;
    case Slot::findBar:
        return *m_findBar;
    case Slot::importBanner:
        return *m_importBanner;
    case Slot::outline:
        return *m_outline;
    case Slot::comments:
        return *m_comments;
    case Slot::inspector:
        return *m_inspector;
    case Slot::statusBar:
        break;
    }
    return *m_statusBar;
}

// Takes over the page widget and deletes the one before it. Null leaves the page area empty. It
// needs the page area and the exit button, so buildLayout must have run.
void TarnoEditorView::setDocumentContent(QWidget* content)
{
    // Without this check a widget passed a second time would be deleted and then put into the
    // layout.
    if (m_documentContent == content)
        return;
    delete m_documentContent;
    m_documentContent = content;
    if (content)
        m_pageArea->layout()->addWidget(content);
    // A newly added child lies above its older siblings and would cover the exit button.
    m_exitButton->raise();
}

// Null when there is no content or when it is another kind of widget, so callers must test the
// result.
PagedDocumentView* TarnoEditorView::pageView() const
{
    return qobject_cast<PagedDocumentView*>(m_documentContent.data());
}

// Empty functions may be passed: the find actions test a step before they call it.
void TarnoEditorView::setFindSteps(Action next, Action previous)
{
    m_findNext = std::move(next);
    m_findPrevious = std::move(previous);
}

void TarnoEditorView::setLinkPopoverOpener(Action open)
{
    m_openLinkPopover = std::move(open);
}

void TarnoEditorView::setCommentPopoverOpener(Action open)
{
    m_openCommentPopover = std::move(open);
}

void TarnoEditorView::setCommentsRefresh(Action refresh)
{
    m_refreshComments = std::move(refresh);
}

// Makes the transition time known to updatePanels for just as long as the change runs. This works
// because the state's signals arrive within the call; a change put off to a later turn would miss
// the time. A nested call uses its own length and then puts the outer one back.
void TarnoEditorView::animated(int milliseconds, const std::function<void()>& change)
{
    const int outer = m_transitionMs;
    m_transitionMs = WindowAnimations::duration(milliseconds);
    change();
    m_transitionMs = outer;
}

void TarnoEditorView::installDefaultPage()
{
    setDocumentContent(m_host->makeView());
}

void TarnoEditorView::refreshPage()
{
    m_host->updateView();
}

void TarnoEditorView::setDocumentSaving(DocumentSaving* saving)
{
    m_autoSave->setSaving(saving);
}

void TarnoEditorView::addNotice(NoticeStrip* strip)
{
    // The layout makes the strip a child of the notices holder and places it below those already
    // there.
    m_notices->layout()->addWidget(strip);
    strip->show();
}

// Shows one offer at a time: while a strip stands, a further call changes nothing. It goes by its
// close button, or by the status handler in the constructor once the document saves in place.
void TarnoEditorView::offerSave()
{
    if (m_saveOffer)
        return;
    m_saveOffer = new NoticeStrip(QStringLiteral("Save your document to enable autosave. Once saved, Tarno "
                                                 "will keep it up to date automatically."));
    m_saveOffer->setObjectName(QStringLiteral("saveOffer"));
    QAbstractButton* save = m_saveOffer->addButton(QStringLiteral("Save..."));
    m_saveOffer->addCloseButton();
    connect(save, &QAbstractButton::clicked, m_autoSave, &AutoSave::saveNow);
    connect(m_saveOffer, &NoticeStrip::closeRequested, m_saveOffer, &QObject::deleteLater);
    addNotice(m_saveOffer);
}

void TarnoEditorView::showHeldBack()
{
    if (m_heldBack)
        return;
    m_heldBack = new NoticeStrip(QStringLiteral("Autosave is paused: another application changed the file."));
    m_heldBack->setObjectName(QStringLiteral("heldBackNotice"));
    m_heldBack->setDetail(QStringLiteral("Your changes and the file are both kept as they are. Save to "
                                         "choose: overwrite the file with your version, or save yours "
                                         "under another name."));
    QAbstractButton* save = m_heldBack->addButton(QStringLiteral("Save..."));
    m_heldBack->addCloseButton();
    // The click does not remove the strip. It stays until the status becomes saved or the user
    // closes it, so a save that was cancelled leaves the notice in view.
    connect(save, &QAbstractButton::clicked, m_autoSave, &AutoSave::saveNow);
    connect(m_heldBack, &NoticeStrip::closeRequested, m_heldBack, &QObject::deleteLater);
    addNotice(m_heldBack);
}

// A failure that repeats reuses the strip already on show and replaces its detail, so the latest
// reason is the one read and strips do not pile up.
void TarnoEditorView::showSaveFailure(const QString& reason)
{
    if (!m_saveFailure) {
        m_saveFailure = new NoticeStrip(QStringLiteral("Autosave could not save your changes."));
        m_saveFailure->setObjectName(QStringLiteral("saveFailure"));
        QAbstractButton* saveAs = m_saveFailure->addButton(QStringLiteral("Save As..."));
        m_saveFailure->addCloseButton();
        connect(saveAs, &QAbstractButton::clicked, m_autoSave, &AutoSave::saveAsNow);
        connect(m_saveFailure, &NoticeStrip::closeRequested, m_saveFailure, &QObject::deleteLater);
        addNotice(m_saveFailure);
    }
    m_saveFailure->setDetail(reason);
}

void TarnoEditorView::updateCounts()
{
    // This count covers the one still waiting, so the timer need not fire after it.
    m_countsTimer.stop();
    // The handler for completed loading calls this method again when the whole text is there.
    if (m_document->isLoading())
        return;
    // The editor's text is counted, never the document's plain text: until
    // the first edit that is the reader's own, which may leave out list
    // markers and table cells.
    const QTextDocument* body = bodyText();
    const DocumentCounts counts = body ? DocumentCounts::of(*body) : DocumentCounts::of(m_document->text());
    m_state->setWordCount(counts.words);
    m_state->setCharCount(counts.characters);
    m_state->setPageCount(counts.pages);
    // Set after the three numbers, so whoever waits for this flag finds them already filled in.
    m_state->setCountsKnown(true);
}

void TarnoEditorView::scheduleCounts()
{
    // Starting a running timer begins its wait again, so steady typing puts the count off until a
    // pause.
    m_countsTimer.start();
}

// Looks for the text being edited: the coordinator's storage first, then the view's document, and
// the document's own text when there is no view. The pointer is borrowed and can be null. It is
// fetched anew for each use, since the view behind it can be replaced.
QTextDocument* TarnoEditorView::bodyText() const
{
    if (PagedDocumentView* view = m_host->view()) {
        if (RichTextEditorCoordinator* coordinator = RichTextEditor::coordinator(view))
            if (coordinator->textStorage())
                return coordinator->textStorage().get();
        return view->document();
    }
    return m_document->attributedText.get();
}

// The entries hold positions in the text as it is now, so they are read again after changes that
// can move or remove comments. Without a text the list is emptied.
void TarnoEditorView::refreshComments()
{
    const QTextDocument* text = bodyText();
    m_commentsList = text ? commentEntries(*text) : std::vector<CommentEntry>{};
    m_commentsContent->setEntries(m_commentsList);
}

void TarnoEditorView::refreshOutline()
{
    const QTextDocument* text = bodyText();
    m_outlineEntries = text ? tarno::outlineEntries(*text) : std::vector<OutlineEntry>{};
    m_outlineContent->setEntries(m_outlineEntries);
}

void TarnoEditorView::goToLocation(int position)
{
    PagedDocumentView* view = m_host->view();
    if (!view || !view->textItem())
        return;
    PageTextItem* item = view->textItem();
    QTextCursor cursor = item->textCursor();
    // A place from before the text shrank goes to the text's end.
    const int end = std::max(0, view->document()->characterCount() - 1);
    const int target = std::clamp(position, 0, end);
    // The list that asked keeps the keyboard otherwise, and what is typed
    // next would be lost in it.
    view->setFocus(Qt::OtherFocusReason);
    // The view holds the keyboard among the widgets and the item holds it within the scene; keys
    // reach the text only when both do.
    item->setFocus(Qt::OtherFocusReason);
    cursor.setPosition(target);
    item->setTextCursor(cursor);
    // Asks for the one character after the caret, or for an empty range at the end of the text,
    // where none follows.
    view->scrollRangeIntoView(target, target < end ? 1 : 0);
}

void TarnoEditorView::goToComment(const CommentEntry& entry)
{
    goToLocation(entry.charLocation);
}

void TarnoEditorView::deleteComment(const CommentEntry& entry)
{
    // The namespace is needed: the bare name would find this method and not the function that
    // edits the text.
    if (QTextDocument* text = bodyText())
        tarno::deleteComment(*text, entry);
    // Runs whether or not there was a text to edit, so the list agrees with what is there now.
    refreshComments();
}

bool TarnoEditorView::hasImportBanner() const
{
    return m_document->importedFrom.has_value() || !m_document->unkeptContentNotice().isEmpty();
}

// Brings the slots in line with the state's flags. The flags say what is wanted, while the banner
// also needs something to tell and the inspector enough window width. The time used is the one
// animated has set for the change that led here.
void TarnoEditorView::updatePanels()
{
    const EditorState& s = *m_state;
    m_findBar->setRevealed(s.showFindBar(), m_transitionMs);
    m_importBanner->setRevealed(s.showImportBanner() && hasImportBanner(), m_transitionMs);
    m_outline->setRevealed(s.showOutlineSidebar(), m_transitionMs);
    m_comments->setRevealed(s.showCommentsSidebar(), m_transitionMs);
    m_inspector->setRevealed(s.showInspector() && inspectorFits(), m_transitionMs);
    // The format bar collapses with focus mode on its own timing.
    m_formatBar->setRevealed(!s.focusMode(), WindowAnimations::duration(focusModeToggleMs));
    m_statusBar->setRevealed(!s.focusMode(), m_transitionMs);

    auto* effect = static_cast<QGraphicsOpacityEffect*>(m_exitButton->graphicsEffect());
    const bool showExit = s.focusMode();
    // When the button is already fully shown, or faded out and hidden, a call made for some other
    // panel ends here and starts no new fade.
    if (showExit == m_exitButton->isVisibleTo(this) && effect->opacity() == (showExit ? 1.0 : 0.0))
        return;
    const int fade = WindowAnimations::duration(exitButtonFadeMs);
    placeExitButton();
    m_exitButton->raise();
    if (fade == 0) {
        // Without a fade the opacity stays full, and visibility alone switches the button.
        effect->setOpacity(1.0);
        m_exitButton->setVisible(showExit);
        return;
    }
    // Shown for a fade-out too, as a hidden widget could not be seen fading; the finished handler
    // hides it afterwards.
    m_exitButton->show();
    auto* animation = new QVariantAnimation(m_exitButton);
    animation->setDuration(fade);
    animation->setStartValue(effect->opacity());
    animation->setEndValue(showExit ? 1.0 : 0.0);
    connect(animation, &QVariantAnimation::valueChanged, effect,
            [effect](const QVariant& value) { effect->setOpacity(value.toReal()); });
    connect(animation, &QVariantAnimation::finished, m_exitButton, [this, showExit] {
        // Focus mode may have been switched again during the fade. An outdated animation then
        // leaves the visibility to the newer one.
        if (m_state->focusMode() == showExit)
            m_exitButton->setVisible(showExit);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool TarnoEditorView::inspectorFits() const
{
    // The window's own width decides, whatever the sidebars take: beside
    // them the page may be narrower than its sheet, and scrolls across.
    return m_state->windowWidth() >= EditorState::inspectorAutoHideWidth;
}

// Changes opacity and material only; whether a slot takes up room is decided in updatePanels. Each
// call reads the bars' material anew from the state.
void TarnoEditorView::updateChrome(bool animateFade)
{
    const EditorState& s = *m_state;
    const int fade = animateFade ? WindowAnimations::duration(chromeFadeMs) : 0;
    const double opacity = s.chromeOpacity();
    // Focus mode holds the format bar at zero whatever the chrome's opacity is, while the other
    // slots still follow that opacity.
    m_formatBar->setOpacity(s.focusMode() ? 0.0 : opacity, fade);
    for (ChromeSlot* slot : {m_findBar, m_outline, m_comments, m_inspector, m_statusBar})
        slot->setOpacity(opacity, fade);
    for (ChromeSlot* bar : {m_formatBar, m_findBar, m_statusBar})
        bar->setGlassBackground(s.formatBarMaterial(), s.formatBarBlending());
}

void TarnoEditorView::placeExitButton()
{
    // In a page area 1000 wide the left edge is at 1000 - 48 - 24 = 928, which leaves 48 free to
    // the right of the button.
    m_exitButton->move(m_pageArea->width() - exitButtonTrailingInset - exitButtonSize, exitButtonTopInset);
}

// Runs once, on the first show. It fills the state from the preferences and the document, arranges
// the first count, and fills the actions before appeared is sent. Setting the flag first lets
// resizes and a finished load from now on treat the window as shown.
void TarnoEditorView::appear()
{
    m_appeared = true;
    const Preferences& prefs = m_preferences;
    EditorState& s = *m_state;
    // Comes before the inspector's flag: setting that flag runs updatePanels, which tests this
    // width to see whether the inspector fits.
    s.setWindowWidth(width());
    s.setShowInspector(prefs.showInspectorOnLaunch());
    s.setShowLayoutGuides(prefs.showLayoutGuidesDefault());
    s.setShowColumnGuides(prefs.showColumnGuidesDefault());
    // Guides asked for with a single column raise the count to 2; a count of 3 stays.
    if (s.showColumnGuides() && s.columnCount() < 2)
        s.setColumnCount(2);
    s.setShowHeader(prefs.showHeaderDefault());
    s.setShowFooter(prefs.showFooterDefault());
    // Read raw: an absent height means 50 here, not the settings' 36.
    s.setHeaderHeightPt(
        EditorState::zoneHeight(prefs.value(QLatin1String(PreferenceKeys::defaultHeaderHeight))));
    s.setFooterHeightPt(
        EditorState::zoneHeight(prefs.value(QLatin1String(PreferenceKeys::defaultFooterHeight))));
    s.setZoom(EditorState::zoomForDefaultPercent(prefs.value(QLatin1String(PreferenceKeys::defaultZoom))));
    // The orientation follows from the page's shape: 792 wide by 612 high is landscape, and a
    // square page counts as portrait.
    s.setIsLandscape(m_document->pageHeight < m_document->pageWidth);
    s.setDifferentFirstPage(m_document->differentFirstPage);
    s.setOddEvenHeaders(m_document->oddEvenHeaders);
    s.setPageNumberStartAt(m_document->pageNumbering.start);
    s.setPageNumberFormat(pageNumberFormatName(m_document->pageNumbering.format));
    // Counting reads the whole text: the first page goes to the screen
    // before it, and a page that is never painted is counted after the
    // typing pause.
    if (PagedDocumentView* view = m_host->view()) {
        // The keyboard starts in the text, already while the desktop has
        // yet to activate the window: keys handed to it before then land
        // there too.
        if (!window()->focusWidget())
            view->setFocus(Qt::OtherFocusReason);
        new AfterFirstPaint(view->viewport(), this, [this] { updateCounts(); });
        // The count after the first paint stops this timer, so a page painted in time is not
        // counted a second time by it.
        m_countsTimer.start();
        // An undo or redo can bring a commented word back or take one away:
        // the open list follows, as it does when a comment is added.
        if (PageTextItem* item = view->textItem()) {
            connect(item, &PageTextItem::historyStepped, this, [this] {
                if (m_state->showCommentsSidebar())
                    refreshComments();
            });
        }
    } else {
        updateCounts();
    }
    fillActions();
    if (hasImportBanner())
        s.setShowImportBanner(true);
    // Autosave gets the text before it starts. If the file is still coming in, the completed
    // handler hands the text over again once it is whole.
    m_autoSave->watchBody(bodyText());
    m_autoSave->start();
    emit appeared();
}

void TarnoEditorView::fillActions()
{
    TarnoEditorActions& a = *m_actions;
    EditorState& s = *m_state;
    // With the find bar closed, a step just opens it, as there may be nothing to search for yet.
    // The stored step is read at each call, so one set later by setFindSteps takes effect.
    const auto findStep = [this, &s](const Action& step) {
        if (!s.showFindBar())
            s.setShowFindBar(true);
        else if (step)
            step();
    };
    // Capturing s by reference binds to the EditorState itself and not to the local name, so it
    // stays valid after this method returns. The state is a child of the window, as is the object
    // holding these actions.
    a.toggleFind = [&s] { s.setShowFindBar(!s.showFindBar()); };
    a.findNextAction = [this, findStep] { findStep(m_findNext); };
    a.findPreviousAction = [this, findStep] { findStep(m_findPrevious); };
    a.showLinkPopover = [this] {
        if (m_openLinkPopover)
            m_openLinkPopover();
    };
    a.toggleInspector = [this, &s] {
        animated(inspectorToggleMs, [&s] { s.setShowInspector(!s.showInspector()); });
    };
    // Wrapped in animated so that the panels which change along with focus mode slide over the
    // same time.
    a.toggleFocusMode = [this] { animated(focusModeToggleMs, [this] { m_focusMode->toggle(); }); };
    a.zoomIn = [&s] { s.zoomIn(); };
    a.zoomOut = [&s] { s.zoomOut(); };
    a.zoomActual = [&s] { s.zoomActual(); };
    // The commands find their text by the target rule, as from the menus.
    a.toggleBold = [] { RichTextCommands::toggleBold(); };
    a.toggleItalic = [] { RichTextCommands::toggleItalic(); };
    a.toggleUnderline = [] { RichTextCommands::toggleUnderline(); };
    a.alignLeft = [] { RichTextCommands::setAlignment(Qt::AlignLeft); };
    a.alignCenter = [] { RichTextCommands::setAlignment(Qt::AlignHCenter); };
    a.alignRight = [] { RichTextCommands::setAlignment(Qt::AlignRight); };
    a.alignJustify = [] { RichTextCommands::setAlignment(Qt::AlignJustify); };
    a.addComment = [this] {
        // Without a selection there are no words to comment on, and the action does nothing.
        if (m_selectionState->hasSelection() && m_openCommentPopover)
            m_openCommentPopover();
    };
    a.refreshComments = [this] {
        if (m_refreshComments)
            m_refreshComments();
    };
    a.toggleCommentsSidebar = [this, &s] {
        s.setShowCommentsSidebar(!s.showCommentsSidebar());
        // Read only on opening: the list is not kept up to date while the sidebar is closed.
        if (s.showCommentsSidebar() && m_refreshComments)
            m_refreshComments();
    };
}

void TarnoEditorView::takeKeysBackFrom(const QWidget& panel)
{
    // The keyboard moves only if it is inside the panel; someone typing elsewhere keeps their
    // place. With no focus widget the test is false for null, and nothing moves.
    if (!panel.isAncestorOf(focusWidget()))
        return;
    if (PagedDocumentView* view = pageView())
        view->setFocus(Qt::OtherFocusReason);
}

// Expects the document to hold the new page already. The history step pairs it with the page
// before, and undo or redo passes one of the two to showFirstPage. With the window as its owner,
// the step does nothing once the window is gone.
void TarnoEditorView::recordFirstPage(const PageSetup& before)
{
    PageTextItem* text = pageView() ? pageView()->textItem() : nullptr;
    const auto show = [this](const PageSetup& page) { showFirstPage(page); };
    // A recorded step counts as an edit of the text, so the change count must not be raised here
    // as well.
    if (text && PageSetupStep::record(*text, before, m_document->pageSetup(), this, show))
        return;
    // No history to hold it: still an edit that autosave and closing see.
    ++m_document->changeCount;
    emit changeCountRaised();
}

// Writes the page without recording it, because undo and redo call this: a new step from here
// would change the history while it is being stepped through. The orientation, the laid-out pages
// and the inspector then follow the document.
void TarnoEditorView::showFirstPage(const PageSetup& page)
{
    TarnoDocument& document = *m_document;
    document.pageWidth = page.width;
    document.pageHeight = page.height;
    document.marginTop = page.marginTop;
    document.marginBottom = page.marginBottom;
    document.marginLeft = page.marginLeft;
    document.marginRight = page.marginRight;
    m_state->setIsLandscape(page.height < page.width);
    m_host->scheduleUpdate();
    m_inspectorContent->scheduleRefresh();
}

void TarnoEditorView::watchOwnWindow()
{
    // The native window need not exist before the widget is shown, so this is called from
    // showEvent and not from the constructor.
    m_typing->attach(window()->windowHandle());
}

void TarnoEditorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_appeared)
        appear();
    // Done at each show and not just the first, since hiding the window detaches the detector
    // again.
    watchOwnWindow();
}

void TarnoEditorView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide is the window being minimised; the application
    // hides a window only to close it.
    if (event->spontaneous())
        return;
    m_typing->detach();
    m_autoSave->stop();
    emit disappeared();
}

void TarnoEditorView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Before the first show the width is left to appear, which reads it itself. A change of height
    // alone affects no panel.
    if (!m_appeared || event->size().width() == event->oldSize().width())
        return;
    m_state->setWindowWidth(event->size().width());
    // Clears the flag and does not merely hide the panel, so this method does not bring the
    // inspector back when the window is widened again.
    if (m_state->windowWidth() < EditorState::inspectorAutoHideWidth && m_state->showInspector())
        animated(inspectorToggleMs, [this] { m_state->setShowInspector(false); });
}

} // namespace tarno
