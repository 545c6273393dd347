/*
 * Checks how an editor window saves its document by itself, what its status label says meanwhile,
 * and which strips and dialogs appear. `FileWindow` joins a real file, a document and a view;
 * tests edit the text, fire the status and autosave timers by hand and move a clock of their own,
 * so little depends on real time. A tick hands the work to the view's `DocumentSaving`, whose
 * completion later settles the status. File savings finish on a worker thread and need
 * `finishSaves()` before results are read, while `HeldSaving` and `ScriptedSaving` let a test
 * choose when and how a save ends.
 */
#include "Window/AutoSave.h"

#include "../../../Shared/FormatKit/PackageBuilder.h"
#include "Document/DocumentFileIO.h"
#include "Document/WorkerThreads.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "TarnoEngine/DocxParser.h"
#include "Window/FileDocumentSaving.h"
#include "Window/ImportBanner.h"
#include "Window/NoticeStrip.h"
#include "Window/StatusBar.h"
#include "WindowTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <gtest/gtest.h>

#include <limits>

namespace tarno {
namespace {

using test::WindowHost;
namespace K = PreferenceKeys;

// Gives empty bytes when the file cannot be opened, so a missing file and an empty one look alike;
// tests that care compare with text that is not empty.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content, and the bytes are on disk once `file` goes out of scope. A failed
// `ASSERT_TRUE` leaves only this function: the caller goes on, with the failure recorded.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A window over a file opened from disk, saving through the window's own
// default, with a clock the test moves.
struct FileWindow
{
    // The order matters: the file must exist before the document reads it, and the saving must
    // exist before `show()`, as the hook hands it to the view. The hooks capture `this`, so the
    // object has to stay where it was built.
    explicit FileWindow(const QString& name, const QByteArray& contents,
                        std::map<QString, QVariant> prefs = {})
        : host(prefs)
    {
        filePath = host.path(name);
        writeAll(filePath, contents);
        host.document = std::make_shared<TarnoDocument>(ReadConfiguration::fromFile(filePath));
        saving = std::make_unique<FileDocumentSaving>(*host.document, filePath);
        host.beforeShow = [this](TarnoEditorView& view) {
            view.setDocumentSaving(saving.get());
            // Reads `now` on each call, so a test moves the time just by assigning to that member.
            view.autoSave().setClock([this] { return now; });
        };
        host.show();
    }

    TarnoEditorView& view() const { return *host.view; }
    AutoSave& autoSave() const { return host.view->autoSave(); }
    StatusBar& bar() const { return host.view->statusBar(); }

    // Appends through a text cursor at the end of the document, without key events, so it works
    // whether or not the window has the focus. Tests about where the keys go use `test::typeIn`
    // instead.
    void type(const QString& text) const
    {
        PageTextItem* page = view().pageView()->textItem();
        QTextCursor cursor = page->textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
        WindowHost::turns();
    }
    // The two timer bodies, each followed by the turn they queue for.
    void check() const
    {
        // Emits the timer's own signal, so whatever is connected runs at once, without the
        // interval passing. The `{}` fills in the private argument Qt gives this signal.
        autoSave().statusTimer().timeout({});
        WindowHost::turns(1);
    }
    void tick() const
    {
        // Returns without waiting for a save that went to a worker; a test that reads the file or
        // the final status calls `finishSaves()` next.
        autoSave().autoSaveTimer().timeout({});
        WindowHost::turns(1);
    }
    // Lets a save running on a worker finish and report back.
    static void finishSaves()
    {
        // The wait comes first: the worker has to be done before its report can be waiting for
        // this thread, and the turns then deliver it.
        WorkerThreads::waitForDone();
        WindowHost::turns();
    }

