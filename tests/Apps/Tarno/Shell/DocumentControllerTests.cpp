/*
 * Takes documents through opening, editing, saving, autosaving, closing and quitting in real
 * windows, and holds the results against the bytes on disk. Most tests write a file into the
 * fixture's temporary folder, open it, change the text together with its change count, and then
 * save or close. Results arrive through the event loop, so the tests wait for a window, a
 * callback's outcome, a signal or a visible message box before they look. The message box helpers
 * take the first one visible in the whole application, so a box has to be closed before the next
 * is expected.
 */
#include "ShellTestSupport.h"

#include "QtTestEnvironment.h"

#include "../../../Core/TarnoEngine/DocxTestSupport.h"
#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/FormulaAttachment.h"
#include "Document/WorkerThreads.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "PackageParts.h"
#include "Shell/RecentDocuments.h"
#include "UIComponents/PopUpButton.h"
#include "Window/AutoSave.h"
#include "Window/DocumentHost.h"
#include "Window/EditorState.h"
#include "Window/InspectorSections.h"
#include "Window/NoticeStrip.h"
#include "Window/StatusBar.h"
#include "Window/TarnoEditorView.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <functional>
#include <utility>
#include <vector>

using namespace tarno;
using namespace tarno::test;

namespace {

class Documents : public ShellFixture
{
protected:
    DocumentController& controller() { return app->documents(); }

    // Waits for the number of windows to grow and takes the front one, so it relies on windows()
    // listing the newest first. A file that is already open adds no window: the wait then runs out
    // and the result is null.
    DocumentWindow* openAndWait(const QString& path)
    {
        const int before = int(controller().windows().size());
        controller().openFiles({path});
        if (!waitFor([&] { return int(controller().windows().size()) > before; }))
            return nullptr;
        return controller().windows().front();
    }

    // A fresh cursor stands at the start of the text, so "more " in front of "first" gives "more
    // first". The insertion goes past the editor, which is why the change count is raised here and
    // the document told afterwards; the window's edited mark must follow at once.
    static void edit(DocumentWindow* window, OpenDocument& document, const QString& text)
    {
        QTextCursor cursor(document.document().attributedText.get());
        cursor.insertText(text);
        document.document().changeCount += 1;
        document.changeCountChanged();
        EXPECT_TRUE(window->isWindowModified());
    }

    // Runs an autosave at once and returns when it has written the file or
    // held back, its work on the thread pool done.
    static void autosaveNow(TarnoEditorView* view)
    {
        view->autoSave().triggerAutoSave();
        // Gives the triggered save a chance to begin; without it the wait below could see a status
        // that is not yet `saving` and end too early. After the thread pool is done, the last
        // turns deliver what the worker posted back.
        turns();
        waitFor([&] { return view->autoSave().status() != SaveStatus::saving; });
        WorkerThreads::waitForDone();
        turns();
    }

    // Null when no box appears in time. It does not tell boxes apart, so tests that expect a
    // certain one check its object name or its text.
    static QMessageBox* question()
    {
        return waitFor([] { return !visibleWindows<QMessageBox>().isEmpty(); })
                   ? visibleWindows<QMessageBox>().front()
                   : nullptr;
    }

    // The box must offer `button`. A failed assertion leaves only this helper, and the test that
    // called it goes on.
    static void answer(QMessageBox::StandardButton button)
    {
        QMessageBox* box = question();
        ASSERT_TRUE(box);
        box->button(button)->click();
        turns();
    }

    // An office suite in `bin` that loads nothing and says so in its log,
    // put first on the PATH; returns the PATH to put back.
    static QByteArray refusingSuiteFirst(const QTemporaryDir& bin)
    {
        QFile suite(bin.filePath(QStringLiteral("soffice")));
        EXPECT_TRUE(suite.open(QIODevice::WriteOnly));
        // The script ends with status 0 although it refused the file and wrote nothing, so the
        // failure has to be noticed by something other than the exit status.
        suite.write("#!/bin/sh\necho 'Error: source file could not be loaded'\nexit 0\n");
        suite.close();
        // A file made by QFile is not executable, and a search of the PATH passes over such files.
        suite.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        // Put in front so that it wins over an installed office suite. The folder has to stay
        // until the caller has put the returned PATH back.
        qputenv("PATH", bin.path().toUtf8() + ':' + path);
        return path;
    }

    // A file that cannot be opened reads as empty, so a wait for certain contents just goes on
    // meanwhile.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
};

} // namespace

TEST_F(Documents, AnOpenFileIsRaisedNotOpenedTwice)
{
    start();
    const QString a = file(QStringLiteral("a.md"), "# A\n");
    const QString b = file(QStringLiteral("b.txt"), "b\n");
    DocumentWindow* first = openAndWait(a);
    ASSERT_TRUE(first);
    ASSERT_TRUE(openAndWait(b));
    EXPECT_EQ(controller().windows().size(), 2);
    // The same file spelled another way: the match has to be made on the resolved path, not on the
    // string passed in.
    controller().openFiles({QDir(dir.path()).filePath(QStringLiteral("./a.md"))});
    turns();
    EXPECT_EQ(controller().windows().size(), 2);
    // The newest comes first, and asking again for a file that is already open leaves it in its
    // place behind the later one. The expected paths are canonical because the temporary folder
    // may itself lie behind a symbolic link.
    EXPECT_EQ(controller().recents().paths(),
              QStringList({QFileInfo(b).canonicalFilePath(), QFileInfo(a).canonicalFilePath()}));
}

TEST_F(Documents, AMarkdownFileOpensWithoutItsModelAndSavesAsAWholeOpenSaves)
{
    start();
    const QByteArray markdown = "# Notes\n\nSome *quiet* words.\n\n- one\n- two\n";
    const QString path = file(QStringLiteral("notes.md"), markdown);
    DocumentWindow* window = openAndWait(path);
    ASSERT_TRUE(window);
    const TarnoDocument& document = controller().documentOf(window)->document();
    // Only a save to another type builds it, from the file's bytes.
    EXPECT_FALSE(document.richDocument);
    // The reference is a document read from the file in one go. The two Word packages are compared
    // part by part, so a save from the window must lose nothing that a full read would have kept.
    const TarnoDocument whole(ReadConfiguration::fromFile(path));
    EXPECT_EQ(test::packageParts(document.fileWrapper(ContentType::docx())),
              test::packageParts(whole.fileWrapper(ContentType::docx())));
}

