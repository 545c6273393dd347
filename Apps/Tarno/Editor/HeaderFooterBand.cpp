#include "Editor/HeaderFooterBand.h"

#include "Document/Text/Attachments.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/FramePlacementValue.h"
#include "Document/Text/TabStopValues.h"
#include "Document/Text/TableCellBorders.h"
#include "Editor/FieldTokens.h"
#include "Editor/FontLineHeight.h"
#include "Editor/FramedParagraph.h"
#include "Editor/FreePictures.h"
#include "Editor/ParagraphDecoration.h"
#include "Editor/Pdf/PdfPaintDevice.h"
#include "Editor/PointDevice.h"
#include "Editor/RightToLeftTables.h"
#include "Editor/TabLeaders.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace tarno {

namespace HeaderFooterBand {

namespace {

int copiesLaidOut = 0;

} // namespace

int layoutsMade()
{
    return copiesLaidOut;
}

HeaderFooterZone zoneForPage(int page, bool header, const PageDecorations& decorations)
{
    if (decorations.differentFirstPage && page == 0)
        return header ? HeaderFooterZone::firstPageHeader : HeaderFooterZone::firstPageFooter;
    if (decorations.oddEvenHeaders && (page + 1) % 2 == 0)
        return header ? HeaderFooterZone::evenHeader : HeaderFooterZone::evenFooter;
    return header ? HeaderFooterZone::header : HeaderFooterZone::footer;
}

namespace {

QRectF band(qreal left, qreal top, qreal width, qreal height)
{
    // Written as a negation so that NaN gives no band either.
    if (!(height > 0) || !(width > 0))
        return {};
    return QRectF(left, top, width, height);
}

// A band placed by its inset alone: `asked` high, but never into the text
// area (`room` is the gap between the inset and it), and never lower than
// its text.
qreal insetBandHeight(qreal asked, qreal room, qreal content)
{
    return std::max(content, std::min(asked, room));
}

QRectF headerRect(const QRectF& page, const PageGeometry& geometry, const PageDecorations& d, qreal inset,
                  qreal asked)
{
    const qreal left = page.left() + geometry.marginLeft;
    if (d.headerDistance)
        return band(left, page.top() + *d.headerDistance, geometry.contentWidth(),
                    geometry.marginTop - *d.headerDistance);
    return band(left, page.top() + inset, geometry.contentWidth(),
                insetBandHeight(asked, geometry.marginTop - inset, d.headerContentHeight));
}

QRectF footerRect(const QRectF& page, const PageGeometry& geometry, const PageDecorations& d, qreal inset,
                  qreal asked)
{
    const qreal left = page.left() + geometry.marginLeft;
    if (d.footerDistance)
        return band(left, page.bottom() - geometry.marginBottom, geometry.contentWidth(),
                    geometry.marginBottom - *d.footerDistance);
    const qreal height = insetBandHeight(asked, geometry.marginBottom - inset, d.footerContentHeight);
    return band(left, page.bottom() - inset - height, geometry.contentWidth(), height);
}

} // namespace

QRectF screenHeaderRect(const QRectF& page, const PageGeometry& geometry, const PageDecorations& decorations)
{
    return headerRect(page, geometry, decorations, screenInset, decorations.headerHeight - screenInset);
}

QRectF screenFooterRect(const QRectF& page, const PageGeometry& geometry, const PageDecorations& decorations)
{
    return footerRect(page, geometry, decorations, screenInset, decorations.footerHeight - screenInset);
}

QRectF printHeaderRect(const QRectF& page, const PageGeometry& geometry, const PageDecorations& decorations)
{
    return headerRect(page, geometry, decorations, printInset, decorations.headerHeight);
}

QRectF printFooterRect(const QRectF& page, const PageGeometry& geometry, const PageDecorations& decorations)
{
    return footerRect(page, geometry, decorations, printInset, decorations.footerHeight);
}

namespace {

// The band and, unless it is placed by a file's distance already, the band
// as if it were not; `rect` gives one of the two for the decorations.
QRectF clickRect(const QRectF& page, const PageGeometry& geometry, const PageDecorations& decorations,
                 bool header)
{
    const auto rect = header ? screenHeaderRect : screenFooterRect;
    const QRectF band = rect(page, geometry, decorations);
    if (!(header ? decorations.headerDistance : decorations.footerDistance))
        return band;
    PageDecorations inset = decorations;
    (header ? inset.headerDistance : inset.footerDistance).reset();
    const QRectF reach = rect(page, geometry, inset);
    if (band.isEmpty())
        return reach;
    return reach.isEmpty() ? band : band.united(reach);
}

} // namespace

QRectF screenHeaderClickRect(const QRectF& page, const PageGeometry& geometry,
                             const PageDecorations& decorations)
{
    return clickRect(page, geometry, decorations, true);
}

QRectF screenFooterClickRect(const QRectF& page, const PageGeometry& geometry,
                             const PageDecorations& decorations)
{
    return clickRect(page, geometry, decorations, false);
}

PageGeometry bodyGeometry(const PageGeometry& asked, const PageDecorations& decorations)
{
    PageGeometry body = asked;
    // Without a file's distance the paper's inset is the one to clear: it
    // is the larger of the two.
    const auto below = [&](qreal header) {
        if (!decorations.showHeader || !(header > 0))
            return asked.marginTop;
        return std::max(asked.marginTop,
                        decorations.headerDistance.value_or(printInset) + header + decorations.headerSpacing);
    };
    body.marginTop = below(decorations.headerContentHeight);
    body.firstPageMarginTop.reset();
    if (decorations.firstPageHeaderContentHeight) {
        // Only the page showing the first page's own band makes room for it.
        const qreal first = below(*decorations.firstPageHeaderContentHeight);
        if (first != body.marginTop)
            body.firstPageMarginTop = first;
    }
    const auto above = [&](qreal footer) {
        if (!decorations.showFooter || !(footer > 0))
            return asked.marginBottom;
        return std::max(asked.marginBottom,
                        decorations.footerDistance.value_or(printInset) + footer + decorations.footerSpacing);
    };
    body.marginBottom = above(decorations.footerContentHeight);
    body.firstPageMarginBottom.reset();
    if (decorations.firstPageFooterContentHeight) {
        const qreal first = above(*decorations.firstPageFooterContentHeight);
        if (first != body.marginBottom)
            body.firstPageMarginBottom = first;
    }
    // A text too tall for the page leaves the body the page it had.
    return body.hasTextArea() ? body : asked;
}

namespace {

// Qt's own layout scales a table's border by the device's dpi over its
// default dpi, as it does tab positions, and on the point device draws no
// grid line thinner than one point: a table read with a half-point grid
// would show none. Such borders are raised to the thinnest one drawn.
void raiseTableBorders(QTextFrame& frame)
{
    const qreal thinnest = tabPositionScale();
    for (QTextFrame* child : frame.childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            QTextTableFormat format = table->format();
            if (format.border() > 0 && format.border() < thinnest) {
                format.setBorder(thinnest);
                table->setFormat(format);
            }
        }
        raiseTableBorders(*child);
    }
}

} // namespace

