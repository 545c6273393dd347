// A window closed, or Tarno quit, while a long file is still coming in:
// the window goes, the rest of the file is no longer read, and everything
// else (the other windows and what they hold) carries on untouched.

#include "ShellTestSupport.h"

#include "../../../Core/TarnoEngine/DocxTestSupport.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/TextLoading.h"
#include "Document/WorkerThreads.h"
#include "LongDocuments.h"
#include "SlowConverter.h"

#include <QPointer>
#include <QTextCursor>

#include <functional>
#include <vector>

using namespace tarno;
using namespace tarno::test;

namespace {

QByteArray longMarkdown()
{
    const std::string& sentence = longBookSentence();
    std::string text;
    for (int chapter = 1; chapter <= 400; ++chapter) {
        text += "# Chapter " + std::to_string(chapter) + "\n\n";
        for (int n = 0; n < 12; ++n)
            text += sentence + sentence + sentence + sentence + "\n\n";
        text += "1. first\n2. second\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n```\ncode line\n```\n\n";
    }
    return QByteArray::fromStdString(text);
}

class ClosingWhileLoading : public ShellFixture
{
protected:
    DocumentController& controller() { return app->documents(); }

    // Opens `path` and returns its window once it shows while the rest of
    // the file is still being read.
    DocumentWindow* openStillLoading(const QString& path)
    {
        const int before = int(controller().windows().size());
        controller().openFiles({path});
        if (!waitFor([&] { return int(controller().windows().size()) > before; }))
            return nullptr;
        DocumentWindow* window = controller().windows().front();
        OpenDocument* document = controller().documentOf(window);
        return document && document->document().isLoading() ? window : nullptr;
    }

    // Lets the reader on the worker see that nobody waits for it any more.
    static void settle()
    {
        turns(10);
        WorkerThreads::waitForDone();
        turns(10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

TEST_F(ClosingWhileLoading, ClosingTheWindowLeavesTheOtherWindowsAsTheyWere)
{
    const struct
    {
        const char* name;
        QByteArray contents;
    } files[] = {{"long.docx", longDocx()}, {"long.md", longMarkdown()}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        start();
        DocumentWindow* untitled = controller().newDocument();
        QTextCursor(editorOf(untitled)->pageView()->document()).insertText(QStringLiteral("Unsaved words"));
        const QString path = this->file(QString::fromLatin1(file.name), file.contents);

        DocumentWindow* loading = openStillLoading(path);
        ASSERT_TRUE(loading);
        const QPointer<DocumentWindow> closed(loading);
        loading->close();
        settle();

        EXPECT_FALSE(closed);
        ASSERT_EQ(controller().windows().size(), 1);
        EXPECT_EQ(controller().windows().front(), untitled);
        EXPECT_EQ(bodyText(untitled), QStringLiteral("Unsaved words"));
        TearDown();
    }
}

TEST_F(ClosingWhileLoading, QuittingWhileAFileComesInClosesEveryWindow)
{
    for (const char* name : {"long.docx", "long.md"}) {
        SCOPED_TRACE(name);
        start();
        const QString path = this->file(QString::fromLatin1(name),
                                        QByteArray(name).endsWith(".md") ? longMarkdown() : longDocx());
        ASSERT_TRUE(openStillLoading(path));
        bool quit = false;
        controller().closeAll([&] { quit = true; });
        ASSERT_TRUE(waitFor([&] { return quit; }));
        settle();
        EXPECT_TRUE(controller().windows().isEmpty());
        TearDown();
    }
}

TEST_F(ClosingWhileLoading, TheApplicationGoingWhileAFileComesInTakesItsWindowsWithIt)
{
    start();
    ASSERT_TRUE(openStillLoading(file(QStringLiteral("long.docx"), longDocx())));
    // Tarno ends with the window still open: the controller takes it down.
    app.reset();
    settle();
    EXPECT_TRUE(visibleWindows<DocumentWindow>().isEmpty());
}

// A Word 97-2004 file's window shows while the office suite converts it:
// closing that window, quitting or Tarno ending stops the conversion, its
// whole process group, and leaves the other windows as they were.
TEST_F(ClosingWhileLoading, EndingAConversionsWindowEndsTheConversion)
{
    struct Case
    {
        const char* name;
        std::function<void(DocumentWindow*)> end;
        // The untitled document stays open.
        bool othersStay;
        // The process ends right after, windows and all.
        bool windowStays = false;
    };
    const std::vector<Case> cases = {
        {"window closed", [](DocumentWindow* window) { window->close(); }, true},
        {"quit",
         [this](DocumentWindow*) {
             bool quit = false;
             controller().closeAll([&] { quit = true; });
             // The untitled document is edited: it is not saved.
             ASSERT_TRUE(waitFor([] { return !visibleWindows<QMessageBox>().isEmpty(); }));
             visibleWindows<QMessageBox>().front()->button(QMessageBox::Discard)->click();
             ASSERT_TRUE(waitFor([&] { return quit; }));
         },
         false},
        {"Tarno ending", [this](DocumentWindow*) { controller().stopOpening(); }, true, true},
        {"Tarno gone", [this](DocumentWindow*) { app.reset(); }, false},
    };
    const QByteArray docx = longDocx();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        SlowConverter converter(docx);
        start();
        DocumentWindow* untitled = controller().newDocument();
        QTextCursor(editorOf(untitled)->pageView()->document()).insertText(QStringLiteral("Unsaved words"));
        const QPointer<DocumentWindow> untitledWindow(untitled);
        controller().openFiles({file(QStringLiteral("slow.doc"), SlowConverter::wordDocument())});
        QPointer<DocumentWindow> converting;
        ASSERT_TRUE(waitFor([&] {
            for (DocumentWindow* window : visibleWindows<DocumentWindow>()) {
                if (window != untitledWindow)
                    converting = window;
            }
            return converter.started() && converting;
        }));

        each.end(converting);
        EXPECT_TRUE(converter.ended());
        settle();

        EXPECT_EQ(converting.isNull(), !each.windowStays);
        if (each.othersStay) {
            ASSERT_TRUE(untitledWindow);
            EXPECT_TRUE(untitledWindow->isVisible());
            EXPECT_EQ(bodyText(untitledWindow), QStringLiteral("Unsaved words"));
        } else {
            EXPECT_TRUE(visibleWindows<DocumentWindow>().isEmpty());
        }
        TearDown();
    }
}
