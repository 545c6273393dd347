#include "Document/DocumentFonts.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarno"));
    tarno::installFontSubstitutions();
    QLabel placeholder(QStringLiteral("Tarno is being built: the document engine comes first."));
    placeholder.setWindowTitle(QStringLiteral("Tarno"));
    placeholder.setMargin(24);
    placeholder.show();
    return QApplication::exec();
}