void prepareZoneDocument(QTextDocument& zone)
{
    zone.documentLayout()->setPaintDevice(pointDevice());
    zone.setDocumentMargin(0);
    QFont font(systemFontFamily());
    font.setPointSizeF(zoneFontPointSize);
    zone.setDefaultFont(font);
    raiseTableBorders(*zone.rootFrame());
}

namespace {

// The stops Qt gets for a block of a band `width` wide: its own, or the
// band's centre stop and right stop at `rightEdge`, counted as in the
// body's paragraphs. `fromFirstLine` tells whether they count from an
// indented first line.
QList<QTextOption::Tab> bandTabs(const QTextBlockFormat& format, qreal width, qreal rightEdge,
                                 bool fromFirstLine)
{
    const std::vector<TabStop> stops = blockTabStops(format);
    const QList<QTextOption::Tab> tabs =
        stops.empty() ? QList<QTextOption::Tab>{QTextOption::Tab(width / 2, QTextOption::CenterTab),
                                                QTextOption::Tab(rightEdge, QTextOption::RightTab)}
                      : qtTabPositions(stops, format.leftMargin());
    return tabsFromLineStart(tabs, fromFirstLine ? format.textIndent() : 0, tabPositionScale());
}

// Gives each block of `zone` the stops of bandTabs; `fromFirstLine` tells
// for each whether they count from its indented first line.
void setTabs(QTextDocument& zone, qreal width, const std::function<bool(const QTextBlock&)>& fromFirstLine)
{
    QTextCursor cursor(&zone);
    bool changed = false;
    for (QTextBlock block = zone.begin(); block.isValid(); block = block.next()) {
        const QList<QTextOption::Tab> tabs =
            bandTabs(block.blockFormat(), width, width, fromFirstLine(block));
        if (block.blockFormat().tabPositions() == tabs)
            continue;
        if (!changed) {
            // One undo step, merged into the edit that follows, so that
            // placing an editor never stands alone on the undo stack.
            cursor.beginEditBlock();
            changed = true;
        }
        QTextBlockFormat format;
        format.setTabPositions(tabs);
        cursor.setPosition(block.position());
        cursor.mergeBlockFormat(format);
    }
    if (changed)
        cursor.endEditBlock();
}

// Whether a block's stops count from its indented first line: before it
// is laid out, or when it has a line only, whether it holds a tab.
bool firstLineHoldsTab(const QTextBlock& block)
{
    const QTextLayout* lines = block.layout();
    const QTextLine first = lines && lines->lineCount() > 1 ? lines->lineAt(0) : QTextLine();
    return tabsCountFromFirstLine(block.text(), block.blockFormat().textIndent(),
                                  first.isValid() ? first.textStart() + first.textLength()
                                                  : block.text().size());
}

// Whether a block of the band holds a tab, in its top level alone or
// anywhere: the steps that place the text after tabs lay the whole band out
// again, for nothing where there is none.
bool holdsTab(const QTextDocument& band, bool topLevelOnly)
{
    for (QTextBlock block = band.begin(); block.isValid(); block = block.next()) {
        if (block.text().contains(u'\t') &&
            (!topLevelOnly || band.frameAt(block.position()) == band.rootFrame()))
            return true;
    }
    return false;
}

// Qt places the text after a right tab by the advances of its letters, but
// breaks a line where the ink of its last letter ends, a point or so past
// the advance for letters such as "t" or "f": the last word then goes to a
// line of its own. Laid out with room to spare, a one-line block with a tab
// shows by how much it overshoots; `overshoot` hears of each such block.
void measureOvershoots(QTextDocument& band, qreal width,
                       const std::function<void(const QTextBlock&, qreal)>& overshoot)
{
    if (!holdsTab(band, false))
        return;
    constexpr qreal room = 8;
    band.setTextWidth(width + room);
    for (QTextBlock block = band.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout || layout->lineCount() != 1 || !block.text().contains(u'\t'))
            continue;
        const qreal past = layout->lineAt(0).naturalTextWidth() - width;
        if (past > 0)
            overshoot(block, past);
    }
    band.setTextWidth(width);
}

