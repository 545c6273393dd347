#include "Document/DocumentFonts.h"
#include "Document/Preferences.h"
#include "Shell/RecentDocuments.h"
#include "Shell/SingleInstance.h"
#include "Shell/TarnoApp.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarno"));
    QApplication::setOrganizationName(QStringLiteral("Tarno"));

    QStringList files;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        files.push_back(QDir::current().absoluteFilePath(arguments[i]));

    // Settled before anything else: a later launch hands over and leaves.
    tarno::SingleInstance instance(tarno::SingleInstance::defaultSocketPath());
    if (instance.handOver(files))
        return 0;
    instance.listen();

    tarno::installFontSubstitutions();
    tarno::TarnoApp tarnoApp(tarno::Preferences::shared(), tarno::RecentDocuments::defaultPath());
    QObject::connect(&instance, &tarno::SingleInstance::filesReceived, &tarnoApp,
                     &tarno::TarnoApp::openFiles);
    QObject::connect(&instance, &tarno::SingleInstance::reopenRequested, &tarnoApp, &tarno::TarnoApp::reopen);
    tarnoApp.launch(files);
    return QApplication::exec();
}