TEST_F(Documents, AFileThatCannotBeReadShowsTheReadersMessage)
{
    start();
    // Not a package, and not text either.
    const QString broken = file(QStringLiteral("broken.docx"), QByteArray("PK\x03\x04\xff\xfe\x80\x81", 8));
    // Attached before the file is asked for, so that no failure is missed. The signal's second
    // argument is the message, and the box must show the same words.
    QSignalSpy failures(&controller(), &DocumentController::openFailed);
    controller().openFiles({broken});
    ASSERT_TRUE(waitFor([&] { return failures.count() == 1; }));
    QMessageBox* box = question();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->text().contains(QStringLiteral("broken.docx")));
    EXPECT_EQ(box->informativeText(), failures.at(0).at(1).toString());
    EXPECT_FALSE(box->informativeText().isEmpty());
    EXPECT_TRUE(controller().windows().isEmpty());
}

TEST_F(Documents, FilesOpenedTogetherThatFailAreNamedInOneMessage)
{
    start();
    // Not packages, and not text either.
    QStringList broken;
    // One more than twice the ten names that the message lists, so both the cut and the count of
    // the rest show: 21 files give ten lines and then "and 11 more.", eleven lines in all.
    for (int k = 1; k <= 21; ++k)
        broken.append(
            file(QStringLiteral("broken%1.docx").arg(k), QByteArray("PK\x03\x04\xff\xfe\x80\x81", 8)));
    QSignalSpy failures(&controller(), &DocumentController::openFailed);
    controller().openFiles(broken);
    ASSERT_TRUE(waitFor([&] { return failures.count() == 21; }));
    // The last failure has been signalled by now; the turns let the shared message come up, or a
    // second one if there were any.
    turns();
    const QList<QMessageBox*> boxes = visibleWindows<QMessageBox>();
    ASSERT_EQ(boxes.size(), 1);
    QMessageBox* box = boxes.front();
    EXPECT_EQ(box->text(), QStringLiteral("21 documents could not be opened."));
    // Ten named in the order asked for, with what happened; all in the details.
    const QStringList named = box->informativeText().split(u'\n');
    ASSERT_EQ(named.size(), 11);
    EXPECT_TRUE(named[0].startsWith(QStringLiteral("\u201cbroken1.docx\u201d: "))) << named[0].toStdString();
    EXPECT_TRUE(named[9].startsWith(QStringLiteral("\u201cbroken10.docx\u201d: "))) << named[9].toStdString();
    // The part after the name and its colon must be the reader's own message for that file.
    EXPECT_EQ(named[0].section(QStringLiteral(": "), 1), failures.at(0).at(1).toString());
    EXPECT_EQ(named[10], QStringLiteral("and 11 more."));
    const QStringList all = box->detailedText().split(u'\n');
    ASSERT_EQ(all.size(), 21);
    EXPECT_TRUE(all[20].startsWith(QStringLiteral("\u201cbroken21.docx\u201d: ")));
    box->close();
    turns();

    // Once it is dismissed, the next failure has a message of its own.
    controller().openFiles({broken.front()});
    ASSERT_TRUE(waitFor([&] { return failures.count() == 22; }));
    QMessageBox* next = question();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->text(), QStringLiteral("The document \u201cbroken1.docx\u201d could not be opened."));
    EXPECT_EQ(next->informativeText(), failures.at(0).at(1).toString());
}

TEST_F(Documents, FilesThatFailAtLaunchAreNamedOverTheWelcomeWindowThatComesBack)
{
    QStringList broken;
    for (int k = 1; k <= 3; ++k)
        broken.append(
            file(QStringLiteral("broken%1.docx").arg(k), QByteArray("PK\x03\x04\xff\xfe\x80\x81", 8)));
    start().launch(broken);
    // The controller exists only once start() has run, so the spy comes after the launch. That is
    // early enough, because failures are reported from the event loop and not from within
    // launch().
    QSignalSpy failures(&controller(), &DocumentController::openFailed);
    ASSERT_TRUE(waitFor([&] { return failures.count() == 3; }));
    turns();
    ASSERT_TRUE(app->welcomeWindow() && app->welcomeWindow()->isVisible());
    const QList<QMessageBox*> boxes = visibleWindows<QMessageBox>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.front()->text(), QStringLiteral("3 documents could not be opened."));
    // The message belongs to the welcome window and so stands over it.
    EXPECT_EQ(boxes.front()->parentWidget(), app->welcomeWindow());
}

// Files named together (a launch's) of which some cannot be opened: once
// the message naming those is dismissed, the window of the file that did
// open is the active one, not the older document the open came to.
TEST_F(Documents, AfterTheFailureMessageTheWindowOfTheOpenedFileIsActive)
{
    // Which window is active is for a window manager to decide, so the test runs itself again on
    // X11 under Openbox when it is not there already.
    if (!onX11())
        return rerunOnX11(WindowManager::Openbox);
    start();
    DocumentWindow* older = openAndWait(file(QStringLiteral("older.txt"), "older\n"));
    ASSERT_TRUE(older);
    // The older document has to be the active window before the open; it is the one that the
    // desktop might wrongly go back to afterwards.
    ASSERT_TRUE(QTest::qWaitForWindowActive(older));
    QSignalSpy failures(&controller(), &DocumentController::openFailed);
    const QString good = file(QStringLiteral("good.txt"), "good\n");
    app->openFiles({good, dir.filePath(QStringLiteral("missing.txt"))});
    // The good file and the missing one finish in no fixed order, so both results are waited for
    // before the message is looked at.
    ASSERT_TRUE(waitFor([&] { return failures.count() == 1 && controller().documentAt(good); }));
    DocumentWindow* opened = controller().documentAt(good)->window();
    QMessageBox* box = question();
    ASSERT_TRUE(box);
    QTest::qWait(500); // the desktop has shown both
    // In sight over the new window, not kept behind it with the older one.
    EXPECT_EQ(box->parentWidget(), opened);
    box->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == opened; }));
    QTest::qWait(1000); // the desktop has settled
    // Checked a second time after a pause, since a window manager can hand the activation on once
    // the message box has gone.
    EXPECT_EQ(QApplication::activeWindow(), opened);
    EXPECT_TRUE(visibleWindows<QMessageBox>().isEmpty());
}

