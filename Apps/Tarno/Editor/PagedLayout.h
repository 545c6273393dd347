#pragma once

#include "Editor/FreePictures.h"
#include "Editor/NoteFill.h"
#include "Editor/PageGeometry.h"
#include "TarnoEngine/RichDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPointer>
#include <QTextBlock>
#include <QTextTable>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tarno {

// Flows a QTextDocument into pages, in points. Each section has its own
// paper and margins: the first section's are the geometry given here, a
// later one's come with the section break that starts it (see
// SectionBreaks.h), the text area moved clear of the bands by the body
// geometry function as the first section's was. A section with a line grid
// (PageGeometry::linePitch) sets the lines of its body and table cells on
// whole pitches, but for paragraphs marked off the grid.
//
// Pages stand in one column in layout coordinates, pageGap apart, each
// centred on the widest page: pageRect() says where. Lines get absolute
// coordinates (every block's QTextLayout stays at (0, 0)), so the one
// layout serves the editing control, the screen and the printer alike.
//
// U+000C and U+001D end their page after the line that holds them, anywhere
// in a paragraph; several on one page all take effect. A section that starts
// continuously goes on on the same page when its paper is the same; one that
// starts on an odd or even page leaves a page blank where the numbers ask
// for it. A section break takes no room and draws nothing. Tables flow row by
// row: a row that does not fit moves to the next page, a row taller than a
// page splits between lines. After an edit only the changed blocks are
// broken into lines again; later blocks are moved until the flow meets the
// previous pass, so typing costs the same on page 1 and page 1,000.
//
// The layout is installed on its document (which then owns it) and writes
// nothing into the document.
class PagedLayout : public QAbstractTextDocumentLayout
{
    Q_OBJECT
public:
    // The note entries referenced by the characters [position,
    // position + length) of one line, in text order. A page with notes
    // keeps its area free at its bottom: noteAreaTop plus its entries, at
    // most noteAreaShare of the content height; entries that do not fit
    // wait, in order, for the next page's area (see NoteFill). A page past
    // the text holds nothing else, so there the notes take all of it.
    using NoteHeightFunction = std::function<std::vector<NoteEntry>(int position, int length)>;
    static constexpr qreal noteAreaTop = NoteFill::areaTop;
    static constexpr qreal noteAreaShare = 0.4;

    qreal noteLimit(int page = 0) const
    {
        return pageContentHeight(page) * (page >= m_notesOnlyFrom ? 1 : noteAreaShare);
    }

    // Throws std::invalid_argument when the geometry leaves no text area.
    explicit PagedLayout(QTextDocument* document, const PageGeometry& geometry = {});
    ~PagedLayout() override;

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    // The first section's text area.
    const PageGeometry& geometry() const { return m_geometry; }
    // Refuses (returns false, changes nothing) a geometry without text area.
    bool setGeometry(const PageGeometry& geometry);
    // Turns the page a later section states into its text area, as the
    // first section's was made; none takes its paper and margins as they are.
    using BodyGeometryFunction = std::function<PageGeometry(const PageSetup& page)>;
    void setBodyGeometryFunction(BodyGeometryFunction function);
    // How the first section numbers its pages.
    void setPageNumbering(const PageNumbering& numbering);

    // From the top of one page of the first section to the next.
    qreal pageStride() const { return m_geometry.height + pageGap; }
    QRectF pageRect(int page) const;
    QRectF contentRect(int page) const;
    // The page's text area, with its own margins.
    PageGeometry pageGeometry(int page) const;
    // The paper and margins the page's section states; absent for the first
    // section's pages and those of sections that state none since.
    std::optional<PageSetup> pageSetupOf(int page) const;
    // The page whose band (the page and the gap below it) holds y.
    int pageAt(qreal y) const;
    // The width of the widest page, on which every page is centred.
    qreal sceneWidth() const { return m_sceneWidth; }

    // What the page fields of a page show: its number, in its section's
    // style, and the section it belongs to (0 the first).
    int pageNumber(int page) const;
    PageNumbering::Format pageNumberFormat(int page) const;
    int sectionOfPage(int page) const;
    int sectionCount() const { return int(m_sections.size()); }
    // The page is the first its section's text starts (or goes on) on.
    bool isFirstPageOfSection(int page) const;
    // The page was left blank so that the section after it starts on an
    // odd or even page: it belongs to no section's text and shows no
    // header or footer.
    bool isBlankBeforeSection(int page) const;
    int pageOfPosition(int position) const;
    // First document position shown on a page; -1 for a page left blank by
    // two breaks in a row.
    int pageStartPosition(int page) const;
    // Caret rectangle of a document position, in layout coordinates.
    QRectF caretRect(int position) const;

