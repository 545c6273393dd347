#include "Editor/PagedDocumentView.h"

#include "Document/Text/Attachments.h"
#include "Document/Text/SectionBreaks.h"
#include "Editor/BandCache.h"
#include "Editor/HeaderFooterBand.h"
#include "Editor/PageNotes.h"
#include "Editor/PagePainter.h"
#include "Editor/PagePrinter.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedLayout.h"
#include "Editor/PagedViewAccessible.h"
#include "Editor/SectionZoneTexts.h"
#include "Editor/ZoneItem.h"

#include <QAbstractTextDocumentLayout>
#include <QFocusEvent>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace tarno {

PagedDocumentView::PagedDocumentView(QTextDocument* document, const PageGeometry& geometry, QWidget* parent,
                                     FirstLayout firstLayout)
    : QGraphicsView(parent), m_document(document)
{
    PagedViewAccessible::install();
    m_askedGeometry = geometry;
    // Asking a text without a layout for its layout makes Qt's own and lays
    // the text out with it, only for it to be replaced here: a page of
    // nested tables costs that layout seconds.
    const bool hasLayout =
        document->findChild<QAbstractTextDocumentLayout*>(QString(), Qt::FindDirectChildrenOnly);
    m_layout = hasLayout ? qobject_cast<PagedLayout*>(document->documentLayout()) : nullptr;
    if (!m_layout) {
        m_layout = new PagedLayout(document, geometry);
        // A layout starts without object handlers, and the first layout runs
        // as soon as it is installed: pictures, formulas and rules laid out
        // before their handlers exist would keep a zero size. Notes alike.
        registerAttachmentHandlers(document, m_layout);
        m_notes = std::make_unique<PageNotes>(*m_layout, document);
        m_layout->setNoteHeightFunction(m_notes->noteHeightFunction());
        m_layout->setProgressiveBuild(firstLayout == FirstLayout::progressive);
        document->setDocumentLayout(m_layout);
    } else {
        m_layout->setGeometry(geometry);
        m_notes = std::make_unique<PageNotes>(*m_layout, document);
        m_layout->setNoteHeightFunction(m_notes->noteHeightFunction());
    }
    m_sectionZones = std::make_unique<SectionZoneTexts>(*m_layout);
    m_bands = std::make_unique<BandCache>();
    auto* scene = new QGraphicsScene(this);
    scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    setScene(scene);
    m_item = new PageTextItem(document, m_layout);
    scene->addItem(m_item);
    m_item->setPos(0, 0);
    m_commentNotes = new CommentNotesItem(*m_layout, *m_notes);
    scene->addItem(m_commentNotes);
    // The notes follow each edit by themselves; the view shows them again.
    connect(document, &QTextDocument::contentsChanged, this, &PagedDocumentView::notesChanged);
    // A page more or less, or a section's wider page coming or going,
    // centres the pages anew.
    connect(m_layout, &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        m_notes->layoutChanged();
        notesChanged();
        updateSceneRect();
    });
    setShowsCommentGutter(m_notes->hasComments());
    m_commentNotes->setVisible(m_commentGutter);

    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A zoom keeps in place what the user works on (see setZoom), not the
    // middle of the view, which may be empty paper.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setCacheMode(QGraphicsView::CacheNone);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleDescription(QStringLiteral("Paginated document editor"));
    scene->setFocusItem(m_item);
    m_lastWritten = m_item;
    connect(scene, &QGraphicsScene::focusItemChanged, this, [this](QGraphicsItem* focused) {
        if (focused && (focused == m_item ||
                        std::find(m_zoneItems.begin(), m_zoneItems.end(), focused) != m_zoneItems.end())) {
            m_lastWritten = static_cast<QGraphicsTextItem*>(focused->toGraphicsObject());
        }
    });

    connect(m_layout, &QAbstractTextDocumentLayout::pageCountChanged, this,
            &PagedDocumentView::pageCountChanged);
    m_findIndicatorTimer.setSingleShot(true);
    connect(&m_findIndicatorTimer, &QTimer::timeout, this, &PagedDocumentView::clearFindIndicator);
    setZoom(1.0);
    // A new view shows the top of the first page with the gap above it.
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

PagedDocumentView::~PagedDocumentView()
{
    // The layout outlives the view with its document; its note function
    // must not outlive the notes.
    if (m_layout) {
        m_layout->setNoteHeightFunction({}, false);
    }
}

