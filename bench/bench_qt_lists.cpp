// Return at the end of a 5,000-item numbered list placed at the end of a
// 5 MB document, from the key event to the repaint of the view, through the
// page keys (list continuation and renumbering), the editing control, the
// paged layout and the coordinator's body steps; and the same list at the
// start of the document, where the renumbering looks past the text after
// the list for a part of it that an interruption left. Each press is undone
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
#include <QTextBlock>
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

// The list's last item is the document's last block, or the one before
// the prose when `listFirst`.
std::shared_ptr<QTextDocument> proseAndList(bool listFirst)
{
    auto document = std::make_shared<QTextDocument>();
    QTextCharFormat chars;
    chars.setFontFamilies({QStringLiteral("Liberation Serif")});
    chars.setFontPointSize(12);
    QTextBlockFormat prose;
    prose.setBottomMargin(8);
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    const auto writeProse = [&](bool first) {
        if (first) {
            cursor.setBlockFormat(prose);
        }
        qsizetype written = 0;
        for (int n = 0; written < proseBytes; ++n) {
            if (n > 0 || !first) {
                cursor.insertBlock(prose, chars);
            }
            const QString paragraph = generatedParagraph(n);
            cursor.insertText(paragraph, chars);
            written += paragraph.toUtf8().size();
        }
    };
    QTextBlockFormat item;
    tarno::ListHelper::setListProperties(item, QStringLiteral("{decimal}"), 0);
    QTextCharFormat itemChars = chars;
    tarno::setValue(itemChars, tarno::TextKeys::tarnoListType, QStringLiteral("numbered:0"));
    const auto writeList = [&](bool first) {
        for (int k = 1; k <= listItems; ++k) {
            if (k > 1 || !first) {
                cursor.insertBlock(item, itemChars);
            } else {
                cursor.setBlockFormat(item);
                cursor.setBlockCharFormat(itemChars);
            }
            cursor.insertText(QString::number(k) + QStringLiteral(".\titem number ") + QString::number(k),
                              itemChars);
        }
    };
    if (listFirst) {
        writeList(true);
        writeProse(false);
    } else {
        writeProse(true);
        writeList(false);
    }
    cursor.endEditBlock();
    document->clearUndoRedoStacks();
    return document;
}

void returnAtTheEndOfAList(benchmark::State& state, bool listFirst)
{
    benchApplication();
    tarno::installFontSubstitutions();
    std::shared_ptr<QTextDocument> text = proseAndList(listFirst);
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
        if (listFirst) {
            const QTextBlock last = storage->findBlockByNumber(listItems - 1);
            cursor.setPosition(last.position() + last.length() - 1);
        } else {
            cursor.movePosition(QTextCursor::End);
        }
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
void BM_ReturnAtTheEndOfALongList(benchmark::State& state)
{
    returnAtTheEndOfAList(state, false);
}
BENCHMARK(BM_ReturnAtTheEndOfALongList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_ReturnAtTheEndOfALongListBeforeALongText(benchmark::State& state)
{
    returnAtTheEndOfAList(state, true);
}
BENCHMARK(BM_ReturnAtTheEndOfALongListBeforeALongText)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

} // namespace
