/*
 * Finds the pictures in a text block that take no room in its lines or that text wraps around,
 * works out where an anchor puts them, and paints the former. An anchor is resolved in two steps:
 * the laid-out block yields a frame of reference edges, then each axis picks a span of that frame
 * and places the picture in it. Nothing is kept between calls, so every position follows the
 * document's current layout. Painting covers one layer per call, behind the text or in front of
 * it, so showing both takes two calls.
 */
#include "Editor/FreePictures.h"

#include "Document/Text/Attachments.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>

#include <utility>

namespace tarno {

namespace {

// Where a span of [low, high] puts something `extent` long: at its start
// moved by `offset`, or aligned within it.
qreal placed(qreal low, qreal high, qreal extent, const std::optional<PictureAnchor::Alignment>& alignment,
             qreal offset)
{
    // The offset counts from the low edge alone; the high edge and the extent matter only to an
    // alignment, which in turn ignores the offset.
    if (!alignment)
        return low + offset;
    switch (*alignment) {
    case PictureAnchor::Alignment::start:
    case PictureAnchor::Alignment::inside:
        return low;
    case PictureAnchor::Alignment::center:
        // A span of 72 to 540 and an extent of 100 give 256, leaving 184 on either side. Something
        // longer than its span sticks out equally at both ends, as nothing is clamped here.
        return (low + high - extent) / 2;
    case PictureAnchor::Alignment::end:
    case PictureAnchor::Alignment::outside:
        return high - extent;
    }
    return low + offset;
}

std::pair<qreal, qreal> horizontalSpan(PictureAnchor::HorizontalFrom from, const PictureAnchorFrame& frame)
{
    using From = PictureAnchor::HorizontalFrom;
    switch (from) {
    case From::column:
        return {frame.columnLeft, frame.columnRight};
    case From::margin:
        return {frame.textArea.left(), frame.textArea.right()};
    case From::page:
        return {frame.paper.left(), frame.paper.right()};
    case From::character:
        // A span of no length: an offset counts from the character, centring puts the picture's
        // middle on it, and end alignment puts the picture wholly before it.
        return {frame.characterX, frame.characterX};
    // A single page has the binding on its left.
    case From::leftMargin:
    case From::insideMargin:
        return {frame.paper.left(), frame.textArea.left()};
    case From::rightMargin:
    case From::outsideMargin:
        // An offset in this strip counts from the text's right edge, not from the paper's.
        return {frame.textArea.right(), frame.paper.right()};
    }
    return {frame.columnLeft, frame.columnRight};
}

std::pair<qreal, qreal> verticalSpan(PictureAnchor::VerticalFrom from, const PictureAnchorFrame& frame)
{
    using From = PictureAnchor::VerticalFrom;
    switch (from) {
    case From::paragraph:
        return {frame.paragraphTop, frame.paragraphTop};
    case From::line:
        return {frame.lineTop, frame.lineTop};
    case From::margin:
        return {frame.textArea.top(), frame.textArea.bottom()};
    case From::page:
        return {frame.paper.top(), frame.paper.bottom()};
    case From::topMargin:
    case From::insideMargin:
        return {frame.paper.top(), frame.textArea.top()};
    case From::bottomMargin:
    case From::outsideMargin:
        return {frame.textArea.bottom(), frame.paper.bottom()};
    }
    return {frame.paragraphTop, frame.paragraphTop};
}

} // namespace

namespace {

// Gathers the block's pictures that pass the test, in text order.
template <typename Test> std::vector<FreePicture> picturesOf(const QTextBlock& block, Test test)
{
    std::vector<FreePicture> pictures;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        if (!format.isImageFormat() && !isPicture(format))
            continue;
        if (!test(format))
            continue;
        const int start = fragment.position() - block.position();
        // Neighbouring characters of equal format share one fragment, so each gets its own entry.
        // In a block at position 120, a fragment at 125 of length 2 gives offsets 5 and 6, counted
        // from the block's start as its layout counts them.
        for (int k = 0; k < fragment.length(); ++k)
            pictures.push_back({start + k, format});
    }
    return pictures;
}

} // namespace

std::vector<FreePicture> freePictures(const QTextBlock& block)
{
    return picturesOf(block, [](const QTextFormat& format) { return takesNoRoom(format); });
}

std::vector<FreePicture> wrappingPictures(const QTextBlock& block)
{
    return picturesOf(block, [](const QTextFormat& format) { return wrapsText(format); });
}