// The office suite keeps the text after a centre stop on its line while it
// is no wider than the line from where the tab starts, centred on the stop
// even where that runs past the margin (a title a little wider than the
// band stays whole); Qt would wrap it at the margin. A block so set on one
// line is kept from breaking.
void keepCentredTitlesWhole(QTextDocument& band, qreal width)
{
    if (!holdsTab(band, true))
        return;
    std::vector<int> whole;
    band.setTextWidth(width * 4);
    for (QTextBlock block = band.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const qsizetype tab = block.text().lastIndexOf(u'\t');
        if (!layout || layout->lineCount() != 1 || tab < 0 ||
            band.frameAt(block.position()) != band.rootFrame())
            continue;
        const QTextLine line = layout->lineAt(0);
        const qreal start = line.cursorToX(int(tab)) - line.x();
        const QList<QTextOption::Tab> stops = layout->textOption().tabs();
        const auto stop = std::find_if(stops.begin(), stops.end(), [&](const QTextOption::Tab& candidate) {
            return candidate.position / tabPositionScale() > start + 0.01;
        });
        if (stop == stops.end() || stop->type != QTextOption::CenterTab)
            continue;
        const QTextBlockFormat format = block.blockFormat();
        const qreal room = width - format.leftMargin() - format.rightMargin() - format.textIndent();
        const qreal end = line.naturalTextWidth();
        const qreal centred = end - (line.cursorToX(int(tab) + 1) - line.x());
        if (end > room && centred <= room - start)
            whole.push_back(block.position());
    }
    band.setTextWidth(width);
    QTextCursor cursor(&band);
    for (const int position : whole) {
        cursor.setPosition(position);
        QTextBlockFormat format;
        format.setNonBreakableLines(true);
        cursor.mergeBlockFormat(format);
    }
}

