/*
 * Checks what the save, export and open dialogs show and where they start. The first tests build a
 * QFileDialog by hand, hang the notes on it and drive it by signals and typed names, with no app
 * running. The fixture tests start the app, trigger items of the File menu and examine the dialog
 * that comes up. There, a dialog has to be closed and the event loop turned before the next
 * command, because the helper that finds it accepts exactly one visible dialog.
 */
#include "ShellTestSupport.h"

#include "../Document/ShapesDocx.h"

#include "Document/WorkerThreads.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Shell/SaveDialogNotes.h"
#include "Window/TarnoEditorView.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tarno;

// The note is looked up by the filter's title alone, so no dialog is needed here; a type that
// loses nothing gives nullopt rather than an empty string.
TEST(SaveDialogNotes, NoteForEachFormat)
{
    struct Case
    {
        const char* title;
        const char* startsWith; // nullptr: no note
    };
    // Titles come with and without the asterisk, and both forms have to be recognised. The .doc
    // and .docx rows guard against a loose match: ".docx" contains ".doc", yet Word Document must
    // get no note.
    const Case cases[] = {
        {"Plain Text (*.txt)", "Warning: Plain text"}, {"Markdown (*.md)", "Note: Markdown"},
        {"Rich Text (*.rtf)", "Warning: RTF"},         {"Word 97-2004 (*.doc)", "Note: Word 97-2004"},
        {"Word 97-2004 (.doc)", "Note: Word 97-2004"}, {"Word Document (.docx)", nullptr},
        {"Word Document (*.docx)", nullptr},           {"OpenDocument (*.odt)", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::optional<QString> note = updateDowngradeLabel(QString::fromLatin1(c.title));
        // Stops the test on a mismatch, so below this line a note that is present also has a
        // non-null startsWith to compare with.
        ASSERT_EQ(note.has_value(), c.startsWith != nullptr);
        if (note)
            EXPECT_TRUE(note->startsWith(QLatin1String(c.startsWith))) << qPrintable(*note);
    }
    // RTF keeps pictures, headers and footers, notes, comments and each
    // section's layout: the note names only what it still loses.
    const QString rtf = updateDowngradeLabel(QStringLiteral("Rich Text (*.rtf)")).value_or(QString());
    // The words are in the singular and compared without case, so "Images" or "Footnotes" in the
    // note would be caught too.
    for (const char* kept : {"image", "header", "footer", "footnote", "comment", "section"})
        EXPECT_FALSE(rtf.contains(QLatin1String(kept), Qt::CaseInsensitive)) << kept;
    // This also catches a missing note: value_or makes that an empty string, which would pass the
    // whole loop above.
    EXPECT_TRUE(rtf.contains(QLatin1String("formulas")));
}

TEST(SaveDialogNotes, UntitledMessageAndNoteFollowTheType)
{
    struct Case
    {
        const char* name;
        bool message;
    };
    // The message is tied to the name a new document gets, capital included: "Untitled 2" has it,
    // while "untitled notes", a name somebody could have typed, and an empty name do not.
    const Case cases[] = {{"Untitled 2", true}, {"untitled notes", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFileDialog dialog;
        // The labels are child widgets of the dialog, and a native dialog would not show them.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(
            {QStringLiteral("Word Document (*.docx)"), QStringLiteral("Plain Text (*.txt)")});
        addSaveDialogNotes(dialog, QString::fromLatin1(c.name));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("untitledMessage")) != nullptr, c.message);
        auto* note = dialog.findChild<QLabel*>(QStringLiteral("downgradeNote"));
        // The label has to exist even while there is nothing to say; later changes of type only
        // show or hide it.
        ASSERT_TRUE(note);
        // A child of a hidden dialog is never visible, so the dialog must be shown first or the
        // isVisible checks would say nothing about the note.
        dialog.show();
        EXPECT_FALSE(note->isVisible());
        dialog.selectNameFilter(QStringLiteral("Plain Text (*.txt)"));
        // Choosing a filter from code does not send filterSelected, which Qt emits when the user
        // picks one, so the test sends it itself.
        emit dialog.filterSelected(QStringLiteral("Plain Text (*.txt)"));
        EXPECT_TRUE(note->isVisible());
        EXPECT_TRUE(note->text().startsWith(QLatin1String("Warning: Plain text")));
        // Only the signal is sent this time, and the dialog's own selection stays on Plain Text:
        // the note has to go by the filter the signal carries.
        emit dialog.filterSelected(QStringLiteral("Word Document (*.docx)"));
        EXPECT_FALSE(note->isVisible());
    }
}