    WindowHost host;
    QString filePath;
    std::unique_ptr<FileDocumentSaving> saving;
    // A fixed start makes ages exact: moving it by 75 seconds is what the label sees, however long
    // the test itself takes.
    QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
};

// Saves through another saving, handing its completion to the test first.
class HeldSaving : public DocumentSaving
{
public:
    // Keeps references only, so both the inner saving and the slot for the completion must outlive
    // this object.
    HeldSaving(DocumentSaving& inner, Completion& held) : m_inner(inner), m_held(held) {}
    bool hasFile() const override { return m_inner.hasFile(); }
    bool needsNewName() const override { return m_inner.needsNewName(); }
    void save(Completion completion) override
    {
        // The inner saving gets an empty completion, so the file is written and nobody is told. By
        // the time this returns the bytes are on disk while the window still believes it is
        // saving, until the test calls the held completion.
        m_held = std::move(completion);
        m_inner.save({});
        FileWindow::finishSaves();
    }

private:
    DocumentSaving& m_inner;
    Completion& m_held;
};

// Answers each save and keep with the next outcome of its script, at once,
// counting what was asked of it; the file is never touched.
class ScriptedSaving : public DocumentSaving
{
public:
    bool hasFile() const override { return true; }
    bool needsNewName() const override { return false; }
    // An empty text means a save would lose nothing. The test changes `drops` between ticks to
    // switch the window between keeping aside and saving.
    QString fileContentASaveDrops() const override { return drops; }
    void save(Completion completion) override { answer(completion, saves); }
    void keepAside(Completion completion) override { answer(completion, keeps); }

    QString drops;
    // Used from the front, one for each save or keep, both drawing on the same list. Once it is
    // empty, each further request succeeds.
    std::vector<SaveOutcome> outcomes;
    int saves = 0;
    int keeps = 0;

private:
    // The outcome is copied before the erase, which would leave a reference dangling. The
    // completion runs last, when the count and the script have already moved on, so a new request
    // made from inside it gets the next outcome. It must be callable, as it is invoked unchecked.
    void answer(const Completion& completion, int& count)
    {
        ++count;
        const SaveOutcome outcome = outcomes.empty() ? SaveOutcome::succeeded() : outcomes.front();
        if (!outcomes.empty())
            outcomes.erase(outcomes.begin());
        completion(outcome);
    }
};

// Returns the first visible file dialog of the whole application, whichever window it belongs to,
// or null when there is none.
QFileDialog* openSaveDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Counting, where `openSaveDialog()` stops at the first, lets a test notice a second dialog opened
// over the first.
int openSaveDialogs()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QFileDialog*>(widget) && widget->isVisible())
            ++count;
    return count;
}

TEST(AutoSaveWindow, AnEditIsSavedThroughEditedSavingAndSaved)
{
    FileWindow window(QStringLiteral("notes.txt"), "one two three");
    StatusBar& bar = window.bar();
    EXPECT_EQ(bar.pageLabel().text(), QStringLiteral("Page 1 of 1"));
    EXPECT_EQ(bar.wordLabel().text(), QStringLiteral("3 words"));
    EXPECT_TRUE(bar.wordLabel().isVisible());
    EXPECT_EQ(window.autoSave().status(), SaveStatus::saved);
    EXPECT_EQ(bar.saveLabel().text(), QStringLiteral("Saved"));

    // Nothing changed: the tick saves nothing.
    window.tick();
    EXPECT_EQ(window.autoSave().status(), SaveStatus::saved);
    EXPECT_EQ(readAll(window.filePath), "one two three");

    window.type(QStringLiteral(" four"));
    // The status follows the edit at once, with no check in between.
    EXPECT_EQ(bar.saveLabel().text(), QStringLiteral("Edited"));
    // The count follows once the typing pauses.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.wordLabel().text() == QStringLiteral("4 words"); }));
    // The save's completion is held until the test lets it through.
    DocumentSaving::Completion held;
    // Takes the place of the window's saving for a single tick, so that the moment between writing
    // and reporting can be looked at.
    HeldSaving holder(*window.saving, held);
    window.view().setDocumentSaving(&holder);
    // Writes the text as far as " four" before it returns, but the completion sits in `held`,
    // which keeps the status at saving.
    window.tick();
    EXPECT_EQ(bar.saveLabel().text(), QStringLiteral("Saving..."));
    // An edit while saving does not turn the status to "Edited" yet.
    window.type(QStringLiteral(" five"));
    window.check();
    EXPECT_EQ(window.autoSave().status(), SaveStatus::saving);
    ASSERT_TRUE(held);
    // Reports success for the text that was written. " five" came after it, so the change count at
    // the save is behind the document's, and the status must not become saved.
    held(SaveOutcome::succeeded());
    // The holder is a local and is destroyed before the window, so the view must not keep pointing
    // to it; the next tick also needs a saving that reports back by itself.
    window.view().setDocumentSaving(window.saving.get());
    // What was written is older than the text: it reads as edited.
    EXPECT_EQ(bar.saveLabel().text(), QStringLiteral("Edited"));
    EXPECT_TRUE(readAll(window.filePath).startsWith("one two three four"));

    // Time alone changes nothing for an edited document: an age is shown only after a save that
    // covers the latest text.
    window.now = window.now.addSecs(75);
    window.check();
    EXPECT_EQ(bar.saveLabel().text(), QStringLiteral("Edited"));
    window.tick();
    FileWindow::finishSaves();
    EXPECT_EQ(readAll(window.filePath), "one two three four five");
    // 75 seconds hold one whole minute, hence "1 min ago".
    window.now = window.now.addSecs(75);
    window.check();
    EXPECT_EQ(bar.saveLabel().text(), QStringLiteral("Saved 1 min ago"));
}

