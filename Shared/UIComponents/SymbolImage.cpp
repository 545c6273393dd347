/*
 * Keeps a table from symbol names to small drawing functions and paints the one asked for.
 * SymbolImage::paint() finds the largest square it may use in the box, moves and scales the
 * painter so that this square runs from 0 to 1 both ways, sets a round-capped pen and no brush,
 * and then runs the drawer. Drawers therefore work in fractions of the side and depend on that pen
 * and scale, and what they leave changed on the painter is undone by the closing restore(). A name
 * outside the table draws a rounded square.
 */
#include "UIComponents/SymbolImage.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace tarno {
namespace {

// Each symbol draws on a unit square (y downwards); the painter is scaled to
// the em box and the pen width is given in those units.
using Drawer = std::function<void(QPainter&)>;

// Each segment is x1, y1, x2, y2 and is stroked on its own, so where two ends meet there are round
// caps and no join.
void lines(QPainter& p, std::initializer_list<QLineF> segments)
{
    for (const QLineF& line : segments)
        p.drawLine(line);
}

// One connected stroke with round joins. It is neither closed nor filled, so a closed outline has
// to repeat its first point at the end, as "doc" does.
void polyline(QPainter& p, std::initializer_list<QPointF> points)
{
    const QList<QPointF> list(points);
    p.drawPolyline(list.data(), static_cast<int>(list.size()));
}

// Font sizes are whole pixels and cannot be a fraction of the unit square, so the letter is set at
// 100 pixels and scaled by 0.0085, which makes it 0.85 of the side. The layout rectangle of 1 /
// 0.0085, about 117.6, scales back to exactly the unit square, so the letter is centred in it.
void glyph(QPainter& p, const QString& text, bool bold = false, bool italic = false)
{
    QFont font = p.font();
    font.setPixelSize(100);
    font.setBold(bold);
    font.setItalic(italic);
    // The extra scale must not outlast the letter: "underline" and "strikethrough" draw their line
    // afterwards in unit coordinates.
    p.save();
    p.scale(0.0085, 0.0085);
    p.setFont(font);
    p.drawText(QRectF(0, 0, 1 / 0.0085, 1 / 0.0085), Qt::AlignCenter, text);
    p.restore();
}

// The handle starts about 0.28 from the lens centre, just outside its radius of 0.27. The plus and
// minus variants centre their marks on the same point, 0.42, 0.42.
void lens(QPainter& p)
{
    p.drawEllipse(QPointF(0.42, 0.42), 0.27, 0.27);
    p.drawLine(QPointF(0.62, 0.62), QPointF(0.86, 0.86));
}

// Each pair holds the left and right end of one row. Rows start at 0.24 and are 0.17 apart, so
// four of them lie at 0.24, 0.41, 0.58 and 0.75; drawers that add marks beside the rows count on
// these heights.
void textLines(QPainter& p, std::initializer_list<std::pair<qreal, qreal>> spans)
{
    qreal y = 0.24;
    for (const auto& [from, to] : spans) {
        p.drawLine(QPointF(from, y), QPointF(to, y));
        y += 0.17;
    }
}

// Three rows of 0.19 each, and three columns nearly equal in width. The frame ends at 0.76, which
// leaves room below for the dots of "tablecells.badge.ellipsis".
void tableCells(QPainter& p)
{
    p.drawRoundedRect(QRectF(0.1, 0.18, 0.8, 0.58), 0.06, 0.06);
    lines(
        p,
        {{0.1, 0.37, 0.9, 0.37}, {0.1, 0.56, 0.9, 0.56}, {0.37, 0.18, 0.37, 0.76}, {0.63, 0.18, 0.63, 0.76}});
}

// The table is built on the first call and shared from then on, so the references and iterators
// taken from it stay valid. Its keys are matched exactly, including case.
const QHash<QString, Drawer>& drawers()
{
    static const QHash<QString, Drawer> table = {
        {"chevron.down",
         [](QPainter& p) {
             // The four chevrons are one shape turned: each arm covers 0.3 both ways, and the
             // opposite direction replaces 0.36 and 0.66 by 0.64 and 0.34.
             polyline(p, {{0.2, 0.36}, {0.5, 0.66}, {0.8, 0.36}});
         }},
        {"chevron.up",
         [](QPainter& p) {
             polyline(p, {{0.2, 0.64}, {0.5, 0.34}, {0.8, 0.64}});
         }},
        {"chevron.right",
         [](QPainter& p) {
             polyline(p, {{0.36, 0.2}, {0.66, 0.5}, {0.36, 0.8}});
         }},
        {"chevron.left",
         [](QPainter& p) {
             polyline(p, {{0.64, 0.2}, {0.34, 0.5}, {0.64, 0.8}});
         }},
        {"xmark",
         [](QPainter& p) {
             lines(p, {{0.25, 0.25, 0.75, 0.75}, {0.75, 0.25, 0.25, 0.75}});
         }},
        {"xmark.circle",
         [](QPainter& p) {
             p.drawEllipse(QPointF(0.5, 0.5), 0.42, 0.42);
             // The cross reaches about 0.2 from the centre, well inside the ring's radius of 0.42.
             lines(p, {{0.36, 0.36, 0.64, 0.64}, {0.64, 0.36, 0.36, 0.64}});
         }},
        {"plus",
         [](QPainter& p) {
             lines(p, {{0.5, 0.2, 0.5, 0.8}, {0.2, 0.5, 0.8, 0.5}});
         }},
        {"minus",
         [](QPainter& p) {
             lines(p, {{0.2, 0.5, 0.8, 0.5}});
         }},
        {"checkmark",
         [](QPainter& p) {
             polyline(p, {{0.2, 0.52}, {0.42, 0.74}, {0.8, 0.28}});
         }},
        {"magnifyingglass", lens},
        {"plus.magnifyingglass",
         [](QPainter& p) {
             lens(p);
             lines(p, {{0.42, 0.3, 0.42, 0.54}, {0.3, 0.42, 0.54, 0.42}});
         }},
        {"minus.magnifyingglass",
         [](QPainter& p) {
             lens(p);
             lines(p, {{0.3, 0.42, 0.54, 0.42}});
         }},
        {"sidebar.trailing",
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(0.1, 0.2, 0.8, 0.6), 0.1, 0.1);
             // The divider at 0.64 mirrors the one at 0.36 in "sidebar.leading".
             p.drawLine(QPointF(0.64, 0.2), QPointF(0.64, 0.8));
         }},
        {"sidebar.leading",
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(0.1, 0.2, 0.8, 0.6), 0.1, 0.1);
             p.drawLine(QPointF(0.36, 0.2), QPointF(0.36, 0.8));
         }},
        {"info.circle",
         [](QPainter& p) {
             p.drawEllipse(QPointF(0.5, 0.5), 0.42, 0.42);
             // The second segment is only 0.01 long; its round caps turn it into the dot of the i.
             lines(p, {{0.5, 0.45, 0.5, 0.72}, {0.5, 0.3, 0.5, 0.31}});
         }},
        {"text.alignleft",
         [](QPainter& p) {
             textLines(p, {{0.15, 0.85}, {0.15, 0.6}, {0.15, 0.85}, {0.15, 0.55}});
         }},
        {"text.aligncenter",
         [](QPainter& p) {
             textLines(p, {{0.15, 0.85}, {0.3, 0.7}, {0.15, 0.85}, {0.32, 0.68}});
         }},
        {"text.alignright",
         [](QPainter& p) {
             textLines(p, {{0.15, 0.85}, {0.4, 0.85}, {0.15, 0.85}, {0.45, 0.85}});
         }},
        {"text.justify",
         [](QPainter& p) {
             textLines(p, {{0.15, 0.85}, {0.15, 0.85}, {0.15, 0.85}, {0.15, 0.6}});
         }},
        {"list.bullet",
         [](QPainter& p) {
             for (qreal y : {0.28, 0.5, 0.72}) {
                 // With a round-capped pen a point comes out as a disc as wide as the stroke.
                 p.drawPoint(QPointF(0.2, y));
                 p.drawLine(QPointF(0.36, y), QPointF(0.86, y));
             }
         }},
        {"list.bullet.indent",
         [](QPainter& p) {
             // The first entry spells out std::pair so that the type of the whole list can be
             // deduced. Each line starts 0.14 right of its bullet, at 0.29 or 0.49, and they all
             // end at 0.86.
             for (auto [x, y] : {std::pair{0.15, 0.28}, {0.35, 0.5}, {0.35, 0.72}}) {
                 p.drawPoint(QPointF(x, y));
                 p.drawLine(QPointF(x + 0.14, y), QPointF(0.86, y));
             }
         }},
        {"list.number",
         [](QPainter& p) {
             for (qreal y : {0.28, 0.5, 0.72}) {
                 // A short upright tick stands in for each digit, which would be too small to
                 // read.
                 p.drawLine(QPointF(0.2, y - 0.07), QPointF(0.2, y + 0.07));
                 p.drawLine(QPointF(0.36, y), QPointF(0.86, y));
             }
         }},
        {"bold", [](QPainter& p) { glyph(p, "B", true); }},
        {"italic", [](QPainter& p) { glyph(p, "I", false, true); }},
        {"underline",
         [](QPainter& p) {
             glyph(p, "U");
             p.drawLine(QPointF(0.25, 0.9), QPointF(0.75, 0.9));
         }},
        {"strikethrough",
         [](QPainter& p) {
             glyph(p, "S");
             p.drawLine(QPointF(0.2, 0.52), QPointF(0.8, 0.52));
         }},
        {"number", [](QPainter& p) { glyph(p, "#"); }},
        {"doc",
         [](QPainter& p) {
             // The outline starts and ends at the same point, and its last stretch, from 0.78,
             // 0.28 to 0.6, 0.1, is the cut corner. The other page symbols repeat these points.
             polyline(p, {{0.6, 0.1}, {0.22, 0.1}, {0.22, 0.9}, {0.78, 0.9}, {0.78, 0.28}, {0.6, 0.1}});
         }},
        {"doc.text",
         [](QPainter& p) {
             polyline(p, {{0.6, 0.1}, {0.22, 0.1}, {0.22, 0.9}, {0.78, 0.9}, {0.78, 0.28}, {0.6, 0.1}});
             lines(p, {{0.34, 0.5, 0.66, 0.5}, {0.34, 0.64, 0.66, 0.64}, {0.34, 0.78, 0.56, 0.78}});
         }},
        {"folder",
         [](QPainter& p) {
             polyline(
                 p,
                 {{0.1, 0.8}, {0.1, 0.22}, {0.38, 0.22}, {0.46, 0.32}, {0.9, 0.32}, {0.9, 0.8}, {0.1, 0.8}});
         }},
        {"photo",
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(0.1, 0.2, 0.8, 0.6), 0.08, 0.08);
             polyline(p, {{0.14, 0.74}, {0.4, 0.46}, {0.58, 0.64}, {0.7, 0.54}, {0.86, 0.72}});
             p.drawEllipse(QPointF(0.68, 0.36), 0.05, 0.05);
         }},
        {"bubble.left",
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(0.1, 0.18, 0.8, 0.5), 0.15, 0.15);
             // The tail begins and ends at 0.68, the bottom edge of the bubble (0.18 + 0.5).
             polyline(p, {{0.26, 0.68}, {0.2, 0.84}, {0.42, 0.68}});
         }},
        {"gearshape",
         [](QPainter& p) {
             p.drawEllipse(QPointF(0.5, 0.5), 0.26, 0.26);
             p.drawEllipse(QPointF(0.5, 0.5), 0.1, 0.1);
             for (int i = 0; i < 8; ++i) {
                 // Eight teeth 45 degrees apart run from the ring at radius 0.26 out to 0.4. For i
                 // = 1 that is from about 0.684, 0.684 to 0.783, 0.783.
                 const qreal a = i * M_PI / 4;
                 p.drawLine(QPointF(0.5 + 0.26 * std::cos(a), 0.5 + 0.26 * std::sin(a)),
                            QPointF(0.5 + 0.4 * std::cos(a), 0.5 + 0.4 * std::sin(a)));
             }
         }},
        {"gear",
         [](QPainter& p) {
             // Broad teeth drawn as short thick strokes, a ring and a hub.
             p.drawEllipse(QPointF(0.5, 0.5), 0.24, 0.24);
             p.drawEllipse(QPointF(0.5, 0.5), 0.08, 0.08);
             QPen tooth = p.pen();
             // The width is taken relative to the current pen, so the teeth follow the requested
             // weight. Flat caps end them squarely at radius 0.38, where round ones would add half
             // the stroke width.
             tooth.setWidthF(tooth.widthF() * 2.2);
             tooth.setCapStyle(Qt::FlatCap);
             p.save();
             p.setPen(tooth);
             for (int i = 0; i < 6; ++i) {
                 const qreal a = i * M_PI / 3;
                 p.drawLine(QPointF(0.5 + 0.24 * std::cos(a), 0.5 + 0.24 * std::sin(a)),
                            QPointF(0.5 + 0.38 * std::cos(a), 0.5 + 0.38 * std::sin(a)));
             }
             p.restore();
         }},
        {"envelope",
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(0.1, 0.24, 0.8, 0.52), 0.06, 0.06);
             polyline(p, {{0.12, 0.28}, {0.5, 0.56}, {0.88, 0.28}});
         }},
        {"doc.richtext",
         [](QPainter& p) {
             polyline(p, {{0.6, 0.1}, {0.22, 0.1}, {0.22, 0.9}, {0.78, 0.9}, {0.78, 0.28}, {0.6, 0.1}});
             // A small picture beside two lines of text.
             p.drawRect(QRectF(0.32, 0.36, 0.16, 0.14));
             lines(p, {{0.54, 0.4, 0.68, 0.4},
                       {0.54, 0.48, 0.68, 0.48},
                       {0.32, 0.64, 0.68, 0.64},
                       {0.32, 0.76, 0.58, 0.76}});
         }},
        {"note.text",
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(0.14, 0.14, 0.72, 0.72), 0.1, 0.1);
             lines(p, {{0.14, 0.3, 0.86, 0.3},
                       {0.28, 0.46, 0.72, 0.46},
                       {0.28, 0.6, 0.72, 0.6},
                       {0.28, 0.74, 0.56, 0.74}});
         }},
        {"checkmark.circle.fill",
         [](QPainter& p) {
             // A filled disc with a white check on it.
             p.save();
             // The disc takes its fill from the pen, so it has to be drawn before the pen turns
             // white for the check. That white is fixed, whatever colour was asked for.
             p.setBrush(p.pen().color());
             p.drawEllipse(QPointF(0.5, 0.5), 0.42, 0.42);
             QPen cut = p.pen();
             cut.setColor(Qt::white);
             cut.setWidthF(cut.widthF() * 1.3);
             p.setPen(cut);
             polyline(p, {{0.3, 0.52}, {0.45, 0.66}, {0.7, 0.36}});
             p.restore();
         }},
        {"arrow.uturn.backward",
         [](QPainter& p) {
             QPainterPath path(QPointF(0.22, 0.4));
             path.lineTo(0.62, 0.4);
             // The arc starts at the top of its circle (90 degrees), and the negative sweep takes
             // it clockwise through the right side to the bottom at 0.64, 0.8.
             // "arrow.uturn.forward" mirrors every x to 1 - x and so needs a positive sweep.
             path.arcTo(QRectF(0.44, 0.4, 0.4, 0.4), 90, -180);
             path.lineTo(0.4, 0.8);
             p.drawPath(path);
             polyline(p, {{0.38, 0.24}, {0.22, 0.4}, {0.38, 0.56}});
         }},
        {"arrow.uturn.forward",
         [](QPainter& p) {
             QPainterPath path(QPointF(0.78, 0.4));
             path.lineTo(0.38, 0.4);
             path.arcTo(QRectF(0.16, 0.4, 0.4, 0.4), 90, 180);
             path.lineTo(0.6, 0.8);
             p.drawPath(path);
             polyline(p, {{0.62, 0.24}, {0.78, 0.4}, {0.62, 0.56}});
         }},
        {"increase.indent",
         [](QPainter& p) {
             // The two middle rows, at 0.41 and 0.58, start at 0.45 to leave space for the
             // arrowhead, which lies between 0.15 and 0.3.
             textLines(p, {{0.15, 0.85}, {0.45, 0.85}, {0.45, 0.85}, {0.15, 0.85}});
             polyline(p, {{0.15, 0.38}, {0.3, 0.5}, {0.15, 0.62}});
         }},
        {"decrease.indent",
         [](QPainter& p) {
             textLines(p, {{0.15, 0.85}, {0.45, 0.85}, {0.45, 0.85}, {0.15, 0.85}});
             polyline(p, {{0.3, 0.38}, {0.15, 0.5}, {0.3, 0.62}});
         }},
        {"circle.fill",
         [](QPainter& p) {
             // The brush is left set here, since the restore() in SymbolImage::paint() removes it.
             p.setBrush(p.pen().color());
             p.drawEllipse(QPointF(0.5, 0.5), 0.25, 0.25);
         }},
        {"square.fill",
         [](QPainter& p) {
             p.setBrush(p.pen().color());
             p.drawRect(QRectF(0.27, 0.27, 0.46, 0.46));
         }},
        {"tablecells", tableCells},
        {"tablecells.badge.ellipsis",
         [](QPainter& p) {
             tableCells(p);
             // Set only after the table is drawn, or its frame would be filled as well.
             p.setBrush(p.pen().color());
             for (qreal x : {0.62, 0.74, 0.86})
                 p.drawEllipse(QPointF(x, 0.9), 0.025, 0.025);
         }},
        {"photo.badge.arrow.down",
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(0.08, 0.14, 0.66, 0.5), 0.06, 0.06);
             polyline(p, {{0.12, 0.58}, {0.34, 0.36}, {0.5, 0.52}, {0.7, 0.36}});
             // The arrow stands at 0.8, to the right of the picture frame, which ends at 0.74.
             lines(p, {{0.8, 0.5, 0.8, 0.9}});
             polyline(p, {{0.68, 0.78}, {0.8, 0.9}, {0.92, 0.78}});
         }},
        {"link",
         [](QPainter& p) {
             p.save();
             // The origin moves to the centre first so that the turn leaves the links in the
             // middle. They overlap from -0.04 to 0.04, a corner radius of half their height
             // rounds the ends fully, and -45 degrees raises the right end.
             p.translate(0.5, 0.5);
             p.rotate(-45);
             p.drawRoundedRect(QRectF(-0.42, -0.13, 0.46, 0.26), 0.13, 0.13);
             p.drawRoundedRect(QRectF(-0.04, -0.13, 0.46, 0.26), 0.13, 0.13);
             p.restore();
         }},
        {"arrow.down.doc",
         [](QPainter& p) {
             polyline(p, {{0.6, 0.1}, {0.22, 0.1}, {0.22, 0.9}, {0.78, 0.9}, {0.78, 0.28}, {0.6, 0.1}});
             lines(p, {{0.5, 0.34, 0.5, 0.72}});
             polyline(p, {{0.37, 0.6}, {0.5, 0.73}, {0.63, 0.6}});
         }},
        {"rectangle.split.1x2",
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(0.15, 0.12, 0.7, 0.76), 0.08, 0.08);
             lines(p, {{0.15, 0.5, 0.85, 0.5}});
         }},
        {"rectangle.split.3x1",
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(0.08, 0.2, 0.84, 0.6), 0.08, 0.08);
             // The dividers make three equal panes, each 0.28 wide: 0.08 to 0.36, to 0.64, to
             // 0.92.
             lines(p, {{0.36, 0.2, 0.36, 0.8}, {0.64, 0.2, 0.64, 0.8}});
         }},
        {"text.append",
         [](QPainter& p) {
             // The third row stops at 0.55 to make room for the plus centred at 0.72, 0.74.
             textLines(p, {{0.15, 0.85}, {0.15, 0.85}, {0.15, 0.55}});
             lines(p, {{0.72, 0.62, 0.72, 0.86}, {0.6, 0.74, 0.84, 0.74}});
         }},
        {"list.bullet.rectangle",
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(0.08, 0.14, 0.84, 0.72), 0.1, 0.1);
             for (qreal y : {0.36, 0.5, 0.64}) {
                 p.drawPoint(QPointF(0.26, y));
                 p.drawLine(QPointF(0.38, y), QPointF(0.76, y));
             }
         }},
        {"sidebar.right",
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(0.1, 0.2, 0.8, 0.6), 0.1, 0.1);
             p.drawLine(QPointF(0.62, 0.2), QPointF(0.62, 0.8));
             lines(p, {{0.68, 0.32, 0.82, 0.32}, {0.68, 0.42, 0.82, 0.42}});
         }},
        {"bubble.left.and.bubble.right",
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(0.06, 0.14, 0.56, 0.4), 0.12, 0.12);
             polyline(p, {{0.18, 0.54}, {0.14, 0.66}, {0.3, 0.54}});
             // The answer behind and below, its tail on the right.
             QPainterPath answer;
             answer.addRoundedRect(QRectF(0.4, 0.42, 0.54, 0.38), 0.12, 0.12);
             QPainterPath first;
             first.addRoundedRect(QRectF(0.06, 0.14, 0.56, 0.4), 0.12, 0.12);
             // Taking the first bubble's shape out of the second removes the lines that would
             // cross it, so the second seems to lie behind.
             p.drawPath(answer.subtracted(first));
             polyline(p, {{0.72, 0.8}, {0.84, 0.92}, {0.84, 0.8}});
         }},
        {"bubble.left.and.exclamationmark.bubble.right",
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(0.06, 0.14, 0.56, 0.4), 0.12, 0.12);
             polyline(p, {{0.18, 0.54}, {0.14, 0.66}, {0.3, 0.54}});
             p.drawRoundedRect(QRectF(0.4, 0.42, 0.54, 0.38), 0.12, 0.12);
             lines(p, {{0.67, 0.5, 0.67, 0.64}, {0.67, 0.71, 0.67, 0.72}});
         }},
        {"arrow.clockwise",
         [](QPainter& p) {
             // drawArc() counts in sixteenths of a degree. From the top the arc runs 300 degrees
             // clockwise, which leaves a gap of 60 degrees at the upper left; the arrowhead sits
             // at its start.
             p.drawArc(QRectF(0.18, 0.18, 0.64, 0.64), 90 * 16, -300 * 16);
             polyline(p, {{0.4, 0.08}, {0.52, 0.18}, {0.4, 0.3}});
         }},
    };
    return table;
}

} // namespace

