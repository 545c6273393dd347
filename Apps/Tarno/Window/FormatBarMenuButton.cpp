/*
 * Draws the format bar's menu buttons itself: a symbol, with or without a small chevron beside it.
 * The tool button base supplies the popup behaviour, while the size follows from the chevron
 * choice made at construction. Changing the symbol or the tint only triggers a repaint, which
 * reads both again.
 */
#include "Window/FormatBarMenuButton.h"

#include "Themes/SuiteTheme.h"
#include "UIComponents/SymbolImage.h"

#include <QPainter>

namespace tarno {

namespace {
constexpr int frameHeight = 30;
constexpr int chevronWidth = 36;
constexpr int plainWidth = 30;
constexpr qreal chevronPoints = 7;
constexpr qreal labelSpacing = 2;
} // namespace

FormatBarMenuButton::FormatBarMenuButton(const QString& symbol, qreal symbolPoints, bool withChevron,
                                         const QString& help, QWidget* parent)
    : QToolButton(parent), m_symbol(symbol), m_symbolPoints(symbolPoints), m_withChevron(withChevron)
{
    setFocusPolicy(Qt::NoFocus);
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setToolTip(help);
    setAccessibleName(help);
    // The hint depends on m_withChevron, which the initialiser list has set by now.
    setFixedSize(sizeHint());
}

QSize FormatBarMenuButton::sizeHint() const
{
    return {m_withChevron ? chevronWidth : plainWidth, frameHeight};
}

void FormatBarMenuButton::setSymbol(const QString& symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

void FormatBarMenuButton::setTinted(bool tinted)
{
    if (tinted == m_tinted)
        return;
    m_tinted = tinted;
    update();
}

QColor FormatBarMenuButton::symbolColor() const
{
    return m_tinted ? SuiteTheme::accentBlue().resolved(this) : SuiteTheme::textPrimary().resolved(this);
}

void FormatBarMenuButton::paintEvent(QPaintEvent*)
{
    // The base paint handler is not called, so the style draws no frame and no menu arrow of its
    // own.
    QPainter painter(this);
    const QRectF box(rect());
    if (!m_withChevron) {
        SymbolImage::paint(painter, m_symbol, box, symbolColor(), m_symbolPoints, QFont::Medium);
        return;
    }
    // Symbol and chevron as one row centred in the frame.
    const qreal symbolSide = m_symbolPoints * 1.15;
    const qreal chevronSide = chevronPoints * 1.15;
    const qreal rowWidth = symbolSide + labelSpacing + chevronSide;
    // With a 14 point symbol the row is 16.1 + 2 + 8.05 = 26.15 wide, so in the 36 wide frame it
    // starts at 18 - 13.075 = 4.925.
    const qreal left = box.center().x() - rowWidth / 2;
    SymbolImage::paint(painter, m_symbol, QRectF(left, box.top(), symbolSide, box.height()), symbolColor(),
                       m_symbolPoints);
    SymbolImage::paint(painter, QStringLiteral("chevron.down"),
                       QRectF(left + symbolSide + labelSpacing, box.top(), chevronSide, box.height()),
                       SuiteTheme::textSecondary().resolved(this), chevronPoints, QFont::Medium);
}

} // namespace tarno
