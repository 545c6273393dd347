#include "Shell/WelcomeWindow.h"

#include <QVBoxLayout>

namespace tarno {

const QString WelcomeWindow::title = QStringLiteral("Welcome to Tarno");

WelcomeWindow::WelcomeWindow(Preferences& preferences, const RecentDocuments& recents,
                             WelcomeView::Actions actions, QWidget* parent)
    : QWidget(parent, Qt::Window), m_view(new WelcomeView(preferences, recents, std::move(actions), this))
{
    setWindowTitle(title);
    setFixedSize(width, height);
    // Neither resized nor minimised: a title and a close button only.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

} // namespace tarno
