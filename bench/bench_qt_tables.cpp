// Table commands on a 200 x 6 table in the middle of a document of about
// 500 pages, through the editor as a window holds it: Add Column, Delete Row
// and a style preset, each with the paged layout brought up to date before
// the call returns. Every change is undone outside the timing.

#include "Commands/TableCommands.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"

#include <benchmark/benchmark.h>

#include "BenchEditor.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

using namespace tarno;

namespace {

// The benchmarks check their results against these sizes: 7 columns after an added one, 199 rows
// after a deleted one.
constexpr int tableRows = 200;
constexpr int tableColumns = 6;

// About 500 pages of prose with the table after the 1,400th paragraph.
std::shared_ptr<QTextDocument> makeText()
{
    // The callback returns false for every n but 1400. There it writes the table and then
    // paragraph n itself, and returns true.
    return helveticaProse(2850, [](QTextCursor& cursor, int n) {
        if (n != 1400)
            return false;
        const QTextCharFormat run = helveticaRun();
        QTextTableFormat table;
        table.setBorder(1);
        table.setCellPadding(6);
        QTextTable* inserted = cursor.insertTable(tableRows, tableColumns, table);
        for (int r = 0; r < tableRows; ++r) {
            for (int c = 0; c < tableColumns; ++c) {
                QTextCursor cell = inserted->cellAt(r, c).firstCursorPosition();
                cell.insertText(QStringLiteral("cell %1, %2").arg(r).arg(c), run);
            }
        }
        // Inserting the table leaves the cursor in its first cell. Without this move the next
        // paragraph would land inside the table instead of after it.
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock(proseBlockFormat(), run);
        cursor.insertText(generatedParagraph(n), run);
        return true;
    });
}

struct Editor : BenchEditor
{
    // Belongs to the document and is found by the constructor; caretInTable and the size checks
    // use it without testing for null.
    QTextTable* table = nullptr;

    Editor() : BenchEditor(makeText())
    {
        // Looks only at frames directly under the root, which is where the table was inserted. The
        // cast gives null for a frame that is not a table.
        for (QTextFrame* frame : view->document()->rootFrame()->childFrames()) {
            if (auto* found = qobject_cast<QTextTable*>(frame)) {
                table = found;
            }
        }
    }

    // The caret in the middle of the table.
    CommandTarget caretInTable() const
    {
        // Placed anew before each timed command, since the command and its undo can move the
        // caret. Row index 100 and column index 2 keep it away from the table's edges.
        QTextCursor caret(view->document());
        caret.setPosition(table->cellAt(tableRows / 2, 2).firstPosition());
        view->textItem()->setTextCursor(caret);
        return CommandTarget(view->textItem());
    }
};

// All three benchmarks get their editor here, so each has to leave the table as it found it.
Editor& editor()
{
    return sharedEditor<Editor>();
}

void BM_AddColumn(benchmark::State& state)
{
    Editor& e = editor();
    for (auto _ : state) {
        state.PauseTiming();
        const CommandTarget target = e.caretInTable();
        state.ResumeTiming();
        RichTextCommands::tableAddColumn(target);
        state.PauseTiming();
        // Checked before the undo, while the new column is still there. If the undo did not bring
        // back six columns, the next pass would count eight and report an error.
        if (e.table->columns() != tableColumns + 1)
            state.SkipWithError("no column was added");
        e.view->document()->undo();
        state.ResumeTiming();
    }
    // Read after the last undo, so it gives the page count of the document with its table
    // restored.
    state.counters["pages"] = e.view->pagedLayout()->pageCount();
}
BENCHMARK(BM_AddColumn)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DeleteRow(benchmark::State& state)
{
    Editor& e = editor();
    for (auto _ : state) {
        state.PauseTiming();
        const CommandTarget target = e.caretInTable();
        state.ResumeTiming();
        RichTextCommands::tableDeleteRow(target);
        state.PauseTiming();
        // The deleted row is the caret's, in the middle of the table, so about a hundred rows
        // below it have to move up.
        if (e.table->rows() != tableRows - 1)
            state.SkipWithError("no row was deleted");
        e.view->document()->undo();
        state.ResumeTiming();
    }
    state.counters["pages"] = e.view->pagedLayout()->pageCount();
}
BENCHMARK(BM_DeleteRow)->Unit(benchmark::kMillisecond)->Iterations(10);

// A preset leaves the numbers of rows and columns alone, so there is no size to check here as in
// the other two.
void BM_StylePreset(benchmark::State& state)
{
    Editor& e = editor();
    for (auto _ : state) {
        state.PauseTiming();
        const CommandTarget target = e.caretInTable();
        state.ResumeTiming();
        RichTextCommands::applyTableStyle(RichTextCommands::TableStylePreset::stripedRows, target);
        state.PauseTiming();
        // Takes the preset off again, so that the next pass styles a plain table and not one
        // already striped.
        e.view->document()->undo();
        state.ResumeTiming();
    }
    state.counters["pages"] = e.view->pagedLayout()->pageCount();
}
BENCHMARK(BM_StylePreset)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