TEST_F(Documents, EachFailureToOpenSaysWhatHappened)
{
    start();
    QTemporaryDir bin;
    const QByteArray path = refusingSuiteFirst(bin);
    // A folder with a document's name: the extension alone must not lead to a message about a
    // damaged file.
    QDir(dir.path()).mkdir(QStringLiteral("chapter.docx"));
    struct Case
    {
        QString path;
        QString message;
    };
    const Case cases[] = {
        {dir.filePath(QStringLiteral("missing.docx")), QStringLiteral("The file doesn't exist.")},
        {dir.filePath(QStringLiteral("chapter.docx")),
         QStringLiteral("\u201cchapter.docx\u201d is a folder.")},
        {file(QStringLiteral("old.doc"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\xff\xfe", 10)),
         QStringLiteral("The Word 97-2004 document couldn't be converted. It may be damaged.")},
    };
    // Each case has a spy of its own, so the count starts again at zero, and closes its box so
    // that question() cannot find the last case's message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QSignalSpy failures(&controller(), &DocumentController::openFailed);
        controller().openFiles({c.path});
        ASSERT_TRUE(waitFor([&] { return failures.count() == 1; }));
        QMessageBox* box = question();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->informativeText(), c.message);
        box->close();
        turns();
    }
    // The later tests must not find the script's folder on the PATH, as it is deleted with `bin`.
    qputenv("PATH", path);
}

TEST_F(Documents, ARefusedFilesMessageStandsOverTheWindowThatAsked)
{
    start();
    QTemporaryDir bin;
    const QByteArray path = refusingSuiteFirst(bin);
    DocumentWindow* first = openAndWait(file(QStringLiteral("a.txt"), "a\n"));
    ASSERT_TRUE(first);
    ASSERT_TRUE(openAndWait(file(QStringLiteral("b.txt"), "b\n")));
    // The older window asks, with the newer one still open beside it.
    first->activateWindow();
    // The request counts as coming from whichever window is active, so the test waits until the
    // older one really is. The message must then belong to it and not to the newest window.
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == first; }));
    QSignalSpy failures(&controller(), &DocumentController::openFailed);
    controller().openFiles(
        {file(QStringLiteral("old.doc"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\xff\xfe", 10))});
    ASSERT_TRUE(waitFor([&] { return failures.count() == 1; }));
    QMessageBox* box = question();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->parentWidget(), first);
    EXPECT_TRUE(box->isVisible());
    box->close();
    turns();
    qputenv("PATH", path);
}

// The title's edited mark and the status bar tell the same: typing marks
// the title and reads "Edited" at once, a save clears the one and reads
// "Saved" in the other.
TEST_F(Documents, TheTitleAndTheStatusBarAgreeAboutEdits)
{
    start();
    const QString path = file(QStringLiteral("notes.txt"), "first\n");
    DocumentWindow* window = test::openToType(*app, path);
    ASSERT_TRUE(window);
    const QLabel& status = editorOf(window)->statusBar().saveLabel();
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(status.text(), QStringLiteral("Saved"));

    // The words go through the keyboard focus and not through edit(), so the title and the status
    // bar are seen to react to real typing.
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("more ")));
    turns();
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_EQ(status.text(), QStringLiteral("Edited"));

    controller().saveFromMenu(window);
    // Waits for the bytes first and for the mark after them, as the mark is cleared when the
    // result of the write comes back to the window.
    ASSERT_TRUE(waitFor([&] { return contents(path) == "more first\n"; }));
    ASSERT_TRUE(waitFor([&] { return !window->isWindowModified(); }));
    // A save made in this session is told with its age, while a file that was merely opened reads
    // plain "Saved".
    EXPECT_EQ(status.text(), QStringLiteral("Saved just now"));
}

