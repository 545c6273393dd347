// A table of contents in a 500-page document with 1,000 headings (insert,
// and update in place, each with its layout), and a keystroke on page 250
// in focus mode, through the view to repaint.

#include "Commands/CommandTarget.h"
#include "Commands/TableOfContents.h"
#include "Document/Text/TextAttributes.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"

#include <benchmark/benchmark.h>

#include "BenchEditor.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

using namespace tarno;

namespace {

constexpr int paragraphs = 3000;
constexpr int headingEvery = 3; // 1,000 headings

std::shared_ptr<QTextDocument> makeDocument()
{
    // Fonts need the application object, and this function runs as an argument to the base
    // constructor, before BenchEditor has been constructed.
    benchApplication();
    auto document = std::make_shared<QTextDocument>();
    document->setDefaultFont(proseFont());
    QTextCursor cursor(document.get());
    const QTextBlockFormat format = proseBlockFormat();
    QTextCharFormat body;
    body.setFontFamilies({QStringLiteral("Liberation Serif")});
    body.setFontPointSize(12);
    // One edit block around all the insertions, so the document handles them as a single change
    // instead of reacting to each paragraph.
    cursor.beginEditBlock();
    cursor.setBlockFormat(format);
    for (int n = 0; n < paragraphs; ++n) {
        // A new document already holds one empty block, which takes paragraph 0 and was given its
        // format above. Inserting a block here as well would leave an empty paragraph at the top.
        if (n) {
            cursor.insertBlock(format);
        }
        if (n % headingEvery == 0) {
            QTextCharFormat heading = body;
            heading.setFontWeight(QFont::Bold);
            heading.setFontPointSize(16);
            // Every fourth heading is of the first level: paragraphs 0, 12, 24 and so on get
            // "Heading 1", while 3, 6 and 9 get "Heading 2", which makes 250 and 750.
            setValue(heading, TextKeys::paragraphStyleName,
                     n % (headingEvery * 4) == 0 ? QStringLiteral("Heading 1") : QStringLiteral("Heading 2"));
            cursor.insertText(QStringLiteral("Heading %1").arg(n / headingEvery + 1), heading);
        } else {
            cursor.insertText(generatedParagraph(n) + u' ' + generatedParagraph(n + 1), body);
        }
    }
    cursor.endEditBlock();
    // Building the text must not remain an undo step, so that the undo in the insertion benchmark
    // can reach nothing but the insertion.
    document->clearUndoRedoStacks();
    return document;
}

struct Editor : BenchEditor
{
    explicit Editor(bool focusMode)
        : BenchEditor(makeDocument(), [focusMode](RichTextEditor& editor) {
              editor.focusMode = focusMode;
              editor.selectionState = nullptr;
          })
    {
        show(1000, 800, 3);
    }
    PageTextItem* item() const { return view->textItem(); }
    QTextDocument* storage() const { return item()->document(); }
    void caretAt(int position) const
    {
        QTextCursor cursor(storage());
        cursor.setPosition(position);
        item()->setTextCursor(cursor);
    }
};

void BM_InsertTableOfContents(benchmark::State& state)
{
    Editor editor(false);
    for (auto _ : state) {
        editor.caretAt(0);
        RichTextCommands::insertTableOfContents(CommandTarget(editor.item()));
        state.PauseTiming();
        // This single undo has to take back the whole insertion, or tables would pile up and each
        // iteration would start from a longer document.
        editor.storage()->undo();
        state.ResumeTiming();
    }
    // Read after the last undo, so the table's own pages are not in this count; the update
    // benchmark leaves its table in and counts them.
    state.counters["pages"] = editor.view->pageCount();
}
BENCHMARK(BM_InsertTableOfContents)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UpdateTableOfContents(benchmark::State& state)
{
    Editor editor(false);
    editor.caretAt(0);
    // Inserted once before the timing starts, so that each iteration has a table to update. The
    // headings stay the same between updates.
    RichTextCommands::insertTableOfContents(CommandTarget(editor.item()));
    for (auto _ : state) {
        RichTextCommands::updateTableOfContents(CommandTarget(editor.item()));
    }
    state.counters["pages"] = editor.view->pageCount();
}
BENCHMARK(BM_UpdateTableOfContents)->Unit(benchmark::kMillisecond)->Iterations(3);

// Argument 1: focus mode on; 0: off, for comparison.
void BM_KeystrokeToRepaintOnPage250(benchmark::State& state)
{
    Editor editor(state.range(0) != 0);
    PagedLayout* layout = editor.view->pagedLayout();
    // Twenty characters past the page's start, so that typing and deleting happen inside the
    // page's text and not at its boundary.
    editor.caretAt(layout->pageStartPosition(250) + 20);
    editor.view->setFocus();
    editor.view->centerOn(layout->caretRect(editor.item()->textCursor().position()).center());
    // Handles what showing, focusing and scrolling have queued, so that the first keystroke is not
    // charged for it.
    QCoreApplication::processEvents();
    // Typing and deleting alternate: the first iteration adds an x, the second removes it, so the
    // text never grows by more than one character. The reported time is the mean over both kinds
    // of key.
    bool insert = true;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, insert ? Qt::Key_X : Qt::Key_Backspace, Qt::NoModifier,
                        insert ? QStringLiteral("x") : QString());
        QCoreApplication::sendEvent(editor.view.get(), &press);
        // repaint() paints before it returns, where update() would only queue the painting and
        // leave it out of the measured time.
        editor.view->viewport()->repaint();
        insert = !insert;
    }
    state.counters["pages"] = editor.view->pageCount();
}
BENCHMARK(BM_KeystrokeToRepaintOnPage250)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
