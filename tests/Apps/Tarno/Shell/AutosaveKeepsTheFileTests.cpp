// A file that holds what a save would drop (here an embedded object, which
// Tarno does not write) is never written over unasked: autosave keeps the
// edits in a recovery copy and leaves the file byte for byte as it was,
// the first save the user asks for says what it drops, and after that
// save autosave writes the file again. A copy that outlives its Tarno is
// offered back at the next launch.

#include "ShellTestSupport.h"

#include "../../../Shared/FormatKit/PackageBuilder.h"
#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Document/WorkerThreads.h"
#include "Shell/RecoveryCopies.h"
#include "Window/AutoSave.h"
#include "Window/ImportBanner.h"
#include "Window/NoticeStrip.h"
#include "Window/StatusBar.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>

using namespace tarno;
using namespace tarno::test;

namespace {

// A report with a spreadsheet embedded in it, shown by its icon, whose data
// the package lacks: a save cannot write the object back.
QByteArray reportWithEmbeddedObject()
{
    QImage icon(4, 4, QImage::Format_RGB32);
    icon.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    icon.save(&buffer, "PNG");
    const std::string document =
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
        R"(xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office"><w:body>)"
        R"(<w:p><w:r><w:t>Quarterly figures</w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:object w:dxaOrig="1531" w:dyaOrig="991">)"
        R"(<v:shape id="_x0000_i1025" type="#_x0000_t75" style="width:76.5pt;height:49.5pt" o:ole="">)"
        R"(<v:imagedata r:id="rId5" o:title=""/></v:shape>)"
        R"(<o:OLEObject Type="Embed" ProgID="Excel.Sheet.12" ShapeID="_x0000_i1025" DrawAspect="Icon" )"
        R"(ObjectID="_1700000001" r:id="rId6"/></w:object></w:r></w:p>)"
        R"(<w:p><w:r><w:t>End of report</w:t></w:r></w:p></w:body></w:document>)";
    const std::string relationships =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/image1.png"/>)"
        R"(<Relationship Id="rId6" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/package" Target="embeddings/Microsoft_Excel_Worksheet.xlsx"/>)"
        R"(</Relationships>)";
    const std::string types =
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="png" ContentType="image/png"/>)"
        R"(<Default Extension="xlsx" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"/>)"
        R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
        R"(</Types>)";
    const std::string packageRelationships =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
        R"(</Relationships>)";
    const Bytes package = fixture::makePackage({
        {"[Content_Types].xml", types},
        {"_rels/.rels", packageRelationships},
        {"word/document.xml", document},
        {"word/_rels/document.xml.rels", relationships},
        {"word/media/image1.png", png.toStdString()},
    });
    return QByteArray(reinterpret_cast<const char*>(package.data()), qsizetype(package.size()));
}

class AutosaveKeepsTheFile : public ShellFixture
{
protected:
    QByteArray contents(const QString& path) const
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // Opens `path` and waits until its window has the keyboard.
    DocumentWindow* openToType(const QString& path) { return test::openToType(*app, path); }

    // Lets every pending autosave and its writing finish.
    void settle()
    {
        QTest::qWait(100);
        WorkerThreads::waitForDone();
        app->documents().recoveryCopies().waitForDone();
        turns();
    }

    static QMessageBox* dropQuestion()
    {
        const bool shown = waitFor([] {
            const auto boxes = visibleWindows<QMessageBox>();
            return !boxes.isEmpty() && boxes.front()->objectName() == QLatin1String("dropContentQuestion");
        });
        return shown ? visibleWindows<QMessageBox>().front() : nullptr;
    }

    static QAbstractButton* buttonNamed(QMessageBox& box, const QString& text)
    {
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
};

} // namespace