TEST_F(Documents, SaveWritesInPlaceAndFailuresKeepTheFile)
{
    start();
    // A folder of its own can be renamed and made read-only without touching the temporary folder
    // that the other files live in.
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    const QString path = file(QStringLiteral("sub/notes.txt"), "first\n");
    DocumentWindow* window = openAndWait(path);
    ASSERT_TRUE(window);
    OpenDocument& document = *controller().documentOf(window);
    EXPECT_FALSE(document.needsNewName());
    edit(window, document, QStringLiteral("more "));

    // Empty until the callback has run, so the wait can tell a save that is still going from one
    // that has ended.
    std::optional<SaveOutcome> outcome;
    document.save([&](const SaveOutcome& result) { outcome = result; });
    ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->kind, SaveOutcome::Kind::success);
    EXPECT_EQ(contents(path), QByteArray("more first\n"));
    EXPECT_FALSE(window->isWindowModified());
    // This edit stays unsaved through the refusals below, so both the old bytes on disk and the
    // edited mark have something to prove.
    edit(window, document, QStringLiteral("lost "));

    // Takes the path where the file lies now, since it moves along with its folder. A refused save
    // must say why, leave the bytes of the last good save and keep the window marked as edited.
    const auto expectRefused = [&](const QString& fileNow) {
        controller().saveFromMenu(window);
        QMessageBox* error = question();
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->text().contains(QStringLiteral("could not be saved")));
        EXPECT_FALSE(error->informativeText().isEmpty());
        EXPECT_EQ(contents(fileNow), QByteArray("more first\n"));
        EXPECT_TRUE(window->isWindowModified());
        error->close();
        turns();
    };
    // The folder went away meanwhile.
    const QString moved = dir.filePath(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().rename(dir.filePath(QStringLiteral("sub")), moved));
    expectRefused(moved + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(QDir().rename(moved, dir.filePath(QStringLiteral("sub"))));

    // A read-only folder (a user other than root is refused there).
    const QString folder = dir.filePath(QStringLiteral("sub"));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    // Tries to create a file to find out whether the permissions bite. Root can write there all
    // the same, and the save would then succeed, so that part is skipped.
    if (!QFile(folder + QStringLiteral("/probe")).open(QIODevice::WriteOnly))
        expectRefused(path);
    // Given back so that the temporary folder can be emptied at the end.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(Documents, ASaveFromTheMenuCountsAsSavedForAutosave)
{
    start();
    const QString path = file(QStringLiteral("menu.txt"), "first\n");
    DocumentWindow* window = openAndWait(path);
    ASSERT_TRUE(window);
    OpenDocument& document = *controller().documentOf(window);
    auto* view = window->findChild<TarnoEditorView*>();
    ASSERT_TRUE(view);
    edit(window, document, QStringLiteral("more "));
    // Noted before the save: autosave must take over this very count as saved, or it would regard
    // the same edit as still to be written.
    const qint64 edited = document.document().changeCount;

    controller().saveFromMenu(window);
    ASSERT_TRUE(waitFor([&] { return !window->isWindowModified(); }));
    EXPECT_EQ(contents(path), QByteArray("more first\n"));
    EXPECT_EQ(view->autoSave().lastSavedChangeCount(), edited);
    EXPECT_EQ(view->autoSave().status(), SaveStatus::saved);
}

// Undo that takes the text back to what the file holds takes the edited
// marks away; back to a state the file no longer holds, it leaves them.
TEST_F(Documents, UndoingBackToTheSavedTextClearsTheEditedMarks)
{
    start();
    const QString path = file(QStringLiteral("undo.txt"), "first\n");
    DocumentWindow* window = openAndWait(path);
    ASSERT_TRUE(window);
    auto* view = window->findChild<TarnoEditorView*>();
    ASSERT_TRUE(view);
    // The page view is made some time after the window, so its text and its focus can be used only
    // after this wait.
    ASSERT_TRUE(waitFor([&] { return view->pageView() != nullptr; }));
    PagedDocumentView* page = view->pageView();
    QTextDocument* text = page->document();
    page->textItem()->setFocus();
    // Types, then undoes until the text is `kept`, and leaves the status freshly worked out for
    // the caller to look at. statusCheck() is called by hand so that the wording is up to date at
    // that moment.
    const auto typeAndUndo = [&](const QString& typed, const QString& kept) {
        QTest::keyClicks(page, typed);
        ASSERT_TRUE(waitFor([&] { return window->isWindowModified(); }));
        view->autoSave().statusCheck();
        EXPECT_EQ(view->autoSave().statusText(), QStringLiteral("Edited"));
        // How many undo steps the typing makes is left open, so the loop goes by the text. It also
        // ends when nothing is left to undo, and the assertion after it then fails instead of the
        // test hanging.
        while (text->toPlainText() != kept && text->isUndoAvailable()) {
            QTest::keySequence(page, QKeySequence::Undo);
            turns();
        }
        ASSERT_EQ(text->toPlainText(), kept);
        turns();
        view->autoSave().statusCheck();
    };

    // The expected text ends in a line break because the file's last one leaves an empty paragraph
    // at the end of the document.
    typeAndUndo(QStringLiteral("word "), QStringLiteral("first\n"));
    EXPECT_TRUE(waitFor([&] { return !window->isWindowModified(); }));
    EXPECT_EQ(view->autoSave().statusText(), QStringLiteral("Saved"));

    // A save moves the point that counts as unedited.
    QTest::keyClicks(page, QStringLiteral("more "));
    ASSERT_TRUE(waitFor([&] { return window->isWindowModified(); }));
    controller().saveFromMenu(window);
    ASSERT_TRUE(waitFor([&] { return !window->isWindowModified(); }));
    ASSERT_EQ(contents(path), QByteArray("more first\n"));
    typeAndUndo(QStringLiteral("x"), QStringLiteral("more first\n"));
    EXPECT_TRUE(waitFor([&] { return !window->isWindowModified(); }));
    EXPECT_EQ(view->autoSave().status(), SaveStatus::saved);
    // Goes back beyond the save. The text is again what was first opened, "first", but the file
    // holds "more first" by now, so this state counts as edited.
    while (text->toPlainText() != QStringLiteral("first\n") && text->isUndoAvailable()) {
        QTest::keySequence(page, QKeySequence::Undo);
        turns();
    }
    ASSERT_EQ(text->toPlainText(), QStringLiteral("first\n"));
    turns();
    EXPECT_TRUE(window->isWindowModified());
    view->autoSave().statusCheck();
    EXPECT_EQ(view->autoSave().statusText(), QStringLiteral("Edited"));
}

TEST_F(Documents, AnEditInAHeaderMarksTheWindowEdited)
{
    start();
    DocumentWindow* window = controller().newDocument();
    OpenDocument& document = *controller().documentOf(window);
    auto* view = window->findChild<TarnoEditorView*>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitFor([&] { return view->pageView() != nullptr; }));
    // The header is switched on in the state and the view brought up to date with it before the
    // header on the first page, index 0, can be opened for typing.
    view->state().setShowHeader(true);
    view->host().updateView();
    PagedDocumentView* page = view->pageView();
    ASSERT_TRUE(page->activateHeaderEditing(0));
    // Going into the header is not an edit yet; only the typing below may set the mark.
    EXPECT_FALSE(window->isWindowModified());

    QTest::keyClicks(page, QStringLiteral("Head"));
    ASSERT_TRUE(waitFor([&] { return window->isWindowModified(); }));
    ASSERT_TRUE(document.document().headerAttributedText);
    EXPECT_EQ(document.document().headerAttributedText->toPlainText(), QStringLiteral("Head"));
    // The body is untouched: the mark follows the zone alone.
    EXPECT_TRUE(document.document().attributedText->toPlainText().isEmpty());
}

TEST_F(Documents, ClosingAnEditedWindowAsks)
{
    start();
    DocumentWindow* window = controller().newDocument();
    OpenDocument& document = *controller().documentOf(window);
    edit(window, document, QStringLiteral("draft"));

    window->close();
    answer(QMessageBox::Cancel);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(controller().windows().size(), 1);

    // Turns null when the window is deleted, which shows that it is gone for good and not just
    // hidden.
    QPointer<DocumentWindow> guard(window);
    window->close();
    // Looked at before it is answered, as the button's wording and the document's name can be read
    // only while the box is up.
    QMessageBox* box = question();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->button(QMessageBox::Discard)->text(), QStringLiteral("Don't Save"));
    EXPECT_TRUE(box->text().contains(QStringLiteral("Untitled")));
    answer(QMessageBox::Discard);
    ASSERT_TRUE(waitFor([&] { return guard.isNull(); }));
    EXPECT_TRUE(controller().windows().isEmpty());
}

