#include "Shell/SaveDialogNotes.h"

#include <QFileDialog>
#include <QLabel>

#include <gtest/gtest.h>

using namespace tarno;

TEST(SaveDialogNotes, NoteForEachFormat)
{
    struct Case
    {
        const char* title;
        const char* startsWith; // nullptr: no note
    };
    const Case cases[] = {
        {"Plain Text (*.txt)", "Warning: Plain text"},
        {"Markdown (*.md)", "Note: Markdown"},
        {"Rich Text Format (*.rtf)", "Warning: RTF"},
        {"Word 97-2004 Document (*.doc)", "Note: Word 97-2004"},
        {"Word 97-2004 (.doc)", "Note: Word 97-2004"},
        {"Word Document (.docx)", nullptr},
        {"Word Document (*.docx)", nullptr},
        {"OpenDocument Text (*.odt)", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::optional<QString> note = updateDowngradeLabel(QString::fromLatin1(c.title));
        ASSERT_EQ(note.has_value(), c.startsWith != nullptr);
        if (note)
            EXPECT_TRUE(note->startsWith(QLatin1String(c.startsWith))) << qPrintable(*note);
    }
}

TEST(SaveDialogNotes, UntitledMessageAndNoteFollowTheType)
{
    struct Case
    {
        const char* name;
        bool message;
    };
    const Case cases[] = {{"Untitled 2", true}, {"untitled notes", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(
            {QStringLiteral("Word Document (*.docx)"), QStringLiteral("Plain Text (*.txt)")});
        addSaveDialogNotes(dialog, QString::fromLatin1(c.name));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("untitledMessage")) != nullptr, c.message);
        auto* note = dialog.findChild<QLabel*>(QStringLiteral("downgradeNote"));
        ASSERT_TRUE(note);
        dialog.show();
        EXPECT_FALSE(note->isVisible());
        dialog.selectNameFilter(QStringLiteral("Plain Text (*.txt)"));
        emit dialog.filterSelected(QStringLiteral("Plain Text (*.txt)"));
        EXPECT_TRUE(note->isVisible());
        EXPECT_TRUE(note->text().startsWith(QLatin1String("Warning: Plain text")));
        emit dialog.filterSelected(QStringLiteral("Word Document (*.docx)"));
        EXPECT_FALSE(note->isVisible());
    }
}
