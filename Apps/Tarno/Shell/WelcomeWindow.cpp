#include "Shell/WelcomeWindow.h"

#include "UIComponents/WindowPlacement.h"

#include <QApplication>
#include <QMenuBar>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tarno {

const QString WelcomeWindow::title = QStringLiteral("Welcome to Tarno");

WelcomeWindow::WelcomeWindow(Preferences& preferences, const RecentDocuments& recents,
                             WelcomeView::Actions actions, QWidget* parent)
    : QWidget(parent, Qt::Window), m_view(new WelcomeView(preferences, recents, std::move(actions), this)),
      m_menuBar(new QMenuBar(this))
{
    setWindowTitle(title);
    // Neither resized nor minimised: a title and a close button only.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_view->setFixedSize(width, height);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The content keeps its size; the menu bar adds its own height.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_view);
}

void WelcomeWindow::addNotice(QWidget* strip)
{
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, strip);
    strip->show();
}

void WelcomeWindow::showEvent(QShowEvent* event)
{
    // Sent before the window reaches the screen, once its size is final;
    // the window still active is the one it was asked from.
    if (!event->spontaneous())
        WindowPlacement::place(this, QApplication::activeWindow());
    QWidget::showEvent(event);
}

} // namespace tarno