TEST(AutoSaveWindow, AFailedSaveNeverShowsSavedReportsOnceAndIsRetried)
{
    FileWindow window(QStringLiteral("notes.txt"), "one");
    // The document's file now lies in a folder that does not exist yet.
    const QString folder = window.host.path(QStringLiteral("later"));
    const QString target = folder + QStringLiteral("/notes.txt");
    // The assignment destroys the saving the view still points to, so the new one is handed over
    // straight after, before anything can run a tick.
    window.saving = std::make_unique<FileDocumentSaving>(*window.host.document, target);
    window.view().setDocumentSaving(window.saving.get());
    QSignalSpy failures(&window.autoSave(), &AutoSave::saveFailed);

    window.type(QStringLiteral(" two"));
    // The text is typed once, before the loop. That the later rounds try again shows that a failed
    // save leaves the document unsaved, so each tick retries without a new edit.
    for (int attempt = 0; attempt < 3; ++attempt) {
        window.tick();
        FileWindow::finishSaves();
        EXPECT_EQ(window.autoSave().status(), SaveStatus::unsavedChanges);
        EXPECT_EQ(window.bar().saveLabel().text(), QStringLiteral("Edited"));
    }
    // Three failures with the same cause make one signal, and it carries a text for the user.
    EXPECT_EQ(failures.count(), 1);
    EXPECT_FALSE(failures.first().first().toString().isEmpty());

    // Removes the cause of the failure; the next tick then succeeds with no other action.
    ASSERT_TRUE(QDir().mkpath(folder));
    window.tick();
    FileWindow::finishSaves();
    EXPECT_EQ(window.autoSave().status(), SaveStatus::saved);
    EXPECT_EQ(readAll(target), "one two");
    // Equal counts mean that the save covered the last edit, which is how saved is told from
    // edited.
    EXPECT_EQ(window.autoSave().lastSavedChangeCount(), window.host.document->changeCount);
}

// Null stands both for no strip and for a strip without buttons, so callers check it before the
// first click.
QAbstractButton* offerButton(const TarnoEditorView& view)
{
    NoticeStrip* offer = view.saveOffer();
    return offer && !offer->buttons().isEmpty() ? offer->buttons().front() : nullptr;
}

