/*
 * Shows a clickable header over a body that is built on demand and slides open or shut. A click
 * changes nothing here: it emits the wanted state, and the section moves once setExpanded is
 * called with it. setExpanded records the state, turns the chevron, builds the body if needed,
 * then shows or hides it at once or animates its maximum height. When an animation ends, the
 * recorded state decides whether the body stays visible.
 */
#include "Window/InspectorSection.h"

#include "UIComponents/PaintedButton.h"
#include "UIComponents/SymbolLabel.h"
#include "Window/InspectorBlocks.h"
#include "Window/WindowAnimations.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace tarno {

namespace {
constexpr int sidePadding = 16;
constexpr int headerPadding = 10;
constexpr int chevronBox = 10;
constexpr int bodyTop = 2;
constexpr int bodyBottom = 12;
constexpr int bodySpacing = 10;
constexpr qreal hairline = 0.5;
// Milliseconds, passed through WindowAnimations::duration first; a result of 0 skips the
// animation.
constexpr int expandMs = 150;
} // namespace

// The chevron and the title are created as children of m_header, so the class must keep declaring
// m_header before them: members initialise in declaration order.
InspectorSection::InspectorSection(const QString& title, Builder build, QWidget* parent)
    : QWidget(parent), m_build(std::move(build)), m_header(new PaintedButton({}, this)),
      m_chevron(new SymbolLabel(QStringLiteral("chevron.right"), 8, InspectorTone::tertiary(), m_header)),
      m_title(new InspectorText(title.toUpper(), 11, QFont::Medium, InspectorTone::secondary(), m_header)),
      m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(sidePadding, 0, sidePadding, 0);
    m_column->setSpacing(0);
    // The padding above and below the header row is not part of the
    // button: only the row itself takes the click.
    auto* headerBand = new QVBoxLayout;
    headerBand->setContentsMargins(0, headerPadding, 0, headerPadding);
    headerBand->addWidget(m_header);
    m_column->addLayout(headerBand);

    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_chevron->setWeight(QFont::Medium);
    m_chevron->setFixedWidth(chevronBox);
    m_title->setTracking(0.5);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_header->setMinimumHeight(m_title->sizeHint().height());
    m_header->setCursor(Qt::PointingHandCursor);
    connect(m_header, &QAbstractButton::clicked, this, [this] { emit expandedEdited(!m_expanded); });
}

QString InspectorSection::chevronSymbol() const
{
    return m_chevron->symbol();
}

QString InspectorSection::shownTitle() const
{
    return m_title->text();
}

void InspectorSection::setExpanded(bool expanded)
{
    m_expanded = expanded;
    m_chevron->setSymbol(expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
    // An empty builder leaves no body, and the call ends after the chevron has turned. bodyBuilt
    // is emitted before the height is measured below, so content a directly connected slot fills
    // in counts towards it.
    if (expanded && !m_body && m_build) {
        m_body = new QWidget(this);
        auto* stack = new QVBoxLayout(m_body);
        stack->setContentsMargins(0, bodyTop, 0, bodyBottom);
        stack->setSpacing(bodySpacing);
        QWidget* content = m_build();
        stack->addWidget(content);
        m_column->addWidget(m_body);
        emit bodyBuilt(content);
    }
    if (!m_body)
        return;
    if (m_animation)
        m_animation->stop();
    const int duration = WindowAnimations::duration(expandMs);
    // An animation stopped midway does not emit finished, so the height limit it left behind has
    // to be lifted here.
    if (duration == 0 || !isVisible()) {
        m_body->setMaximumHeight(QWIDGETSIZE_MAX);
        m_body->setVisible(expanded);
        return;
    }
    // The body grows from nothing or shrinks to nothing, the sections below
    // moving with it.
    const int full = m_body->sizeHint().height();
    if (!m_animation) {
        m_animation = new QPropertyAnimation(m_body, "maximumHeight", this);
        m_animation->setEasingCurve(QEasingCurve::InOutQuad);
        // Hiding comes before lifting the limit, so a collapsed body does not flash at full
        // height. Without the limit an open body can grow with its content.
        connect(m_animation, &QPropertyAnimation::finished, this, [this] {
            m_body->setVisible(m_expanded);
            m_body->setMaximumHeight(QWIDGETSIZE_MAX);
        });
    }
    // A reversal continues from the height reached: a body of 200 stopped at 80 while closing
    // opens again from 80.
    const int from = m_body->isVisible() ? std::min(m_body->height(), full) : 0;
    m_body->setMaximumHeight(from);
    m_body->setVisible(true);
    m_animation->setDuration(duration);
    m_animation->setStartValue(from);
    m_animation->setEndValue(expanded ? full : 0);
    m_animation->start();
}

void InspectorSection::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Half a point at half the separator's strength: on a screen of one
    // pixel per point that is one pixel at a quarter of it.
    QColor line = InspectorTone::separator().resolved(this);
    line.setAlphaF(line.alphaF() * 0.5 * std::min<qreal>(1, devicePixelRatioF() * hairline * 2));
    // At least one device pixel: 1 point at a ratio of 1, half a point at a ratio of 2 or more.
    const qreal thickness = std::max(hairline, 1 / devicePixelRatioF());
    painter.fillRect(QRectF(sidePadding, height() - thickness, width() - 2 * sidePadding, thickness), line);
}

} // namespace tarno
