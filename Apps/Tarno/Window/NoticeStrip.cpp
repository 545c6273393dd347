/*
 * Builds a one-row strip of icon, message, detail, answer buttons and an optional close button.
 * The row's order carries the logic: addButton() works out its place from the number of layout
 * items and from whether the close button exists, so buttons and close button can be added in
 * either order. The strip acts on nothing itself; the close button only emits closeRequested(),
 * and the owner decides what follows.
 */
#include "Window/NoticeStrip.h"

#include "Themes/SuiteTheme.h"
#include "UIComponents/SymbolLabel.h"
#include "Window/SidebarParts.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace tarno {

NoticeStrip::NoticeStrip(const QString& message, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    row->addWidget(new SymbolLabel(QStringLiteral("info.circle"), 12, SuiteTheme::textSecondary(), this));
    m_message = makeSecondaryLabel(message, 11, this, 1.0, QFont::Medium);
    m_detail = makeSecondaryLabel(QString(), 11, this, 0.8);
    // A long detail wraps rather than widening the window.
    m_detail->setWordWrap(true);
    m_detail->hide();
    row->addWidget(m_message);
    row->addWidget(m_detail, 1);
    row->addStretch(0);
}

// An empty detail hides the label, so it takes no room in the row.
void NoticeStrip::setDetail(const QString& detail)
{
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
}

QAbstractButton* NoticeStrip::addButton(const QString& text)
{
    auto* button = new QPushButton(text, this);
    button->setFont(SuiteTheme::systemFont(11, QFont::Medium));
    // Reached by Tab, never by a click or by being first in the window:
    // a click answers without taking the keys from the page.
    button->setFocusPolicy(Qt::TabFocus);
    // In a dialog a push button is auto-default, and Return could then press it.
    button->setAutoDefault(false);
    auto* row = static_cast<QHBoxLayout*>(layout());
    // The close button stays last. The constructor leaves four items, counting the stretch, so a
    // first button goes in at 4; with a close button the count is 5 and the index is again 4.
    row->insertWidget(row->count() - (m_close ? 1 : 0), button);
    m_buttons.push_back(button);
    return button;
}

void NoticeStrip::addCloseButton()
{
    if (m_close)
        return;
    m_close = makeSymbolButton(QStringLiteral("xmark"), 10, this);
    m_close->setToolTip(QStringLiteral("Close"));
    layout()->addWidget(m_close);
    connect(m_close, &QAbstractButton::clicked, this, &NoticeStrip::closeRequested);
}

// Static, so that another widget can paint itself alike from its own paint event. Colours are
// resolved against the widget being painted.
void NoticeStrip::paintBackground(QWidget& strip)
{
    QPainter painter(&strip);
    QColor tint = SuiteTheme::accentBlue().resolved(&strip);
    tint.setAlphaF(0.08);
    painter.fillRect(strip.rect(), tint);
    // A half-point hairline along the bottom edge.
    painter.fillRect(QRectF(0, strip.height() - 0.5, strip.width(), 0.5),
                     SuiteTheme::dividerColor().resolved(&strip));
}

void NoticeStrip::paintEvent(QPaintEvent*)
{
    paintBackground(*this);
}

} // namespace tarno