// What the document itself would lose in a type follows that type's note.
TEST(SaveDialogNotes, TheNoteNamesWhatTheDocumentLosesInTheType)
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QString word97 = QStringLiteral("Word 97-2004 (*.doc)");
    dialog.setNameFilters({QStringLiteral("Word Document (*.docx)"), word97});
    // The callback is given the full filter string and returns the sentence to add, or an empty
    // string when the document loses nothing in that type. It holds its own copy of word97, so it
    // does not depend on the local variable.
    addSaveDialogNotes(dialog, QStringLiteral("essay"), [word97](const QString& filter) {
        return filter == word97 ? QStringLiteral("It loses the IF field's text.") : QString();
    });
    auto* note = dialog.findChild<QLabel*>(QStringLiteral("downgradeNote"));
    ASSERT_TRUE(note);
    dialog.show();
    // Word Document has no general note and the callback returns nothing for it, so the label
    // stays hidden.
    EXPECT_FALSE(note->isVisible());
    dialog.selectNameFilter(word97);
    emit dialog.filterSelected(word97);
    EXPECT_TRUE(note->isVisible());
    // The type's general note comes first, then one space, then the callback's sentence.
    EXPECT_EQ(note->text(), *updateDowngradeLabel(word97) + QStringLiteral(" It loses the IF field's text."));
}

// A name typed with another type's extension is written as that type: the
// note speaks of it, not of the type chosen in the list.
TEST(SaveDialogNotes, TheNoteFollowsTheExtensionTyped)
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("Word Document (*.docx)"),
                           QStringLiteral("Markdown (*.md *.markdown)"),
                           QStringLiteral("Plain Text (*.txt)")});
    addSaveDialogNotes(dialog, QStringLiteral("essay"));
    auto* note = dialog.findChild<QLabel*>(QStringLiteral("downgradeNote"));
    ASSERT_TRUE(note);
    dialog.show();
    // The list stays on Word Document throughout, so a note can only come from the typed
    // extension. "essay.TXT" shows that case is ignored, and "essay.markdown" that a filter's
    // second pattern counts. "essay.v2" ends in nothing the filters list, so the chosen type
    // decides, and that has no note.
    const struct
    {
        const char* typed;
        const char* startsWith; // nullptr: no note
    } cases[] = {{"essay.md", "Note: Markdown"},
                 {"essay.markdown", "Note: Markdown"},
                 {"essay.TXT", "Warning: Plain text"},
                 {"essay.docx", nullptr},
                 {"essay.v2", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Puts the name in the name field, and no signal is sent by hand: the note has to notice
        // the change of name itself. Since one dialog serves all the rows, "essay.docx" also
        // checks that the note left by "essay.TXT" goes away.
        dialog.selectFile(QString::fromLatin1(c.typed));
        EXPECT_EQ(note->isVisible(), c.startsWith != nullptr);
        if (c.startsWith) {
            EXPECT_TRUE(note->text().startsWith(QLatin1String(c.startsWith))) << qPrintable(note->text());
        }
    }
}

namespace {

// Runs the commands through the real menus, so the tests cover the dialogs as the app sets them
// up.
class SaveDialogs : public tarno::test::ShellFixture
{
protected:
    // Triggers the File menu item whose text is exactly `item`, dots included, and returns the
    // dialog it opened. The result is null when no dialog is visible or more than one is, so a
    // dialog left open by an earlier step makes the next call fail.
    QFileDialog* dialogAfter(tarno::DocumentWindow* window, const char* item)
    {
        // The export commands work on the text that has the focus in the
        // key window, which a closed dialog does not give back offscreen.
        window->activateWindow();
        // The outcome is deliberately not checked here; a command that did not work shows up as a
        // null dialog, which the callers test for.
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(window);
        window->findChild<tarno::TarnoEditorView*>()->pageView()->textItem()->setFocus();
        for (QAction* menu : window->menuBar()->actions()) {
            if (tarno::test::shownTitle(menu) != QLatin1String("File"))
                continue;
            for (QAction* action : menu->menu()->actions()) {
                if (action->text() == QLatin1String(item))
                    action->trigger();
            }
        }
        tarno::test::turns();
        const QList<QFileDialog*> dialogs = tarno::test::visibleWindows<QFileDialog>();
        return dialogs.size() == 1 ? dialogs.front() : nullptr;
    }

