#include "UIComponents/PopoverFrame.h"

#include "Themes/SuiteTheme.h"
#include "UIComponents/PopupWithoutGrab.h"

#include <QPainter>
#include <QScreen>

namespace tarno {

namespace {
constexpr qreal arrowHalfWidth = 9;
constexpr qreal cornerRadius = 8;
} // namespace

PopoverFrame::PopoverFrame(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Closing its window keeps what was typed, so that closing asks about
    // it; anything else the desktop does closes it as a click outside.
    new PopupWithoutGrab(*this, [this](PopupWithoutGrab::Leaving leaving) {
        if (leaving == PopupWithoutGrab::Leaving::windowClosing)
            keepAndClose();
        else
            close();
    });
}

QMargins PopoverFrame::contentMargins(int padding)
{
    return {padding, padding + arrowHeight, padding, padding};
}

void PopoverFrame::showBelow(QWidget* anchor)
{
    adjustSize();
    const QPoint anchorBottom = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
    QPoint topLeft(anchorBottom.x() - width() / 2, anchorBottom.y());
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - width())));
    }
    // The arrow stays on the anchor when the body is pushed back on screen.
    m_arrowX = std::clamp<qreal>(anchorBottom.x() - topLeft.x(), cornerRadius + arrowHalfWidth,
                                 width() - cornerRadius - arrowHalfWidth);
    move(topLeft);
    show();
    resizeEvent(nullptr);
    update();
}

QPainterPath PopoverFrame::outline() const
{
    const QRectF body = QRectF(rect()).adjusted(0.5, arrowHeight + 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(body, cornerRadius, cornerRadius);
    const qreal arrowX = m_arrowX >= 0 ? m_arrowX : width() / 2.0;
    QPainterPath arrow;
    arrow.moveTo(arrowX - arrowHalfWidth, body.top() + 1);
    arrow.lineTo(arrowX, 0.5);
    arrow.lineTo(arrowX + arrowHalfWidth, body.top() + 1);
    arrow.closeSubpath();
    return shape.united(arrow);
}

void PopoverFrame::resizeEvent(QResizeEvent* event)
{
    if (event)
        QWidget::resizeEvent(event);
    // Without a compositor the translucent corners come out black; the mask
    // keeps only the popover's shape.
    QPainterPath grown = outline();
    grown.addPath(QPainterPath(outline()).translated(0.5, 0.5));
    setMask(QRegion(grown.toFillPolygon().toPolygon(), Qt::WindingFill));
}

void PopoverFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = outline();
    painter.fillPath(shape, SuiteTheme::windowBg().resolved(this));
    painter.setPen(QPen(SuiteTheme::dividerColor().resolved(this), 1));
    painter.drawPath(shape);
}

} // namespace tarno
