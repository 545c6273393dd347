/*
 * Lays the caller's items out in one row, unstretched and vertically centred, and fills its own
 * background, resolving the colour against this widget at each paint instead of storing it.
 */
#include "UIComponents/SuiteStatusBar.h"

#include "Themes/SuiteDivider.h"
#include "Themes/SuiteTheme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tarno {

SuiteStatusBar::SuiteStatusBar(QWidget* parent) : QWidget(parent), m_layout(new QHBoxLayout(this))
{
    setFocusPolicy(Qt::NoFocus);
    m_layout->setContentsMargins(12, 4, 12, 4);
    m_layout->setSpacing(16);
    SuiteDivider::attach(this, SuiteDivider::Edge::top);
}

void SuiteStatusBar::addItem(QWidget* item)
{
    m_layout->addWidget(item, 0, Qt::AlignVCenter);
}

void SuiteStatusBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), SuiteTheme::windowBg().resolved(this));
}

} // namespace tarno