    // How a page ends when a page or section break ends it: y is the bottom
    // of the last line, measured from the top of the content area.
    struct PageEnd
    {
        qreal y = 0;
        bool section = false;
    };
    std::optional<PageEnd> pageEnd(int page) const;
    // Room kept for notes at the bottom of a page: the height of its note
    // area.
    qreal noteReserve(int page) const;

    // Lays the text out again unless told not to (a function taken away as
    // its owner goes).
    void setNoteHeightFunction(NoteHeightFunction function, bool relayoutNow = true);

    // Decorations drawn like selections, kept as two sets so that neither
    // owner clears the other's: the find indicator and focus dimming. They
    // are drawn together, dimming first, so a find highlight stays on top.
    enum class ExtraSelectionSet
    {
        find,
        focusDimming
    };
    void setExtraSelections(const QList<Selection>& selections,
                            ExtraSelectionSet set = ExtraSelectionSet::find);
    const QList<Selection>& extraSelections(ExtraSelectionSet set) const;
    // Draws the text without the extra selections, as paper shows it.
    void drawWithoutExtraSelections(QPainter* painter, const PaintContext& context);

    // Lays out the whole document again. With a progressive build on, only
    // the first pages are laid out now and the rest in slices on later
    // turns of the event loop, the page count and the document size growing
    // as they go; pages already laid out never move.
    void relayout();
    void setProgressiveBuild(bool progressive) { m_progressive = progressive; }
    // While a file is still coming in, the parts appended at its end are
    // laid out by the progressive build on later turns, like the rest of a
    // long document, not in the turn that appended them.
    void setTextComingIn(bool comingIn) { m_textComingIn = comingIn; }
    // Whether the whole text is laid out (false while a build is under way).
    bool isComplete() const { return !m_nextBlock.isValid(); }
    // Lays out at once what the build has not reached yet: what needs the
    // whole layout (printing, the last page, the final page count) asks it.
    void complete();

