// Table commands on a 200 x 6 table in the middle of a document of about
// 500 pages, through the editor as a window holds it: Add Column, Delete Row
// and a style preset, each with the paged layout brought up to date before
// the call returns. Every change is undone outside the timing.

#include "Commands/TableCommands.h"
#include "Document/DocumentFonts.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"
#include "Editor/RichTextEditor.h"
#include "Editor/TextSelectionState.h"

#include <benchmark/benchmark.h>

#include "BenchApplication.h"
#include "GeneratedProse.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <memory>

using namespace tarno;

namespace {

constexpr int tableRows = 200;
constexpr int tableColumns = 6;

// 2,850 paragraphs of 12-point Helvetica (about 500 pages) with the table
// after the 1,400th.
std::shared_ptr<QTextDocument> makeText()
{
    auto document = std::make_shared<QTextDocument>();
    QTextCharFormat run;
    run.setFontFamilies({QStringLiteral("Helvetica")});
    run.setFontPointSize(12);
    QTextBlockFormat format;
    format.setBottomMargin(8);
    format.setLineHeight(115, QTextBlockFormat::ProportionalHeight);
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    cursor.setBlockFormat(format);
    for (int n = 0; n < 2850; ++n) {
        if (n) {
            cursor.insertBlock(format, run);
        }
        if (n == 1400) {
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
            cursor.movePosition(QTextCursor::End);
            cursor.insertBlock(format, run);
        }
        cursor.insertText(generatedParagraph(n), run);
    }
    cursor.endEditBlock();
    document->clearUndoRedoStacks();
    return document;
}

struct Editor
{
    std::shared_ptr<QTextDocument> text = makeText();
    qint64 changeCount = 0;
    TextSelectionState state;
    std::unique_ptr<PagedDocumentView> view;
    QTextTable* table = nullptr;

    Editor()
    {
        RichTextEditor editor;
        editor.attributedText = Binding<std::shared_ptr<QTextDocument>>::to(text);
        editor.changeCount = Binding<qint64>::to(changeCount);
        editor.selectionState = &state;
        view.reset(editor.makeView());
        for (QTextFrame* frame : view->document()->rootFrame()->childFrames()) {
            if (auto* found = qobject_cast<QTextTable*>(frame)) {
                table = found;
            }
        }
    }

    // The caret in the middle of the table.
    CommandTarget caretInTable() const
    {
        QTextCursor caret(view->document());
        caret.setPosition(table->cellAt(tableRows / 2, 2).firstPosition());
        view->textItem()->setTextCursor(caret);
        return CommandTarget(view->textItem());
    }
};

Editor& editor()
{
    benchApplication();
    installFontSubstitutions();
    static Editor* const shared = new Editor;
    return *shared;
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
        if (e.table->columns() != tableColumns + 1)
            state.SkipWithError("no column was added");
        e.view->document()->undo();
        state.ResumeTiming();
    }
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
        if (e.table->rows() != tableRows - 1)
            state.SkipWithError("no row was deleted");
        e.view->document()->undo();
        state.ResumeTiming();
    }
    state.counters["pages"] = e.view->pagedLayout()->pageCount();
}
BENCHMARK(BM_DeleteRow)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StylePreset(benchmark::State& state)
{
    Editor& e = editor();
    for (auto _ : state) {
        state.PauseTiming();
        const CommandTarget target = e.caretInTable();
        state.ResumeTiming();
        RichTextCommands::applyTableStyle(RichTextCommands::TableStylePreset::stripedRows, target);
        state.PauseTiming();
        e.view->document()->undo();
        state.ResumeTiming();
    }
    state.counters["pages"] = e.view->pagedLayout()->pageCount();
}
BENCHMARK(BM_StylePreset)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
