// Recovery copies written ahead, on the ~500-page .docx: what taking a copy
// holds the window's thread for (the snapshot) against the whole clone a
// snapshot took before; what the copy then costs its worker (the text made a
// document again, written as a Word document and renamed into place); and a
// key pressed at the end of the document, through the application's own
// window, with copies falling due while the keys come in against none. Keys
// come every 60 ms, so no breath between them ever comes: each copy is taken
// between two keys, the worst case (the real delays are 3 s after a pause
// and 30 s into steady typing; here 1 s and 1.5 s, so that several copies
// fall within the run). The aim is keys at the same speed with and without
// the copies.

#include "Document/DocumentFileIO.h"
#include "Document/Preferences.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/TextAttributes.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Platform/ContentType.h"
#include "Shell/DocumentController.h"
#include "Shell/DocumentWindow.h"
#include "Shell/OpenDocument.h"
#include "Shell/RecoveryCopies.h"
#include "Shell/TarnoApp.h"
#include "Window/TarnoEditorView.h"
#include "Window/WindowAnimations.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"
#include "LongDocxSample.h"
#include "PaintCounter.h"

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Runs the event loop for `ms`, or until `done` holds.
template <typename Done> void turnFor(int ms, Done done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && !waited.hasExpired(ms))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void turnFor(int ms)
{
    turnFor(ms, [] { return false; });
}

// The long document as the window holds it, with one edit.
struct LongDocument
{
    QTemporaryDir dir;
    std::unique_ptr<tarno::TarnoDocument> document;

    LongDocument()
    {
        benchApplication();
        tarno::installFontSubstitutions();
        const QString path = dir.filePath(QStringLiteral("long.docx"));
        tarno::writeFileAtomically(path, sampleDocument().package);
        document = std::make_unique<tarno::TarnoDocument>(tarno::ReadConfiguration::fromFile(path));
        QTextCursor cursor(document->attributedText.get());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("x"));
        ++document->changeCount;
    }
};

void BM_SnapshotOfTheLongDocument(benchmark::State& state)
{
    const LongDocument& long500 = sharedFixture<LongDocument>();
    for (auto _ : state) {
        const tarno::DocumentSnapshot snapshot = long500.document->snapshot();
        // The copy is made whole before the next is taken, as a copy's
        // writer makes it.
        state.PauseTiming();
        benchmark::DoNotOptimize(snapshot.fileWrapper(tarno::ContentType::plainText()));
        state.ResumeTiming();
    }
    state.counters["paragraphs"] = long500.document->attributedText->blockCount();
}
BENCHMARK(BM_SnapshotOfTheLongDocument)->Unit(benchmark::kMillisecond)->Iterations(10);

// What a snapshot held the window's thread for before: the text cloned
// whole, with the model and the zones as the snapshot still copies them.
void BM_SnapshotAsAWholeClone(benchmark::State& state)
{
    const LongDocument& long500 = sharedFixture<LongDocument>();
    const tarno::TarnoDocument& document = *long500.document;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarno::cloneWithUnplacedNotes(*document.attributedText));
        benchmark::DoNotOptimize(std::optional<tarno::RichDocument>(document.richDocument));
        tarno::HeaderFooterTexts zones = document.headerFooterTexts();
        for (auto& zone : zones.texts) {
            if (zone)
                zone = tarno::cloneText(*zone);
        }
        benchmark::DoNotOptimize(zones);
    }
}
BENCHMARK(BM_SnapshotAsAWholeClone)->Unit(benchmark::kMillisecond)->Iterations(10);

// The worker's part, from the snapshot to the copy in place.
void BM_RecoveryCopyOfTheLongDocument(benchmark::State& state)
{
    const LongDocument& long500 = sharedFixture<LongDocument>();
    QTemporaryDir folder;
    tarno::RecoveryCopies::Folder copies(folder.path());
    qint64 version = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const tarno::DocumentSnapshot snapshot = long500.document->snapshot();
        state.ResumeTiming();
        copies.write(QStringLiteral("00000000-0000-4000-8000-000000000000"), ++version,
                     snapshot.fileWrapper(tarno::ContentType::docx()), {});
    }
}
BENCHMARK(BM_RecoveryCopyOfTheLongDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

// The application with the long document open in its window, the caret at
// the end.
struct LongWindow
{
    QTemporaryDir dir;
    std::unique_ptr<tarno::Preferences> prefs;
    std::unique_ptr<tarno::TarnoApp> app;
    tarno::OpenDocument* document = nullptr;
    tarno::PagedDocumentView* page = nullptr;

    LongWindow()
    {
        benchApplication();
        tarno::installFontSubstitutions();
        tarno::WindowAnimations::setEnabled(false);
        qputenv("TMPDIR", dir.path().toUtf8());
        qputenv("XDG_STATE_HOME", dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        prefs = std::make_unique<tarno::Preferences>(
            tarno::Preferences::jsonSettings(dir.filePath(QStringLiteral("Tarno.json"))));
        app = std::make_unique<tarno::TarnoApp>(*prefs, dir.filePath(QStringLiteral("recent.json")));
        const QString path = dir.filePath(QStringLiteral("long.docx"));
        tarno::writeFileAtomically(path, sampleDocument().package);
        app->documents().openFiles({path});
        turnFor(120000, [&] {
            document = app->documents().documentAt(path);
            return document && document->window() && !document->document().isLoading();
        });
        page = qobject_cast<tarno::TarnoEditorView*>(document->window()->centralWidget())->pageView();
        QTextCursor cursor(page->document());
        cursor.movePosition(QTextCursor::End);
        page->textItem()->setTextCursor(cursor);
        page->setFocus();
        page->ensureVisible(page->sceneRect().bottomLeft().x(), page->sceneRect().bottom() - 10, 1, 1);
        turnFor(500);
    }
};

void BM_KeyPressAtTheEndWithCopiesWrittenAhead(benchmark::State& state)
{
    LongWindow& window = sharedFixture<LongWindow>();
    const bool copies = state.range(0) == 1;
    // Without copies, none falls due within the run.
    window.app->documents().setCopyDelays(copies ? tarno::CopyAhead::Delays{1000ms, 1500ms, 250ms, 500ms}
                                                 : tarno::CopyAhead::Delays{1h, 1h, 1h, 1h});
    PaintCounter counter;
    window.page->viewport()->installEventFilter(&counter);
    std::vector<double> samples;
    const int copiesBefore = int(window.app->documents().recoveryCopies().found().size());
    for (auto _ : state) {
        const double ms = keyToRepaintMs(window.page, counter, Qt::Key_A, QStringLiteral("a"));
        state.SetIterationTime(ms / 1000);
        samples.push_back(ms);
        turnFor(60);
    }
    window.app->documents().recoveryCopies().waitForDone();
    window.page->viewport()->removeEventFilter(&counter);
    reportMedianAndP95(state, samples);
    state.counters["max_ms"] = *std::max_element(samples.begin(), samples.end());
    state.counters["copies_on_disk"] =
        double(window.app->documents().recoveryCopies().found().size() - copiesBefore);
}
BENCHMARK(BM_KeyPressAtTheEndWithCopiesWrittenAhead)
    ->ArgName("copies")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(150);

} // namespace
