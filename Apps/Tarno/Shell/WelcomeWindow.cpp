#include "Shell/WelcomeWindow.h"

#include "Themes/SuiteTheme.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarno {

const QString WelcomeWindow::title = QStringLiteral("Welcome to Tarno");

WelcomeWindow::WelcomeWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(title);
    setFixedSize(width, height);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/tarno/AppIcon.svg")).pixmap(96, 96));
    icon->setAlignment(Qt::AlignCenter);
    auto* heading = new QLabel(title, this);
    heading->setFont(SuiteTheme::systemFont(26, QFont::DemiBold));
    heading->setAlignment(Qt::AlignCenter);

    auto* newButton = new QPushButton(QStringLiteral("New"), this);
    newButton->setObjectName(QStringLiteral("newButton"));
    newButton->setDefault(true);
    auto* openButton = new QPushButton(QStringLiteral("Open..."), this);
    openButton->setObjectName(QStringLiteral("openButton"));
    connect(newButton, &QPushButton::clicked, this, &WelcomeWindow::newDocumentRequested);
    connect(openButton, &QPushButton::clicked, this, &WelcomeWindow::openDocumentRequested);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(newButton);
    buttons->addWidget(openButton);
    buttons->addStretch();

    auto* column = new QVBoxLayout(this);
    column->addStretch();
    column->addWidget(icon);
    column->addSpacing(12);
    column->addWidget(heading);
    column->addSpacing(24);
    column->addLayout(buttons);
    column->addStretch();
}

} // namespace tarno