TEST_F(Documents, NoAutosaveRunsWhileTheCloseQuestionIsOpenAndDontSaveKeepsTheFile)
{
    start();
    const QString path = file(QStringLiteral("kept.txt"), "as it was\n");
    DocumentWindow* window = openAndWait(path);
    ASSERT_TRUE(window);
    auto* view = window->findChild<TarnoEditorView*>();
    ASSERT_TRUE(view);
    edit(window, *controller().documentOf(window), QStringLiteral("changed "));

    QPointer<DocumentWindow> guard(window);
    window->close();
    ASSERT_TRUE(question());
    // The autosave is set off by hand while the question waits for its answer. It has to hold back
    // without a write, for the user may yet choose not to save, and the status must go on telling
    // of unsaved changes.
    view->autoSave().triggerAutoSave();
    turns();
    WorkerThreads::waitForDone();
    turns();
    EXPECT_EQ(contents(path), QByteArray("as it was\n"));
    EXPECT_EQ(view->autoSave().status(), SaveStatus::unsavedChanges);
    answer(QMessageBox::Discard);
    ASSERT_TRUE(waitFor([&] { return guard.isNull(); }));
    // The window is gone, but a write could still be on the thread pool, so that is emptied before
    // the file is read a last time.
    WorkerThreads::waitForDone();
    turns();
    EXPECT_EQ(contents(path), QByteArray("as it was\n"));
}

// A question about one document (whether to save it on closing, whether
// to overwrite a file another program changed) holds back that document's
// autosave only: the user typing in another window meanwhile has every
// word written.
TEST_F(Documents, AQuestionAboutOneDocumentLeavesTheOthersAutosaving)
{
    start();
    const QString askedPath = file(QStringLiteral("asked.txt"), "asked\n");
    const QString otherPath = file(QStringLiteral("other.txt"), "other\n");
    DocumentWindow* asked = openAndWait(askedPath);
    DocumentWindow* other = openAndWait(otherPath);
    ASSERT_TRUE(asked && other);
    auto* askedView = asked->findChild<TarnoEditorView*>();
    auto* otherView = other->findChild<TarnoEditorView*>();
    OpenDocument& askedDocument = *controller().documentOf(asked);
    OpenDocument& otherDocument = *controller().documentOf(other);

    // Each entry pairs the object name of the box with the action that brings it up. The second
    // writes the file from outside first, so that the save from the menu finds it changed.
    const std::vector<std::pair<const char*, std::function<void()>>> questions = {
        {"saveChangesQuestion", [&] { asked->close(); }},
        {"changedOnDiskQuestion",
         [&] {
             QFile theirs(askedPath);
             ASSERT_TRUE(theirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
             theirs.write("theirs\n");
             theirs.close();
             controller().saveFromMenu(asked);
         }},
    };
    for (const auto& [name, ask] : questions) {
        SCOPED_TRACE(name);
        edit(asked, askedDocument, QStringLiteral("mine "));
        ask();
        QMessageBox* box = question();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->objectName(), QLatin1String(name));
        // Read after the question has come up, because the second action rewrites the file itself:
        // the bytes to keep are "asked" in the first round and "theirs" in the second.
        const QByteArray askedBefore = contents(askedPath);

        edit(other, otherDocument, QStringLiteral("typed meanwhile "));
        autosaveNow(otherView);
        EXPECT_TRUE(contents(otherPath).startsWith("typed meanwhile "));
        EXPECT_EQ(otherView->autoSave().status(), SaveStatus::saved);
        // The same call that has just written the other document must leave this one's file alone
        // while its question is open.
        autosaveNow(askedView);
        EXPECT_EQ(contents(askedPath), askedBefore);

        // Cancelling keeps the window open and edited, so the next round can go on with it.
        answer(QMessageBox::Cancel);
        ASSERT_TRUE(asked->isVisible());
    }
}

