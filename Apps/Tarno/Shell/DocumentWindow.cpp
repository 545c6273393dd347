/*
 * Runs each close request through an optional guard; an accepted close also deletes the window, so
 * pointers to it must not be used afterwards.
 */
#include "Shell/DocumentWindow.h"

#include <QCloseEvent>

namespace tarno {

DocumentWindow::DocumentWindow(QWidget* parent) : QMainWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(minimumWidth, minimumHeight);
    resize(defaultWidth, defaultHeight);
}

void DocumentWindow::closeWithoutAsking()
{
    m_closeAnswered = true;
    close();
}

void DocumentWindow::bringToFront()
{
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void DocumentWindow::closeEvent(QCloseEvent* event)
{
    // The answered flag is tested first, so closeWithoutAsking never calls the guard again.
    if (!m_closeAnswered && m_closeGuard && !m_closeGuard()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace tarno
