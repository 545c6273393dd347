#include "Document/Preferences.h"
#include "Document/Text/DocumentFonts.h"
#include "Editor/SpellChecker.h"
#include "FormatKit/TempFile.h"
#include "Platform/WordDocumentConverter.h"
#include "Shell/DocumentController.h"
#include "Shell/MainThreadWatchdog.h"
#include "Shell/RecentDocuments.h"
#include "Shell/SessionEnd.h"
#include "Shell/SingleInstance.h"
#include "Shell/TarnoApp.h"
#include "Shell/UnansweredLaunch.h"
#include "Themes/MenuFont.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char* argv[])
{
#ifdef __GLIBC__
    // Opening a long file builds and frees many large buffers in turn. With
    // the allocator's sliding threshold, the first one freed moves the rest
    // into the heap, where freed ones stay resident; a fixed threshold hands
    // each back to the system as it is freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarno"));
    QApplication::setOrganizationName(QStringLiteral("Tarno"));

    QStringList files;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        files.push_back(QDir::current().absoluteFilePath(arguments[i]));

    // Settled before anything else: a later launch hands over and leaves,
    // waiting for a running Tarno that is busy rather than starting another.
    tarno::SingleInstance instance(tarno::SingleInstance::defaultSocketPath());
    switch (instance.settle(files)) {
    case tarno::SingleInstance::Role::handedOver:
        return 0;
    case tarno::SingleInstance::Role::unanswered:
        tarno::reportUnansweredLaunch(files, tarno::SingleInstance::defaultWaitMs / 1000);
        return 1;
    case tarno::SingleInstance::Role::running:
        break;
    }
    tarno::SpellChecker::preload();

    tarno::installFontSubstitutions();
    tarno::keepMenusInTheirFont();
    tarno::TarnoApp tarnoApp(tarno::Preferences::shared(), tarno::RecentDocuments::defaultPath());
    QObject::connect(&instance, &tarno::SingleInstance::filesReceived, &tarnoApp,
                     &tarno::TarnoApp::openFiles);
    QObject::connect(&instance, &tarno::SingleInstance::reopenRequested, &tarnoApp, &tarno::TarnoApp::reopen);
    tarnoApp.startWatchdog = [] { tarno::MainThreadWatchdog::shared().start(); };
    tarnoApp.checkDefaultAppStatus = [&tarnoApp] { tarnoApp.checkDefaultApplication(); };

    // A test switch: blocks the main thread for the given seconds shortly
    // after launch, so that the hang alert, or how a signal is met while the
    // main thread is busy, can be seen. Says so on the standard error.
    const int blockSeconds = qEnvironmentVariableIntValue("TARNO_TEST_BLOCK_MAIN_THREAD");
    if (blockSeconds > 0)
        QTimer::singleShot(1000, &tarnoApp, [blockSeconds] {
            std::fputs("tarno: main thread blocked\n", stderr);
            std::fflush(stderr);
            std::this_thread::sleep_for(std::chrono::seconds(blockSeconds));
        });

    // A test switch: the session's end may take the given seconds in place
    // of the few a real one allows, so that a test on a loaded machine
    // asserts what is kept rather than how soon.
    const int sessionEndSeconds = qEnvironmentVariableIntValue("TARNO_TEST_SESSION_END_SECONDS");
    if (sessionEndSeconds > 0)
        tarnoApp.sessionEnd().setTimes(std::chrono::seconds(sessionEndSeconds),
                                       tarno::SessionEnd::Deadline().writes);

    tarnoApp.launch(files);
    const int status = QApplication::exec();
    // The session ends: the edits are kept, and the process must be gone
    // within moments. Taking down windows that hold long documents, and
    // waiting for threads still reading files, would take seconds more.
    if (tarnoApp.isEnding()) {
        tarnoApp.finishEnding();
        std::_Exit(status);
    }
    // A file still being read cannot be stopped halfway, and the thread
    // reading it would keep the process, with no window left, for as long
    // as the read takes. What it reads is shown nowhere now, so once the
    // saves under way are on disk the process ends here, before exit's
    // destructors wait for that thread. A conversion is stopped first: the
    // office suite runs in a process group of its own, which would outlive
    // this process; and the temporary copy of the file goes.
    if (tarnoApp.documents().isOpening()) {
        tarnoApp.documents().stopOpening();
        tarnoApp.documents().waitForWrites();
        tarno::WordDocumentConverter::endAll();
        tarno::TempFile::removeAllNow();
        std::_Exit(status);
    }
    return status;
}