// A plain text file keeps no formatting: autosave writes it while the text
// stays plain, and holds off, "Edited", once it is formatted; Save then asks
// for a format.
TEST_F(Documents, AutosaveNeverDropsFormattingFromAPlainTextFile)
{
    start();
    const QString path = file(QStringLiteral("plain.txt"), "first\n");
    DocumentWindow* window = openAndWait(path);
    ASSERT_TRUE(window);
    OpenDocument& document = *controller().documentOf(window);
    auto* view = window->findChild<TarnoEditorView*>();
    ASSERT_TRUE(view);
    edit(window, document, QStringLiteral("more "));
    autosaveNow(view);
    EXPECT_EQ(contents(path), QByteArray("more first\n"));
    EXPECT_EQ(view->autoSave().status(), SaveStatus::saved);

    QTextCursor cursor(document.document().attributedText.get());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // Inserted directly and not through edit(), which puts in text without a format. The count is
    // raised and reported in the same order as there.
    cursor.insertText(QStringLiteral("bold"), bold);
    document.document().changeCount += 1;
    document.changeCountChanged();
    autosaveNow(view);
    EXPECT_EQ(contents(path), QByteArray("more first\n"));
    EXPECT_EQ(view->autoSave().status(), SaveStatus::unsavedChanges);
    EXPECT_EQ(view->statusBar().saveLabel().text(), QStringLiteral("Edited"));

    // Save cannot simply write the file either, since that would lose the bold word. It brings up
    // the file dialog with a note about the loss, and turning the dialog down must leave the file
    // as it is.
    controller().saveFromMenu(window);
    ASSERT_TRUE(waitFor([] { return !visibleWindows<QFileDialog>().isEmpty(); }));
    QFileDialog* dialog = visibleWindows<QFileDialog>().front();
    auto* note = dialog->findChild<QLabel*>(QStringLiteral("downgradeNote"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    dialog->reject();
    turns();
    EXPECT_EQ(contents(path), QByteArray("more first\n"));
}

// Markdown and RTF files are written in place while they keep what the
// document holds, and held back, "Edited", once they would drop some of it.
TEST_F(Documents, AutosaveHoldsBackOnlyWhatTheFilesFormatWouldDrop)
{
    struct Case
    {
        const char* name;
        const char* fileName;
        const char* contents;
        // Called with the cursor just before the word "First" in the opened text; it makes one
        // change, and the test then counts it as an edit.
        std::function<void(QTextCursor&)> edit;
        // Whether autosave has to keep its hands off the file because the format would lose the
        // change.
        bool held;
    };
    const auto colour = [](QTextCursor& cursor) {
        cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        QTextCharFormat red;
        red.setForeground(QColor(Qt::red));
        cursor.mergeCharFormat(red);
    };
    const auto bold = [](QTextCursor& cursor) {
        cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setFontWeight(QFont::Bold);
        cursor.mergeCharFormat(format);
    };
    const auto typing = [](QTextCursor& cursor) { cursor.insertText(QStringLiteral("More ")); };
    // The rule is a single placeholder character whose format says what it is; the formula below
    // is put in the same way, with its picture and its source in the format.
    const auto rule = [](QTextCursor& cursor) {
        cursor.insertBlock();
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), horizontalRuleFormat());
    };
    const auto nestedTable = [](QTextCursor& cursor) {
        cursor.insertBlock();
        QTextTable* outer = cursor.insertTable(1, 1);
        outer->cellAt(0, 0).firstCursorPosition().insertTable(1, 1);
    };
    const auto formula = [](QTextCursor& cursor) {
        const FormulaImage image{
            QByteArray("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 900 900'/>"), QSizeF(9, 9), 0};
        cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                          formulaFormat(image, QStringLiteral("x^2"), QColor()));
    };
    const char* markdown = "# Title\n\nFirst words and a [link](https://example.org/).\n\n- one\n- two\n";
    const char* rtf = "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0 First words.\\par}";
    // Bold has a Markdown form and colour has none, so only colour holds a Markdown file back. RTF
    // takes the colour, the rule and the nested table, and is held back by the formula alone.
    const std::vector<Case> cases = {
        {"Markdown, typing", "a.md", markdown, typing, false},
        {"Markdown, bold", "b.md", markdown, bold, false},
        {"Markdown, red", "c.md", markdown, colour, true},
        {"RTF, red", "d.rtf", rtf, colour, false},
        {"RTF, a rule", "e.rtf", rtf, rule, false},
        {"RTF, a table in a table", "f.rtf", rtf, nestedTable, false},
        {"RTF, a formula", "g.rtf", rtf, formula, true},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The windows stay open from case to case, so each has a file name of its own; a repeated
        // one would only raise the earlier window.
        const QString path = file(QString::fromLatin1(c.fileName), c.contents);
        DocumentWindow* window = openAndWait(path);
        ASSERT_TRUE(window);
        OpenDocument& document = *controller().documentOf(window);
        auto* view = window->findChild<TarnoEditorView*>();
        ASSERT_TRUE(view);
        // find() returns the word selected, with the cursor at its end. Dropping the selection and
        // going back to the start of the word puts the cursor in front of it, where the edits
        // expect it.
        QTextCursor cursor = document.document().attributedText->find(QStringLiteral("First"));
        cursor.clearSelection();
        cursor.movePosition(QTextCursor::StartOfWord);
        c.edit(cursor);
        document.document().changeCount += 1;
        document.changeCountChanged();

        autosaveNow(view);
        if (c.held) {
            // Held back means that not a byte differs from what the test wrote. In the other cases
            // it is enough that the file has changed and counts as saved.
            EXPECT_EQ(contents(path), QByteArray(c.contents));
            EXPECT_EQ(view->statusBar().saveLabel().text(), QStringLiteral("Edited"));
        } else {
            EXPECT_NE(contents(path), QByteArray(c.contents));
            EXPECT_EQ(view->autoSave().status(), SaveStatus::saved);
        }
    }
}

TEST_F(Documents, QuitAsksForEachEditedDocument)
{
    start();
    DocumentWindow* first = controller().newDocument();
    DocumentWindow* second = controller().newDocument();
    // Has no edits, so it must close without a question: two answers are enough for three windows.
    DocumentWindow* untouched = controller().newDocument();
    (void)untouched;
    edit(first, *controller().documentOf(first), QStringLiteral("one"));
    edit(second, *controller().documentOf(second), QStringLiteral("two"));

    bool quitting = false;
    // The callback runs only when the windows have been dealt with, so it marks the point at which
    // Tarno may end.
    controller().closeAll([&] { quitting = true; });
    answer(QMessageBox::Discard);
    answer(QMessageBox::Discard);
    ASSERT_TRUE(waitFor([&] { return quitting; }));
    EXPECT_TRUE(controller().windows().isEmpty());

    // Cancel on any question stops the quit and keeps that window.
    DocumentWindow* kept = controller().newDocument();
    edit(kept, *controller().documentOf(kept), QStringLiteral("three"));
    quitting = false;
    controller().closeAll([&] { quitting = true; });
    answer(QMessageBox::Cancel);
    // Gives a wrongly continued quit time to show itself before the flag and the window are
    // checked.
    turns();
    EXPECT_FALSE(quitting);
    EXPECT_EQ(controller().windows().size(), 1);
}

TEST_F(Documents, AnEditedHtmlFileAsksForNameAndType)
{
    start();
    const QString page = file(QStringLiteral("page.html"), "<p>Hello</p>");
    DocumentWindow* window = openAndWait(page);
    ASSERT_TRUE(window);
    OpenDocument& document = *controller().documentOf(window);
    // HTML is read but not written in place, so the document needs a new name although it came
    // from a file.
    EXPECT_TRUE(document.needsNewName());
    edit(window, document, QStringLiteral("Well, "));

    std::optional<SaveOutcome> outcome;
    document.save([&](const SaveOutcome& result) { outcome = result; });
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] {
        const auto dialogs = visibleWindows<QFileDialog>();
        dialog = dialogs.isEmpty() ? nullptr : dialogs.front();
        return dialog != nullptr;
    }));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters().size(), 6);
    dialog->selectNameFilter(dialog->nameFilters().at(4)); // Markdown
    const QString target = dir.filePath(QStringLiteral("page"));
    // The name has no extension; the chosen Markdown filter must supply the ".md" that the file is
    // looked for under below.
    dialog->selectFile(target);
    // accept() is protected in QFileDialog, but it is a slot and can be called by name.
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->kind, SaveOutcome::Kind::success);
    EXPECT_EQ(contents(page), QByteArray("<p>Hello</p>"));
    EXPECT_TRUE(contents(target + QStringLiteral(".md")).contains("Well, Hello"));
    // The [*] is Qt's placeholder for the edited mark, and windowTitle() returns it unresolved.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("page.md[*]"));
    EXPECT_FALSE(document.needsNewName());

    // Cancelling the dialog of a new document is a cancelled save.
    DocumentWindow* fresh = controller().newDocument();
    // Cleared first, or the wait would be satisfied by the outcome of the save before.
    outcome.reset();
    controller().documentOf(fresh)->save([&](const SaveOutcome& result) { outcome = result; });
    ASSERT_TRUE(waitFor([&] { return !visibleWindows<QFileDialog>().isEmpty(); }));
    visibleWindows<QFileDialog>().front()->reject();
    ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->kind, SaveOutcome::Kind::cancelled);
}

