// A caret move deep in a long document with the inspector fully open: the
// caret goes to another paragraph around page 250 of a 500-page document,
// the selection state is refreshed and every inspector section (all six
// expanded, with their groups) reads its values again. The aim is under
// 16 ms, one frame.

#include "Document/Preferences.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/DocumentFonts.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Window/EditorState.h"
#include "Window/Inspector.h"
#include "Window/TarnoEditorView.h"
#include "Window/WindowAnimations.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"
#include "GeneratedProse.h"

#include <memory>

namespace {

void BM_CaretMoveWithEverySectionOpen(benchmark::State& state)
{
    benchApplication();
    tarno::installFontSubstitutions();
    tarno::WindowAnimations::setEnabled(false);
    QTemporaryDir dir;
    tarno::Preferences prefs(
        std::make_unique<QSettings>(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat));
    auto document = std::make_shared<tarno::TarnoDocument>(prefs);
    {
        QTextDocument& text = *document->attributedText;
        QTextCursor cursor(&text);
        QTextCharFormat chars;
        chars.setFont(proseFont());
        for (int n = 0; n < 3250; ++n) {
            if (n)
                cursor.insertBlock(proseBlockFormat(), chars);
            cursor.insertText(generatedParagraph(n), chars);
        }
    }
    tarno::TarnoEditorView view(document, prefs);
    view.resize(1440, 900);
    view.show();
    QCoreApplication::processEvents();
    tarno::EditorState& s = view.state();
    s.setShowParagraphSection(true);
    s.setShowHeaderFooterSection(true);
    s.setShowDocStatsSection(true);
    s.setShowParaBordersSection(true);
    s.setShowWatermarkSection(true);
    s.setShowHeader(true);
    s.setShowColumnGuides(true);
    for (int k = 0; k < 5; ++k)
        QCoreApplication::processEvents();

    tarno::PagedDocumentView* page = view.pageView();
    tarno::PageTextItem* item = page->textItem();
    item->setFocus();
    const int pages = page->pageCount();
    // The paragraphs at the middle page, two of them to move between.
    QTextDocument* text = item->document();
    const QTextBlock middle = text->findBlockByNumber(text->blockCount() / 2);
    const int positions[2] = {middle.position() + 3, middle.next().position() + 5};
    int turn = 0;
    for (auto _ : state) {
        QTextCursor cursor(text);
        cursor.setPosition(positions[turn++ % 2]);
        item->setTextCursor(cursor);
        // The selection state refreshes on the next turn, the inspector on
        // the one after.
        for (int k = 0; k < 3; ++k)
            QCoreApplication::processEvents();
    }
    state.counters["pages"] = pages;
    state.counters["inspectorReads"] = view.inspector().refreshCount();
}
BENCHMARK(BM_CaretMoveWithEverySectionOpen)->Unit(benchmark::kMillisecond);

} // namespace