void PagedDocumentView::notesChanged()
{
    if (m_notesPending) {
        return;
    }
    m_notesPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_notesPending = false;
            setShowsCommentGutter(m_notes->hasComments());
            m_commentNotes->setVisible(m_commentGutter);
            // Most edits leave every note as and where it was; the layout
            // already asked for the edited pages to be drawn again.
            const NotesShown shown{m_notes->revision(), m_layout->documentSize(), m_commentGutter};
            if (shown == m_notesShown) {
                return;
            }
            m_notesShown = shown;
            if (m_commentGutter) {
                m_commentNotes->refresh();
            }
            viewport()->update();
        },
        Qt::QueuedConnection);
}

const PageGeometry& PagedDocumentView::pageGeometry() const
{
    return m_askedGeometry;
}

bool PagedDocumentView::setPageGeometry(const PageGeometry& geometry)
{
    if (!geometry.hasTextArea()) {
        return false;
    }
    const bool widthChanged = geometry.contentWidth() != m_askedGeometry.contentWidth();
    m_askedGeometry = geometry;
    if (widthChanged) {
        // The zone texts wrap anew at the new width.
        measureZones();
    } else {
        applyBodyGeometry();
    }
    return true;
}

void PagedDocumentView::applyBodyGeometry()
{
    // Later sections' pages make room for the bands as the first's do, at
    // their own distances where the file gave them.
    PageDecorations measures = m_decorations;
    measures.editingHeaderOnPage = -1;
    measures.editingFooterOnPage = -1;
    if (!m_bodyDecorations || !(*m_bodyDecorations == measures)) {
        m_bodyDecorations = measures;
        m_layout->setBodyGeometryFunction([decorations = measures](const PageSetup& page) {
            PageDecorations own = decorations;
            own.firstPageHeaderContentHeight.reset();
            own.firstPageFooterContentHeight.reset();
            if (own.headerDistance) {
                own.headerDistance = page.headerDistance;
                own.footerDistance = page.footerDistance;
                own.headerSpacing = page.headerSpacing;
                own.footerSpacing = page.footerSpacing;
            }
            const PageGeometry paper{page.width,      page.height,      page.marginTop, page.marginBottom,
                                     page.marginLeft, page.marginRight, std::nullopt,   std::nullopt};
            return HeaderFooterBand::bodyGeometry(paper, own);
        });
    }
    const PageGeometry body = HeaderFooterBand::bodyGeometry(m_askedGeometry, m_decorations);
    if (body == m_layout->geometry() || !m_layout->setGeometry(body)) {
        return;
    }
    m_notes->layoutChanged();
    notesChanged();
    updateSceneRect();
    resetCachedContent();
    viewport()->update();
}

void PagedDocumentView::measureZones()
{
    m_zoneMeasurePending = false;
    const qreal width = m_askedGeometry.contentWidth();
    const PageFields fields =
        PageFields::of(0, 1, m_decorations.pageNumberStartAt, m_decorations.pageNumberFormat);
    const QDateTime now = QDateTime::currentDateTime();
    // Every zone a page may show, whichever page that is: the text area is
    // one for all pages, and a band never overlaps it; but the first page's
    // own header and footer push the text of that page alone.
    const auto height = [&](HeaderFooterZone zone) {
        const QTextDocument* text = m_zones[zoneIndex(zone)];
        return text ? m_bands->contentHeight(*text, width, fields, now) : 0;
    };
    const auto tallest = [&](bool header) {
        qreal most = height(header ? HeaderFooterZone::header : HeaderFooterZone::footer);
        if (m_decorations.oddEvenHeaders) {
            most =
                std::max(most, height(header ? HeaderFooterZone::evenHeader : HeaderFooterZone::evenFooter));
        }
        return most;
    };
    m_decorations.headerContentHeight = tallest(true);
    m_decorations.footerContentHeight = tallest(false);
    m_decorations.firstPageHeaderContentHeight.reset();
    m_decorations.firstPageFooterContentHeight.reset();
    if (m_decorations.differentFirstPage) {
        m_decorations.firstPageHeaderContentHeight = height(HeaderFooterZone::firstPageHeader);
        m_decorations.firstPageFooterContentHeight = height(HeaderFooterZone::firstPageFooter);
    }
    applyBodyGeometry();
    // A zone being edited grows or shrinks its band, and shows as much of
    // its text as the band will.
    followZoneBand();
    resetCachedContent();
    viewport()->update();
}

