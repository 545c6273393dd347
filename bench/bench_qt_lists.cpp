// Return at the end of a 5,000-item numbered list placed at the end of a
// 5 MB document, from the key event to the repaint of the view, through the
// page keys (list continuation and renumbering), the editing control, the
// paged layout and the coordinator's body steps. Each press is undone
// outside the timing. Reports the median and the 95th percentile in
// milliseconds; the aim is under 16 ms, one frame.

#include "Commands/ListHelper.h"
#include "Commands/PageKeys.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/TextAttributes.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"
#include "Editor/RichTextEditor.h"
#include "Editor/TextSelectionState.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"
#include "GeneratedProse.h"
#include "PaintCounter.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int listItems = 5000;
constexpr qsizetype proseBytes = 5'000'000;

std::shared_ptr<QTextDocument> proseThenList()
{
    auto document = std::make_shared<QTextDocument>();
    QTextCharFormat chars;
    chars.setFontFamilies({QStringLiteral("Liberation Serif")});
    chars.setFontPointSize(12);
    QTextBlockFormat prose;
    prose.setBottomMargin(8);
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    cursor.setBlockFormat(prose);
    qsizetype written = 0;
    for (int n = 0; written < proseBytes; ++n) {
        if (n > 0) {
            cursor.insertBlock(prose, chars);
        }
        const QString paragraph = generatedParagraph(n);
        cursor.insertText(paragraph, chars);
        written += paragraph.toUtf8().size();
    }
    QTextBlockFormat item;
    tarno::ListHelper::setListProperties(item, QStringLiteral("{decimal}"), 0);
    QTextCharFormat itemChars = chars;
    tarno::setValue(itemChars, tarno::TextKeys::tarnoListType, QStringLiteral("numbered:0"));
    for (int k = 1; k <= listItems; ++k) {
        cursor.insertBlock(item, itemChars);
        cursor.insertText(QString::number(k) + QStringLiteral(".\titem number ") + QString::number(k),
                          itemChars);
    }
    cursor.endEditBlock();
    document->clearUndoRedoStacks();
    return document;
}

void BM_ReturnAtTheEndOfALongList(benchmark::State& state)
{
    benchApplication();
    tarno::installFontSubstitutions();
    std::shared_ptr<QTextDocument> text = proseThenList();
    qint64 changeCount = 0;
    tarno::TextSelectionState selection;
    int textChanges = 0;
    tarno::RichTextEditor editor;
    editor.attributedText = tarno::Binding<std::shared_ptr<QTextDocument>>::to(text);
    editor.changeCount = tarno::Binding<qint64>::to(changeCount);
    editor.selectionState = &selection;
    editor.onTextChange = [&textChanges] { ++textChanges; };

    std::unique_ptr<tarno::PagedDocumentView> view(editor.makeView());
    tarno::RichTextCommands::installPageRules(view.get());
    view->resize(1000, 800);
    view->show();
    for (int k = 0; k < 5; ++k) {
        QCoreApplication::processEvents();
    }
    QTextDocument* storage = view->textItem()->document();
    const int pages = view->pagedLayout()->pageCount();
    auto caretAtEnd = [&] {
        QTextCursor cursor(storage);
        cursor.movePosition(QTextCursor::End);
        view->textItem()->setTextCursor(cursor);
        view->centerOn(view->pagedLayout()->caretRect(cursor.position()).center());
    };
    caretAtEnd();
    PaintCounter counter;
    view->viewport()->installEventFilter(&counter);
    for (int k = 0; k < 5; ++k) {
        QCoreApplication::processEvents();
    }

    std::vector<double> samples;
    for (auto _ : state) {
        const double ms = keyToRepaintMs(view.get(), counter, Qt::Key_Return, QStringLiteral("\r"));
        state.SetIterationTime(ms / 1000);
        samples.push_back(ms);

        state.PauseTiming();
        storage->undo();
        caretAtEnd();
        for (int k = 0; k < 3; ++k) {
            QCoreApplication::processEvents();
        }
        state.ResumeTiming();
    }
    reportMedianAndP95(state, std::move(samples));
    state.counters["pages"] = pages;
    state.counters["blocks"] = storage->blockCount();
    benchmark::DoNotOptimize(textChanges);
}
BENCHMARK(BM_ReturnAtTheEndOfALongList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
