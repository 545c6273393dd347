#include "Shell/DialogOwnership.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace tarno {

namespace {

bool isDialog(const QWidget* window)
{
    const Qt::WindowType type = window->windowType();
    return type == Qt::Dialog || type == Qt::Sheet;
}

// The window a dialog opens from: the window of its parent, or for a
// dialog of no window the one the user was in as it came up.
QWidget* openerOf(const QWidget* dialog)
{
    QWidget* opener =
        dialog->parentWidget() ? dialog->parentWidget()->window() : QApplication::activeWindow();
    if (!opener || opener == dialog || opener->windowType() == Qt::Popup)
        return nullptr;
    return opener;
}

} // namespace

DialogOwnership::DialogOwnership(QObject* parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

DialogOwnership::~DialogOwnership()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool DialogOwnership::eventFilter(QObject* watched, QEvent* event)
{
    // Shown or hidden by the application, not mapped or unmapped by the
    // desktop (a window minimised goes, and comes back, that way).
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide) || event->spontaneous() || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow())
        return false;
    if (type == QEvent::Show)
        shown(widget);
    else
        hidden(widget);
    return false;
}

void DialogOwnership::shown(QWidget* window)
{
    if (!isDialog(window)) {
        if (window->windowType() == Qt::Window)
            ++m_windowsShown;
        return;
    }
    std::erase_if(m_open, [window](const Open& open) { return !open.dialog || open.dialog == window; });
    if (QWidget* opener = openerOf(window))
        m_open.push_back(Open{window, opener, m_windowsShown});
}

void DialogOwnership::hidden(QWidget* window)
{
    const auto found = std::find_if(m_open.begin(), m_open.end(),
                                    [window](const Open& open) { return open.dialog == window; });
    if (found == m_open.end())
        return;
    const Open closed = *found;
    m_open.erase(found);
    QWidget* opener = closed.opener;
    if (!opener || !opener->isVisible() || opener->isMinimized() || closed.windowsShown != m_windowsShown)
        return;
    // Another dialog still open in the way keeps the keys; the window
    // gets them back as that one closes.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != opener)
        return;
    if (QApplication::activePopupWidget() || (m_windowComing && m_windowComing(window, opener)))
        return;
    // At once, not a turn later: the work the dialog asked for (an export,
    // say) may hold the application for a while, and the keys typed
    // meanwhile go where the desktop has put the keyboard by then.
    opener->raise();
    opener->activateWindow();
    emit returnedTo(opener);
}

} // namespace tarno
