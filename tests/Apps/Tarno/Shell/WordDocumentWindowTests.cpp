// A Word 97-2004 file takes seconds to open while the office suite converts
// it. Its window shows at once, saying what it opens, and takes the keys;
// the document comes into that same window once converted, with the words
// typed meanwhile. A file the suite cannot convert takes its window away
// again and says why.

#include "ShellTestSupport.h"

#include "../../../Core/TarnoEngine/DocxTestSupport.h"
#include "Shell/RecoveryCopies.h"
#include "SlowConverter.h"

#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QProcess>

#include <csignal>
#include <functional>
#include <unistd.h>
#include <vector>

using namespace tarno;
using namespace tarno::test;

namespace {

QByteArray docx(const std::string& text)
{
    const Bytes bytes = docxtest::packageWithBody("<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>");
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

class WordDocumentWindow : public ShellFixture
{
protected:
    // The window shown for a file still being read, once it has the keys.
    static DocumentWindow* shownWhileConverting(const SlowConverter& converter)
    {
        DocumentWindow* window = nullptr;
        const bool shown = waitFor([&] {
            const auto windows = visibleWindows<DocumentWindow>();
            window = windows.isEmpty() ? nullptr : windows.front();
            return converter.started() && window && QGuiApplication::focusWindow() == window->windowHandle();
        });
        return shown ? window : nullptr;
    }

    // The question before closing a window whose document has not come,
    // while it is asked.
    static QMessageBox* question()
    {
        for (QMessageBox* box : visibleWindows<QMessageBox>()) {
            if (box->objectName() == QStringLiteral("closeWhileOpeningQuestion"))
                return box;
        }
        return nullptr;
    }
};

} // namespace

TEST_F(WordDocumentWindow, ShowsAtOnceAndTheWordsTypedMeanwhileReachTheDocument)
{
    SlowConverter converter(docx("As the suite read it."));
    start();
    app->documents().openFiles({file(QStringLiteral("letter.doc"), SlowConverter::wordDocument())});

    const QPointer<DocumentWindow> window = shownWhileConverting(converter);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("openingLabel"))->text(),
              QStringLiteral("Opening \u201cletter.doc\u201d\u2026"));
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("Dear reader, ")));
    turns();
    EXPECT_EQ(app->documents().documentOf(window), nullptr) << "still converting";

    converter.release();
    ASSERT_TRUE(waitFor([&] { return window && app->documents().documentOf(window); }));
    turns();
    EXPECT_EQ(visibleWindows<DocumentWindow>().size(), 1);
    EXPECT_EQ(bodyText(window), QStringLiteral("Dear reader, As the suite read it."));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("letter.doc[*]"));
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("Yours")));
    EXPECT_EQ(bodyText(window), QStringLiteral("Dear reader, YoursAs the suite read it."));
}

TEST_F(WordDocumentWindow, AFileTheSuiteCannotReadTakesItsWindowAwayAndSaysWhy)
{
    SlowConverter converter(QByteArray(), true);
    start();
    app->documents().openFiles({file(QStringLiteral("damaged.doc"), SlowConverter::wordDocument())});
    const QPointer<DocumentWindow> window = shownWhileConverting(converter);
    ASSERT_TRUE(window);

    converter.release();
    ASSERT_TRUE(waitFor([] { return !visibleWindows<QMessageBox>().isEmpty(); }));
    turns();
    EXPECT_TRUE(visibleWindows<DocumentWindow>().isEmpty());
    EXPECT_FALSE(app->documents().isOpening());
    const QMessageBox* failure = visibleWindows<QMessageBox>().front();
    EXPECT_EQ(failure->text(), QStringLiteral("The document \u201cdamaged.doc\u201d could not be opened."));
    EXPECT_EQ(failure->informativeText(),
              QStringLiteral("The Word 97-2004 document couldn't be converted. It may be damaged."));
}

// `tarno` launched again while the only window is one still converting: that
// window comes to the front, and neither the welcome window nor a new
// document comes up beside it. `tarno other.docx` meanwhile opens that file
// in a window of its own, and the conversion goes on into its window.
TEST_F(WordDocumentWindow, ALaunchWhileConvertingRaisesTheWindowAndAnotherFileOpensBeside)
{
    for (const char* behavior : {"welcome", "blank"}) {
        SCOPED_TRACE(behavior);
        SlowConverter converter(docx("As the suite read it."));
        TarnoApp& tarno = start({{QStringLiteral("newWindowBehavior"), QString::fromLatin1(behavior)}});
        tarno.openFiles({file(QStringLiteral("letter.doc"), SlowConverter::wordDocument())});
        const QPointer<DocumentWindow> converting = shownWhileConverting(converter);
        ASSERT_TRUE(converting);

        tarno.reopen();
        turns();
        EXPECT_TRUE(visibleWindows<WelcomeWindow>().isEmpty());
        EXPECT_EQ(visibleWindows<DocumentWindow>().size(), 1);
        EXPECT_TRUE(converting->isActiveWindow());

        tarno.openFiles({file(QStringLiteral("other.docx"), docx("Other words."))});
        ASSERT_TRUE(waitFor([&] { return visibleWindows<DocumentWindow>().size() == 2; }));
        DocumentWindow* other = tarno.documents().windows().front();
        ASSERT_NE(other, converting);
        EXPECT_EQ(bodyText(other), QStringLiteral("Other words."));
        EXPECT_TRUE(converter.running());

        converter.release();
        ASSERT_TRUE(waitFor([&] { return converting && tarno.documents().documentOf(converting); }));
        EXPECT_EQ(bodyText(converting), QStringLiteral("As the suite read it."));
        EXPECT_EQ(visibleWindows<DocumentWindow>().size(), 2);
        TearDown();
    }
}

