// The format bar's answer to a caret move deep in a long document: the caret
// goes to page 250 of about 500, between a bold word and a plain one, and the
// time runs until the selection state has been refreshed and the bar has
// repainted itself with the new state. The aim is one frame, under 16 ms.

#include "Document/Preferences.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/DocumentFonts.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"
#include "Window/FormatBar.h"
#include "Window/FormatBarButton.h"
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

using namespace tarno;

constexpr int paragraphs = 2900;

// 2,900 paragraphs of 12-point Helvetica, 115% lines, 8 points after each
// (about 500 US Letter pages); every paragraph starts with a bold word.
void fill(QTextDocument& text)
{
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("Helvetica")});
    plain.setFontPointSize(12);
    plain.setFontWeight(QFont::Normal);
    plain.setFontItalic(false);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    QTextBlockFormat format;
    format.setBottomMargin(8);
    format.setLineHeight(115, QTextBlockFormat::ProportionalHeight);
    QTextCursor cursor(&text);
    cursor.beginEditBlock();
    cursor.setBlockFormat(format);
    for (int n = 0; n < paragraphs; ++n) {
        if (n)
            cursor.insertBlock(format, plain);
        cursor.insertText(QStringLiteral("Lead "), bold);
        cursor.insertText(generatedParagraph(n), plain);
    }
    cursor.endEditBlock();
    text.clearUndoRedoStacks();
}

void BM_CaretMoveToRepaintedBar(benchmark::State& state)
{
    benchApplication();
    installFontSubstitutions();
    WindowAnimations::setEnabled(false);
    QTemporaryDir dir;
    Preferences prefs(
        std::make_unique<QSettings>(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat));
    auto document = std::make_shared<TarnoDocument>(prefs);
    fill(*document->attributedText);
    TarnoEditorView view(document, prefs);
    view.resize(1440, 900);
    view.show();
    QCoreApplication::processEvents();
    auto* bar = qobject_cast<FormatBar*>(view.slotContent(TarnoEditorView::Slot::formatBar));
    PageTextItem* page = view.pageView()->textItem();
    const QTextBlock middle = page->document()->findBlockByNumber(paragraphs / 2);
    const int inBold = middle.position() + 2;
    const int inPlain = middle.position() + 10;
    page->setFocus();

    bool toBold = true;
    for (auto _ : state) {
        QTextCursor cursor = page->textCursor();
        cursor.setPosition(toBold ? inBold : inPlain);
        page->setTextCursor(cursor);
        // The refresh runs on the next turn of the event loop.
        QCoreApplication::processEvents();
        bar->repaint();
        if (bar->boldButton().isActive() != toBold)
            state.SkipWithError("the bar did not follow the caret");
        toBold = !toBold;
    }
    state.counters["pages"] = view.pageView()->pagedLayout()->pageCount();
}
BENCHMARK(BM_CaretMoveToRepaintedBar)->Unit(benchmark::kMillisecond);

} // namespace