    // Lays out and draws the object at a position at `size` instead of the
    // size its format gives, without editing the text: a picture follows
    // the mouse while it is resized, and the one real edit comes at the end.
    // Only that object's paragraph is laid out again, unless `relayoutNow`
    // is false (an edit that follows does it).
    void setObjectSizeOverride(int position, QSizeF size);
    void clearObjectSizeOverride(bool relayoutNow = true);
    // The rectangle an object is drawn in, in layout coordinates; null when
    // the position holds no laid-out object.
    QRectF objectRect(int position) const;

signals:
    // The lines of the characters [from, to) were placed again and may have
    // moved; every other line kept its place. `to` is INT_MAX when the pass
    // ran to the end of the text.
    void linesMoved(int from, int to);
    // The progressive build has laid out the last of the text.
    void completed();

protected:
    void documentChanged(int from, int removed, int added) override;
    void resizeInlineObject(QTextInlineObject item, int posInDocument, const QTextFormat& format) override;
    void drawInlineObject(QPainter* painter, const QRectF& rect, QTextInlineObject object, int posInDocument,
                          const QTextFormat& format) override;

private:
    // The room a picture the text flows around keeps on its page, in layout
    // coordinates, and how the text goes past it.
    struct WrapArea
    {
        QRectF room;
        PictureAnchor::Wrap wrap = PictureAnchor::Wrap::square;
        PictureAnchor::WrapSide side = PictureAnchor::WrapSide::bothSides;
        bool operator==(const WrapArea&) const = default;
    };
    // Where a line stands across when a picture leaves it less than the
    // whole text area: its left edge and width, indents not yet applied.
    struct LineBand
    {
        qreal left = 0;
        qreal width = 0;
        bool operator==(const LineBand&) const = default;
    };
    using LineBands = std::vector<std::optional<LineBand>>;
    // Shared between the flows that copy it and copied on a change: most
    // pages have none, and a flow is copied for every item placed.
    struct WrapAreas
    {
        std::shared_ptr<const std::vector<WrapArea>> areas;
        bool empty() const { return !areas || areas->empty(); }
        void add(const WrapArea& area)
        {
            auto more = areas ? std::make_shared<std::vector<WrapArea>>(*areas)
                              : std::make_shared<std::vector<WrapArea>>();
            more->push_back(area);
            areas = std::move(more);
        }
        bool operator==(const WrapAreas& other) const
        {
            return empty() ? other.empty() : !other.empty() && *areas == *other.areas;
        }
    };
    // What a block holding pictures the text flows around, or set beside
    // one, keeps: its pictures and where the placing put each (layout
    // coordinates), the bands some of its lines were broken in, and the
    // bands the placing found for them; when the two differ, the lines are
    // broken again.
    struct Wrapping
    {
        std::vector<FreePicture> pictures;
        std::vector<QRectF> rects;
        LineBands bands;
        LineBands placedBands;
    };
    struct Flow
    {
        int page = 0;
        qreal y = 0;     // from the top of the page's content area
        NoteFill notes;  // this page's note area so far
        int pending = 0; // page breaks seen, taking effect at the next line
        int section = 0; // of the text being placed
        // The pictures placed on this page so far that the text flows around.
        WrapAreas wraps;
        // The paragraphs framed at this page's foot so far: how tall they
        // stand together, and whether the last stands on the paper's edge
        // rather than on the bottom margin.
        qreal footStack = 0;
        bool footOnPaper = false;
        bool operator==(const Flow&) const = default;
    };
    struct LineInfo
    {
        qreal height = 0;
        qreal drop = 0; // from the line's top to where its text is set
        std::vector<NoteEntry> notes;
        int leadingBreaks = 0; // breaks before the line's printable text
        int trailingBreaks = 0;
        bool leadingSection = false;
        bool trailingSection = false;
        // Where those breaks stand in the block's text: [leadingStart,
        // leadingEnd) and [trailingStart, trailingEnd), break characters
        // and spaces.
        int leadingStart = 0, leadingEnd = 0;
        int trailingStart = 0, trailingEnd = 0;
        // The line opens with the break its paragraph starts a page by,
        // counted in neither of the above: it asks for a page only where
        // the paragraph's text would not start one anyway.
        bool startsPage = false;
    };
    // What a section gives its pages.
    struct SectionInfo
    {
        PageGeometry body;
        // The paper its break states, or the last one stated before it.
        std::optional<PageSetup> page;
        SectionStart start = SectionStart::nextPage;
        PageNumbering::Format numberFormat = PageNumbering::Format::decimal;
        std::optional<int> numberStart;
        bool operator==(const SectionInfo&) const = default;
    };
    // One page as the flow made it.
    struct PageFrame
    {
        qreal top = 0;
        int section = 0;
        // The page its numbers count from, and the number it has (none: the
        // first section's start).
        int numberedFrom = 0;
        std::optional<int> firstNumber;
        // Left blank so that its section starts on an odd or even page.
        bool blankBeforeSection = false;
    };
    struct BlockLines
    {
        QTextBlock block;
        qreal topMargin = 0;
        qreal bottomMargin = 0;
        std::vector<LineInfo> lines;
        // All its text and its mark are hidden: it takes no room and is
        // not drawn.
        bool hidden = false;
        // Its pictures that take no room, drawn where their anchors put them.
        std::vector<FreePicture> freePictures;
        // The text area its lines were broken for.
        qreal areaLeft = 0, areaWidth = 0;
        // None for the many blocks no picture the text flows around touches,
        // which keeps the items small to move as the text is edited.
        std::shared_ptr<Wrapping> wrapping;
    };
    struct BreakMark
    {
        int page = 0;
        qreal y = 0;
        bool section = false;
    };
    struct TableBox;
    // A table inside a cell: laid out as a box of its own, its blocks also
    // listed among the cell's (from firstBlock on) for every query that
    // walks a cell's blocks.
    struct NestedBox
    {
        std::size_t firstBlock = 0;
        std::size_t blockCount = 0;
        QPointer<QTextTable> table;
        std::unique_ptr<TableBox> box;
    };
    struct CellBox
    {
        int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
        qreal padTop = 0, padBottom = 0, padLeft = 0, padRight = 0;
        // The share of the room its rows leave below its content that goes
        // above it instead: 0 at the top, a half in the middle, 1 at the
        // foot.
        qreal verticalShare = 0;
        // Where its content ended as it was last placed.
        int contentEndPage = 0;
        qreal contentEndY = 0;
        std::vector<BlockLines> blocks;
        std::vector<NestedBox> nested; // in text order
    };
    struct TableBox
    {
        // The grid's edges from left to right, columns + 1 entries: column
        // 0 is the leftmost, or the rightmost in a table whose columns run
        // right to left.
        std::vector<qreal> columnX;
        bool rightToLeft = false;
        // The left and right edges of `span` columns from `column` on.
        std::pair<qreal, qreal> columnsAcross(int column, int span) const;
        std::vector<CellBox> cells; // row by row
        // Where each row's cells start in `cells`, rows + 1 entries: placing
        // a row visits its own cells only, so a table of many rows is
        // placed in time that grows with its cells, not with their square.
        std::vector<std::size_t> rowCells;
        std::vector<Flow> rowStart, rowEnd;
        // Each row's height as its file sets it: positive the least it
        // takes, negative the height it keeps whatever its cells hold, 0
        // as tall as its cells.
        std::vector<qreal> rowHeight;
        std::vector<int> groupEnd; // last row of the row group starting at each row
        qreal border = 0;
        // The header rows, from the first, that every later page the table
        // goes on to shows again at its top, `headerHeight` tall; none
        // where they fill the table or do not fit on one page.
        int headerRows = 0;
        qreal headerHeight = 0;
    };
    struct Item
    {
        QTextBlock block;
        QPointer<QTextTable> table;
        int start = 0;
        Flow before, after;
        // The left edge and width of the text area its lines were broken for.
        qreal brokenLeft = -1, brokenWidth = -1;
        // The line grid pitch its lines were broken for.
        std::optional<qreal> brokenPitch;
        // A framed paragraph's frame: the left edge and width its lines
        // were broken in, within the area above.
        std::optional<std::pair<qreal, qreal>> frameArea;
        int firstPage = 0, lastPage = 0;
        BlockLines lines;
        std::unique_ptr<TableBox> box;
        std::vector<BreakMark> marks;
        // Note areas of the pages this item ended (the page it ends on is
        // in `after`).
        std::vector<std::pair<int, qreal>> noteAreas;
        // A paragraph framed at the page's foot: how tall it stands there
        // (0 for every other item), its lines placed with the page's other
        // such paragraphs once the page is done.
        qreal footHeight = 0;
    };
    struct PageInfo
    {
        int firstItem = 0;
        qreal reserve = 0;
        std::optional<PageEnd> end;
    };