// The session ends while the suite still converts: the words typed into the
// window are kept as a recovery copy named after the file, which the next
// launch offers, and the conversion ends.
TEST_F(WordDocumentWindow, WordsTypedWhileItOpensAreKeptWhenTheSessionEnds)
{
    SlowConverter converter(docx("As the suite read it."));
    bool left = false;
    start().leave = [&] { left = true; };
    const QString letter = file(QStringLiteral("letter.doc"), SlowConverter::wordDocument());
    app->documents().openFiles({letter});
    ASSERT_TRUE(shownWhileConverting(converter));
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("Dear reader,\nthank you")));

    ::kill(::getpid(), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return left; }));

    EXPECT_TRUE(converter.ended());
    const QList<RecoveryCopies::Copy> copies = app->documents().recoveryCopies().found();
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(QFileInfo(copies.front().note.originalPath).fileName(), QStringLiteral("letter.doc"));
    app.reset();
    start().launch({});
    ASSERT_TRUE(waitFor([] { return visibleWindows<DocumentWindow>().size() == 1; }));
    DocumentWindow* recovered = visibleWindows<DocumentWindow>().front();
    EXPECT_EQ(recovered->windowTitle(), QStringLiteral("letter (Recovered)[*]"));
    EXPECT_EQ(bodyText(recovered), QStringLiteral("Dear reader,\nthank you"));
}

// Closing the window, alone or by quitting, while words typed into it wait
// for the document asks first: Cancel keeps the window and its words, Close
// drops them and ends the conversion.
TEST_F(WordDocumentWindow, ClosingItWhileItOpensAsksAboutTheWordsTyped)
{
    struct Case
    {
        const char* name;
        std::function<void(DocumentWindow*, bool& quit)> close;
    };
    const std::vector<Case> cases = {
        {"window closed", [](DocumentWindow* window, bool&) { window->close(); }},
        {"quit",
         [this](DocumentWindow*, bool& quit) { app->documents().closeAll([&quit] { quit = true; }); }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        SlowConverter converter(docx("As the suite read it."));
        start();
        app->documents().openFiles({file(QStringLiteral("letter.doc"), SlowConverter::wordDocument())});
        const QPointer<DocumentWindow> window = shownWhileConverting(converter);
        ASSERT_TRUE(window);
        ASSERT_TRUE(typeIntoFocus(QStringLiteral("Dear reader")));
        bool quit = false;

        each.close(window, quit);
        ASSERT_TRUE(waitFor([&] { return question() != nullptr; }));
        EXPECT_EQ(question()->text(),
                  QStringLiteral("Do you want to close \u201cletter.doc\u201d before it has opened?"));
        question()->button(QMessageBox::Cancel)->click();
        turns();
        EXPECT_TRUE(window && window->isVisible());
        EXPECT_TRUE(converter.running());
        EXPECT_FALSE(quit);

        each.close(window, quit);
        ASSERT_TRUE(waitFor([&] { return question() != nullptr; }));
        for (QAbstractButton* button : question()->buttons()) {
            if (button->text() == QStringLiteral("Close"))
                button->click();
        }
        ASSERT_TRUE(waitFor([&] { return window.isNull(); }));
        EXPECT_TRUE(converter.ended());
        if (QByteArray(each.name) == "quit")
            EXPECT_TRUE(waitFor([&] { return quit; }));
        TearDown();
    }
}

// Escape on the question is Cancel and keeps the words typed, however the
// moments fall: the document may come while the question is still asked,
// and Escape may be typed before the desktop has moved the keyboard from
// the window to the question.
TEST_F(WordDocumentWindow, EscapeOnTheCloseQuestionKeepsTheWordsTyped)
{
    struct Case
    {
        const char* name;
        bool quit;
        bool documentFirst;
    };
    const Case cases[] = {{"window closed, the document comes meanwhile", false, true},
                          {"quit, Escape typed as the question comes", true, false}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        SlowConverter converter(docx("As the suite read it."));
        start();
        app->documents().openFiles({file(QStringLiteral("letter.doc"), SlowConverter::wordDocument())});
        const QPointer<DocumentWindow> window = shownWhileConverting(converter);
        ASSERT_TRUE(window);
        ASSERT_TRUE(typeIntoFocus(QStringLiteral("Dear reader, ")));
        bool quit = false;
        if (each.quit)
            app->documents().closeAll([&quit] { quit = true; });
        else
            window->close();
        ASSERT_TRUE(waitFor([&] { return question() != nullptr; }));

        if (each.documentFirst) {
            converter.release();
            ASSERT_TRUE(waitFor([&] { return window && app->documents().documentOf(window); }));
            turns();
            QTest::keyClick(question(), Qt::Key_Escape);
        } else {
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent escape(type, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(window->windowHandle(), &escape);
            }
            turns();
            EXPECT_EQ(question(), nullptr);
            converter.release();
            ASSERT_TRUE(waitFor([&] { return window && app->documents().documentOf(window); }));
        }
        ASSERT_TRUE(waitFor([&] { return question() == nullptr; }));
        turns();
        ASSERT_TRUE(window && window->isVisible());
        EXPECT_FALSE(quit);
        EXPECT_EQ(bodyText(window), QStringLiteral("Dear reader, As the suite read it."));
        TearDown();
    }
}

// Save As chosen while the file is still converting is not lost: the window
// says it is taken, and the save dialog comes once the document is there,
// the words typed meanwhile in it.
TEST_F(WordDocumentWindow, SaveAsChosenWhileItOpensComesOnceTheDocumentIsThere)
{
    SlowConverter converter(docx("As the suite read it."));
    start();
    app->documents().openFiles({file(QStringLiteral("letter.doc"), SlowConverter::wordDocument())});
    const QPointer<DocumentWindow> window = shownWhileConverting(converter);
    ASSERT_TRUE(window);
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("Dear reader, ")));

    press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    const QLabel* note = window->findChild<QLabel*>(QStringLiteral("openingNote"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("Save As opens once it has opened."));
    EXPECT_TRUE(visibleWindows<QFileDialog>().isEmpty());

    converter.release();
    ASSERT_TRUE(waitFor([] { return !visibleWindows<QFileDialog>().isEmpty(); }));
    EXPECT_EQ(visibleWindows<QFileDialog>().front()->parentWidget(), window.data());
    EXPECT_EQ(bodyText(window), QStringLiteral("Dear reader, As the suite read it."));
    visibleWindows<QFileDialog>().front()->reject();
}