// Qt's own layout, which lays the zones out, shrinks a format's vertical
// lengths (paragraph spacing, fixed line heights) and its tables' widths
// and padding by the point device's dpi over its default dpi, as it does
// tab positions, but takes indents as they are: a band's copy gets the
// shrunk ones raised by as much, so that a file's indents and spacing
// stand in the band as in the body.
void raiseLengths(QTextDocument& band)
{
    const qreal scale = tabPositionScale();
    QTextCursor cursor(&band);
    // One edit: each block's change alone would lay out the rest of the
    // band again, a pass per paragraph.
    cursor.beginEditBlock();
    for (QTextBlock block = band.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        // As in the body, a border kept apart from the text takes room.
        const ParagraphDecoration decoration = paragraphDecoration(format);
        format.setTopMargin((format.topMargin() + decoration.topRoom()) * scale);
        format.setBottomMargin((format.bottomMargin() + decoration.bottomRoom()) * scale);
        if (format.lineHeightType() != QTextBlockFormat::SingleHeight &&
            format.lineHeightType() != QTextBlockFormat::ProportionalHeight)
            format.setLineHeight(format.lineHeight() * scale, format.lineHeightType());
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
    cursor.endEditBlock();
    const std::function<void(QTextFrame&)> tables = [&](QTextFrame& frame) {
        for (QTextFrame* child : frame.childFrames()) {
            if (auto* table = qobject_cast<QTextTable*>(child)) {
                QTextTableFormat format = table->format();
                QList<QTextLength> constraints;
                for (const QTextLength& length : format.columnWidthConstraints())
                    constraints.append(length.type() == QTextLength::FixedLength
                                           ? QTextLength(QTextLength::FixedLength, length.rawValue() * scale)
                                           : length);
                format.setColumnWidthConstraints(constraints);
                if (format.width().type() == QTextLength::FixedLength)
                    format.setWidth(QTextLength(QTextLength::FixedLength, format.width().rawValue() * scale));
                format.setLeftMargin(format.leftMargin() * scale);
                format.setCellPadding(format.cellPadding() * scale);
                table->setFormat(format);
                for (int r = 0; r < table->rows(); ++r) {
                    for (int c = 0; c < table->columns(); ++c) {
                        QTextTableCell cell = table->cellAt(r, c);
                        if (cell.row() != r || cell.column() != c)
                            continue;
                        QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
                        if (const std::optional<CellMargins> room = cellRoom(cellFormat)) {
                            setCellRoom(cellFormat, {*room->top * scale, *room->left * scale,
                                                     *room->bottom * scale, *room->right * scale});
                            cell.setFormat(cellFormat);
                        }
                    }
                }
            }
            tables(*child);
        }
    };
    tables(*band.rootFrame());
}

// Qt's own layout makes a single line the font's ascent, descent and Qt's
// leading, rounded up to a whole point (18 points for 12-point Carlito, whose
// leading Qt misreads): a band's lines get the body's height instead, as a
// distance added to or taken from Qt's. Lines holding a picture keep Qt's,
// but for pictures their anchors place apart, which take no room.
bool holdsObjectTakingRoom(const QTextBlock& block)
{
    if (!block.text().contains(QChar::ObjectReplacementCharacter))
        return false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.text().contains(QChar::ObjectReplacementCharacter) &&
            !takesNoRoom(fragment.charFormat()))
            return true;
    }
    return false;
}

