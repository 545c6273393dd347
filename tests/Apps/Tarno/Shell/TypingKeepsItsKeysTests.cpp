// Whatever comes up unasked while the user types (autosave's offer to save
// a new document, the question whether Tarno should open the desktop's
// documents) never takes the keys: every letter typed lands in the
// document. Keys go where a user's keys go, to the window that has the
// keyboard focus, whichever that is by then.

#include "ShellTestSupport.h"

#include "Editor/PagedDocumentView.h"
#include "Shell/DefaultApplication.h"
#include "Window/AutoSave.h"
#include "Window/NoticeStrip.h"
#include "Window/TarnoEditorView.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QTextDocument>
#include <QWindow>

#include <optional>

using namespace tarno;
using namespace tarno::test;

namespace {

// The files under `folder`, sub-folders included.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.push_back(it.next());
    return files;
}

// HOME for one test, where a save dialog would put its files.
class ScopedHome
{
public:
    explicit ScopedHome(const QString& path) : m_saved(qgetenv("HOME"))
    {
        QDir().mkpath(path);
        qputenv("HOME", path.toUtf8());
    }
    ~ScopedHome() { qputenv("HOME", m_saved); }

private:
    QByteArray m_saved;
};

class TypingKeepsItsKeys : public ShellFixture
{
};

} // namespace

// Two new documents, the first edited and left behind, the user writing in
// the second on and on, with pauses longer than a breath, across two
// autosave periods: both windows offer a save in a strip, and no dialog
// ever comes up to catch the next words as a file name.
TEST_F(TypingKeepsItsKeys, AutosaveOffersASaveWithoutTakingTheWords)
{
    const ScopedHome home(dir.filePath(QStringLiteral("home")));
    TarnoApp& tarno = start({{"autoSaveInterval", 0}}); // the shortest period, 5 s
    DocumentWindow* other = tarno.documents().newDocument();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == other->windowHandle(); }));
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("Notes")));
    DocumentWindow* window = tarno.documents().newDocument();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }));

    const QStringList phrases = {
        QStringLiteral("I start my sentence. "),
        QStringLiteral("Then I continue my sentence.\n"),
        QStringLiteral("A new line of thought "),
        QStringLiteral("goes on here, "),
        QStringLiteral("and on. "),
    };
    QString typed;
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; clock.elapsed() < 11500; ++k) {
        const QString& phrase = phrases[k % phrases.size()];
        ASSERT_TRUE(typeIntoFocus(phrase)) << "after: " << typed.toStdString();
        typed += phrase;
        QTest::qWait(2300);
        ASSERT_TRUE(visibleWindows<QFileDialog>().isEmpty()) << "after: " << typed.toStdString();
    }

    EXPECT_EQ(bodyText(window), typed);
    EXPECT_EQ(bodyText(other), QStringLiteral("Notes"));
    for (QWidget* each : {static_cast<QWidget*>(window), static_cast<QWidget*>(other)}) {
        NoticeStrip* offer = editorOf(each)->saveOffer();
        ASSERT_NE(offer, nullptr);
        EXPECT_TRUE(offer->isVisible());
        EXPECT_EQ(editorOf(each)->findChildren<NoticeStrip*>().size(), 1);
    }
    EXPECT_EQ(filesUnder(dir.filePath(QStringLiteral("home"))), QStringList());
}