void PagedDocumentView::scheduleZoneMeasure()
{
    if (m_zoneMeasurePending) {
        return;
    }
    m_zoneMeasurePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_zoneMeasurePending) {
                measureZones();
            }
        },
        Qt::QueuedConnection);
}

void PagedDocumentView::setDecorations(const PageDecorations& decorations)
{
    PageDecorations incoming = decorations;
    // The zone texts' heights are the view's own measure.
    incoming.headerContentHeight = m_decorations.headerContentHeight;
    incoming.firstPageHeaderContentHeight = m_decorations.firstPageHeaderContentHeight;
    incoming.firstPageFooterContentHeight = m_decorations.firstPageFooterContentHeight;
    incoming.footerContentHeight = m_decorations.footerContentHeight;
    incoming.editingHeaderOnPage = m_decorations.editingHeaderOnPage;
    incoming.editingFooterOnPage = m_decorations.editingFooterOnPage;
    if (incoming == m_decorations) {
        return;
    }
    const bool headerGone = m_decorations.editingHeaderOnPage >= 0 && !decorations.showHeader;
    const bool footerGone = m_decorations.editingFooterOnPage >= 0 && !decorations.showFooter;
    // Which band is being edited is the view's own state.
    const int editingHeader = m_decorations.editingHeaderOnPage;
    const int editingFooter = m_decorations.editingFooterOnPage;
    m_decorations = decorations;
    m_decorations.editingHeaderOnPage = editingHeader;
    m_decorations.editingFooterOnPage = editingFooter;
    m_decorations.headerContentHeight = incoming.headerContentHeight;
    m_decorations.firstPageHeaderContentHeight = incoming.firstPageHeaderContentHeight;
    m_decorations.firstPageFooterContentHeight = incoming.firstPageFooterContentHeight;
    m_decorations.footerContentHeight = incoming.footerContentHeight;
    m_layout->setPageNumbering(
        PageNumbering{pageNumberFormatNamed(decorations.pageNumberFormat), decorations.pageNumberStartAt});
    if (headerGone || footerGone) {
        deactivateZoneEditing();
    }
    measureZones();
}

void PagedDocumentView::setShowsCommentGutter(bool show)
{
    if (show != m_commentGutter) {
        m_commentGutter = show;
        // The gutter widens the scene to the right, and in a view too narrow
        // for pages and notes side by side the pages move left to make room;
        // beyond that the view does not scroll to the gutter.
        const int pagesAt = mapFromScene(QPointF(0, 0)).x();
        updateSceneRect();
        QScrollBar* across = horizontalScrollBar();
        across->setValue(across->value() + mapFromScene(QPointF(0, 0)).x() - pagesAt);
    }
}

void PagedDocumentView::setZoom(qreal zoom)
{
    if (!std::isfinite(zoom)) {
        return;
    }
    zoom = std::clamp(zoom, minimumZoom, maximumZoom);
    const bool changed = zoom != m_zoom;
    m_zoom = zoom;
    const ZoomAnchor anchor = zoomAnchor();
    // One point is one logical pixel, in the page as in the window's chrome
    // and sizes: at 100% the page is as large as the platform's own
    // documents show it, and beside the inspector it fits the window.
    setTransform(QTransform::fromScale(zoom, zoom));
    updateSceneRect();
    keepInPlace(anchor);
    if (changed) {
        emit zoomChanged(zoom);
    }
}

PagedDocumentView::ZoomAnchor PagedDocumentView::zoomAnchor() const
{
    const QRectF shown = mapToScene(viewport()->rect()).boundingRect();
    const QRectF caret = caretSceneRect();
    if (shown.intersects(caret)) {
        return {caret.topLeft(), mapFromScene(caret.topLeft())};
    }
    return {shown.topLeft(), QPoint(0, 0)};
}

void PagedDocumentView::keepInPlace(const ZoomAnchor& anchor)
{
    const QPoint now = mapFromScene(anchor.scenePoint);
    QScrollBar* across = horizontalScrollBar();
    QScrollBar* down = verticalScrollBar();
    across->setValue(across->value() + now.x() - anchor.viewPoint.x());
    down->setValue(down->value() + now.y() - anchor.viewPoint.y());
}

int PagedDocumentView::pageCount() const
{
    return m_layout->pageCount();
}

