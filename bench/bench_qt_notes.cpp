// Notes on a generated document of about 500 pages holding 1,000 footnotes
// and 1,000 comments: a key press on page 250 through the view until the
// notes are collected again and the page repainted, and a repaint at 25 %.

#include "Document/NoteMarks.h"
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

// A footnote after every third paragraph's first word and a comment over
// the first word of every other third.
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
        if (n % 3 == 0 && footnotes < 1000) {
            cursor.setPosition(start + 4);
            cursor.insertText(QString::number(++footnotes),
                              footnoteMarkerFormat(cursor.charFormat(), footnotes,
                                                   QStringLiteral("Note %1 of the text.").arg(footnotes)));
            cursor.movePosition(QTextCursor::EndOfBlock);
        } else if (n % 3 == 1 && comments < 1000) {
            ++comments;
            markComment(*document, start, start + 5,
                        CommentMark{QStringLiteral("Comment %1").arg(comments), newNoteId(), {}, {}});
            cursor.movePosition(QTextCursor::EndOfBlock);
        }
    }
    cursor.endEditBlock();
    return document;
}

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
    bool insert = true;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, insert ? Qt::Key_X : Qt::Key_Backspace, Qt::NoModifier,
                        insert ? QStringLiteral("x") : QString());
        QCoreApplication::sendEvent(&view, &press);
        // The notes are collected again on the next turn of the event loop.
        QCoreApplication::processEvents();
        view.viewport()->repaint();
        insert = !insert;
    }
    state.counters["pages"] = view.pageCount();
}
BENCHMARK(BM_KeyPressWithNotesOnPage250)->Unit(benchmark::kMillisecond);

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