// Export and Print chosen in the window of a file still converting wait for
// that document, the window saying so, while another document is open: the
// PDF written once it is there is of this document, never the other's.
TEST_F(WordDocumentWindow, ExportChosenWhileItOpensWritesThatDocumentOnceItIsThere)
{
    SlowConverter converter(docx("As the suite read it."));
    start();
    DocumentWindow* other = openToType(*app, file(QStringLiteral("other.docx"), docx("Other words.")));
    ASSERT_TRUE(other);
    app->documents().openFiles({file(QStringLiteral("letter.doc"), SlowConverter::wordDocument())});
    QPointer<DocumentWindow> window;
    ASSERT_TRUE(waitFor([&] {
        for (DocumentWindow* shown : visibleWindows<DocumentWindow>()) {
            if (shown->windowTitle() == QLatin1String("letter.doc"))
                window = shown;
        }
        return converter.started() && window && QGuiApplication::focusWindow() == window->windowHandle();
    }));

    press(Qt::Key_E, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(visibleWindows<QFileDialog>().isEmpty());
    EXPECT_TRUE(visibleWindows<QPrintDialog>().isEmpty());
    const QLabel* note = window->findChild<QLabel*>(QStringLiteral("openingNote"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(),
              QStringLiteral("Export as PDF opens once it has opened.\nPrint opens once it has opened."));

    converter.release();
    ASSERT_TRUE(waitFor([] { return !visibleWindows<QFileDialog>().isEmpty(); }));
    ASSERT_TRUE(waitFor([] { return !visibleWindows<QPrintDialog>().isEmpty(); }));
    EXPECT_EQ(visibleWindows<QPrintDialog>().front()->parentWidget(), window.data());
    visibleWindows<QPrintDialog>().front()->reject();
    QFileDialog* dialog = visibleWindows<QFileDialog>().front();
    EXPECT_EQ(dialog->parentWidget(), window.data());
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().value(0)).fileName(), QStringLiteral("letter.pdf"));
    const QString pdf = dir.filePath(QStringLiteral("exported.pdf"));
    dialog->selectFile(pdf);
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(waitFor([&] { return QFileInfo(pdf).size() > 0; }));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!text.waitForFinished(20000) || text.exitCode() != 0)
        GTEST_SKIP() << "pdftotext is not installed";
    const QString written = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(written.contains(QStringLiteral("As the suite read it."))) << written.toStdString();
    EXPECT_FALSE(written.contains(QStringLiteral("Other words."))) << written.toStdString();
}