bool SymbolImage::isKnown(const QString& name)
{
    return drawers().contains(name);
}

// The side is the smallest of 1.15 times points and the box's two dimensions. With 12 points it is
// 13.8 in a 20 by 20 box but 10 in a box 10 wide, and the square is centred in either.
void SymbolImage::paint(QPainter& painter, const QString& name, const QRectF& box, const QColor& color,
                        qreal points, QFont::Weight weight)
{
    // Symbols sit a little larger than the em of the font size they stand in.
    const qreal side = std::min({points * 1.15, box.width(), box.height()});
    // An empty box or a size of zero draws nothing, and the division by side below stays defined.
    if (side <= 0)
        return;
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    // At 24 points the stroke is 2 for a normal weight, 2.4 from Medium and 2.9 from DemiBold up.
    const qreal weightFactor = weight >= QFont::DemiBold ? 1.45 : (weight >= QFont::Medium ? 1.2 : 1.0);
    // About a twelfth of the em, never thinner than a device pixel.
    const qreal strokePixels = std::max(1.0, points / 12.0 * weightFactor);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The move has to come before the scaling, or the offset would itself be multiplied by side.
    painter.translate(square.topLeft());
    painter.scale(side, side);
    // The painter's scale also multiplies the pen width, so dividing by side here gives back
    // strokePixels on the page.
    QPen pen(color, strokePixels / side, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const auto it = drawers().constFind(name);
    if (it != drawers().constEnd())
        (*it)(painter);
    else
        painter.drawRoundedRect(QRectF(0.2, 0.2, 0.6, 0.6), 0.12, 0.12);
    painter.restore();
}

} // namespace tarno