// A tick never opens the save dialog of a document without a file: it
// offers a save once, in a strip that takes no keys, and only the strip's
// button opens the dialog.
TEST(AutoSaveWindow, ANewDocumentIsOfferedASaveOnceAndOnlyTheOfferOpensTheDialog)
{
    // A bare host has no file behind its document, which is why the status begins as "Not saved"
    // and not as "Saved".
    WindowHost host;
    TarnoEditorView& view = host.show();
    AutoSave& autoSave = view.autoSave();
    EXPECT_EQ(autoSave.status(), SaveStatus::notSaved);
    EXPECT_EQ(view.statusBar().saveLabel().text(), QStringLiteral("Not saved"));
    PageTextItem* page = view.pageView()->textItem();
    page->setFocus();
    // Sent to the window as keys, so the text arrives in the page only while the page has the
    // focus.
    test::typeIn(host.window(), QStringLiteral("draft"));
    WindowHost::turns();
    EXPECT_EQ(view.saveOffer(), nullptr);

    autoSave.tick();
    WindowHost::turns();
    EXPECT_EQ(openSaveDialogs(), 0);
    ASSERT_NE(view.saveOffer(), nullptr);
    EXPECT_TRUE(view.saveOffer()->isVisible());
    EXPECT_EQ(
        view.saveOffer()->messageLabel().text(),
        QStringLiteral("Save your document to enable autosave. Once saved, Tarno will keep it up to date "
                       "automatically."));
    ASSERT_NE(offerButton(view), nullptr);
    EXPECT_EQ(offerButton(view)->text(), QStringLiteral("Save..."));
    EXPECT_EQ(autoSave.status(), SaveStatus::unsavedChanges);
    EXPECT_EQ(view.statusBar().saveLabel().text(), QStringLiteral("Edited"));
    // The keys stay in the page, Space and Return included.
    test::typeIn(host.window(), QStringLiteral(" more"));
    QTest::keyClick(host.window(), Qt::Key_Return);
    WindowHost::turns();
    // The space and the line break are in the text, so neither key pressed the strip's button.
    EXPECT_EQ(page->document()->toPlainText(), QStringLiteral("draft more\n"));

    // Offered once: later ticks after later edits leave the one strip.
    NoticeStrip* const offer = view.saveOffer();
    autoSave.tick();
    WindowHost::turns();
    EXPECT_EQ(openSaveDialogs(), 0);
    EXPECT_EQ(view.saveOffer(), offer);
    EXPECT_EQ(view.findChildren<NoticeStrip*>().size(), 1);

    offerButton(view)->click();
    WindowHost::turns();
    ASSERT_EQ(openSaveDialogs(), 1);
    // Turning the dialog down must cost nothing: the text still counts as unsaved and the strip
    // stays, so the button can be used again below.
    openSaveDialog()->reject();
    WindowHost::turns();
    EXPECT_EQ(autoSave.status(), SaveStatus::unsavedChanges);
    ASSERT_NE(view.saveOffer(), nullptr);

    // Saved under a name: the offer has done its work and goes.
    offerButton(view)->click();
    WindowHost::turns();
    ASSERT_EQ(openSaveDialogs(), 1);
    const QString target = host.path(QStringLiteral("draft.docx"));
    // The name typed next has no folder, so the dialog is pointed to the one in which `target` is
    // expected.
    openSaveDialog()->setDirectory(host.path(QString()));
    // Typed as the user does: selectFile() leaves a focused name field alone.
    openSaveDialog()
        ->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
        ->setText(QStringLiteral("draft.docx"));
    // `accept()` is protected in `QFileDialog`, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(openSaveDialog(), "accept");
    WorkerThreads::waitForDone();
    WindowHost::turns();
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(autoSave.status(), SaveStatus::saved);
    EXPECT_TRUE(QTest::qWaitFor([&view] { return view.saveOffer() == nullptr; }));
    host.prefs.reset(); // writes the settings file out
    // That the offer was made is not written to the preferences.
    EXPECT_FALSE(readAll(host.path(QStringLiteral("prefs.ini"))).contains("autosavePromptShown"));
}

