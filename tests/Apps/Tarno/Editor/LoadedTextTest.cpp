// A file still coming in: the editor appends its parts without counting
// them as edits, and a key that edits finishes the load before it acts.

#include "Document/Text/TextLoading.h"
#include "EditorHostSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <QTextBlock>

#include <future>
#include <thread>

using namespace tarno;
using namespace tarno::test;

namespace {

constexpr int partCount = 6;

// Part k: 20 paragraphs of prose, a few pages.
std::unique_ptr<QTextDocument> prosePart(int k)
{
    auto part = std::make_unique<QTextDocument>();
    appendProse(*part, 20, k * 20);
    return part;
}

QString wholeText()
{
    const std::unique_ptr<QTextDocument> whole = makeDocument();
    QTextCursor(whole.get()).insertText(QStringLiteral("start"));
    for (int k = 1; k <= partCount; ++k) {
        appendProse(*whole, 20, k * 20);
    }
    return whole->toPlainText();
}

bool turnUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 20000) {
        QCoreApplication::processEvents();
    }
    return done();
}

// An editor over "start" with the rest coming from a worker, which delivers
// the first part at once and the others once `release` is set.
struct LoadingEditor
{
    EditorHost host{textOf(QStringLiteral("start"))};
    std::promise<void> release;
    std::shared_ptr<TextLoading> loading;
    std::thread worker;

    LoadingEditor()
    {
        loading = std::make_shared<TextLoading>(
            [gate = release.get_future().share()](TextLoading& producer) {
                producer.deliver(prosePart(1));
                gate.wait();
                for (int k = 2; k <= partCount; ++k) {
                    producer.deliver(prosePart(k));
                }
            },
            host.documentText);
        RichTextEditor editor = host.value();
        editor.loadingText = loading;
        host.make(editor);
        worker = std::thread([shared = loading] { TextLoading::run(shared); });
    }

    ~LoadingEditor()
    {
        release.set_value();
        worker.join();
    }
};

TEST(LoadedText, AppendedPartsAreNoEdit)
{
    LoadingEditor editor;
    EditorHost& host = editor.host;
    host.setCursor(5); // the end of the text read so far
    const int pagesBefore = host.layout()->pageCount();
    ASSERT_TRUE(turnUntil([&] { return editor.loading->partsAppended() == 1; }));
    editor.release.set_value();
    editor.release = {};
    ASSERT_TRUE(turnUntil([&] { return editor.loading->isComplete(); }));
    host.layout()->complete();
    EditorHost::turns(3);

    EXPECT_EQ(host.storage()->toPlainText(), wholeText());
    EXPECT_EQ(host.changeCount, 0);
    EXPECT_TRUE(host.texts.isEmpty()); // no text-change callback, so no autosave
    EXPECT_FALSE(host.storage()->isUndoAvailable());
    EXPECT_FALSE(host.storage()->isModified());
    // The pages and the page count grew; the caret stayed where it was.
    EXPECT_GT(host.layout()->pageCount(), pagesBefore + 5);
    EXPECT_EQ(host.state.pageCount(), host.layout()->pageCount());
    EXPECT_EQ(host.item()->textCursor().position(), 5);
    // The document holds the text the editor shows.
    EXPECT_EQ(host.documentText.get(), host.storage());
}

// The turn that appends a part stays short: the build lays the part out on
// later turns. An edit made before it has caught up gets the whole layout
// at once, the same as a layout of the whole text.
TEST(LoadedText, AppendedPartsAreLaidOutLaterAndAnEditCompletesTheLayout)
{
    EditorHost host{textOf(QStringLiteral("start"))};
    // One part far longer than a slice of the build can lay out.
    auto loading = std::make_shared<TextLoading>(
        [](TextLoading& producer) {
            auto part = std::make_unique<QTextDocument>();
            appendProse(*part, 600, 0);
            producer.deliver(std::move(part));
        },
        host.documentText);
    RichTextEditor editor = host.value();
    editor.loadingText = loading;
    host.make(editor);
    EditorHost::turns(3);
    std::thread worker([shared = loading] { TextLoading::run(shared); });
    loading->finish();
    worker.join();
    EXPECT_FALSE(host.layout()->isComplete());

    QTextCursor(host.storage()).insertText(QStringLiteral("An edit. "));
    EXPECT_TRUE(host.layout()->isComplete());
    EditorHost whole{std::shared_ptr<QTextDocument>(host.storage()->clone())};
    whole.make();
    whole.layout()->complete();
    EXPECT_GT(whole.layout()->pageCount(), 10);
    EXPECT_EQ(host.layout()->pageCount(), whole.layout()->pageCount());
    EXPECT_EQ(host.layout()->documentSize(), whole.layout()->documentSize());
    EXPECT_EQ(host.layout()->blockBoundingRect(host.storage()->lastBlock()),
              whole.layout()->blockBoundingRect(whole.storage()->lastBlock()));
}

TEST(LoadedText, AKeyThatEditsFinishesTheLoadFirst)
{
    LoadingEditor editor;
    EditorHost& host = editor.host;
    ASSERT_TRUE(turnUntil([&] { return editor.loading->partsAppended() == 1; }));
    host.setCursor(0);
    // Moving the caret needs nothing more of the text.
    QTest::keyClick(host.view.get(), Qt::Key_Down);
    EXPECT_FALSE(editor.loading->isComplete());

    editor.release.set_value();
    editor.release = {};
    // Typed before any later turn: the key itself waits for the rest.
    QTest::keyClick(host.view.get(), Qt::Key_X);
    EXPECT_TRUE(editor.loading->isComplete());
    EXPECT_EQ(host.changeCount, 1);
    EXPECT_TRUE(host.storage()->toPlainText().endsWith(wholeText().right(200)));

    // One undo takes the typed key away and nothing of the file.
    QTest::keyClick(host.view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(host.storage()->toPlainText(), wholeText());
    EXPECT_FALSE(host.storage()->isUndoAvailable());
}

} // namespace
