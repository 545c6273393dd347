#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace tarno {

// Named symbol images drawn as vector strokes, so they follow the colour and
// size they are drawn at (the system symbol set of other desktops has no
// counterpart here). Names are the usual dotted symbol names
// ("chevron.down", "xmark.circle", "magnifyingglass", ...); an unknown name
// draws a neutral rounded square so a missing symbol is visible but harmless.
class SymbolImage
{
public:
    // Draws `name` centred in `box`, one em tall at `points` (a font size),
    // stroked in `color`; heavier weights draw thicker strokes.
    static void paint(QPainter& painter, const QString& name, const QRectF& box, const QColor& color,
                      qreal points, QFont::Weight weight = QFont::Normal);

    static bool isKnown(const QString& name);
};

} // namespace tarno
