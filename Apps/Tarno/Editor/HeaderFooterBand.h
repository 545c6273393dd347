#pragma once

// The header and footer bands of a page: which zone a page shows, where its
// bands lie on screen and on paper, and the drawing of a band's text with
// its field tokens replaced.

#include "Document/Text/HeaderFooterZone.h"
#include "Editor/FieldTokens.h"
#include "Editor/PageDecorations.h"
#include "Editor/PageGeometry.h"

#include <QDateTime>
#include <QPointer>
#include <QRectF>

#include <array>
#include <memory>

class QPainter;
class QTextDocument;

namespace tarno {

// The six zone texts the bands show, by zone index; null shows nothing.
using ZoneTexts = std::array<QPointer<QTextDocument>, 6>;

namespace HeaderFooterBand {

// Distance of a band from the paper's edge on screen and on paper.
inline constexpr qreal screenInset = 4;
inline constexpr qreal printInset = 18;
// The text of a zone that has not been given any.
inline constexpr qreal zoneFontPointSize = 11;

// The zone a 0-based page shows: the first-page zone on the first page while
// differentFirstPage is set, else the even zone on even-numbered pages while
// oddEvenHeaders is set, else the default zone. The physical page decides,
// whatever number the first page carries.
HeaderFooterZone zoneForPage(int page, bool header, const PageDecorations& decorations);

// The bands of a page (its rectangle in `page`) over the text area of
// `geometry`, which makes room for them (see bodyGeometry). A file's
// distances place a band there on screen and on paper alike, reaching to
// the text area. Without them a band starts 4 points inside the paper's
// edge on screen and 18 on paper, as high as asked (less 4 on screen) but
// never into the text area, and never lower than its text. A band too
// short to exist is empty, never negative.
QRectF screenHeaderRect(const QRectF& page, const PageGeometry& geometry, const PageDecorations& decorations);
QRectF screenFooterRect(const QRectF& page, const PageGeometry& geometry, const PageDecorations& decorations);
QRectF printHeaderRect(const QRectF& page, const PageGeometry& geometry, const PageDecorations& decorations);
QRectF printFooterRect(const QRectF& page, const PageGeometry& geometry, const PageDecorations& decorations);

// Where a click opens a page's header or footer zone on screen: its band,
// and wherever a file's distance placed the band, also the whole height a
// band placed by its inset has (as high as asked, short of the text area),
// so that a zone is reached at the paper's edge and whatever the margins.
QRectF screenHeaderClickRect(const QRectF& page, const PageGeometry& geometry,
                             const PageDecorations& decorations);
QRectF screenFooterClickRect(const QRectF& page, const PageGeometry& geometry,
                             const PageDecorations& decorations);

// The page of `asked` with its text area moved clear of the bands: the
// body starts below the header's text and ends above the footer's where
// those reach past the margins.
PageGeometry bodyGeometry(const PageGeometry& asked, const PageDecorations& decorations);

// Lays a zone text out in points: a 72-dpi layout, no document margin, and
// for a text without its own font the 11-point system font. A table grid
// too thin for Qt's layout to draw there is made the thinnest it draws.
void prepareZoneDocument(QTextDocument& zone);
// Gives every paragraph of the zone exactly two tab stops, centred at half
// the width and right-aligned at the full width, unless it keeps stops of
// its own from a file, which it then gets; nothing else changes.
void setBandTabs(QTextDocument& zone, qreal width);
// How far past `width` the ink of the last letter after a right tab reaches
// in the zone laid out with those stops, at most; 0 when nothing overshoots.
// Qt would put such a word on a line of its own: the band's own copy pulls
// its right tab back by that, and an editor, which cannot move stops that
// are the user's undo history, lays its text out that much wider.
qreal rightTabOvershoot(const QTextDocument& zone, qreal width);

// The page a band is drawn on: its paper and its text area, which framed
// paragraphs and pictures placed apart from the band's lines measure
// from. Empty, they are the band's own rectangle.
struct BandPage
{
    QRectF paper;
    QRectF textArea;
};

// The copy of a zone that a band of `width` shows on a page whose fields
// show `fields`: tokens replaced, tabs set, framed paragraphs in their
// frames (on `page`, in the band's coordinates, where given), laid out in
// points.
std::unique_ptr<QTextDocument> bandDocument(const QTextDocument& zone, qreal width, const PageFields& fields,
                                            const QDateTime& now, const BandPage& page = {});
// `page` in the coordinates of a band standing at `rect`, as bandDocument
// takes it.
BandPage bandLocalPage(const QRectF& rect, const BandPage& page);
// Where the text of a band of `size` shows, in the band's coordinates
// (`local` in them too): the paper above the page's text area for a
// `header`, below it for a footer; without a page, the band. A zone's
// editor, whose lines Qt makes a little taller, shows as much.
QRectF textClip(const QSizeF& size, const BandPage& local, bool header);
// Draws that copy into `rect`, clipped as textClip says, in layout
// coordinates; an empty band or zone draws nothing. With `fromBottom` its
// last line ends at the band's bottom, as a footer placed by its distance
// stands. Its pictures placed apart from its lines are drawn where their
// anchors put them on `page`, behind its text or in front of it.
void drawBand(QPainter* painter, const QTextDocument& zone, const QRectF& rect, const PageFields& fields,
              const QDateTime& now, bool fromBottom = false, const BandPage& page = {}, bool header = true);
// The same with the copy made already, by bandDocument for `rect`'s width
// and `page` in its coordinates (a BandCache keeps them).
void drawLaidOutBand(QPainter* painter, QTextDocument& copy, const QRectF& rect, bool fromBottom = false,
                     const BandPage& page = {}, bool header = true);

// How many copies of zone texts were laid out in this process (by
// bandDocument and rightTabOvershoot): a count of work, which tests and
// benchmarks compare before and after what they do.
int layoutsMade();

// The colour of band text that has no colour of its own.
QColor secondaryTextColor();

} // namespace HeaderFooterBand

} // namespace tarno