QRectF PagedDocumentView::pageRect(int page) const
{
    return m_layout->pageRect(page);
}

qreal PagedDocumentView::pagesLeft() const
{
    const qreal scale = std::max(0.01, transform().m11());
    const qreal page = m_layout->sceneWidth();
    // Centred on the whole width, scroll bars or not: the vertical one comes
    // and goes as typing starts and stops, and the pages must not move. In a
    // window just wide enough, the gap right of the pages stays clear of the
    // room the view keeps for a vertical bar, so the pages still fit.
    const int whole = maximumViewportSize().width();
    const qreal besideBar = (whole - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this)) / scale;
    qreal left = std::min((whole / scale - page) / 2, besideBar - page - pageGap);
    // Comment notes beside the pages show whole: the pages move left as far
    // as the notes need, where the view is too narrow to centre both.
    if (m_commentGutter)
        left = std::min(left, besideBar - page - commentGutterWidth);
    return std::max(pageGap, left);
}

qreal PagedDocumentView::wholePagesPoints() const
{
    return m_layout->sceneWidth() + 2 * pageGap + (m_commentGutter ? commentGutterWidth : 0);
}

void PagedDocumentView::updateSceneRect()
{
    const qreal scale = std::max(0.01, transform().m11());
    const qreal visible = viewport()->width() / scale;
    const qreal left = pagesLeft();
    const qreal gutter = m_commentGutter ? commentGutterWidth : 0;
    // Centred pages put the gutter past the right edge of a window narrower
    // than the page with a gutter on both sides: the scene reaches the
    // gutter's far side, so its notes can be scrolled to.
    // A gutter ends the scene: scrolled to its edge, the pages of a window
    // a little too narrow for both stay in view.
    const qreal pages = m_layout->sceneWidth();
    const qreal needed = std::max(wholePagesPoints(), left + pages + (gutter > 0 ? gutter : pageGap));
    // The view decides on a horizontal scroll bar as if a vertical one took
    // the style's full width, which the slim scroll bars do not: pages that
    // fit get a scene no wider than that decision allows.
    qreal fitting = maximumViewportSize().width();
    if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
        fitting -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    }
    fitting /= scale;
    const qreal width = needed <= fitting ? fitting : std::max(needed, visible);
    const qreal height = m_layout->documentSize().height() + 2 * pageGap;
    setSceneRect(QRectF(-left, -pageGap, width, height));
}

QRectF PagedDocumentView::caretSceneRect() const
{
    return m_item->mapRectToScene(m_layout->caretRect(m_item->textCursor().position()));
}

void PagedDocumentView::resizeEvent(QResizeEvent* event)
{
    // A view showing the left edge of the pages keeps showing it as the
    // window narrows and the pages stop fitting.
    QScrollBar* across = horizontalScrollBar();
    const bool atLeft = across->value() <= across->minimum();
    // The viewport has its new size already; what it showed before is the
    // same corner at the old size.
    const QSize grown = event->size() - event->oldSize();
    const QRect before(QPoint(0, 0), viewport()->size() - grown);
    const QRectF caret = caretSceneRect();
    const bool caretWasShown =
        event->oldSize().isValid() && before.intersects(mapFromScene(caret).boundingRect());
    QGraphicsView::resizeEvent(event);
    updateSceneRect();
    if (atLeft) {
        across->setValue(across->minimum());
    }
    // A window made smaller (leaving focus mode, say) keeps the caret in
    // sight where it was in sight.
    if (caretWasShown && !viewport()->rect().contains(mapFromScene(caret.center()))) {
        ensureVisible(caret, caretMargin, caretMargin);
    }
}

void PagedDocumentView::drawBackground(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, palette().color(QPalette::Window).darker(108));
    // Shadows reach beyond the sheet; widen the search by that much.
    const int first = m_layout->pageAt(rect.top() - pageGap);
    const int last = std::min(m_layout->pageCount() - 1, m_layout->pageAt(rect.bottom() + pageGap));
    const PageDecorations decorations = shownDecorations();
    const PagePainter pagePainter(*m_layout, decorations, m_zones, m_notes.get(), m_sectionZones.get(),
                                  m_bands.get());
    for (int page = first; page <= last; ++page) {
        pagePainter.paintScreenPage(painter, page, rect);
    }
}