    // `oldEnd` is where the text ended before the edit.
    void layoutFrom(std::size_t first, std::size_t newItems, Flow flow, const Flow& oldEnd);
    std::size_t flowItems(std::size_t first, std::size_t newItems, Flow flow);
    // Lays out items of the build for about `budgetMs`, and at least until
    // the flow reaches page `minimumPages`; the next slice is queued.
    void buildSlice(qint64 budgetMs, int minimumPages);
    // Drops the items from `first` on and builds them again from the text
    // as it is now: in slices when `progressive`, else at once.
    void rebuildFrom(std::size_t first, bool progressive);
    // The block an item's layout starts from (a table's first cell).
    QTextBlock itemBlock(std::size_t index) const;
    // A query about `position` needs the build to have passed it.
    void needLaidOut(int position) const;
    // Counts the pages and asks for the pages from `firstDirtyPage` on to be
    // drawn again, or only `changed` when given and the page count held.
    void finishLayout(int firstDirtyPage, std::optional<QRectF> changed = std::nullopt);
    // What items [first, met) cover on their page when the flow met the
    // previous pass at `met` (or ran to the end of the text, which ended on
    // that page before as after) without leaving that page; nullopt
    // otherwise.
    std::optional<QRectF> changedArea(std::size_t first, std::size_t met, const Flow& oldEnd) const;
    Item makeItem(const QTextBlock& block) const;
    std::size_t itemIndexAt(int position) const;
    // The first item an edit at `from` may have changed.
    std::size_t firstItemOfChangeAt(int from) const;
    QTextTable* outermostTable(const QTextBlock& block) const;