// A name typed without an extension is saved as Word: the dialog asks about
// the Word file it would replace, and No leaves that file as it was.
TEST(AutoSaveWindow, TheSaveDialogAsksBeforeReplacingTheFileItWrites)
{
    WindowHost host;
    TarnoEditorView& view = host.show();
    const QString target = host.path(QStringLiteral("draft.docx"));
    writeAll(target, "theirs");
    view.autoSave().saveAsNow();
    WindowHost::turns();
    QFileDialog* dialog = openSaveDialog();
    ASSERT_TRUE(dialog);
    dialog->setDirectory(host.path(QString()));
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(field);
    // No comes first because it leaves the dialog open, so the same dialog can be accepted a
    // second time with Yes.
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        field->setText(QStringLiteral("draft"));
        QString asked;
        // `accept()` does not return while the question is open, so the answer has to come from a
        // timer that fires inside that wait.
        QTimer answering;
        QObject::connect(&answering, &QTimer::timeout, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) {
                    asked = box->text();
                    box->button(answer)->click();
                }
            }
        });
        // Repeats every 10 ms, since the first firings may come before the box is visible. It is
        // stopped after `accept()` so that it cannot press a button in a later box.
        answering.start(10);
        QMetaObject::invokeMethod(dialog, "accept");
        answering.stop();
        WorkerThreads::waitForDone();
        WindowHost::turns();
        // The field says "draft", yet the question names "draft.docx": the extension is added
        // before looking for a file to replace. `asked` is new in each round, so both answers were
        // given to a question really shown.
        EXPECT_EQ(asked.toStdString(), "draft.docx already exists.\nDo you want to replace it?");
        if (answer == QMessageBox::No) {
            EXPECT_EQ(readAll(target), "theirs");
            ASSERT_EQ(openSaveDialog(), dialog);
        }
    }
    // A DOCX file is a ZIP archive, and those begin with "PK"; the earlier content "theirs" is
    // gone.
    EXPECT_TRUE(readAll(target).startsWith("PK"));
    EXPECT_EQ(view.autoSave().status(), SaveStatus::saved);
}

TEST(AutoSaveWindow, AnImportedHtmlFileIsNeverWrittenOverAndShowsItsBanner)
{
    const QByteArray html = "<html><body><p>Hello <b>web</b></p></body></html>";
    FileWindow window(QStringLiteral("page.html"), html);
    ASSERT_EQ(window.host.document->importedFrom, QStringLiteral("HTML"));
    TarnoEditorView& view = window.view();
    ChromeSlot& bannerSlot = window.host.slot(TarnoEditorView::Slot::importBanner);
    EXPECT_TRUE(bannerSlot.isRevealed());
    EXPECT_EQ(view.importBanner().sourceLabel().text(), QStringLiteral("Imported from HTML"));
    EXPECT_EQ(view.importBanner().adviceLabel().text(),
              QStringLiteral("Save as DOCX, Markdown, RTF, or ODT to keep formatting"));

    window.type(QStringLiteral(" again"));
    // Closing the banner is not an edit, so the change count and the status are noted here and
    // compared after the click.
    const qint64 changes = window.host.document->changeCount;
    const SaveStatus status = window.autoSave().status();
    view.importBanner().closeButton().click();
    WindowHost::turns();
    EXPECT_FALSE(bannerSlot.isRevealed());
    EXPECT_EQ(window.host.document->changeCount, changes);
    EXPECT_EQ(window.autoSave().status(), status);

    // The document has edits and came from a file on disk, but a tick treats it like one without a
    // file: it offers a save and writes nothing.
    window.tick();
    EXPECT_EQ(openSaveDialogs(), 0);
    ASSERT_NE(offerButton(view), nullptr);
    offerButton(view)->click();
    WindowHost::turns();
    EXPECT_EQ(openSaveDialogs(), 1);
    if (QFileDialog* dialog = openSaveDialog())
        dialog->reject();
    WindowHost::turns();
    // After the dialog was turned down, another tick neither opens it again nor touches the HTML
    // file.
    window.tick();
    FileWindow::finishSaves();
    EXPECT_EQ(openSaveDialogs(), 0);
    EXPECT_EQ(readAll(window.filePath), html);
}