void bodyLineHeights(QTextDocument& band)
{
    QTextCursor cursor(&band);
    // One edit, as in raiseLengths.
    cursor.beginEditBlock();
    for (QTextBlock block = band.begin(); block.isValid(); block = block.next()) {
        if (holdsObjectTakingRoom(block))
            continue;
        qreal qtLine = 0;
        qreal bodyLine = 0;
        const LineGap gap = lineGapOf(block.blockFormat());
        const auto measure = [&](const QTextCharFormat& format) {
            const QFont font = format.font().resolve(band.defaultFont());
            const QFontMetricsF metrics(font, pointDevice());
            qtLine = std::max(qtLine, std::ceil(metrics.ascent() + metrics.descent() +
                                                std::max<qreal>(0, metrics.leading())));
            bodyLine = std::max(bodyLine, singleLineHeight(font, gap));
        };
        bool measured = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (!takesNoRoom(it.fragment().charFormat())) {
                measure(it.fragment().charFormat());
                measured = true;
            }
        }
        // An empty paragraph, or one of pictures that take no room, which
        // Qt would leave no height at all: a line of its mark's font.
        const bool onlyPlacedApart = !measured && !block.begin().atEnd();
        if (!measured)
            measure(block.charFormat());
        QTextBlockFormat format = block.blockFormat();
        if (format.lineHeightType() == QTextBlockFormat::FixedHeight)
            continue;
        const qreal line = spacedLineHeight(bodyLine, format);
        // In points here: raiseLengths scales it for Qt as it does other
        // distances.
        if (onlyPlacedApart)
            format.setLineHeight(line, QTextBlockFormat::MinimumHeight);
        else
            format.setLineHeight(line - qtLine, QTextBlockFormat::LineDistanceHeight);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
    cursor.endEditBlock();
}

// A copy of a zone to lay out on its own, undo off.
std::unique_ptr<QTextDocument> zoneCopy(const QTextDocument& zone)
{
    std::unique_ptr<QTextDocument> copy(zone.clone());
    // Qt lays a text with a width out again at each change, and a table
    // whole at each change of one of its cells: the copy, changed block by
    // block and cell by cell below, is laid out once its width is set.
    copy->setPageSize(QSizeF(0, 0));
    copy->setUndoRedoEnabled(false);
    // Pictures are drawn by handlers, which a clone does not inherit.
    registerAttachmentHandlers(copy.get());
    prepareZoneDocument(*copy);
    turnRightToLeftTables(*copy);
    copy->setDefaultFont(zone.defaultFont());
    bodyLineHeights(*copy);
    return copy;
}