// `tarno letter.txt` in a fresh home, the user typing from the first moment
// the window is there: the question whether Tarno should open the desktop's
// documents comes up in that window while the words go on, takes none of
// them, Space and Return included, and answers nothing.
TEST_F(TypingKeepsItsKeys, TheLaunchQuestionTakesNoKeysAndAnswersNothing)
{
    QTemporaryDir bin;
    const QString file = this->file(QStringLiteral("letter.txt"), QByteArray());
    TarnoApp& tarno = start();
    tarno.defaultApplication().setProgram(loggingXdgMime(bin));
    tarno.checkDefaultAppStatus = [&tarno] { tarno.checkDefaultApplication(); };
    tarno.launch({file});
    DocumentWindow* window = nullptr;
    ASSERT_TRUE(waitFor([&] {
        const auto windows = visibleWindows<DocumentWindow>();
        window = windows.isEmpty() ? nullptr : windows.front();
        return window && QGuiApplication::focusWindow() == window->windowHandle();
    }));

    const QStringList phrases = {QStringLiteral("Dear Sam, "), QStringLiteral("thank you for the books.\n"),
                                 QStringLiteral("I read them all "), QStringLiteral("in one week. ")};
    QString typed;
    int afterQuestion = 0;
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; afterQuestion < 4 && clock.elapsed() < 20000; ++k) {
        const QString& phrase = phrases[k % phrases.size()];
        ASSERT_TRUE(typeIntoFocus(phrase)) << "after: " << typed.toStdString();
        typed += phrase;
        if (defaultAppQuestion())
            ++afterQuestion;
    }

    ASSERT_NE(defaultAppQuestion(), nullptr);
    EXPECT_EQ(defaultAppQuestion()->window(), window);
    EXPECT_EQ(bodyText(window), typed);
    EXPECT_EQ(xdgMimeCalls(bin),
              QStringList({QStringLiteral("query default ") + DefaultApplication::launchTypes().first()}));
    EXPECT_TRUE(visibleWindows<QMessageBox>().isEmpty());
}

// A file whose folder turned read-only while the user writes on: each
// autosave fails, and the window says so in a strip that takes no keys,
// once for that cause, however many ticks fail after it. Every letter typed
// stays in the document; a box here took the word being typed and closed on
// the next space.
TEST_F(TypingKeepsItsKeys, AFailedAutosaveTakesNoWordsAndSaysSoOnceInAStrip)
{
    TarnoApp& tarno = start();
    const QString folder = dir.filePath(QStringLiteral("drafts"));
    QDir().mkpath(folder);
    const QString path = file(QStringLiteral("drafts/notes.txt"), "Start\n");
    tarno.documents().openFiles({path});
    DocumentWindow* window = nullptr;
    ASSERT_TRUE(waitFor([&] {
        const auto windows = visibleWindows<DocumentWindow>();
        window = windows.isEmpty() ? nullptr : windows.front();
        return window && QGuiApplication::focusWindow() == window->windowHandle();
    }));
    TarnoEditorView* view = editorOf(window);
    const QString before = bodyText(window);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    if (QFile probe(folder + QStringLiteral("/probe")); probe.open(QIODevice::WriteOnly)) {
        // The superuser writes anywhere: a file where the folder was refuses
        // the save as surely.
        probe.remove();
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QDir(folder).removeRecursively());
        this->file(QStringLiteral("drafts"), "not a folder");
    }
    // Several autosave periods pass while the words go on.
    view->autoSave().autoSaveTimer().start(300);

    const QStringList phrases = {QStringLiteral("The first words. "),
                                 QStringLiteral("A second line goes on "),
                                 QStringLiteral("and on while it fails. ")};
    QString typed;
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; clock.elapsed() < 2500; ++k) {
        const QString& phrase = phrases[k % phrases.size()];
        ASSERT_TRUE(typeIntoFocus(phrase)) << "after: " << typed.toStdString();
        typed += phrase;
    }
    QTest::qWait(700);

    EXPECT_EQ(bodyText(window), typed + before);
    EXPECT_TRUE(visibleWindows<QMessageBox>().isEmpty());
    const QList<NoticeStrip*> strips = view->findChildren<NoticeStrip*>(QStringLiteral("saveFailure"));
    ASSERT_EQ(strips.size(), 1);
    NoticeStrip* strip = strips.front();
    EXPECT_TRUE(strip->isVisible());
    EXPECT_FALSE(strip->detailLabel().text().isEmpty());
    ASSERT_EQ(strip->buttons().size(), 1);
    EXPECT_EQ(strip->buttons().front()->text(), QStringLiteral("Save As..."));

    // Closed, it stays closed while the cause stays the same.
    strip->closeButton()->click();
    turns();
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("More. ")));
    QTest::qWait(700);
    EXPECT_TRUE(view->findChildren<NoticeStrip*>(QStringLiteral("saveFailure")).isEmpty());
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