TEST(AutoSaveWindow, ADocxFileShowsNoBannerAndNoGap)
{
    Paragraph paragraph;
    paragraph.runs.push_back(TextRun{.text = "Written elsewhere"});
    // The bytes come from the engine's own writer, so the file is a DOCX with plain text and
    // nothing that would need a notice.
    const Bytes docx = DocxParser::writeToData(RichDocument::fromParagraphs({paragraph}));
    FileWindow window(QStringLiteral("report.docx"),
                      QByteArray(reinterpret_cast<const char*>(docx.data()), qsizetype(docx.size())));
    ASSERT_FALSE(window.host.document->importedFrom.has_value());
    ASSERT_TRUE(window.view().pageView()->document()->toPlainText().startsWith(u"Written elsewhere"));
    ChromeSlot& bannerSlot = window.host.slot(TarnoEditorView::Slot::importBanner);
    EXPECT_FALSE(bannerSlot.isRevealed());
    EXPECT_FALSE(bannerSlot.isVisible());
    const ChromeSlot& formatBar = window.host.slot(TarnoEditorView::Slot::formatBar);
    // A hidden slot must also take no height: the page area starts exactly where the format bar
    // ends.
    EXPECT_EQ(window.view().pageArea().y(), formatBar.y() + formatBar.height());
}

TEST(AutoSaveWindow, ADocxWithTrackedChangesSaysTheyAreShownAcceptedAndWhatASaveDrops)
{
    // One paragraph has a plain run, an inserted run and a deleted one; the next holds an embedded
    // object. With the changes accepted the first reads "Kept added", since the insertion stays
    // and the deletion goes. `xml:space="preserve"` keeps the space between the two words.
    const std::string body =
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
        R"(xmlns:o="urn:schemas-microsoft-com:office:office"><w:body><w:p>)"
        R"(<w:r><w:t xml:space="preserve">Kept </w:t></w:r><w:ins w:id="1"><w:r><w:t>added</w:t></w:r></w:ins>)"
        R"(<w:del w:id="2"><w:r><w:delText>removed</w:delText></w:r></w:del></w:p>)"
        R"(<w:p><w:r><w:object><o:OLEObject Type="Embed" ProgID="Excel.Sheet.12" r:id="rId9"/></w:object></w:r>)"
        R"(</w:p></w:body></w:document>)";
    const Bytes docx = fixture::makePackage({{"word/document.xml", body}});
    FileWindow window(QStringLiteral("review.docx"),
                      QByteArray(reinterpret_cast<const char*>(docx.data()), qsizetype(docx.size())));
    EXPECT_TRUE(window.view().pageView()->document()->toPlainText().startsWith(u"Kept added\n"));
    EXPECT_TRUE(window.host.slot(TarnoEditorView::Slot::importBanner).isRevealed());
    // `isVisibleTo` asks whether the label itself is hidden within the banner, whatever the state
    // of the windows above it. A DOCX is not an import, so there is no source to name.
    EXPECT_FALSE(window.view().importBanner().sourceLabel().isVisibleTo(&window.view().importBanner()));
    // The two notices share one label. The count is of the single `w:object` in the body.
    EXPECT_EQ(window.view().importBanner().adviceLabel().text(),
              QStringLiteral("Tracked changes are shown accepted; saving keeps them accepted. "
                             "Saving does not keep 1 embedded object"));
}

TEST(AutoSaveWindow, AnOpenedMarkdownFileCountsItsWordsNotItsMarkup)
{
    // Counted are Title, one, two and three; the heading mark, the asterisks and the list dash are
    // not words.
    FileWindow window(QStringLiteral("notes.md"), "# Title\n\n*one* two\n\n- three\n");
    EXPECT_EQ(window.host.state().wordCount(), 4);
}

