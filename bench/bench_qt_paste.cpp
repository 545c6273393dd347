// Pasting a generated 2 MB HTML clipboard with 50 tables and 20 formulas
// into a short document, as Ctrl+V does it: each stage alone (conversion,
// clean-up, formulas, insertion with the paged layout brought up to date)
// and the whole paste end to end. The aim is 2 s end to end. Then the
// tallest table the editor's own clipboard form takes. Each paste is
// undone outside the timing. Formulas are typeset only where the formula
// helper is installed (counter "formulas").

#include "Document/Html/HTMLTableHelper.h"
#include "Document/Math/MathRenderer.h"
#include "Editor/EditorFragment.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"
#include "Editor/PasteCleanup.h"
#include "Editor/PasteHandling.h"

#include <QClipboard>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include "BenchEditor.h"

#include <memory>

using namespace tarno;

namespace {

constexpr int tables = 50;
constexpr int formulas = 20;
constexpr qsizetype clipboardBytes = 2 * 1024 * 1024;

// Styled prose as browsers put it on the clipboard, with the tables, the
// formulas and a few code blocks spread evenly through it.
QString clipboardHtml()
{
    QString html = QStringLiteral("<html><body>");
    int n = 0;
    int tablesMade = 0;
    int formulasMade = 0;
    while (html.size() * 2 < clipboardBytes || tablesMade < tables || formulasMade < formulas) {
        html += QStringLiteral("<p style=\"font-family:-apple-system; font-size:15px; color:#333\">"
                               "<span style=\"color:#fafafa; background:#222\">%1</span> <b>%2</b></p>")
                    .arg(generatedParagraph(n), generatedParagraph(n + 1).left(80));
        if (n % 9 == 0 && tablesMade < tables) {
            html += QStringLiteral("<table><tr><th>Name</th><th>Value</th><th>Note</th></tr>");
            for (int r = 0; r < 12; ++r)
                html += QStringLiteral("<tr><td>row %1</td><td>%2</td><td><i>%3</i></td></tr>")
                            .arg(r)
                            .arg(r * 17)
                            .arg(generatedParagraph(r).left(40));
            html += QStringLiteral("</table>");
            ++tablesMade;
        }
        if (n % 13 == 0 && formulasMade < formulas) {
            html += QStringLiteral("<p>Where $x_%1^2 + y^2 = r^2$ holds.</p>").arg(formulasMade);
            ++formulasMade;
        }
        if (n % 40 == 0)
            html += QStringLiteral("<pre style=\"font-family:Menlo\">#include &lt;stdio.h&gt;\nint main() {\n"
                                   "    return 0;\n}</pre>");
        ++n;
    }
    return html + QStringLiteral("</body></html>");
}

const QString& html()
{
    static const QString text = clipboardHtml();
    return text;
}

// A short text of two paragraphs, shown.
std::shared_ptr<QTextDocument> shortText()
{
    auto text = std::make_shared<QTextDocument>();
    QTextCursor(text.get()).insertText(generatedParagraph(1) + u'\n' + generatedParagraph(2));
    return text;
}

struct Editor : BenchEditor
{
    Editor() : BenchEditor(shortText()) { show(1200, 900); }
};

Editor& editor()
{
    return sharedEditor<Editor>();
}

QFont pasteFont()
{
    return QFont(QStringLiteral("SF Pro"), 14);
}

void BM_Conversion(benchmark::State& state)
{
    benchApplication();
    for (auto _ : state)
        benchmark::DoNotOptimize(HTMLTableHelper::convertHTML(html(), pasteFont()));
    state.counters["MB"] = double(html().size() * 2) / (1024 * 1024);
}
BENCHMARK(BM_Conversion)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CleanUp(benchmark::State& state)
{
    benchApplication();
    for (auto _ : state) {
        state.PauseTiming();
        auto text = HTMLTableHelper::convertHTML(html(), pasteFont());
        state.ResumeTiming();
        const int length = text->characterCount() - 1;
        PasteCleanup::lightCleanPastedRange(*text, 0, length, 468);
        PasteCleanup::fixPastedTableWidths(*text, 0, length);
        PasteCleanup::styleCodeBlocks(*text, 0, length);
    }
}
BENCHMARK(BM_CleanUp)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Formulas(benchmark::State& state)
{
    benchApplication();
    int replaced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto text = HTMLTableHelper::convertHTML(html(), pasteFont());
        state.ResumeTiming();
        replaced = MathRenderer::replaceMathInRange(*text, 0, text->characterCount() - 1, 14);
    }
    state.counters["formulas"] = replaced;
}
BENCHMARK(BM_Formulas)->Unit(benchmark::kMillisecond)->Iterations(3);

// Times `paste` at the end of the editor's text with the layout brought up
// to date, then undoes it untimed.
template <typename Paste> void pasteAtEnd(benchmark::State& state, Paste paste)
{
    Editor& e = editor();
    for (auto _ : state) {
        QTextCursor cursor(e.view->document());
        cursor.movePosition(QTextCursor::End);
        paste(e, cursor);
        QCoreApplication::processEvents();
        state.PauseTiming();
        state.counters["pages"] = e.view->pagedLayout()->pageCount();
        e.view->document()->undo();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// The cleaned text put into the editor.
void BM_InsertAndRelayout(benchmark::State& state)
{
    editor();
    auto pasted = HTMLTableHelper::convertHTML(html(), pasteFont());
    pasteAtEnd(state, [&](Editor&, QTextCursor& cursor) { PasteHandling::insertText(cursor, *pasted); });
}
BENCHMARK(BM_InsertAndRelayout)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PasteEndToEnd(benchmark::State& state)
{
    editor();
    auto* data = new QMimeData;
    data->setHtml(html());
    data->setText(QStringLiteral("plain"));
    QApplication::clipboard()->setMimeData(data);
    pasteAtEnd(state, [](Editor& e, QTextCursor& cursor) {
        e.view->textItem()->setTextCursor(cursor);
        e.view->textItem()->pasteFromClipboard(PasteMode::Clean);
    });
}
BENCHMARK(BM_PasteEndToEnd)->Unit(benchmark::kMillisecond)->Iterations(3);

// The tallest table the editor's own clipboard form takes, one column of
// 100,000 rows, pasted as Ctrl+V does it. Its rows were once placed in
// time that grew with the square of their number (about 20 s).
void BM_TallTableFragment(benchmark::State& state)
{
    editor();
    QTextDocument source;
    {
        QTextCursor cursor(&source);
        cursor.insertText(QStringLiteral("Before"));
        cursor.insertTable(100'000, 1);
    }
    QTextCursor all(&source);
    all.select(QTextCursor::Document);
    auto* data = new QMimeData;
    data->setData(EditorFragment::mimeType(), EditorFragment::write(all));
    QApplication::clipboard()->setMimeData(data);
    pasteAtEnd(state, [](Editor& e, QTextCursor& cursor) {
        e.view->textItem()->setTextCursor(cursor);
        e.view->textItem()->pasteFromClipboard(PasteMode::Clean);
    });
}
BENCHMARK(BM_TallTableFragment)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
