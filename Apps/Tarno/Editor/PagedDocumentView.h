#pragma once

#include "Editor/HeaderFooterBand.h"
#include "Editor/PageDecorations.h"
#include "Editor/PageGeometry.h"
#include "Editor/PagePrinter.h"

#include <QGraphicsView>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QGraphicsTextItem;
class QPagedPaintDevice;

namespace tarno {

class BandCache;
class CommentNotesItem;
class PageNotes;
class PagedLayout;
class PageTextItem;
class SectionZoneTexts;
class ZoneItem;

// The page surface: the shared document flowed into pages of its paper
// size, shown in one column with 24 points above, between and below the
// pages, centred in the visible width, and edited in place. Zoom scales the
// view, never the fonts, so line breaks are the same at every zoom and on
// paper.
//
// The view installs a PagedLayout on the document (one per document) and
// does not own the document, which must outlive it.
class PagedDocumentView : public QGraphicsView
{
    Q_OBJECT
public:
    static constexpr qreal minimumZoom = 0.25;
    static constexpr qreal maximumZoom = 4.0;

    // How a new layout first lays the text out: all of it before the view
    // is made, or the first pages at once and the rest on later turns of
    // the event loop (what needs the whole layout finishes it first).
    enum class FirstLayout
    {
        whole,
        progressive
    };

    explicit PagedDocumentView(QTextDocument* document, const PageGeometry& geometry = {},
                               QWidget* parent = nullptr, FirstLayout firstLayout = FirstLayout::whole);
    ~PagedDocumentView() override;

    QTextDocument* document() const { return m_document; }
    PagedLayout* pagedLayout() const { return m_layout; }
    PageTextItem* textItem() const { return m_item; }
    // The footnotes and comments the pages show, and the gutter's notes.
    const PageNotes& notes() const { return *m_notes; }
    CommentNotesItem* commentNotes() const { return m_commentNotes; }

    // The paper and margins asked for. The text itself may start lower and
    // end higher, below and above header and footer texts taller than the
    // margins: the layout's geometry says where.
    const PageGeometry& pageGeometry() const;
    // Refuses (returns false, changes nothing) a geometry without text area.
    bool setPageGeometry(const PageGeometry& geometry);

    const PageDecorations& decorations() const { return m_decorations; }
    // The decorations as pages are drawn and printed with them.
    PageDecorations shownDecorations() const;
    void setDecorations(const PageDecorations& decorations);

    // Widens the view by the comment gutter to the right of the pages. The
    // view does so by itself whenever the text holds a comment.
    bool showsCommentGutter() const { return m_commentGutter; }
    void setShowsCommentGutter(bool show);

    qreal zoom() const { return m_zoom; }
    // Clamped to 25%..400%. The caret stays where it is on the screen, or,
    // when it is off screen, the top-left corner of what the view shows.
    void setZoom(qreal zoom);

    int pageCount() const;
    // In scene coordinates, which are the layout's points.
    QRectF pageRect(int page) const;
    // The pages' left edge, in points from the view's left edge: centred,
    // or moved left for the comment notes beside them, never nearer the
    // edge than the gap between pages.
    qreal pagesLeft() const;

    // While a file is still coming in: appends the rest of its text (set by
    // the editor that feeds the view). Printing, find and whatever else
    // needs the whole text call completeText() first.
    void setTextCompleter(std::function<void()> complete) { m_textCompleter = std::move(complete); }
    void completeText();

    // See PagePrinter: the callback sees each page before it is drawn. Both
    // complete the text and measure the bands first.
    bool print(QPagedPaintDevice& device, const PagePrinter::PageCallback& onPage = {});
    bool exportPdf(const QString& path, QString* error = nullptr,
                   const PagePrinter::PageCallback& onPage = {});

    // Scrolls the view so that the characters [position, position + length)
    // show, by as little as it can.
    void scrollRangeIntoView(int position, int length);
    // The find indicator: a short-lived highlight over the range, which
    // leaves the selection alone and never prints.
    static constexpr int findIndicatorMilliseconds = 1200;
    void showFindIndicator(int position, int length);
    void clearFindIndicator();

    // The text a zone's bands show and its editor edits. The view does not
    // own it; it must outlive the view or be replaced first. Makes the
    // zone's editor (hidden) on first use.
    void setZoneText(HeaderFooterZone zone, QTextDocument* text);
    QTextDocument* zoneText(HeaderFooterZone zone) const { return m_zones[zoneIndex(zone)]; }
    const ZoneTexts& zoneTexts() const { return m_zones; }
    // The zone's editor, null before it has a text.
    ZoneItem* zoneItem(HeaderFooterZone zone) const { return m_zoneItems[zoneIndex(zone)]; }
    // The editor placed over a band, or null.
    ZoneItem* activeZoneItem() const;

