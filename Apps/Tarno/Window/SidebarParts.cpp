/*
 * Makes ready-styled child widgets that the caller places and connects itself. The button resolves
 * its colour at each paint, while a label's colour is fixed in its palette when it is made.
 */
#include "Window/SidebarParts.h"

#include "Themes/SuiteTheme.h"
#include "UIComponents/PaintedButton.h"
#include "UIComponents/SymbolImage.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>

namespace tarno {

QAbstractButton* makeSymbolButton(const QString& symbol, qreal points, QWidget* parent)
{
    // The paint callback keeps the bare parent pointer, so the parent must outlive the button.
    auto* button = new PaintedButton(
        [symbol, points, parent](QPainter& painter, const QRect& rect) {
            painter.setRenderHint(QPainter::Antialiasing);
            SymbolImage::paint(painter, symbol, QRectF(rect), SuiteTheme::textSecondary().resolved(parent),
                               points, QFont::DemiBold);
        },
        parent);
    // Leaves 4 on each side of the symbol: 11 points give a 19 by 19 button, and so do 11.5, since
    // the fraction is dropped.
    const int side = int(points) + 8;
    button->setFixedSize(side, side);
    button->setCursor(Qt::ArrowCursor);
    return button;
}

QLabel* makeSecondaryLabel(const QString& text, qreal points, QWidget* parent, qreal opacity, int weight)
{
    auto* label = new QLabel(text, parent);
    label->setFont(SuiteTheme::systemFont(points, QFont::Weight(weight)));
    QColor color = SuiteTheme::textSecondary().resolved(parent);
    // Scales the alpha the theme colour already has: 0.5 at an opacity of 0.5 becomes 0.25.
    color.setAlphaF(color.alphaF() * opacity);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QWidget* makeDividerLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    return line;
}

} // namespace tarno