    // `section` is the section of the block's first line: a section break
    // inside the block gives the lines after it their section's width and
    // line grid. -1 in a cell, whose width is its own and whose lines keep
    // to the grid of `pitch`, where given.
    // A line given a band in `bands` is broken in that band.
    BlockLines breakBlock(const QTextBlock& block, qreal left, qreal width, bool honourBreaks,
                          int section = -1, std::optional<qreal> pitch = std::nullopt,
                          const LineBands& bands = {});
    void breakTable(Item& item, const PageGeometry& body);
    void breakIntoFrame(Item& item, const PageGeometry& body, qreal left, qreal width, int section);
    std::unique_ptr<TableBox> breakTableBox(QTextTable* table, qreal left, qreal available,
                                            std::optional<qreal> pitch);
    void breakCellContent(const QTextTableCell& cell, CellBox& box, qreal left, qreal width,
                          std::optional<qreal> pitch);
    bool needsBreaking(const Item& item) const;
    Flow placeItem(Item& item, Flow flow);
    // `firstPage`, where given, receives the page of the first line.
    Flow placeBlock(BlockLines& lines, Flow flow, std::vector<BreakMark>* marks, bool honourBreaks,
                    int* firstPage = nullptr);
    Flow placeTable(Item& item, Flow flow);
    // A paragraph framed at the page's foot takes no room where it stands
    // in the text; the lines after it on its page stay above it. Returns
    // nothing for any other item.
    std::optional<Flow> placeAtFoot(Item& item, const Flow& flow);
    // Where the frames at the foot of the flow's page stand on: the bottom
    // margin, or the paper's edge.
    qreal footBottom(int page, bool onPaper) const;
    // How much of the page's line room the frames at its foot take.
    qreal footReserve(const Flow& flow) const;
    // Sets the lines of the paragraphs framed at each page's foot, stacked
    // in text order on their page's foot.
    void placeFootStacks();
    // Adds the block's pictures the text flows around that its line `line`
    // places to the flow's page.
    void addWraps(BlockLines& lines, Flow& flow, int line) const;
    // Whether the lines were broken in the bands their placing found.
    static bool sameBands(const BlockLines& lines);
    // The bands a line from `top` to `bottom` has beside the page's
    // pictures, left to right; none when it must go below them, to
    // `*below`.
    std::vector<LineBand> freeBands(const Flow& flow, qreal top, qreal bottom, qreal left, qreal width,
                                    qreal* below) const;
    // `startPageReserve` is the least room lines on the rows' first page
    // keep for notes: the note area the whole rows give that page, which
    // a cell's lines must clear though the notes come from a cell after it.
    Flow placeRows(TableBox& box, int firstRow, int lastRow, Flow flow, bool mayBreak,
                   qreal startPageReserve = 0);
    qreal heldRowBottom(const TableBox& box, int row, const Flow& start, qreal contentBottom) const;
    // Moves the content of the rows' cells that stand in the middle or at
    // the foot of their rows down to there.
    void alignCellsVertically(TableBox& box, int firstRow, int lastRow);
    static std::span<CellBox> cellsOfRow(TableBox& box, int row);
    // `leftStartPage`, where given, receives the note area of the first
    // page as the cell left it for the next.
    Flow placeCell(CellBox& cell, Flow flow, bool mayBreak, qreal startPageReserve = 0,
                   std::optional<NoteFill>* leftStartPage = nullptr);
    // The flow `pages` pages on, its note area started with the entries
    // that wait; the note area of the page left is recorded.
    Flow nextPage(Flow flow, int pages);
    NoteFill withNotes(const NoteFill& fill, const std::vector<NoteEntry>& notes, int page) const;
    // How much lower than on the other pages the text of `page` starts.
    qreal pageDrop(int page) const
    {
        return page == 0 && m_geometry.firstPageMarginTop
                   ? *m_geometry.firstPageMarginTop - m_geometry.marginTop
                   : 0;
    }
    // How much higher than on the other pages the text of `page` ends.
    qreal pageRise(int page) const
    {
        return page == 0 && m_geometry.firstPageMarginBottom
                   ? *m_geometry.firstPageMarginBottom - m_geometry.marginBottom
                   : 0;
    }
    // Sections and pages (PagedLayoutSections.cpp).
    const PageFrame& frame(int page) const;
    const PageGeometry& bodyOf(int page) const { return m_sections[std::size_t(frame(page).section)].body; }
    qreal pageTop(int page) const { return frame(page).top; }
    qreal pageLeft(const PageGeometry& body) const { return (m_sceneWidth - body.width) / 2; }
    qreal linePageTop(int page) const
    {
        return pageTop(page) + bodyOf(page).marginTop + pageDrop(page) + gridDrop(page);
    }
    qreal pageContentHeight(int page) const
    {
        return bodyOf(page).contentHeight() - pageDrop(page) - pageRise(page);
    }
    // On a page with a line grid lines fill only whole pitches of the text
    // area (lineRoom), which stand in its middle when the text has no
    // footnotes (gridDrop above them), else at its top.
    qreal lineRoom(int page) const;
    qreal gridDrop(int page) const;
    // The section the break at `position` starts after `previous`.
    SectionInfo sectionStartedAt(int position, const SectionInfo& previous) const;
    // Starts the section of the break at `position`; asks for a new page
    // unless it goes on on this one.
    void startSection(Flow& flow, int position, std::vector<BreakMark>* marks);
    // Makes the frame of `page`, which follows the flow's current page.
    void makeFrame(int page, int section);
    // The left edge and width of the text a block of `format` has in `body`.
    std::pair<qreal, qreal> textArea(const PageGeometry& body, const QTextBlockFormat& format) const;
    // Starts the sections afresh from the geometry: before a full layout.
    void resetSections();
    // The widest page of the sections the text holds, and whether any of
    // them sets its lines on a grid.
    std::pair<qreal, bool> widestPageAndGrid() const;