    // Types `name` into the dialog's name field and presses Return, as the
    // user does; a question that comes up is answered with `answer`.
    // Returns the question, empty when none was asked.
    static QString returnWith(QFileDialog& dialog, const QString& name, QMessageBox::StandardButton answer)
    {
        // This is the object name Qt gives the name field of its own, non-native file dialog.
        auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!field)
            return QStringLiteral("no name field");
        field->setFocus();
        // The dialog may already suggest a name; selecting it makes the keystrokes replace it
        // instead of adding to it.
        field->selectAll();
        QTest::keyClicks(field, name);
        QString asked;
        QTimer answering;
        // The question runs its own event loop inside the Return key press below, so that call
        // does not come back until the question is answered. The timer fires within that loop and
        // clicks the button, which is why it has to be started before Return is sent.
        QObject::connect(&answering, &QTimer::timeout, [&] {
            for (QMessageBox* box : tarno::test::visibleWindows<QMessageBox>()) {
                asked = box->text();
                box->button(answer)->click();
            }
        });
        answering.start(10);
        QTest::keyClick(field, Qt::Key_Return);
        answering.stop();
        tarno::test::turns();
        return asked;
    }

    // A file that cannot be opened reads as empty, so a caller that cares about the difference has
    // to check for emptiness as well.
    static QByteArray contents(const QString& path)
    {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(SaveDialogs, OnlyTheDocumentsSaveDialogTakesTheNotes)
{
    start();
    tarno::DocumentWindow* window = app->documents().newDocument();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    {
        SCOPED_TRACE("Save As of an untitled document");
        QFileDialog* dialog = dialogAfter(window, "Save As...");
        ASSERT_TRUE(dialog);
        // Cuts each filter at " (", so "Word Document (*.docx)" becomes "Word Document"; the
        // comparison below then covers the types offered and their order, not their patterns.
        QStringList filters = dialog->nameFilters();
        for (QString& filter : filters)
            filter = filter.section(QLatin1String(" ("), 0, 0);
        EXPECT_EQ(filters, QStringList({"Word Document", "Word 97-2004", "OpenDocument", "Rich Text",
                                        "Markdown", "Plain Text"}));
        EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("untitledMessage")));
        EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("downgradeNote")));
        dialog->reject();
        tarno::test::turns();
    }
    for (const char* item : {"Export as PDF...", "Export as HTML..."}) {
        SCOPED_TRACE(item);
        QFileDialog* dialog = dialogAfter(window, item);
        ASSERT_TRUE(dialog);
        // Taking off the three dots of the menu item leaves the expected title: "Export as PDF..."
        // gives "Export as PDF".
        EXPECT_EQ(dialog->windowTitle(), QString::fromLatin1(item).chopped(3));
        EXPECT_FALSE(dialog->findChild<QLabel*>(QStringLiteral("untitledMessage")));
        EXPECT_FALSE(dialog->findChild<QLabel*>(QStringLiteral("downgradeNote")));
        dialog->reject();
        tarno::test::turns();
    }
}

