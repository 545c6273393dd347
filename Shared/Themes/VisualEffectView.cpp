/*
 * Fills a widget with a flat tint whose alpha depends on whether the backdrop counts as active.
 * The setters store a value and schedule a repaint; painting then derives the colour afresh from
 * material, emphasis, palette and activity, so nothing needs invalidating when one of them
 * changes.
 */
#include "Themes/VisualEffectView.h"

#include "Themes/SuiteTheme.h"

#include <QEvent>
#include <QPainter>

namespace tarno {
namespace {

// Emphasis only affects the selection material; the others give the same tint either way.
AppearanceColor tintFor(VisualEffectView::Material material, bool emphasized)
{
    using Material = VisualEffectView::Material;
    switch (material) {
    case Material::selection:
        return emphasized ? SuiteTheme::accentBlue()
                          : AppearanceColor(QColor(220, 220, 225), QColor(70, 70, 74));
    case Material::sidebar:
        return {QColor(232, 232, 237), QColor(40, 40, 42)};
    case Material::menu:
    case Material::popover:
    case Material::toolTip:
    case Material::sheet:
        return {QColor(250, 250, 252), QColor(44, 44, 46)};
    case Material::hudWindow:
    case Material::fullScreenUI:
        return {QColor(225, 225, 230), QColor(28, 28, 30)};
    case Material::contentBackground:
    case Material::underPageBackground:
        return SuiteTheme::canvasBg();
    case Material::titlebar:
    case Material::headerView:
    case Material::windowBackground:
    case Material::underWindowBackground:
        // These share the window colour returned below the switch. Having no default label lets
        // compilers warn when a new material is not handled here.
        break;
    }
    return SuiteTheme::windowBg();
}

} // namespace

VisualEffectView::VisualEffectView(QWidget* parent) : QWidget(parent)
{
    // Mouse events go to whatever lies beneath, so a backdrop never swallows clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void VisualEffectView::setMaterial(Material material)
{
    m_material = material;
    update();
}

void VisualEffectView::setBlendingMode(BlendingMode mode)
{
    m_blendingMode = mode;
    update();
}

void VisualEffectView::setState(State state)
{
    m_state = state;
    update();
}

void VisualEffectView::setEmphasized(bool emphasized)
{
    m_emphasized = emphasized;
    update();
}

bool VisualEffectView::isEffectivelyActive() const
{
    switch (m_state) {
    case State::active:
        return true;
    case State::inactive:
        return false;
    case State::followsWindowActiveState:
        break;
    }
    return isActiveWindow();
}

QColor VisualEffectView::fillColor() const
{
    QColor color = tintFor(m_material, m_emphasized).resolved(this);
    // Only the active case lowers alpha, to 0.75; otherwise the tint keeps the alpha it was
    // resolved with.
    if (isEffectivelyActive())
        color.setAlphaF(SuiteTheme::liquidGlassOpacity);
    return color;
}

void VisualEffectView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), fillColor());
}

void VisualEffectView::changeEvent(QEvent* event)
{
    // Gaining or losing activation changes the fill's alpha only when the state follows the
    // window; a fixed state needs no repaint.
    if (event->type() == QEvent::ActivationChange && m_state == State::followsWindowActiveState)
        update();
    QWidget::changeEvent(event);
}

} // namespace tarno