// Three autosave periods of typing leave the file byte for byte as it was;
// the status says the changes are kept. The first Save says what it drops
// and offers Save, Save As... and Cancel; Cancel changes nothing, Save
// writes the file, and from then on autosave writes it too.
TEST_F(AutosaveKeepsTheFile, TypingIntoADocxWithAnEmbeddedObjectLeavesTheFileUntilSave)
{
    start();
    const QByteArray original = reportWithEmbeddedObject();
    const QString path = file(QStringLiteral("report.docx"), original);
    DocumentWindow* window = openToType(path);
    ASSERT_TRUE(window);
    TarnoEditorView* view = editorOf(window);
    ASSERT_TRUE(view->importBanner().adviceLabel().text().contains(QStringLiteral("1 embedded object")));

    // A short period, so that several pass while the words go on.
    QTimer& timer = view->autoSave().autoSaveTimer();
    timer.start(300);
    QString typed;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3 * timer.interval() + 600) {
        ASSERT_TRUE(typeIntoFocus(QStringLiteral("New words. ")));
        typed += QStringLiteral("New words. ");
    }
    // A last period passes after the last word.
    QTest::qWait(2 * timer.interval());
    settle();
    EXPECT_TRUE(bodyText(window).startsWith(typed));
    EXPECT_EQ(contents(path), original);
    EXPECT_EQ(view->statusBar().saveLabel().text(), QStringLiteral("Changes kept; file not overwritten"));
    EXPECT_TRUE(view->statusBar().saveLabel().toolTip().contains(QStringLiteral("1 embedded object")));
    EXPECT_TRUE(visibleWindows<QMessageBox>().isEmpty());
    EXPECT_EQ(app->documents().recoveryCopies().found().size(), 1);

    app->documents().saveFromMenu(window);
    QMessageBox* box = dropQuestion();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->informativeText().contains(QStringLiteral("Saving does not keep 1 embedded object")))
        << box->informativeText().toStdString();
    ASSERT_TRUE(buttonNamed(*box, QStringLiteral("Save")));
    ASSERT_TRUE(buttonNamed(*box, QStringLiteral("Save As...")));
    ASSERT_TRUE(buttonNamed(*box, QStringLiteral("Cancel")));
    // The copy still holds every edit while the question waits.
    view->autoSave().triggerAutoSave();
    EXPECT_EQ(view->statusBar().saveLabel().text(), QStringLiteral("Changes kept; file not overwritten"));
    buttonNamed(*box, QStringLiteral("Cancel"))->click();
    settle();
    EXPECT_EQ(contents(path), original);
    EXPECT_TRUE(window->isWindowModified());

    app->documents().saveFromMenu(window);
    box = dropQuestion();
    ASSERT_TRUE(box);
    buttonNamed(*box, QStringLiteral("Save"))->click();
    ASSERT_TRUE(waitFor([&] { return !window->isWindowModified(); }));
    settle();
    EXPECT_NE(contents(path), original);
    EXPECT_TRUE(app->documents().recoveryCopies().found().isEmpty());

    // The file now holds only what Tarno writes: autosave writes it again.
    const QByteArray saved = contents(path);
    window->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }));
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("After. ")));
    const auto savedText = [&] { return TarnoDocument(ReadConfiguration::fromFile(path)).text(); };
    EXPECT_TRUE(waitFor([&] { return savedText().contains(typed + QStringLiteral("After. ")); }))
        << savedText().toStdString();
}