TEST(AutoSaveWindow, TheIntervalFollowsThePreferenceAtOnce)
{
    // A stored 0 does not turn autosave off: the timer runs at the lowest interval, 5000 ms.
    FileWindow window(QStringLiteral("notes.txt"), "one", {{K::autoSaveInterval, 0}});
    QTimer& timer = window.autoSave().autoSaveTimer();
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 5000);
    EXPECT_EQ(window.autoSave().statusTimer().interval(), 2000);
    // Seconds are stored and milliseconds expected. 2 is raised to the minimum of 5, 5 is that
    // minimum, 45 passes through as 45000, and a value that is not a number falls back to 30
    // seconds.
    const struct
    {
        QVariant stored;
        int ms;
    } rows[] = {{2, 5000}, {45, 45000}, {5, 5000}, {std::numeric_limits<double>::quiet_NaN(), 30000}};
    for (const auto& row : rows) {
        // Nothing is processed between the change and the checks, so the timer has to take the new
        // interval within this call.
        window.host.prefs->setValue(QLatin1String(K::autoSaveInterval), row.stored);
        EXPECT_TRUE(timer.isActive());
        EXPECT_EQ(timer.interval(), row.ms);
    }
}

TEST(AutoSaveWindow, TwoWindowsSaveTheirOwnDocuments)
{
    FileWindow first(QStringLiteral("a.txt"), "first");
    FileWindow second(QStringLiteral("b.txt"), "second");
    first.type(QStringLiteral(" edit"));
    first.tick();
    // The second window has no edits, so its tick writes nothing; both timers are fired before the
    // wait to show that one window's save does not reach the other's file.
    second.tick();
    FileWindow::finishSaves();
    EXPECT_EQ(readAll(first.filePath), "first edit");
    EXPECT_EQ(readAll(second.filePath), "second");
    EXPECT_EQ(first.autoSave().status(), SaveStatus::saved);
    EXPECT_EQ(second.autoSave().status(), SaveStatus::saved);
}

TEST(AutoSaveWindow, ClosingStopsTheTimersAndDropsAPendingCompletion)
{
    FileWindow window(QStringLiteral("notes.txt"), "one");
    window.type(QStringLiteral(" two"));
    // Leaves a save under way on a worker, whose report is still to come when the window closes.
    window.tick();
    window.view().close();
    WindowHost::turns();
    EXPECT_FALSE(window.autoSave().autoSaveTimer().isActive());
    EXPECT_FALSE(window.autoSave().statusTimer().isActive());
    // Lets the worker finish and gives its report the chance to arrive. The status still reads
    // saving afterwards, which shows that a closed window no longer acts on it.
    FileWindow::finishSaves();
    EXPECT_EQ(window.autoSave().status(), SaveStatus::saving);
}

TEST(AutoSaveWindow, ASaveMadeElsewhereCountsAsSaved)
{
    FileWindow window(QStringLiteral("notes.txt"), "one");
    window.type(QStringLiteral(" two"));
    window.check();
    EXPECT_EQ(window.autoSave().status(), SaveStatus::unsavedChanges);
    // Takes the change count that is already on disk. As it equals the document's current one, no
    // edit is outstanding, and the label changes without a status check.
    window.autoSave().recordSave(window.host.document->changeCount);
    EXPECT_EQ(window.bar().saveLabel().text(), QStringLiteral("Saved just now"));
    window.check();
    EXPECT_EQ(window.autoSave().status(), SaveStatus::saved);
}

