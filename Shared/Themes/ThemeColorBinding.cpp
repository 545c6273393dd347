#include "Themes/ThemeColorBinding.h"

#include <QEvent>
#include <QWidget>

namespace tarno {

ThemeColorBinding* ThemeColorBinding::bind(QWidget* widget, QPalette::ColorRole role,
                                           const AppearanceColor& color)
{
    // Rebinding the same role retargets the old binding rather than stacking.
    for (auto* existing : widget->findChildren<ThemeColorBinding*>(Qt::FindDirectChildrenOnly)) {
        if (existing->m_role == role) {
            existing->m_color = color;
            existing->apply();
            return existing;
        }
    }
    auto* binding = new ThemeColorBinding(widget, role, color);
    binding->apply();
    return binding;
}

ThemeColorBinding::ThemeColorBinding(QWidget* widget, QPalette::ColorRole role, const AppearanceColor& color)
    : QObject(widget), m_widget(widget), m_role(role), m_color(color)
{
    widget->installEventFilter(this);
}

bool ThemeColorBinding::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget && !m_applying && event->type() == QEvent::PaletteChange)
        apply();
    return false;
}

void ThemeColorBinding::apply()
{
    const QColor wanted = m_color.resolved(m_widget->palette());
    if (m_widget->palette().color(QPalette::Active, m_role) == wanted &&
        m_widget->palette().isBrushSet(QPalette::Active, m_role))
        return;
    // A fresh palette with only this role set: the others stay inherited,
    // so the background that decides light or dark keeps following the parent.
    QPalette own;
    own.setResolveMask(0);
    own.setColor(m_role, wanted);
    m_applying = true;
    m_widget->setPalette(own);
    m_applying = false;
}

} // namespace tarno
