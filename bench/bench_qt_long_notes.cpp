// Long footnotes that run on over many pages: 300 paragraphs, each with a
// footnote of 60 lines, against the same words all in the body (each
// paragraph followed by its 60 lines). Both opened in a page view and laid
// out whole, then typed into at the end of the text. `range(0)` is 1 for
// the notes, 0 for the body; the two should stay within a small factor of
// each other however many note lines wait for room on later pages.

#include "Document/Text/NoteMarks.h"
#include "Editor/PageNotes.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedLayout.h"

#include <benchmark/benchmark.h>

#include "BenchEditor.h"

#include <QKeyEvent>

#include <malloc.h>

namespace {

constexpr int paragraphs = 300;
constexpr int noteLines = 60;

QString noteText(int n)
{
    QStringList lines;
    for (int k = 0; k < noteLines; ++k)
        lines << QStringLiteral("Line %1 of note %2: %3")
                     .arg(k + 1)
                     .arg(n + 1)
                     .arg(generatedParagraph(n + k).left(40));
    return lines.join(QLatin1Char('\n'));
}

std::shared_ptr<QTextDocument> longNotes(bool inNotes)
{
    benchApplication();
    tarno::installFontSubstitutions();
    const QTextCharFormat run = helveticaRun();
    return helveticaProse(paragraphs, [&](QTextCursor& cursor, int n) {
        cursor.insertText(generatedParagraph(n).left(300), run);
        if (inNotes) {
            cursor.insertText(QString::number(n + 1), tarno::footnoteMarkerFormat(run, n + 1, noteText(n)));
            return true;
        }
        for (const QString& line : noteText(n).split(QLatin1Char('\n'))) {
            cursor.insertBlock(proseBlockFormat(), run);
            cursor.insertText(line, run);
        }
        return true;
    });
}

void report(benchmark::State& state, const tarno::PagedDocumentView& view)
{
    state.counters["pages"] = view.pageCount();
    const int last = view.pageCount() - 1;
    state.counters["lastPageNotes"] = double(view.notes().footnotesShownOn(last).size());
}

// Bytes the heap holds now.
double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// Opening: the text made, its view shown and the whole text laid out.
void BM_LongNotesOpenAndLayout(benchmark::State& state)
{
    const bool inNotes = state.range(0) == 1;
    for (auto _ : state) {
        const double before = heapInUse();
        BenchEditor editor(longNotes(inNotes));
        editor.show(1000, 800, 3);
        editor.view->pagedLayout()->complete();
        benchmark::DoNotOptimize(editor.view->pageCount());
        state.PauseTiming();
        report(state, *editor.view);
        state.counters["heldMB"] = (heapInUse() - before) / 1e6;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LongNotesOpenAndLayout)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

// Short lines, each with a one-line note, `range(0)` of them: every page's
// area fills and a few notes more wait for the next, so by the end
// thousands wait while lines are placed. What the notes add to a view of the
// same words without them (`addedMB`) should grow with the text, not with
// its square: compare the figures at 3,000 and 6,000.
void BM_WaitingNotesMemory(benchmark::State& state)
{
    const int count = int(state.range(0));
    const auto make = [count](bool withNotes) {
        benchApplication();
        tarno::installFontSubstitutions();
        const QTextCharFormat run = helveticaRun();
        return helveticaProse(count, [&](QTextCursor& cursor, int n) {
            cursor.insertText(QStringLiteral("Line %1 ").arg(n), run);
            if (withNotes)
                cursor.insertText(
                    QString::number(n + 1),
                    tarno::footnoteMarkerFormat(run, n + 1, QStringLiteral("Note %1").arg(n + 1)));
            else
                cursor.insertText(QStringLiteral("%1 Note %1").arg(n + 1), run);
            return true;
        });
    };
    int pages = 0;
    // What a view of the text holds, the text included: measured as what
    // goes when it goes, which the allocator's own caches do not blur.
    const auto held = [&pages](std::shared_ptr<QTextDocument> text) {
        double withView = 0;
        {
            BenchEditor editor(std::move(text));
            editor.show(1000, 800, 3);
            editor.view->pagedLayout()->complete();
            editor.view->notes().footnotesShownOn(0);
            pages = editor.view->pageCount();
            withView = heapInUse();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        return withView - heapInUse();
    };
    double added = 0;
    for (auto _ : state)
        added = held(make(true)) - held(make(false));
    state.counters["addedMB"] = added / 1e6;
    state.counters["pages"] = pages;
}
BENCHMARK(BM_WaitingNotesMemory)->Arg(3000)->Arg(6000)->Unit(benchmark::kMillisecond)->Iterations(1);

template <bool InNotes> struct LongNotesEditor : BenchEditor
{
    LongNotesEditor() : BenchEditor(longNotes(InNotes))
    {
        show(1000, 800, 3);
        view->pagedLayout()->complete();
        QTextCursor end(text.get());
        end.movePosition(QTextCursor::End);
        view->textItem()->setTextCursor(end);
        view->setFocus();
        view->centerOn(view->pagedLayout()->caretRect(end.position()).center());
        QCoreApplication::processEvents();
    }
};

// A key at the end of the text through the view, with the turn of the event
// loop that follows it (the notes follow the edit, the page is drawn).
template <bool InNotes> void typeAtEnd(benchmark::State& state)
{
    auto& editor = sharedEditor<LongNotesEditor<InNotes>>();
    bool insert = true;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, insert ? Qt::Key_X : Qt::Key_Backspace, Qt::NoModifier,
                        insert ? QStringLiteral("x") : QString());
        QCoreApplication::sendEvent(editor.view.get(), &press);
        QCoreApplication::processEvents();
        insert = !insert;
    }
    report(state, *editor.view);
}

void BM_LongNotesTypeAtEnd(benchmark::State& state)
{
    if (state.range(0) == 1)
        typeAtEnd<true>(state);
    else
        typeAtEnd<false>(state);
}
BENCHMARK(BM_LongNotesTypeAtEnd)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