// A framed paragraph of the band, laid out across it, moves into its
// frame: its indents become the frame's edges. The band is the column;
// `page`, where given in band coordinates, is the paper.
void placeFrames(QTextDocument& band, qreal width, const BandPage& page)
{
    QTextCursor cursor(&band);
    for (QTextBlock block = band.begin(); block.isValid(); block = block.next()) {
        const std::optional<FramePlacement> frame = blockFrame(block.blockFormat());
        if (!frame || QTextCursor(block).currentTable())
            continue;
        band.documentLayout()->blockBoundingRect(block); // laid out before it is measured
        QTextBlockFormat format = block.blockFormat();
        const qreal paperLeft = page.paper.isEmpty() ? 0 : page.paper.left();
        const qreal paperWidth = page.paper.isEmpty() ? width : page.paper.width();
        const FrameBox box = frameBox(*frame, 0, width, paperLeft, paperWidth, laidOutTextWidth(block));
        format.setLeftMargin(box.left + format.leftMargin());
        format.setRightMargin(width - box.left - box.width + format.rightMargin());
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
}

} // namespace

void setBandTabs(QTextDocument& zone, qreal width)
{
    setTabs(zone, width, [](const QTextBlock& block) {
        return tabsCountFromFirstLine(block.text(), block.blockFormat().textIndent(), block.text().size());
    });
}

qreal rightTabOvershoot(const QTextDocument& zone, qreal width)
{
    if (!holdsTab(zone, false))
        return 0;
    ++copiesLaidOut;
    const std::unique_ptr<QTextDocument> probe = zoneCopy(zone);
    setBandTabs(*probe, width);
    raiseLengths(*probe);
    qreal most = 0;
    measureOvershoots(*probe, width, [&most](const QTextBlock&, qreal past) { most = std::max(most, past); });
    return most;
}

std::unique_ptr<QTextDocument> bandDocument(const QTextDocument& zone, qreal width, const PageFields& fields,
                                            const QDateTime& now, const BandPage& page)
{
    ++copiesLaidOut;
    std::unique_ptr<QTextDocument> copy = zoneCopy(zone);
    substituteVariables(*copy, fields, now);
    setBandTabs(*copy, width);
    raiseLengths(*copy);
    // Laid out, a block whose first line turns out to hold no tab gets its
    // stops right on the lines below, as a body paragraph does.
    copy->setTextWidth(width);
    setTabs(*copy, width, firstLineHoldsTab);
    keepCentredTitlesWhole(*copy, width);
    placeFrames(*copy, width, page);
    // A copy of its own: the overshooting blocks get their right tab pulled
    // back, so that the last letter's ink ends at the band's edge.
    QTextCursor cursor(copy.get());
    measureOvershoots(*copy, width, [&cursor, width](const QTextBlock& block, qreal past) {
        QList<QTextOption::Tab> tabs =
            bandTabs(block.blockFormat(), width, width - past, firstLineHoldsTab(block));
        if (!blockTabStops(block.blockFormat()).empty()) {
            // A file's own stops stand where the file puts them, but for
            // the ink of a right stop's text at the margin: the columns of
            // a header stay on their line. Text past the margin by more
            // than that is the file's own.
            constexpr qreal inkRoom = 2;
            if (past > inkRoom || tabs.isEmpty() || tabs.back().type == QTextOption::LeftTab)
                return;
            tabs.back().position -= past * tabPositionScale();
        }
        QTextBlockFormat format;
        format.setTabPositions(tabs);
        cursor.setPosition(block.position());
        cursor.mergeBlockFormat(format);
    });
    return copy;
}

QColor secondaryTextColor()
{
    return QColor::fromRgbF(0, 0, 0, 0.5f);
}

BandPage bandLocalPage(const QRectF& rect, const BandPage& page)
{
    return {page.paper.translated(-rect.topLeft()), page.textArea.translated(-rect.topLeft())};
}

QRectF textClip(const QSizeF& band, const BandPage& local, bool header)
{
    QRectF clip(QPointF(0, 0), band);
    if (local.paper.isEmpty())
        return clip;
    // A line the file lets run past the margins shows there, up to the
    // paper's edges.
    clip.setLeft(std::min(clip.left(), local.paper.left()));
    clip.setRight(std::max(clip.right(), local.paper.right()));
    // The band's side of the page: the body moves clear of a band's text
    // where the page has room for both, and where it has not, what does not
    // fit stays off the body and the next page.
    clip.setTop(local.paper.top());
    clip.setBottom(local.paper.bottom());
    if (!local.textArea.isEmpty()) {
        if (header)
            clip.setBottom(std::min(clip.bottom(), local.textArea.top()));
        else
            clip.setTop(std::max(clip.top(), local.textArea.bottom()));
    }
    return clip;
}

