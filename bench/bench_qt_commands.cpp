// A formatting command over a whole document of about 500 pages, through
// the editor as a window holds it: bold over everything, and its Undo, each
// with the paged layout brought up to date before the call returns.

#include "Commands/CharacterCommands.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"

#include <benchmark/benchmark.h>

#include "BenchEditor.h"

#include <QTextCursor>
#include <QTextDocument>

using namespace tarno;

namespace {

// The whole text selected, as Select All leaves it.
struct Editor : BenchEditor
{
    Editor() : BenchEditor(helveticaProse(2850))
    {
        QTextCursor all(view->document());
        all.select(QTextCursor::Document);
        view->textItem()->setTextCursor(all);
    }
};

Editor& editor()
{
    return sharedEditor<Editor>();
}

// Whether the command reached the whole text: its last character is bold.
bool lastCharacterBold(QTextDocument* text)
{
    QTextCursor end(text);
    end.movePosition(QTextCursor::End);
    return end.charFormat().fontWeight() >= QFont::DemiBold;
}

void BM_BoldWholeDocument(benchmark::State& state)
{
    Editor& e = editor();
    const CommandTarget target(e.view->textItem());
    for (auto _ : state) {
        RichTextCommands::toggleBold(target);
        state.PauseTiming();
        if (!lastCharacterBold(e.view->document()))
            state.SkipWithError("bold did not reach the end of the text");
        e.view->document()->undo();
        state.ResumeTiming();
    }
    state.counters["pages"] = e.view->pagedLayout()->pageCount();
}
BENCHMARK(BM_BoldWholeDocument)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UndoBoldWholeDocument(benchmark::State& state)
{
    Editor& e = editor();
    const CommandTarget target(e.view->textItem());
    for (auto _ : state) {
        state.PauseTiming();
        RichTextCommands::toggleBold(target);
        state.ResumeTiming();
        e.view->document()->undo();
        state.PauseTiming();
        if (lastCharacterBold(e.view->document()))
            state.SkipWithError("undo left the text bold");
        state.ResumeTiming();
    }
    state.counters["pages"] = e.view->pagedLayout()->pageCount();
}
BENCHMARK(BM_UndoBoldWholeDocument)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