TEST_F(SaveDialogs, DialogsOpenInTheDocumentsFolderOrBesideTheDocument)
{
    // The tests run from the build folder, which no dialog may start in.
    const QString documents = dir.filePath(QStringLiteral("My Documents"));
    // On Linux, Qt looks up the documents folder in this file, so writing it points the app at a
    // folder inside the test's own directory.
    const QString userDirs = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs");
    QDir().mkpath(QFileInfo(userDirs).absolutePath());
    {
        QFile out(userDirs);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("XDG_DOCUMENTS_DIR=\"" + documents.toUtf8() + "\"\n");
    }
    // A failed ASSERT returns from the test at once; the guard removes the file in that case too,
    // so that later tests do not pick up this documents folder.
    const auto removeUserDirs = qScopeGuard([&] { QFile::remove(userDirs); });
    ASSERT_TRUE(QDir().mkpath(documents));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString saved = elsewhere + QStringLiteral("/notes.md");
    {
        QFile out(saved);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("Saved words\n");
    }

    start();
    tarno::DocumentWindow* untitled = app->documents().newDocument();
    app->documents().openFiles({saved});
    ASSERT_TRUE(tarno::test::waitFor([&] { return app->documents().windows().size() == 2; }));
    tarno::DocumentWindow* opened = nullptr;
    // The opened file's window is found by ruling out the untitled one, so the order of the list
    // does not matter.
    for (tarno::DocumentWindow* window : app->documents().windows()) {
        if (window != untitled)
            opened = window;
    }
    ASSERT_TRUE(opened);

    // Gives a readable text instead of a path when no dialog came up, so the failed comparison
    // says so and the test goes on with the other items.
    const auto folderAfter = [&](tarno::DocumentWindow* window, const char* item) {
        QFileDialog* dialog = dialogAfter(window, item);
        if (!dialog)
            return QStringLiteral("no dialog");
        const QString folder = dialog->directory().absolutePath();
        dialog->reject();
        tarno::test::turns();
        return folder;
    };
    for (const char* item : {"Save As...", "Export as PDF...", "Export as HTML..."}) {
        SCOPED_TRACE(item);
        EXPECT_EQ(folderAfter(untitled, item), documents);
        EXPECT_EQ(folderAfter(opened, item), elsewhere);
    }
    {
        SCOPED_TRACE("Open");
        // The Open dialog is expected in the documents folder even though notes.md from the other
        // folder is open.
        app->documents().showOpenDialog({});
        tarno::test::turns();
        const QList<QFileDialog*> dialogs = tarno::test::visibleWindows<QFileDialog>();
        ASSERT_EQ(dialogs.size(), 1);
        EXPECT_EQ(dialogs.front()->directory().absolutePath(), documents);
        dialogs.front()->reject();
        tarno::test::turns();
    }
    // Without a documents folder, the home folder.
    ASSERT_TRUE(QDir(documents).removeRecursively());
    // The settings file still names the removed folder, so being configured is not enough: it has
    // to exist. The same window was given that folder above, so the choice has to be made anew for
    // each dialog.
    EXPECT_EQ(folderAfter(untitled, "Save As..."), QDir::homePath());
}

