// A key press on page 250 of a 500-page document, from the key event to the
// repaint of the view, through the whole editor host: the editing control,
// the paged layout, the coordinator's body steps (sync, text-change
// callback) and the spelling overlay. Reports the median and the 95th
// percentile in milliseconds; the aim is under 16 ms, one frame.

#include "Document/Text/DocumentFonts.h"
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

// Prose of 60 to 140 words a paragraph in 12 pt Liberation Serif, 115 %
// lines and 8 points after each paragraph: about 3,150 paragraphs fill 500
// pages.
std::shared_ptr<QTextDocument> generatedText(int pages)
{
    auto document = std::make_shared<QTextDocument>();
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPointSizeF(12);
    document->setDefaultFont(font);
    QTextCharFormat chars;
    chars.setFontFamilies({QStringLiteral("Liberation Serif")});
    chars.setFontPointSize(12);
    QTextBlockFormat block;
    block.setBottomMargin(8);
    block.setLineHeight(115, QTextBlockFormat::ProportionalHeight);
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    const int paragraphs = pages * 63 / 10;
    for (int n = 0; n < paragraphs; ++n) {
        if (n > 0) {
            cursor.insertBlock(block, chars);
        } else {
            cursor.setBlockFormat(block);
        }
        cursor.insertText(generatedParagraph(n), chars);
    }
    cursor.endEditBlock();
    document->clearUndoRedoStacks();
    return document;
}

void BM_KeyPressToRepaintOnPage250(benchmark::State& state)
{
    benchApplication();
    tarno::installFontSubstitutions();
    std::shared_ptr<QTextDocument> text = generatedText(500);
    qint64 changeCount = 0;
    tarno::TextSelectionState selection;
    int textChanges = 0;
    tarno::RichTextEditor editor;
    editor.attributedText = tarno::Binding<std::shared_ptr<QTextDocument>>::to(text);
    editor.changeCount = tarno::Binding<qint64>::to(changeCount);
    editor.selectionState = &selection;
    // The window only notes the change; it counts words later, from the text.
    editor.onTextChange = [&textChanges] { ++textChanges; };

    std::unique_ptr<tarno::PagedDocumentView> view(editor.makeView());
    view->resize(1000, 800);
    view->show();
    for (int k = 0; k < 5; ++k) {
        QCoreApplication::processEvents();
    }
    tarno::PagedLayout* layout = view->pagedLayout();
    const int pages = layout->pageCount();
    const int position = layout->pageStartPosition(std::min(249, pages - 1)) + 40;
    QTextCursor cursor(view->textItem()->document());
    cursor.setPosition(position);
    view->textItem()->setTextCursor(cursor);
    view->centerOn(layout->caretRect(position).center());
    PaintCounter counter;
    view->viewport()->installEventFilter(&counter);
    for (int k = 0; k < 5; ++k) {
        QCoreApplication::processEvents();
    }

    std::vector<double> samples;
    const QString letters = QStringLiteral("abcdefghij");
    int n = 0;
    for (auto _ : state) {
        const QChar letter = letters[n++ % letters.size()];
        const double ms =
            keyToRepaintMs(view.get(), counter, Qt::Key_A + (letter.unicode() - 'a'), QString(letter));
        state.SetIterationTime(ms / 1000);
        samples.push_back(ms);
    }
    reportMedianAndP95(state, std::move(samples));
    state.counters["pages"] = pages;
    benchmark::DoNotOptimize(textChanges);
}
BENCHMARK(BM_KeyPressToRepaintOnPage250)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