// The window names the file its document is in (QWidget's window file
// path): the bands show its name where they hold a FILENAME field, after a
// Save As too.
PageDecorations PagedDocumentView::shownDecorations() const
{
    PageDecorations shown = m_decorations;
    shown.filePath = window()->windowFilePath();
    return shown;
}

void PagedDocumentView::completeText()
{
    if (m_textCompleter) {
        m_textCompleter();
    }
}

void PagedDocumentView::finishForPaper()
{
    completeText();
    // A zone measure still queued (the window's first layout, a zone edited
    // this turn) would leave the pages without the room their bands take.
    if (m_zoneMeasurePending) {
        measureZones();
    }
}

bool PagedDocumentView::print(QPagedPaintDevice& device, const PagePrinter::PageCallback& onPage)
{
    finishForPaper();
    return PagePrinter::print(*m_layout, shownDecorations(), device, onPage, m_zones, m_notes.get(),
                              m_sectionZones.get(), m_bands.get());
}

bool PagedDocumentView::exportPdf(const QString& path, QString* error,
                                  const PagePrinter::PageCallback& onPage)
{
    finishForPaper();
    return PagePrinter::exportPdf(*m_layout, shownDecorations(), path, error, onPage, m_zones, m_notes.get(),
                                  m_sectionZones.get(), m_bands.get());
}

void PagedDocumentView::setZoneText(HeaderFooterZone zone, QTextDocument* text)
{
    const std::size_t index = zoneIndex(zone);
    m_zones[index] = text;
    disconnect(m_zoneWatches[index]);
    if (text) {
        // A zone that grows or shrinks as it is edited moves the text area.
        m_zoneWatches[index] =
            connect(text, &QTextDocument::contentsChanged, this, &PagedDocumentView::scheduleZoneMeasure);
    }
    scheduleZoneMeasure();
    ZoneItem*& item = m_zoneItems[index];
    if (!item && text) {
        item = new ZoneItem(zone, text);
        scene()->addItem(item);
    } else if (item && text) {
        item->setZoneText(text);
    } else if (item) {
        // An editor without a text cannot stay: its control would make one.
        if (item == activeZoneItem()) {
            deactivateZoneEditing();
        }
        delete item;
        item = nullptr;
    }
    viewport()->update();
}

ZoneItem* PagedDocumentView::activeZoneItem() const
{
    for (ZoneItem* item : m_zoneItems) {
        if (item && item->isVisible()) {
            return item;
        }
    }
    return nullptr;
}

HeaderFooterZone PagedDocumentView::headerZoneForPage(int page) const
{
    return zoneForPage(page, true);
}

HeaderFooterZone PagedDocumentView::footerZoneForPage(int page) const
{
    return zoneForPage(page, false);
}

// The zone the page's band shows, so that a click there edits what it shows.
HeaderFooterZone PagedDocumentView::zoneForPage(int page, bool header) const
{
    if (const int section = m_layout->sectionOfPage(page); section > 0) {
        return m_sectionZones->zoneForPage(
            page, header, m_decorations.oddEvenHeaders,
            m_sectionZones->shownIn(section, m_zones, m_decorations.differentFirstPage));
    }
    return HeaderFooterBand::zoneForPage(page, header, m_decorations);
}

QRectF PagedDocumentView::headerRect(int page) const
{
    return HeaderFooterBand::screenHeaderRect(pageRect(page), m_layout->pageGeometry(page),
                                              PagePainter::pageDecorations(*m_layout, m_decorations, page));
}

QRectF PagedDocumentView::footerRect(int page) const
{
    return HeaderFooterBand::screenFooterRect(pageRect(page), m_layout->pageGeometry(page),
                                              PagePainter::pageDecorations(*m_layout, m_decorations, page));
}

QRectF PagedDocumentView::headerClickRect(int page) const
{
    return HeaderFooterBand::screenHeaderClickRect(
        pageRect(page), m_layout->pageGeometry(page),
        PagePainter::pageDecorations(*m_layout, m_decorations, page));
}

QRectF PagedDocumentView::footerClickRect(int page) const
{
    return HeaderFooterBand::screenFooterClickRect(
        pageRect(page), m_layout->pageGeometry(page),
        PagePainter::pageDecorations(*m_layout, m_decorations, page));
}

bool PagedDocumentView::activateHeaderEditing(int page)
{
    return activateZoneEditing(page, true);
}

bool PagedDocumentView::activateFooterEditing(int page)
{
    return activateZoneEditing(page, false);
}

