// The editor window's document host over large documents: a key press at the
// end of the ~500-page .docx through the whole window (counts, status bar and
// sidebars listening) to the repaint; an autosave of that document, the time
// the window's thread is held and the time until "Saved"; and the outline and
// comment lists rebuilt over 100,000 paragraphs with 5,000 comments. The aims
// are 16 ms a key, 100 ms of held thread and 100 ms a list.

#include "Document/DocumentFileIO.h"
#include "Document/Preferences.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextColors.h"
#include "Document/WorkerThreads.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Platform/ContentType.h"
#include "Window/AutoSave.h"
#include "Window/DocumentLists.h"
#include "Window/FileDocumentSaving.h"
#include "Window/TarnoEditorView.h"
#include "Window/WindowAnimations.h"

#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"
#include "GeneratedProse.h"
#include "LongDocxSample.h"
#include "PaintCounter.h"

#include <memory>

namespace {

using tarno::TarnoEditorView;

struct LongWindow
{
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<tarno::Preferences> prefs;
    std::shared_ptr<tarno::TarnoDocument> document;
    std::unique_ptr<tarno::FileDocumentSaving> saving;
    std::unique_ptr<TarnoEditorView> view;

    LongWindow()
    {
        benchApplication();
        tarno::installFontSubstitutions();
        tarno::WindowAnimations::setEnabled(false);
        prefs = std::make_unique<tarno::Preferences>(
            std::make_unique<QSettings>(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat));
        path = dir.filePath(QStringLiteral("long.docx"));
        tarno::writeFileAtomically(path, sampleDocument().package);
        document = std::make_shared<tarno::TarnoDocument>(tarno::ReadConfiguration::fromFile(path));
        saving = std::make_unique<tarno::FileDocumentSaving>(*document, path);
        view = std::make_unique<TarnoEditorView>(document, *prefs);
        view->setDocumentSaving(saving.get());
        view->resize(1440, 900);
        view->show();
        turns(10);
    }

    static void turns(int count)
    {
        for (int k = 0; k < count; ++k)
            QCoreApplication::processEvents();
    }
};

void BM_KeyPressAtTheEndThroughTheWindow(benchmark::State& state)
{
    LongWindow window;
    tarno::PagedDocumentView* page = window.view->pageView();
    QTextCursor cursor(page->document());
    cursor.movePosition(QTextCursor::End);
    page->textItem()->setTextCursor(cursor);
    page->setFocus();
    page->ensureVisible(page->sceneRect().bottomLeft().x(), page->sceneRect().bottom() - 10, 1, 1);
    PaintCounter counter;
    page->viewport()->installEventFilter(&counter);
    LongWindow::turns(5);

    timeKeysToRepaint(state, page, counter);
}
BENCHMARK(BM_KeyPressAtTheEndThroughTheWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);

// The autosave's own time on the window's thread (the snapshot it takes and
// the turn it queues) against the whole save, written on a worker.
void BM_AutoSaveOfTheLongDocument(benchmark::State& state)
{
    LongWindow window;
    tarno::AutoSave& autoSave = window.view->autoSave();
    QTextCursor cursor(window.view->pageView()->document());
    for (auto _ : state) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("x"));
        LongWindow::turns(2);
        QElapsedTimer whole;
        whole.start();
        autoSave.triggerAutoSave();
        const double held = double(whole.nsecsElapsed()) / 1e6;
        while (autoSave.status() != tarno::SaveStatus::saved) {
            tarno::WorkerThreads::waitForDone(5);
            QCoreApplication::processEvents();
        }
        state.SetIterationTime(double(whole.nsecsElapsed()) / 1e9);
        state.counters["held_ms"] = held;
    }
}
BENCHMARK(BM_AutoSaveOfTheLongDocument)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// 100,000 paragraphs, every twentieth with a comment and every hundredth a
// heading by its size and weight.
std::unique_ptr<QTextDocument> commentedText()
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    QTextCharFormat plain;
    plain.setFontPointSize(12);
    QTextCharFormat heading = plain;
    heading.setFontPointSize(18);
    heading.setFontWeight(QFont::Bold);
    QTextCharFormat commented = plain;
    tarno::setValue(commented, tarno::TextKeys::comment, QStringLiteral("A remark on this"));
    commented.setFontUnderline(true);
    commented.setUnderlineColor(tarno::commentUnderlineColor());
    commented.setBackground(tarno::commentHighlightColor());
    for (int n = 0; n < 100000; ++n) {
        if (n > 0)
            cursor.insertBlock();
        if (n % 100 == 1) {
            cursor.insertText(QStringLiteral("Chapter %1").arg(n / 100), heading);
        } else if (n % 20 == 0) {
            tarno::setValue(commented, tarno::TextKeys::commentId, QStringLiteral("c%1").arg(n));
            cursor.insertText(QStringLiteral("Commented words "), commented);
            cursor.insertText(QStringLiteral("and the rest of the line."), plain);
        } else {
            cursor.insertText(QStringLiteral("An ordinary line of text."), plain);
        }
    }
    cursor.endEditBlock();
    return document;
}

void BM_OutlineOverManyParagraphs(benchmark::State& state)
{
    benchApplication();
    const auto document = commentedText();
    for (auto _ : state)
        state.counters["entries"] = double(tarno::outlineEntries(*document).size());
}
BENCHMARK(BM_OutlineOverManyParagraphs)->Unit(benchmark::kMillisecond);

void BM_CommentsOverManyParagraphs(benchmark::State& state)
{
    benchApplication();
    const auto document = commentedText();
    for (auto _ : state)
        state.counters["entries"] = double(tarno::commentEntries(*document).size());
}
BENCHMARK(BM_CommentsOverManyParagraphs)->Unit(benchmark::kMillisecond);

} // namespace
