/*
 * Lays a thin line over one edge of a target widget. The divider is both the target's child and
 * its event filter: attach() places it once, and later resizes or direction changes lead back to
 * place(), which works out the geometry from the target's current state.
 */
#include "Themes/SuiteDivider.h"

#include "Themes/SuiteTheme.h"

#include <QEvent>
#include <QPainter>

namespace tarno {

SuiteDivider* SuiteDivider::attach(QWidget* target, Edge edge)
{
    auto* divider = new SuiteDivider(target, edge);
    divider->place();
    divider->show();
    return divider;
}

SuiteDivider::SuiteDivider(QWidget* target, Edge edge) : QWidget(target), m_edge(edge)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
}

bool SuiteDivider::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent()) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::LayoutDirectionChange:
            place();
            break;
        case QEvent::ChildAdded:
            // An overlay: stay above children the target gains later.
            raise();
            break;
        default:
            break;
        }
    }
    return false;
}

void SuiteDivider::place()
{
    const QWidget* target = parentWidget();
    const QRect area = target->rect();
    const bool rightToLeft = target->layoutDirection() == Qt::RightToLeft;
    switch (m_edge) {
    case Edge::top:
        setGeometry(0, 0, area.width(), 1);
        break;
    case Edge::bottom:
        // Rows count from 0, so the last row of a target 40 high is y = 39.
        setGeometry(0, area.height() - 1, area.width(), 1);
        break;
    case Edge::leading:
    case Edge::trailing: {
        // Leading is left unless the layout runs right to left: there true != true is false, so
        // the line goes to x = width - 1.
        const bool atLeft = (m_edge == Edge::leading) != rightToLeft;
        setGeometry(atLeft ? 0 : area.width() - 1, 0, 1, area.height());
        break;
    }
    }
    raise();
}

void SuiteDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Resolved at each paint, so no stale light or dark colour is kept.
    painter.fillRect(rect(), SuiteTheme::dividerColor().resolved(this));
}

} // namespace tarno