QRectF PagedDocumentView::zoneEditorBand(int page, bool header, const ZoneItem* item) const
{
    QRectF band = header ? headerRect(page) : footerRect(page);
    const qreal footerHeight = m_decorations.onPage(page).footerContentHeight;
    if (!header && m_decorations.footerDistance && footerHeight > 0) {
        // The footer's text ends at the file's distance, as it is drawn.
        band.setTop(std::max(band.top(), band.bottom() - footerHeight));
    }
    const PageDecorations own = PagePainter::pageDecorations(*m_layout, m_decorations, page);
    const std::optional<qreal> distance = header ? own.headerDistance : own.footerDistance;
    const QRectF reach = header ? headerClickRect(page) : footerClickRect(page);
    if (distance && !reach.isEmpty() && !(band.height() >= HeaderFooterBand::zoneFontPointSize)) {
        // A file's distance that leaves no room for a line beside the text
        // (narrow margins): the editor stands where the band's text will,
        // a line high, and the text area moves clear of what is typed.
        const qreal line = std::max<qreal>(item->document()->documentLayout()->documentSize().height(),
                                           HeaderFooterBand::zoneFontPointSize);
        const QRectF sheet = pageRect(page);
        band = QRectF(reach.left(), header ? sheet.top() + *distance : sheet.bottom() - *distance - line,
                      reach.width(), line);
    }
    return band;
}

void PagedDocumentView::placeZoneEditor(ZoneItem* item, int page, const QRectF& band)
{
    const QRectF paper = pageRect(page);
    const PageGeometry geometry = m_layout->pageGeometry(page);
    item->place(band, paper,
                QRectF(paper.left() + geometry.marginLeft, paper.top() + geometry.marginTop,
                       geometry.contentWidth(), geometry.contentHeight()));
    m_activeZoneRect = band;
}

void PagedDocumentView::followZoneBand()
{
    const bool header = m_decorations.editingHeaderOnPage >= 0;
    const int page = header ? m_decorations.editingHeaderOnPage : m_decorations.editingFooterOnPage;
    ZoneItem* item = activeZoneItem();
    if (page < 0 || page >= pageCount() || !item) {
        return;
    }
    const QRectF band = zoneEditorBand(page, header, item);
    if (!band.isEmpty() && band != m_activeZoneRect) {
        placeZoneEditor(item, page, band);
    }
}

bool PagedDocumentView::activateZoneEditing(int page, bool header)
{
    deactivateZoneEditing();
    if (page < 0 || page >= pageCount() || !(header ? m_decorations.showHeader : m_decorations.showFooter)) {
        return false;
    }
    ZoneItem* item = zoneItem(header ? headerZoneForPage(page) : footerZoneForPage(page));
    const QRectF band = item ? zoneEditorBand(page, header, item) : QRectF();
    if (band.isEmpty() || !item || !editsDocumentZones(page)) {
        return false;
    }
    placeZoneEditor(item, page, band);
    item->show();
    (header ? m_decorations.editingHeaderOnPage : m_decorations.editingFooterOnPage) = page;
    scene()->setFocusItem(item);
    resetCachedContent();
    viewport()->update();
    return true;
}

void PagedDocumentView::deactivateZoneEditing()
{
    if (!activeZoneItem() && m_decorations.editingHeaderOnPage < 0 && m_decorations.editingFooterOnPage < 0) {
        return;
    }
    bool hadFocus = false;
    for (ZoneItem* item : m_zoneItems) {
        if (item && item->isVisible()) {
            hadFocus = hadFocus || item->hasFocus();
            item->hide();
        }
    }
    m_decorations.editingHeaderOnPage = -1;
    m_decorations.editingFooterOnPage = -1;
    m_activeZoneRect = QRectF();
    if (hadFocus) {
        scene()->setFocusItem(m_item);
    }
    resetCachedContent();
    viewport()->update();
}

int PagedDocumentView::editedZoneSectionPosition() const
{
    const int page = m_decorations.editingHeaderOnPage >= 0 ? m_decorations.editingHeaderOnPage
                                                            : m_decorations.editingFooterOnPage;
    if (page < 0 || !m_document) {
        return -1;
    }
    // The layout counts a section at each section break of the body text.
    const int section = m_layout->sectionOfPage(page);
    const std::vector<SectionBreak> breaks = sectionBreaks(*m_document);
    if (section <= 0 || std::size_t(section) > breaks.size()) {
        return 0;
    }
    return breaks[std::size_t(section) - 1].position + 1;
}