// Tarno ends while the edits are only in the copy (a crash, the session
// ending): the next launch opens them again, named after their file, with
// a strip that says where they come from; the file is as it was. Closing
// them without saving lets the copy go.
TEST_F(AutosaveKeepsTheFile, KeptEditsComeBackAtTheNextLaunch)
{
    start();
    const QByteArray original = reportWithEmbeddedObject();
    const QString path = file(QStringLiteral("report.docx"), original);
    DocumentWindow* window = openToType(path);
    ASSERT_TRUE(window);
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("Kept words. ")));
    editorOf(window)->autoSave().triggerAutoSave();
    settle();
    ASSERT_EQ(app->documents().recoveryCopies().found().size(), 1);

    app.reset(); // no window was closed, no question answered
    start().launch({});
    DocumentWindow* recovered = nullptr;
    ASSERT_TRUE(waitFor([&] {
        const auto windows = visibleWindows<DocumentWindow>();
        recovered = windows.isEmpty() ? nullptr : windows.front();
        return recovered != nullptr;
    }));
    EXPECT_EQ(recovered->windowTitle(), QStringLiteral("report (Recovered)[*]"));
    EXPECT_TRUE(recovered->isWindowModified());
    EXPECT_TRUE(bodyText(recovered).startsWith(QStringLiteral("Kept words. Quarterly figures")));
    auto* strip = recovered->findChild<NoticeStrip*>(QStringLiteral("recoveredNotice"));
    ASSERT_TRUE(strip);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_TRUE(strip->detailLabel().text().contains(QStringLiteral("\u201creport.docx\u201d")));
    EXPECT_EQ(contents(path), original);

    recovered->close();
    QMessageBox* question = nullptr;
    ASSERT_TRUE(waitFor([&] {
        const auto boxes = visibleWindows<QMessageBox>();
        question = boxes.isEmpty() ? nullptr : boxes.front();
        return question != nullptr;
    }));
    question->button(QMessageBox::Discard)->click();
    ASSERT_TRUE(waitFor([] { return visibleWindows<DocumentWindow>().isEmpty(); }));
    settle();
    EXPECT_TRUE(app->documents().recoveryCopies().found().isEmpty());
    EXPECT_EQ(contents(path), original);
}

// A Markdown file in the shape of a long change log, with nested lists,
// continuation paragraphs and code with an empty line inside an item,
// holds nothing a Markdown save drops: with a word typed into it, Ctrl+S
// writes it in place, asking nothing, and autosave writes it after that.
TEST_F(AutosaveKeepsTheFile, AMarkdownChangeLogTypedIntoSavesInPlace)
{
    start();
    const QString path =
        file(QStringLiteral("changelog.md"), "# Revision history\n\n"
                                             "## Release 3.1\n\n"
                                             "  * Markdown reader:\n\n"
                                             "    + Nested lists keep their items\n"
                                             "      and lazy continuation lines.\n\n"
                                             "      A continuation paragraph of the item.\n\n"
                                             "    + Code in an item:\n\n"
                                             "      ```\n"
                                             "      first line\n"
                                             "\n"
                                             "      third line\n"
                                             "      ```\n\n"
                                             "  * Writer changes.\n\n"
                                             "    A continuation paragraph of the top item.\n");
    DocumentWindow* window = openToType(path);
    ASSERT_TRUE(window);
    tarno::test::press(Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(typeIntoFocus(QStringLiteral(" Added")));

    tarno::test::press(Qt::Key_S, Qt::ControlModifier);
    const auto saved = [&] { return TarnoDocument(ReadConfiguration::fromFile(path)).text(); };
    EXPECT_TRUE(waitFor([&] { return saved().contains(QStringLiteral("top item. Added")); }))
        << saved().toStdString();
    EXPECT_TRUE(visibleWindows<QFileDialog>().isEmpty());
    EXPECT_TRUE(visibleWindows<QMessageBox>().isEmpty());
    for (const char* kept : {"lazy continuation lines.", "A continuation paragraph of the item.",
                             "first line", "third line", "Writer changes."})
        EXPECT_TRUE(saved().contains(QLatin1String(kept))) << kept;

    ASSERT_TRUE(typeIntoFocus(QStringLiteral(" Later")));
    editorOf(window)->autoSave().triggerAutoSave();
    settle();
    EXPECT_TRUE(waitFor([&] { return saved().contains(QStringLiteral("Added Later")); }))
        << saved().toStdString();
    EXPECT_TRUE(visibleWindows<QFileDialog>().isEmpty());
}