// The shapes a DOCX brought are written back by a DOCX save alone: Save As
// names them under every other type, after what the type loses in general.
TEST_F(SaveDialogs, SaveAsNamesTheShapesTheChosenTypeLeavesOut)
{
    const tarno::Bytes docx = tarno::test::docxWithShapes();
    const QString path = file(QStringLiteral("shapes.docx"),
                              QByteArray(reinterpret_cast<const char*>(docx.data()), qsizetype(docx.size())));
    start();
    app->documents().openFiles({path});
    ASSERT_TRUE(tarno::test::waitFor([&] { return app->documents().windows().size() == 1; }));
    QFileDialog* dialog = dialogAfter(app->documents().windows().front(), "Save As...");
    ASSERT_TRUE(dialog);
    auto* note = dialog->findChild<QLabel*>(QStringLiteral("downgradeNote"));
    ASSERT_TRUE(note);
    const QString shapes = QStringLiteral("This document's 1 piece of shaped text, 1 text box frame (its "
                                          "text stays), and 1 drawing will be left out.");
    // OpenDocument has no general note, so the shapes sentence gets a "Note: " of its own; Rich
    // Text has one, and the sentence follows it. Word 97-2004 is expected to show its general note
    // alone, without the shapes.
    const struct
    {
        const char* type;
        QString note; // empty: none
    } cases[] = {
        {"Word Document", {}},
        {"OpenDocument", QStringLiteral("Note: ") + shapes},
        {"Rich Text", QStringLiteral("Warning: RTF may lose formulas. ") + shapes},
        {"Word 97-2004",
         QStringLiteral("Note: Word 97-2004 format has limited support for modern features.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const QStringList filters = dialog->nameFilters();
        // Matches the type's name up to its bracket, so the table need not repeat the patterns.
        const auto filter = std::find_if(filters.begin(), filters.end(), [&](const QString& f) {
            return f.startsWith(QLatin1String(c.type) + QLatin1String(" ("));
        });
        ASSERT_NE(filter, filters.end());
        dialog->selectNameFilter(*filter);
        emit dialog->filterSelected(*filter);
        EXPECT_EQ(note->isVisible(), !c.note.isEmpty());
        if (!c.note.isEmpty()) {
            EXPECT_EQ(note->text(), c.note);
        }
    }
    dialog->reject();
    tarno::test::turns();
}

// A save or export panel asks before it replaces a file under the name it
// writes, which may be the name typed with the type's extension added or
// put in place of another document extension ("pp.txt" exported as PDF is
// "pp.pdf"); No leaves the file as it was and the panel open for another
// name.
TEST_F(SaveDialogs, TheNameWrittenIsTheNameAskedAbout)
{
    // "vic5" gets the chosen type's extension. "victim.html" under Word Document has a known
    // document extension replaced, giving "victim.docx", while "pp.v2" ends in no document
    // extension and keeps it, giving "pp.v2.pdf". "pp.htm" already is an HTML name and stays as
    // typed.
    const struct
    {
        const char* item;
        const char* type; // the type chosen in the list; empty: the panel's only one
        const char* typed;
        const char* written;
    } cases[] = {
        {"Save As...", "Word Document", "vic", "vic.docx"},
        {"Save As...", "Word Document", "victim.html", "victim.docx"},
        {"Save As...", "Rich Text", "vic5", "vic5.rtf"},
        {"Save As...", "Word Document", "vic3.docx", "vic3.docx"},
        {"Export as PDF...", "", "pp", "pp.pdf"},
        {"Export as PDF...", "", "pp.txt", "pp.pdf"},
        {"Export as PDF...", "", "pp.docx", "pp.pdf"},
        {"Export as PDF...", "", "pp.v2", "pp.v2.pdf"},
        {"Export as HTML...", "", "pp.txt", "pp.html"},
        {"Export as HTML...", "", "pp.htm", "pp.htm"},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QByteArray theirs = "another document\n";
        // The file is put back for each case, since several rows write to the same name and the
        // one before has already replaced pp.pdf.
        const QString written = file(QString::fromLatin1(c.written), theirs);
        tarno::DocumentWindow* window = app->documents().newDocument();
        ASSERT_TRUE(tarno::test::activate(window));
        QFileDialog* dialog = dialogAfter(window, c.item);
        ASSERT_TRUE(dialog);
        // The typed names have no folder, so the dialog has to stand in the one that holds the
        // existing file.
        dialog->setDirectory(dir.path());
        for (const QString& filter : dialog->nameFilters()) {
            if (*c.type && filter.startsWith(QLatin1String(c.type) + QLatin1String(" (")))
                dialog->selectNameFilter(filter);
        }
        // The question must carry the name written, not the one typed: for "victim.html" it asks
        // about victim.docx.
        const QString question =
            QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QLatin1String(c.written));

        EXPECT_EQ(returnWith(*dialog, QString::fromLatin1(c.typed), QMessageBox::No).toStdString(),
                  question.toStdString());
        tarno::test::turns();
        // Saving may run on worker threads; waiting for them means a write started in spite of No
        // would be seen by the check below.
        WorkerThreads::waitForDone();
        EXPECT_EQ(contents(written), theirs);
        // The panel is used again for the second answer, so the test cannot go on without it.
        ASSERT_TRUE(dialog->isVisible());

        EXPECT_EQ(returnWith(*dialog, QString::fromLatin1(c.typed), QMessageBox::Yes).toStdString(),
                  question.toStdString());
        // The write may end after the dialog has closed, so the file is polled until it differs.
        EXPECT_TRUE(tarno::test::waitFor([&] { return contents(written) != theirs; }));
        // An unreadable or emptied file also differs from the old contents, so the change alone
        // does not prove that anything was written.
        EXPECT_FALSE(contents(written).isEmpty());
        window->closeWithoutAsking();
        tarno::test::turns();
    }
}