bool PagedDocumentView::editsDocumentZones(int page) const
{
    // A later section that shows zones of its own keeps them as its file
    // gave them: the zone editors edit the document's.
    const int section = m_layout->sectionOfPage(page);
    return section == 0 ||
           m_sectionZones->shownIn(section, m_zones, m_decorations.differentFirstPage).texts ==
               m_sectionZones->shownIn(0, m_zones, m_decorations.differentFirstPage).texts;
}

int PagedDocumentView::pageAt(const QPointF& point) const
{
    const int page = m_layout->pageAt(point.y());
    for (const int candidate : {page - 1, page, page + 1}) {
        if (candidate >= 0 && candidate < pageCount() && pageRect(candidate).contains(point)) {
            return candidate;
        }
    }
    return -1;
}

bool PagedDocumentView::focusNextPrevChild(bool next)
{
    const QGraphicsItem* focus = scene() ? scene()->focusItem() : nullptr;
    const bool writing = focus && (focus == m_item || std::find(m_zoneItems.begin(), m_zoneItems.end(),
                                                                focus) != m_zoneItems.end());
    return writing || QGraphicsView::focusNextPrevChild(next);
}

void PagedDocumentView::focusInEvent(QFocusEvent* event)
{
    QGraphicsView::focusInEvent(event);
    // A pop-up list of the window's chrome takes the keyboard from the view
    // twice as it opens, and the scene keeps which item had it only over
    // the first: as the list closes without a choice (Escape), the view
    // would have the keyboard and no text in it would take the keys.
    QGraphicsScene* shown = scene();
    if (!shown || shown->focusItem() || event->reason() == Qt::TabFocusReason ||
        event->reason() == Qt::BacktabFocusReason) {
        return;
    }
    QGraphicsTextItem* text = m_lastWritten && m_lastWritten->isVisible() ? m_lastWritten.data() : m_item;
    shown->setFocusItem(text, event->reason());
}

void PagedDocumentView::mousePressEvent(QMouseEvent* event)
{
    const QPointF point = mapToScene(event->position().toPoint());
    // A press inside the open editor edits there.
    if (activeZoneItem() && m_activeZoneRect.contains(point)) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    const int page = pageAt(point);
    if (page >= 0 && !m_layout->contentRect(page).contains(point)) {
        if (m_decorations.showHeader && headerClickRect(page).contains(point) &&
            activateHeaderEditing(page)) {
            event->accept();
            return;
        }
        if (m_decorations.showFooter && footerClickRect(page).contains(point) &&
            activateFooterEditing(page)) {
            event->accept();
            return;
        }
    }
    deactivateZoneEditing();
    QGraphicsView::mousePressEvent(event);
}

void PagedDocumentView::scrollRangeIntoView(int position, int length)
{
    const QRectF first = m_layout->caretRect(position);
    if (first.isNull()) {
        return;
    }
    const QRectF last = m_layout->caretRect(position + std::max(0, length));
    // A range taller than the view is shown from its start.
    const qreal visibleHeight = viewport()->height() / std::max(0.01, transform().m11());
    const QRectF rect =
        last.isNull() || last.top() < first.top() || last.bottom() - first.top() > visibleHeight
            ? first
            : first.united(last);
    ensureVisible(rect, 24, 24);
}

void PagedDocumentView::showFindIndicator(int position, int length)
{
    if (!m_document || position < 0 || length < 0 || position + length > m_document->characterCount() - 1) {
        return;
    }
    QAbstractTextDocumentLayout::Selection indicator;
    indicator.cursor = QTextCursor(m_document);
    indicator.cursor.setPosition(position);
    indicator.cursor.setPosition(position + length, QTextCursor::KeepAnchor);
    indicator.format.setBackground(QColor(255, 222, 40));
    indicator.format.setForeground(QColor(Qt::black));
    m_layout->setExtraSelections({indicator}, PagedLayout::ExtraSelectionSet::find);
    scrollRangeIntoView(position, length);
    m_findIndicatorTimer.start(findIndicatorMilliseconds);
}

void PagedDocumentView::clearFindIndicator()
{
    m_findIndicatorTimer.stop();
    m_layout->setExtraSelections({}, PagedLayout::ExtraSelectionSet::find);
}

} // namespace tarno
