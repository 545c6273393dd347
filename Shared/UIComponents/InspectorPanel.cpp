/*
 * Lays out a fixed-width side panel: a header with a title and a hide button, a divider line, and
 * a scrolling column that takes the caller's widgets from top to bottom. The hide button leaves
 * the panel as it is and emits showInspectorEdited(false), so hiding is up to whoever handles that
 * signal.
 */
#include "UIComponents/InspectorPanel.h"

#include "Themes/SuiteDivider.h"
#include "Themes/SuiteLabelStyle.h"
#include "Themes/SuiteTheme.h"
#include "UIComponents/PaintedButton.h"
#include "UIComponents/SymbolImage.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tarno {

namespace {
constexpr int hideButtonSide = 20;
}

InspectorPanel::InspectorPanel(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedWidth(static_cast<int>(SuiteTheme::inspectorWidth));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 8, 12, 8);
    auto* title = new QLabel(tr("INSPECTOR"), header);
    applySuiteLabelStyle(title);
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    m_hideButton = new PaintedButton(
        [this](QPainter& painter, const QRect& rect) {
            SymbolImage::paint(painter, QStringLiteral("sidebar.trailing"), rect,
                               SuiteTheme::textSecondary().resolved(this), 12);
        },
        header);
    m_hideButton->setFixedSize(hideButtonSide, hideButtonSide);
    m_hideButton->setToolTip(tr("Hide Inspector"));
    headerRow->addWidget(m_hideButton);
    layout->addWidget(header);

    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    SuiteDivider::attach(divider, SuiteDivider::Edge::top);
    layout->addWidget(divider);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The column is resized to the viewport's width. With the horizontal bar switched off, content
    // with a larger minimum width is cut off, not scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    auto* column = new QWidget(scroll);
    column->setAutoFillBackground(false);
    m_contentLayout = new QVBoxLayout(column);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    // Keeps a few short sections packed at the top instead of spread over the height.
    m_contentLayout->setAlignment(Qt::AlignTop);
    // The column has its layout by now, as QScrollArea requires; widgets added later through
    // addContent() are then picked up by it.
    scroll->setWidget(column);
    // The stretch gives the scroll area the height left over by the header and divider.
    layout->addWidget(scroll, 1);

    SuiteDivider::attach(this, SuiteDivider::Edge::leading);
    connect(m_hideButton, &QAbstractButton::clicked, this, [this] { emit showInspectorEdited(false); });
}

void InspectorPanel::addContent(QWidget* widget)
{
    m_contentLayout->addWidget(widget);
}

// The colour is resolved at every paint, not stored, and fills the whole panel before the child
// widgets draw over it.
void InspectorPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), SuiteTheme::windowBg().resolved(this));
}

} // namespace tarno