PictureAnchor wrapOf(const FreePicture& picture)
{
    const std::optional<ImageRun> run = imageRunOf(picture.format);
    // A picture without a run or an anchor gets a default anchor, so callers can't tell it from an
    // anchored one.
    return run && run->anchor ? *run->anchor : PictureAnchor{};
}

QRectF wrapRoom(const FreePicture& picture, const QRectF& rect)
{
    const PictureAnchor anchor = wrapOf(picture);
    // Left and top are negated because the values are added to the edges: with 9 on both sides,
    // 100 to 200 becomes 91 to 209.
    return rect.adjusted(-anchor.distanceLeft, -anchor.distanceTop, anchor.distanceRight,
                         anchor.distanceBottom);
}

QRectF anchoredRect(const PictureAnchor& anchor, QSizeF size, const PictureAnchorFrame& frame)
{
    const auto [left, right] = horizontalSpan(anchor.horizontalFrom, frame);
    const auto [top, bottom] = verticalSpan(anchor.verticalFrom, frame);
    return QRectF(placed(left, right, size.width(), anchor.horizontalAlignment, anchor.horizontalOffset),
                  placed(top, bottom, size.height(), anchor.verticalAlignment, anchor.verticalOffset),
                  size.width(), size.height());
}

PictureAnchorFrame blockAnchorFrame(const QTextBlock& block, QPointF origin, int offset, const QRectF& paper,
                                    const QRectF& textArea)
{
    PictureAnchorFrame frame;
    frame.paper = paper;
    frame.textArea = textArea;
    frame.columnLeft = textArea.left();
    frame.columnRight = textArea.right();
    // These values stand when the block has no lines: the text area serves as the column, and the
    // block's origin as paragraph, line and character.
    frame.paragraphTop = frame.lineTop = origin.y();
    frame.characterX = origin.x();
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return frame;
    const QTextBlockFormat format = block.blockFormat();
    const QTextLine first = layout->lineAt(0);
    // A line starts at the paragraph's indents, inside its column.
    const qreal before =
        format.leftMargin() + (block.textDirection() == Qt::RightToLeft ? 0 : format.textIndent());
    // Takes the indents back off the line's start to reach the column's edge: origin 72, first
    // line at 54, left margin 36 and text indent 18 give 72.
    frame.columnLeft = origin.x() + first.x() - before;
    frame.columnRight = origin.x() + first.x() + first.width() + format.rightMargin();
    frame.paragraphTop = origin.y() + first.y();
    const QTextLine line = layout->lineForTextPosition(offset);
    // When no line holds the offset, the line top and character position keep the origin's values.
    if (line.isValid()) {
        frame.lineTop = origin.y() + line.y();
        frame.characterX = origin.x() + line.cursorToX(offset);
    }
    return frame;
}

QRectF freePictureRect(const FreePicture& picture, const PictureAnchorFrame& frame)
{
    const std::optional<ImageRun> run = imageRunOf(picture.format);
    // The null rectangle returned here is empty, which makes drawFreePicture() skip the picture.
    if (!run || !run->anchor)
        return {};
    return anchoredRect(*run->anchor, objectSize(picture.format), frame);
}

bool liesBehindText(const FreePicture& picture)
{
    const std::optional<ImageRun> run = imageRunOf(picture.format);
    return run && run->anchor && run->anchor->behindText;
}

void drawFreePicture(QPainter* painter, QTextDocument* document, const FreePicture& picture,
                     const QRectF& rect)
{
    if (rect.isEmpty() || !document)
        return;
    // The handler registered for the object type may be of another class or absent; the cast then
    // gives null and nothing is drawn.
    auto* handler = dynamic_cast<LazyImageAttachmentCell*>(
        document->documentLayout()->handlerForObject(picture.format.objectType()));
    if (handler)
        handler->drawPicture(painter, rect, picture.format);
}

void drawFreePictures(QPainter* painter, QTextDocument& document, bool behind, const QRectF& paper,
                      const QRectF& textArea)
{
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    // Blocks and their pictures are painted in text order, so where two overlap the later one
    // covers the earlier.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const std::vector<FreePicture> pictures = freePictures(block);
        if (pictures.empty())
            continue;
        const QPointF origin = layout->blockBoundingRect(block).topLeft();
        for (const FreePicture& picture : pictures) {
            if (liesBehindText(picture) != behind)
                continue;
            // Worked out anew for each picture, since the line and character depend on its offset.
            // The paper and text area must be in the document layout's coordinates, like the
            // origin.
            const PictureAnchorFrame frame = blockAnchorFrame(block, origin, picture.offset, paper, textArea);
            drawFreePicture(painter, &document, picture, freePictureRect(picture, frame));
        }
    }
}

} // namespace tarno