void drawBand(QPainter* painter, const QTextDocument& zone, const QRectF& rect, const PageFields& fields,
              const QDateTime& now, bool fromBottom, const BandPage& page, bool header)
{
    if (rect.isEmpty() || zone.isEmpty())
        return;
    const auto copy = bandDocument(zone, rect.width(), fields, now, bandLocalPage(rect, page));
    drawLaidOutBand(painter, *copy, rect, fromBottom, page, header);
}

void drawLaidOutBand(QPainter* painter, QTextDocument& copy, const QRectF& rect, bool fromBottom,
                     const BandPage& page, bool header)
{
    if (rect.isEmpty() || copy.isEmpty())
        return;
    painter->save();
    painter->translate(rect.topLeft());
    QRectF clip = textClip(rect.size(), bandLocalPage(rect, page), header);
    qreal drop = 0;
    if (fromBottom) {
        drop = std::max<qreal>(0, rect.height() - copy.documentLayout()->documentSize().height());
        painter->translate(0, drop);
        clip.translate(0, -drop);
    }
    // Pictures placed apart from the band's lines may stand anywhere on the
    // page; the text stays within the band.
    const QPointF corner = QPointF(clip.left(), -drop) - rect.topLeft();
    const QRectF paper = (page.paper.isEmpty() ? rect : page.paper).translated(corner);
    const QRectF textArea = (page.textArea.isEmpty() ? rect : page.textArea).translated(corner);
    drawFreePictures(painter, copy, true, paper, textArea);
    painter->save();
    painter->setClipRect(clip, Qt::IntersectClip);
    QAbstractTextDocumentLayout* layout = copy.documentLayout();
    // Qt's layout knows nothing of the file's paragraph shading and borders:
    // they go beneath the text, around each paragraph's lines.
    for (QTextBlock block = copy.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* lines = block.layout();
        const ParagraphDecoration decoration = paragraphDecoration(block.blockFormat());
        if (!lines || lines->lineCount() == 0 || decoration.isEmpty())
            continue;
        // Lines stand relative to their block's corner, which for a cell
        // is relative to the cell.
        const QPointF corner = layout->blockBoundingRect(block).topLeft();
        const QTextLine first = lines->lineAt(0);
        const QTextLine last = lines->lineAt(lines->lineCount() - 1);
        const qreal left =
            lines->lineCount() > 1 ? lines->lineAt(1).x() : first.x() - block.blockFormat().textIndent();
        const qreal right = first.x() + first.width();
        drawParagraphDecoration(painter, decoration,
                                QRectF(corner + QPointF(left, first.y()),
                                       QSizeF(right - left, last.y() + last.height() - first.y())));
    }
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, secondaryTextColor());
    context.clip = clip;
    PdfPaintDevice::expectText(painter, copy, clip);
    layout->draw(painter, context);
    painter->setPen(secondaryTextColor());
    // Qt places a cell's lines relative to their cell: the block's bounding
    // rectangle tells how far that is from the band's corner.
    for (QTextBlock block = copy.begin(); block.isValid(); block = block.next()) {
        // Finding a cell's block is a walk through its table for Qt's layout:
        // only a block with a tab may have a leader to draw.
        if (!block.layout() || !block.text().contains(u'\t'))
            continue;
        const QPointF origin = layout->blockBoundingRect(block).topLeft() - block.layout()->position();
        drawTabLeaders(painter, block, origin);
    }
    painter->restore();
    drawFreePictures(painter, copy, false, paper, textArea);
    painter->restore();
}

} // namespace HeaderFooterBand

} // namespace tarno