    // The zone a 0-based page shows in its header or footer band.
    HeaderFooterZone headerZoneForPage(int page) const;
    HeaderFooterZone footerZoneForPage(int page) const;
    // The bands of a page on screen, in scene points; empty when the band
    // is too short to exist.
    QRectF headerRect(int page) const;
    QRectF footerRect(int page) const;
    // Where a click opens a page's zone: its band, and wherever a file
    // placed the band, also the height a band has by the inspector's
    // setting, short of the text area.
    QRectF headerClickRect(int page) const;
    QRectF footerClickRect(int page) const;

    // Places the page's zone editor over its band (a line high where a
    // file's distance leaves the band too short for one), gives it the
    // keyboard and tints the band; any other zone editing ends first. False
    // (and nothing placed) when the band does not exist.
    bool activateHeaderEditing(int page);
    bool activateFooterEditing(int page);
    // Hides the zone editors and shows the painted bands again; the body
    // gets the keyboard back when a zone editor had it.
    void deactivateZoneEditing();
    // The first text position of the section whose page's band a zone
    // editor edits: 0 in the first section, -1 while no band is edited.
    int editedZoneSectionPosition() const;

signals:
    void pageCountChanged(int pages);
    void zoomChanged(qreal zoom);

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void resizeEvent(QResizeEvent* event) override;
    // A press in a shown band outside the text area opens that band's
    // editor; any other press ends zone editing and goes on to the items.
    void mousePressEvent(QMouseEvent* event) override;
    // Tab and Shift+Tab that no rule of the text took are no way out of the
    // text being written: the keyboard never moves on to the window's chrome.
    bool focusNextPrevChild(bool next) override;
    // The view given the keyboard back gives it to the text last written
    // in, the page's or a zone's, when the scene has lost track of it.
    void focusInEvent(QFocusEvent* event) override;

private:
    // A scene point and where on the viewport it is to stay.
    struct ZoomAnchor
    {
        QPointF scenePoint;
        QPoint viewPoint;
    };
    ZoomAnchor zoomAnchor() const;
    void keepInPlace(const ZoomAnchor& anchor);
    QRectF caretSceneRect() const;
    // Room kept around a caret scrolled back into view, in view pixels.
    static constexpr int caretMargin = 24;
    // The pages, the gaps beside them and the comment gutter, in points.
    qreal wholePagesPoints() const;
    void updateSceneRect();
    // Measures the zone texts the bands show and moves the text area clear
    // of them; queued, once per turn of the event loop.
    void measureZones();
    void scheduleZoneMeasure();
    // The whole text, and the pages as the bands leave them, for paper.
    void finishForPaper();
    void applyBodyGeometry();
    // The text or its layout changed: the gutter and the notes are shown
    // again once this turn's changes are done.
    void notesChanged();
    bool activateZoneEditing(int page, bool header);
    // The band a page's zone editor stands over, as the page's band stands
    // now; empty where it cannot.
    QRectF zoneEditorBand(int page, bool header, const ZoneItem* item) const;
    void placeZoneEditor(ZoneItem* item, int page, const QRectF& band);
    // Places the open zone editor over its band again, as a measure left it.
    void followZoneBand();
    HeaderFooterZone zoneForPage(int page, bool header) const;
    // Whether the page's bands show the document's own zone texts.
    bool editsDocumentZones(int page) const;
    int pageAt(const QPointF& point) const;

    QPointer<QTextDocument> m_document;
    std::function<void()> m_textCompleter;
    PagedLayout* m_layout = nullptr;
    PageTextItem* m_item = nullptr;
    PageDecorations m_decorations;
    PageGeometry m_askedGeometry;
    // The decorations the layout's later sections were given their text
    // areas by.
    std::optional<PageDecorations> m_bodyDecorations;
    bool m_zoneMeasurePending = false;
    std::array<QMetaObject::Connection, 6> m_zoneWatches;
    qreal m_zoom = 1.0;
    bool m_commentGutter = false;
    ZoneTexts m_zones;
    std::array<ZoneItem*, 6> m_zoneItems{}; // owned by the scene
    QRectF m_activeZoneRect;
    // The page text or zone editor that last had the scene's focus.
    QPointer<QGraphicsTextItem> m_lastWritten;
    QTimer m_findIndicatorTimer;
    std::unique_ptr<PageNotes> m_notes;
    std::unique_ptr<SectionZoneTexts> m_sectionZones;
    // The zone texts laid out for their bands, for the screen, the measure
    // of the bands and paper alike.
    std::unique_ptr<BandCache> m_bands;
    CommentNotesItem* m_commentNotes = nullptr;
    bool m_notesPending = false;
    // What the notes on screen were drawn for.
    struct NotesShown
    {
        int revision = -1;
        QSizeF documentSize;
        bool gutter = false;
        bool operator==(const NotesShown&) const = default;
    };
    NotesShown m_notesShown;
};

} // namespace tarno