TEST(RecentDocumentsList, NewestFirstTwentyKeptAcrossRestarts)
{
    QTemporaryDir folder;
    // The "state" folder does not exist yet, so the list has to create it in order to be kept.
    const QString path = folder.filePath(QStringLiteral("state/recent.json"));
    {
        RecentDocuments recents(path);
        // Adds documents 0 to 21, which is 22 names for 20 places, so 0 and 1 drop out. Adding 5
        // again moves it to the front without a second entry, so the list then reads 5, 21, 20 and
        // so on, still with 20 names.
        for (int i = 0; i < 22; ++i)
            recents.add(QStringLiteral("/docs/%1.docx").arg(i));
        recents.add(QStringLiteral("/docs/5.docx"));
    }
    const RecentDocuments again(path);
    ASSERT_EQ(again.paths().size(), 20);
    EXPECT_EQ(again.paths().at(0), QStringLiteral("/docs/5.docx"));
    EXPECT_EQ(again.paths().at(1), QStringLiteral("/docs/21.docx"));
    EXPECT_EQ(again.paths().count(QStringLiteral("/docs/5.docx")), 1);
    EXPECT_FALSE(again.paths().contains(QStringLiteral("/docs/1.docx")));
}

TEST_F(Documents, SaveAsFollowsAnExtensionTypedForAnotherType)
{
    start();
    struct Case
    {
        int filter; // 0 Word, 2 OpenDocument, 4 Markdown, 5 Plain Text
        const char* typed;
        const char* written;
        QByteArray mark; // in the written bytes
    };
    // A typed extension of a type that can be written wins over the filter, as essay.odt does over
    // Word. One that can only be read gives way to the filter's, so page.html becomes page.md. An
    // unknown one counts as part of the name, so report.v2 becomes report.v2.docx.
    const Case cases[] = {
        {0, "essay.odt", "essay.odt", "application/vnd.oasis.opendocument.text"},
        {2, "memo.txt", "memo.txt", "Draft"},
        {4, "page.html", "page.md", "Draft"},
        {0, "report.v2", "report.v2.docx", "word/document.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        DocumentWindow* window = controller().newDocument();
        OpenDocument& document = *controller().documentOf(window);
        edit(window, document, QStringLiteral("Draft"));
        std::optional<SaveOutcome> outcome;
        controller().saveAs(document, [&](const SaveOutcome& result) { outcome = result; });
        ASSERT_TRUE(waitFor([] { return !visibleWindows<QFileDialog>().isEmpty(); }));
        QFileDialog* dialog = visibleWindows<QFileDialog>().front();
        dialog->selectNameFilter(dialog->nameFilters().at(c.filter));
        // The signal is sent by hand so that the typed name reaches the controller as it stands,
        // without the dialog's own checks. Closing the dialog after a choice must not turn the
        // save into a cancelled one.
        emit dialog->fileSelected(dir.filePath(QString::fromLatin1(c.typed)));
        dialog->close();
        ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }));
        EXPECT_EQ(outcome->kind, SaveOutcome::Kind::success);
        const QString written = dir.filePath(QString::fromLatin1(c.written));
        // The package types are told by a name that stands uncompressed in the file's bytes, the
        // text types by the draft itself.
        EXPECT_TRUE(contents(written).contains(c.mark));
        EXPECT_EQ(QFileInfo(document.filePath()).fileName(), QString::fromLatin1(c.written));
        window->closeWithoutAsking();
        turns();
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("essay.odt.docx"))));
}

// Save As onto a file that another window has open says so; Replace closes
// that window (asking about its own edits) and this document takes the
// file, so no two windows carry one file's name.
TEST_F(Documents, SaveAsOntoAFileOpenInAnotherWindowAsksAndThatWindowGoes)
{
    start();
    const QString path = file(QStringLiteral("shared.md"), "theirs\n");
    // Cancelling comes first, while the file still holds the other window's text. Both windows are
    // closed at the end of that round, so the next one can open the file afresh.
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        DocumentWindow* open = openAndWait(path);
        ASSERT_TRUE(open);
        DocumentWindow* window = controller().newDocument();
        OpenDocument& document = *controller().documentOf(window);
        edit(window, document, QStringLiteral("mine"));
        std::optional<SaveOutcome> outcome;
        controller().saveAs(document, [&](const SaveOutcome& result) { outcome = result; });
        ASSERT_TRUE(waitFor([] { return !visibleWindows<QFileDialog>().isEmpty(); }));
        QFileDialog* dialog = visibleWindows<QFileDialog>().front();
        dialog->selectNameFilter(dialog->nameFilters().at(4));
        emit dialog->fileSelected(path);
        dialog->close();

        QMessageBox* box = question();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->objectName(), QStringLiteral("replaceOpenQuestion"));
        EXPECT_EQ(box->text(), QStringLiteral("\u201cshared.md\u201d is open in another window."));
        // The buttons are matched by their labels, so the wording of the question is tested along
        // with its effect.
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == (replace ? QStringLiteral("Replace") : QStringLiteral("Cancel")))
                button->click();
        }
        ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }));
        if (!replace) {
            EXPECT_EQ(outcome->kind, SaveOutcome::Kind::cancelled);
            EXPECT_EQ(contents(path), QByteArray("theirs\n"));
            EXPECT_EQ(controller().documentAt(path), controller().documentOf(open));
            window->closeWithoutAsking();
            open->closeWithoutAsking();
            ASSERT_TRUE(waitFor([&] { return controller().windows().isEmpty(); }));
            continue;
        }
        EXPECT_EQ(outcome->kind, SaveOutcome::Kind::success);
        EXPECT_TRUE(contents(path).startsWith("mine"));
        // The other window had no edits, so it goes without a further question. Its pointer is not
        // used after this, and the path must now lead to this document.
        EXPECT_EQ(controller().windows(), QList<DocumentWindow*>{window});
        EXPECT_EQ(controller().documentAt(path), &document);
    }
}

