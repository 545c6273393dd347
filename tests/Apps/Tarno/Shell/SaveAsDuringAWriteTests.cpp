// Save As while a write of the document's file is still under way (a Word
// 97-2004 file takes seconds, through the office suite): the window stays
// on the file the user chose, whichever write ends last, and later saves
// go there.

#include "ShellTestSupport.h"

#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Document/WorkerThreads.h"
#include "Window/AutoSave.h"

using namespace tarno;
using namespace tarno::test;

namespace {

class SaveAsDuringAWrite : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // An office suite that writes its input back as the Word file, and
        // waits while the gate file exists.
        QFile suite(bin.filePath(QStringLiteral("soffice")));
        ASSERT_TRUE(suite.open(QIODevice::WriteOnly));
        suite.write(QStringLiteral("#!/bin/sh\n"
                                   "while [ -e '%1' ]; do sleep 0.02; done\n"
                                   "out=''; for a in \"$@\"; do [ \"$prev\" = --outdir ] && out=\"$a\"; "
                                   "prev=\"$a\"; last=\"$a\"; done\n"
                                   "cp \"$last\" \"$out/document.doc\"\n")
                        .arg(gate())
                        .toUtf8());
        suite.close();
        suite.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        path = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8() + ':' + path);
    }

    void TearDown() override
    {
        QFile::remove(gate());
        WorkerThreads::waitForDone();
        qputenv("PATH", path);
        ShellFixture::TearDown();
    }

    QString gate() const { return bin.filePath(QStringLiteral("hold")); }

    // Save As from the window's menu, the name typed in the dialog.
    void saveAs(DocumentWindow* window, const QString& name)
    {
        app->documents().saveAsFromMenu(window);
        ASSERT_TRUE(waitFor([] { return !visibleWindows<QFileDialog>().isEmpty(); }));
        QFileDialog* dialog = visibleWindows<QFileDialog>().front();
        dialog->selectFile(dir.filePath(name));
        static_cast<QDialog*>(dialog)->accept();
    }

    static QByteArray contents(const QString& file)
    {
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        return in.readAll();
    }

    QTemporaryDir bin;
    QByteArray path;
};

} // namespace

TEST_F(SaveAsDuringAWrite, TheLastFileChosenStaysTheDocumentsFile)
{
    TarnoApp& tarno = start();
    DocumentWindow* window = tarno.documents().newDocument();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }));
    OpenDocument& document = *tarno.documents().documentOf(window);
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("First words. ")));
    const QString old = dir.filePath(QStringLiteral("old.doc"));
    const QString chosen = dir.filePath(QStringLiteral("new.docx"));
    saveAs(window, QStringLiteral("old.doc"));
    ASSERT_TRUE(waitFor([&] { return document.hasFile(); }));
    ASSERT_EQ(document.filePath().toStdString(), QFileInfo(old).canonicalFilePath().toStdString());

    // Autosave starts writing old.doc, which takes its time.
    QFile(gate()).open(QIODevice::WriteOnly);
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("Typed on. ")));
    AutoSave& autoSave = editorOf(window)->autoSave();
    autoSave.triggerAutoSave();
    ASSERT_EQ(autoSave.status(), SaveStatus::saving);

    saveAs(window, QStringLiteral("new.docx"));
    ASSERT_TRUE(waitFor([&] { return document.filePath() == QFileInfo(chosen).canonicalFilePath(); }));
    // The write of old.doc ends after that of new.docx.
    QFile::remove(gate());
    WorkerThreads::waitForDone();
    turns(5);
    const std::string chosenPath = QFileInfo(chosen).canonicalFilePath().toStdString();
    EXPECT_EQ(document.filePath().toStdString(), chosenPath);
    EXPECT_EQ(window->windowFilePath().toStdString(), chosenPath);

    // Words typed next reach new.docx, and old.doc no more.
    const QByteArray oldWritten = contents(old);
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("After.")));
    ASSERT_TRUE(waitFor([&] { return autoSave.status() != SaveStatus::saving; }));
    autoSave.triggerAutoSave();
    ASSERT_TRUE(
        waitFor([&] { return autoSave.status() == SaveStatus::saved && !window->isWindowModified(); }));
    WorkerThreads::waitForDone();
    turns();
    EXPECT_EQ(TarnoDocument(ReadConfiguration::fromFile(chosen)).text().toStdString(),
              "First words. Typed on. After.");
    EXPECT_EQ(contents(old), oldWritten);
}