    void drawStrikeOutsOverUnderlineColor(QPainter* painter, const PaintContext& context,
                                          const QTextBlock& block) const;
    // The pictures that take no room of the items on the pages drawn, those
    // behind the text or those in front; they may stand outside their
    // paragraphs, so the clip alone decides.
    void drawFreePictures(QPainter* painter, int firstPage, int lastPage, const QRectF& clip,
                          bool behind) const;
    void drawBlock(QPainter* painter, const PaintContext& context, const QTextBlock& block,
                   const QRectF& clip) const;
    void drawBlockDecoration(QPainter* painter, const BlockLines& lines, qreal left, qreal right,
                             int firstPage, int lastPage) const;
    void drawTable(QPainter* painter, const PaintContext& context, const Item& item, int firstPage,
                   int lastPage, const QRectF& clip) const;
    void drawTableFrame(QPainter* painter, const TableBox& box, QTextTable& table, int firstPage,
                        int lastPage) const;
    void drawCellFrame(QPainter* painter, const TableBox& box, QTextTable& table, const CellBox& cell,
                       int page) const;
    // The header rows again at the top of each page from `firstPage` to
    // `lastPage` the table goes on to.
    void drawRepeatedHeader(QPainter* painter, const PaintContext& context, const Item& item, int firstPage,
                            int lastPage, const QRectF& clip) const;
    QRectF cellRect(const TableBox& box, const CellBox& cell, int page) const;
    int nearestInBlocks(const std::vector<const BlockLines*>& blocks, const QPointF& point, int page,
                        qreal* distance) const;

    PageGeometry m_geometry;
    BodyGeometryFunction m_bodyGeometry;
    PageNumbering m_numbering;
    std::vector<SectionInfo> m_sections; // [0] is the first section
    std::vector<PageFrame> m_frames;     // at least one, for page 0
    qreal m_sceneWidth = 0;
    // A section placed anew differs from before: nothing after it may be
    // taken as placed.
    bool m_sectionsChanged = false;
    // Laying out again for a scene width the text changed.
    bool m_widening = false;
    // Whether line grids stand in the middle of their pages' text areas:
    // decided for the whole text as it is laid out anew, so that adding a
    // note does not move every line of the document under the caret.
    bool m_gridsCentred = true;
    QImage m_device; // 72 dpi, so that one layout unit is one point
    std::vector<Item> m_items;
    std::vector<PageInfo> m_pages;
    NoteHeightFunction m_noteHeight;
    std::vector<std::pair<int, qreal>>* m_noteAreas = nullptr; // of the item being placed
    QList<Selection> m_findSelections;
    QList<Selection> m_dimmingSelections;
    bool m_drawsExtraSelections = true;
    // The text lays itself out with this layout. Asking the text for its
    // layout before one is installed would make Qt's own and lay out all
    // of the text with it.
    bool m_installed = false;
    bool m_progressive = false;
    bool m_textComingIn = false;
    // The first block the progressive build has not laid out yet; invalid
    // once the layout is complete.
    QTextBlock m_nextBlock;
    QFont m_laidOutFont;
    int m_pageCount = 1;
    // The first page that only waiting notes fill, once the text is laid
    // out to its end; while it is being placed, none.
    int m_notesOnlyFrom = std::numeric_limits<int>::max();
    // While a table is placed: where a page it goes on to starts its rows,
    // below the header rows it shows again.
    qreal m_tablePageTop = 0;
    QSizeF m_reportedSize;
    struct ObjectSizeOverride
    {
        int position = -1;
        QSizeF size;
    };
    ObjectSizeOverride m_objectOverride;
};

} // namespace tarno
