#pragma once

// Pictures their anchors place apart from the text, which takes no notice
// of them (takesNoRoom in Attachments.h): each stands where its anchor puts
// it, measured from the page's edges, its margins, the column or the
// paragraph it belongs to, and is drawn there behind the text or in front
// of it. The layouts that know the page (the paged body, the header and
// footer bands) find them and draw them through these functions.

#include "TarnoEngine/RichDocument.h"

#include <QPointF>
#include <QRectF>
#include <QTextBlock>
#include <QTextFormat>

#include <vector>

class QPainter;

namespace tarno {

// What a picture's anchor measures from, in the coordinates it is drawn in.
struct PictureAnchorFrame
{
    QRectF paper;    // the page
    QRectF textArea; // the page within its margins
    // The column (or table cell) its paragraph stands in.
    qreal columnLeft = 0;
    qreal columnRight = 0;
    qreal paragraphTop = 0;
    qreal lineTop = 0;    // of the line that holds the picture
    qreal characterX = 0; // where the picture's character stands
};

// A picture of a block that takes no room: its offset in the block and
// its format.
struct FreePicture
{
    int offset = 0;
    QTextCharFormat format;
};

// The block's pictures that take no room, in text order.
std::vector<FreePicture> freePictures(const QTextBlock& block);
// The block's pictures the text wraps around (wrapsText in Attachments.h),
// in text order.
std::vector<FreePicture> wrappingPictures(const QTextBlock& block);

// Where the anchor of a picture of `size` puts it.
QRectF anchoredRect(const PictureAnchor& anchor, QSizeF size, const PictureAnchorFrame& frame);

// The frame of a picture at `offset` in a laid-out block whose lines stand
// at `origin` (the block's bounding rectangle's corner) on a page of
// `paper` and `textArea`.
PictureAnchorFrame blockAnchorFrame(const QTextBlock& block, QPointF origin, int offset, const QRectF& paper,
                                    const QRectF& textArea);

// The room a picture the text wraps around keeps clear around `rect`.
QRectF wrapRoom(const FreePicture& picture, const QRectF& rect);
// The wrap of a picture (none for a format that is no anchored picture).
PictureAnchor wrapOf(const FreePicture& picture);

// Where the picture is drawn: its anchor applied to its display size;
// empty for a format that is no anchored picture.
QRectF freePictureRect(const FreePicture& picture, const PictureAnchorFrame& frame);
bool liesBehindText(const FreePicture& picture);

// Draws the picture into `rect` through its document's picture handler.
void drawFreePicture(QPainter* painter, QTextDocument* document, const FreePicture& picture,
                     const QRectF& rect);

// Draws the free pictures of every block of a document laid out by Qt's
// own layout (a band's text), those behind the text or those in front, on
// a page of `paper` and `textArea` in the painter's coordinates.
void drawFreePictures(QPainter* painter, QTextDocument& document, bool behind, const QRectF& paper,
                      const QRectF& textArea);

} // namespace tarno
