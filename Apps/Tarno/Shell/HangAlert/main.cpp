#include "Shell/HangAlert/HangAlertDialog.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarno"));
    tarno::HangAlertDialog alert;
    alert.exec();
    return alert.answer();
}
