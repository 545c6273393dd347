// Notes on a generated document of about 500 pages holding 1,000 footnotes
// and 1,000 comments: a key press on page 250 through the view until the
// notes follow the edit and the page is repainted; removing the first
// footnote, which renumbers the other 999; and a repaint at 25 %.

#include "Commands/CommandTarget.h"
#include "Commands/FootnoteCommands.h"
#include "Document/Text/NoteMarks.h"
#include "Editor/PageNotes.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"

#include <benchmark/benchmark.h>

#include "BenchApplication.h"
#include "GeneratedProse.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

using namespace tarno;

namespace {

constexpr int paragraphsFor500Pages = 2950;

// A footnote after the first word of every third paragraph, a comment over
// a word of every other third, and both in every 177th paragraph: 1,000 of
// each.
std::unique_ptr<QTextDocument> makeDocument()
{
    benchApplication();
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(proseFont());
    QTextCursor cursor(document.get());
    const QTextBlockFormat format = proseBlockFormat();
    cursor.beginEditBlock();
    cursor.setBlockFormat(format);
    int footnotes = 0;
    int comments = 0;
    for (int n = 0; n < paragraphsFor500Pages; ++n) {
        if (n)
            cursor.insertBlock(format);
        const int start = cursor.position();
        cursor.insertText(generatedParagraph(n));
        const bool both = n % 177 == 2;
        if ((n % 3 == 0 || both) && footnotes < 1000) {
            cursor.setPosition(start + 4);
            cursor.insertText(QString::number(++footnotes),
                              footnoteMarkerFormat(cursor.charFormat(), footnotes,
                                                   QStringLiteral("Note %1 of the text.").arg(footnotes)));
        }
        if ((n % 3 == 1 || both) && comments < 1000) {
            ++comments;
            markComment(*document, start + 12, start + 17,
                        CommentMark{QStringLiteral("Comment %1").arg(comments), newNoteId(), {}, {}});
        }
        cursor.movePosition(QTextCursor::EndOfBlock);
    }
    cursor.endEditBlock();
    return document;
}

// Counts the paints a widget receives.
struct PaintCounter : QObject
{
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
    int count = 0;
};

struct NotesView
{
    std::unique_ptr<QTextDocument> document = makeDocument();
    PagedDocumentView view{document.get()};

    NotesView()
    {
        view.resize(1000, 800);
        view.show();
        QCoreApplication::processEvents();
    }
};

void BM_KeyPressWithNotesOnPage250(benchmark::State& state)
{
    NotesView notes;
    PagedDocumentView& view = notes.view;
    QTextCursor cursor(notes.document.get());
    cursor.setPosition(view.pagedLayout()->pageStartPosition(250) + 20);
    view.textItem()->setTextCursor(cursor);
    view.setFocus();
    view.centerOn(view.pagedLayout()->caretRect(cursor.position()).center());
    QCoreApplication::processEvents();
    PaintCounter paints(view.viewport());
    bool insert = true;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, insert ? Qt::Key_X : Qt::Key_Backspace, Qt::NoModifier,
                        insert ? QStringLiteral("x") : QString());
        QCoreApplication::sendEvent(&view, &press);
        // One turn of the event loop, as after a real key: the notes follow
        // the edit and the page is drawn, as often as the view asks for it.
        QCoreApplication::processEvents();
        insert = !insert;
    }
    state.counters["pages"] = view.pageCount();
    state.counters["footnotes"] = double(footnoteRuns(*notes.document).size());
    state.counters["comments"] = double(view.notes().comments().size());
    state.counters["paintsPerKey"] = benchmark::Counter(paints.count, benchmark::Counter::kAvgIterations);
    if (paints.count < int(state.iterations()))
        state.SkipWithError("a key press left the page unpainted");
}
BENCHMARK(BM_KeyPressWithNotesOnPage250)->Unit(benchmark::kMillisecond);

// Remove Footnote with the caret after the first of 1,000 markers: the
// other 999 are renumbered in the same undo step, and the view repainted.
void BM_RemoveFirstOf1000Footnotes(benchmark::State& state)
{
    NotesView notes;
    PagedDocumentView& view = notes.view;
    const CommandTarget target(view.textItem());
    view.setFocus();
    PaintCounter paints(view.viewport());
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<FootnoteRun> before = footnoteRuns(*notes.document);
        QTextCursor caret(notes.document.get());
        caret.setPosition(before.front().to);
        view.textItem()->setTextCursor(caret);
        QCoreApplication::processEvents();
        const int painted = paints.count;
        state.ResumeTiming();

        RichTextCommands::removeFootnote(target);
        QCoreApplication::processEvents();

        state.PauseTiming();
        const std::vector<FootnoteRun> after = footnoteRuns(*notes.document);
        const char* error = nullptr;
        if (after.size() != before.size() - 1 || after.front().number != 1 || after.back().number != 999 ||
            after.front().text != before[1].text)
            error = "the markers were not renumbered";
        else if (paints.count == painted)
            error = "the view was not repainted";
        notes.document->undo();
        QCoreApplication::processEvents();
        if (error) {
            state.SkipWithError(error);
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RemoveFirstOf1000Footnotes)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RepaintWithNotesAtQuarterZoom(benchmark::State& state)
{
    NotesView notes;
    PagedDocumentView& view = notes.view;
    view.setZoom(0.25);
    view.centerOn(view.pagedLayout()->pageRect(250).center());
    QCoreApplication::processEvents();
    for (auto _ : state)
        view.viewport()->repaint();
}
BENCHMARK(BM_RepaintWithNotesAtQuarterZoom)->Unit(benchmark::kMillisecond);

} // namespace
