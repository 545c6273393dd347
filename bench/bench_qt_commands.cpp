// A formatting command over a whole document of about 500 pages, through
// the editor as a window holds it: bold over everything, and its Undo, each
// with the paged layout brought up to date before the call returns.

#include "Commands/CharacterCommands.h"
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

#include <memory>

using namespace tarno;

namespace {

// 2,850 paragraphs of 12-point Helvetica, 115% lines, 8 points after each:
// about 500 pages of US Letter.
std::shared_ptr<QTextDocument> makeText()
{
    auto document = std::make_shared<QTextDocument>();
    QTextCharFormat run;
    run.setFontFamilies({QStringLiteral("Helvetica")});
    run.setFontPointSize(12);
    run.setFontWeight(QFont::Normal);
    run.setFontItalic(false);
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

    Editor()
    {
        RichTextEditor editor;
        editor.attributedText = Binding<std::shared_ptr<QTextDocument>>::to(text);
        editor.changeCount = Binding<qint64>::to(changeCount);
        editor.selectionState = &state;
        view.reset(editor.makeView());
        QTextCursor all(view->document());
        all.select(QTextCursor::Document);
        view->textItem()->setTextCursor(all);
    }
};

Editor& editor()
{
    benchApplication();
    installFontSubstitutions();
    static Editor* const shared = new Editor;
    return *shared;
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