// Another program wrote the open file: neither autosave nor Save writes over
// it unasked. The question offers to overwrite, to save under another name,
// or to leave both versions as they are.
TEST_F(Documents, AFileChangedByAnotherProgramIsNotOverwrittenUnasked)
{
    start();
    const QString path = file(QStringLiteral("shared.txt"), "mine\n");
    DocumentWindow* window = openAndWait(path);
    ASSERT_TRUE(window);
    OpenDocument& document = *controller().documentOf(window);
    auto* view = window->findChild<TarnoEditorView*>();
    ASSERT_TRUE(view);
    // Starts a save from the menu, checks that the question about the changed file comes up, and
    // clicks the button with the given label. A label that is not offered fails the test by name.
    const auto choose = [&](const QString& button) {
        controller().saveFromMenu(window);
        QMessageBox* box = question();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->objectName(), QStringLiteral("changedOnDiskQuestion"));
        EXPECT_EQ(box->text(),
                  QStringLiteral("The file \u201cshared.txt\u201d has been changed by another application."));
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* candidate : box->buttons()) {
            if (candidate->text() == button)
                chosen = candidate;
        }
        ASSERT_TRUE(chosen) << button.toStdString();
        chosen->click();
        turns();
    };
    // Written in place, or replaced by a new file, as programs do.
    const auto writeInPlace = [&](const QByteArray& text) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text);
    };
    // The new file is written beside the old one and then moved into its place. The old one is
    // removed first because QFile::rename() does not overwrite.
    const auto replace = [&](const QByteArray& text) {
        const QString other = file(QStringLiteral("other.txt"), text);
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::rename(other, path));
    };
    // Both kinds of change run against the same window. The second round therefore starts from
    // what the first one left saved, and shows that the check works again after an overwrite.
    for (const auto& change : {std::function<void(const QByteArray&)>(writeInPlace),
                               std::function<void(const QByteArray&)>(replace)}) {
        edit(window, document, QStringLiteral("more "));
        change("theirs, a longer line\n");
        // Autosave must notice the change by itself, before a save from the menu has asked
        // anything.
        autosaveNow(view);
        EXPECT_EQ(contents(path), QByteArray("theirs, a longer line\n"));
        EXPECT_EQ(view->autoSave().status(), SaveStatus::unsavedChanges);
        // The window says why the edit waits, not only that it does.
        ASSERT_TRUE(view->heldBackNotice());
        EXPECT_TRUE(view->heldBackNotice()->isVisible());
        EXPECT_EQ(view->heldBackNotice()->messageLabel().text(),
                  QStringLiteral("Autosave is paused: another application changed the file."));

        choose(QStringLiteral("Cancel"));
        EXPECT_EQ(contents(path), QByteArray("theirs, a longer line\n"));
        EXPECT_TRUE(window->isWindowModified());

        // Choosing another name and then giving up in the dialog counts as no decision: the other
        // program's text stays, and the next save asks again.
        choose(QStringLiteral("Save As..."));
        ASSERT_TRUE(waitFor([] { return !visibleWindows<QFileDialog>().isEmpty(); }));
        visibleWindows<QFileDialog>().front()->reject();
        turns();
        EXPECT_EQ(contents(path), QByteArray("theirs, a longer line\n"));

        choose(QStringLiteral("Overwrite"));
        ASSERT_TRUE(waitFor([&] { return !window->isWindowModified(); }));
        // The notice goes with its cause, once the overwrite has made the file this window's own
        // again.
        EXPECT_TRUE(waitFor([&] { return !view->heldBackNotice(); }));
        const QByteArray mine = contents(path);
        EXPECT_TRUE(mine.startsWith("more ")) << mine.toStdString();
        // What this save wrote is the file's state now: autosave goes on.
        edit(window, document, QStringLiteral("again "));
        autosaveNow(view);
        // In the first round the overwrite leaves "more mine", and the autosave after it "again
        // more mine".
        EXPECT_EQ(contents(path), QByteArray("again ") + mine);
        EXPECT_EQ(view->autoSave().status(), SaveStatus::saved);
    }
}

// The page is saved with the text: a new paper size alone makes the
// document edited, closing asks, and the saved file has the new page.
TEST_F(Documents, APaperSizeChangeAloneIsAnEditThatClosingAsksAbout)
{
    start();
    // Page sizes in a Word file are in twentieths of a point, so the width of 11906 is about 595
    // points, that of an A4 sheet.
    const Bytes a4 = docxtest::packageWithBody(
        R"(<w:p><w:r><w:t>Page</w:t></w:r></w:p>)"
        R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
        R"(<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="720" w:footer="720"/>)"
        R"(</w:sectPr>)");
    const QString path = file(QStringLiteral("ps.docx"),
                              QByteArray(reinterpret_cast<const char*>(a4.data()), qsizetype(a4.size())));
    DocumentWindow* window = openAndWait(path);
    ASSERT_TRUE(window);
    auto* page = window->findChild<PageSetupSectionBody*>();
    ASSERT_TRUE(page);
    page->refresh();
    ASSERT_EQ(page->sizeMenu()->currentText(), QStringLiteral("A4"));
    EXPECT_FALSE(window->isWindowModified());

    // Sends the signal that a pick from the menu gives, so the change goes through the section's
    // own handling.
    emit page->sizeMenu()->activated(page->sizeMenu()->findText(QStringLiteral("Letter")));
    ASSERT_TRUE(waitFor([&] { return window->isWindowModified(); }));
    QPointer<DocumentWindow> guard(window);
    window->close();
    QMessageBox* box = question();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->objectName(), QStringLiteral("saveChangesQuestion"));
    // The window may close only once the save has succeeded, so the file can be read as soon as
    // the guard is null.
    answer(QMessageBox::Save);
    ASSERT_TRUE(waitFor([&] { return guard.isNull(); }));
    const QByteArray saved = contents(path);
    // The saved bytes are read back by the parser and not compared as text. Letter is 8.5 by 11
    // inches, which at 72 points to the inch makes 612 by 792, and the small tolerance allows for
    // rounding in the file's units.
    const RichDocument read = DocxParser::parse(Bytes(saved.begin(), saved.end()));
    ASSERT_TRUE(read.pageSetup);
    EXPECT_NEAR(read.pageSetup->width, 612, 0.1);
    EXPECT_NEAR(read.pageSetup->height, 792, 0.1);
    // The page alone was changed, so the body must still be its one paragraph.
    EXPECT_EQ(read.paragraphs().size(), 1u);
}