// While the file holds what a save would drop, a tick keeps the edits aside
// and never saves; the status says so until the next edit, which reads
// "Edited" until the next tick keeps it. Once nothing would be dropped (the
// user saved), ticks save again.
TEST(AutoSaveWindow, AFileHoldingWhatASaveDropsIsKeptAsideNotSaved)
{
    FileWindow window(QStringLiteral("notes.txt"), "one");
    ScriptedSaving saving;
    // Any text that is not empty makes ticks call `keepAside()` in place of `save()`; the same
    // text opens the label's tooltip.
    saving.drops = QStringLiteral("Saving does not keep embedded objects");
    window.view().setDocumentSaving(&saving);
    StatusBar& bar = window.bar();

    window.type(QStringLiteral(" two"));
    window.tick();
    EXPECT_EQ(saving.keeps, 1);
    EXPECT_EQ(bar.saveLabel().text(), QStringLiteral("Changes kept; file not overwritten"));
    EXPECT_TRUE(bar.saveLabel().toolTip().startsWith(saving.drops));
    window.check();
    // No edit since the last keep, so this tick has nothing to do and the count stays at 1.
    window.tick();
    EXPECT_EQ(bar.saveLabel().text(), QStringLiteral("Changes kept; file not overwritten"));
    EXPECT_EQ(saving.keeps, 1);

    window.type(QStringLiteral(" three"));
    window.check();
    EXPECT_EQ(bar.saveLabel().text(), QStringLiteral("Edited"));
    window.tick();
    // A new edit is kept again, while `saves` is still 0: the kept state never turns into a save
    // by itself.
    EXPECT_EQ(saving.keeps, 2);
    EXPECT_EQ(saving.saves, 0);
    EXPECT_EQ(readAll(window.filePath), "one");

    // The window asks for this text anew, so clearing it is enough for the next tick to save.
    saving.drops.clear();
    window.type(QStringLiteral(" four"));
    window.tick();
    EXPECT_EQ(saving.saves, 1);
    EXPECT_EQ(bar.saveLabel().text(), QStringLiteral("Saved just now"));
    // `saving` is declared after the window and destroyed before it, so the view has to let go of
    // it first.
    window.view().setDocumentSaving(nullptr);
}

// A failing autosave is reported once for each cause in a row, in a strip
// of the window that keeps its detail current; a success takes it away.
TEST(AutoSaveWindow, FailuresAreReportedOncePerCauseInAStrip)
{
    FileWindow window(QStringLiteral("notes.txt"), "one");
    ScriptedSaving saving;
    const SaveOutcome full = SaveOutcome::failed(QStringLiteral("The disk is full."));
    const SaveOutcome readOnly = SaveOutcome::failed(QStringLiteral("The disk is read-only."));
    // One outcome for each round below. Reported are the first full disk, the change to read-only
    // and the full disk after the success, which makes 3 signals for 5 failures.
    saving.outcomes = {full, full, readOnly, readOnly, SaveOutcome::succeeded(), full};
    window.view().setDocumentSaving(&saving);
    QSignalSpy failures(&window.autoSave(), &AutoSave::saveFailed);

    const auto strip = [&] { return window.view().saveFailure(); };
    // The text expected in the strip after each round; the null entry marks the round that
    // succeeds and leaves no strip.
    const char* const details[] = {
        "The disk is full.", "The disk is full.", "The disk is read-only.", "The disk is read-only.", nullptr,
        "The disk is full."};
    for (const char* detail : details) {
        SCOPED_TRACE(detail ? detail : "saved");
        // An edit in each round gives each tick something to save, also after the success.
        window.type(QStringLiteral(" more"));
        window.tick();
        WindowHost::turns();
        if (!detail) {
            EXPECT_EQ(strip(), nullptr);
            continue;
        }
        ASSERT_NE(strip(), nullptr);
        EXPECT_EQ(strip()->detailLabel().text(), QString::fromLatin1(detail));
        // A repeated failure reuses the strip in place, so they do not pile up.
        EXPECT_EQ(window.view().findChildren<NoticeStrip*>().size(), 1);
    }
    ASSERT_EQ(failures.count(), 3);
    // The second signal belongs to the third round, the first with a new cause; the repeat in the
    // second round sent none.
    EXPECT_EQ(failures.at(1).at(0).toString(), QStringLiteral("The disk is read-only."));
    // Failures hold nothing back: each of the six ticks led to one save.
    EXPECT_EQ(saving.saves, 6);
    window.view().setDocumentSaving(nullptr);
}

} // namespace
} // namespace tarno
