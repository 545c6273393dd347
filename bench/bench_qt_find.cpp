// The find bar over a large document: a key in the find field to the
// repainted counter on a generated 5 MB body (a rare word, "the" in each
// mode, the single letter "e"), and Replace All of 10,000 hits in 1 MB with
// its Undo, layout included. The aims are 16 ms a key (100 ms at most for
// "e") and one second for the replacement and for its Undo.

#include "Document/Preferences.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/DocumentFonts.h"
#include "Editor/PagedDocumentView.h"
#include "Window/EditorState.h"
#include "Window/FindBar.h"
#include "Window/FindState.h"
#include "Window/TarnoEditorActions.h"
#include "Window/TarnoEditorView.h"
#include "Window/WindowAnimations.h"

#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"
#include "GeneratedProse.h"

#include <memory>

namespace {

using tarno::FindOptions;
using tarno::TarnoEditorView;

struct FindWindow
{
    QTemporaryDir dir;
    std::unique_ptr<tarno::Preferences> prefs;
    std::unique_ptr<TarnoEditorView> view;
    tarno::FindBar* bar = nullptr;

    // A window whose body holds `bytes` of generated prose, with one "rareword" near the end.
    explicit FindWindow(qsizetype bytes)
    {
        benchApplication();
        tarno::installFontSubstitutions();
        tarno::WindowAnimations::setEnabled(false);
        prefs = std::make_unique<tarno::Preferences>(
            std::make_unique<QSettings>(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat));
        view = std::make_unique<TarnoEditorView>(std::make_shared<tarno::TarnoDocument>(*prefs), *prefs);
        view->resize(1440, 900);
        view->show();
        QString text;
        for (int n = 0; text.size() < bytes; ++n)
            text += generatedParagraph(n) + u'\n';
        text += QStringLiteral("rareword\n");
        QTextCursor(view->pageView()->document()).insertText(text);
        view->editorActions().toggleFind();
        QCoreApplication::processEvents();
        bar = qobject_cast<tarno::FindBar*>(view->slotContent(TarnoEditorView::Slot::findBar));
    }

    // The last key of `word` typed into the field, through to the counter drawn.
    void type(benchmark::State& state, const QString& word, FindOptions options)
    {
        tarno::FindState& find = view->findState();
        find.setOptions(options);
        const QString prefix = word.left(word.size() - 1);
        for (auto _ : state) {
            state.PauseTiming();
            find.setFindText(prefix);
            QCoreApplication::processEvents();
            state.ResumeTiming();
            find.setFindText(word);
            bar->counter().repaint();
        }
        state.counters["hits"] = double(find.matches().size());
    }
};

FindWindow& fiveMegabytes()
{
    return sharedFixture<FindWindow>(5 * 1024 * 1024);
}

void BM_FindRareWord(benchmark::State& state)
{
    fiveMegabytes().type(state, QStringLiteral("rareword"), {});
}
BENCHMARK(BM_FindRareWord)->Unit(benchmark::kMillisecond);

void BM_FindTheIgnoringCase(benchmark::State& state)
{
    fiveMegabytes().type(state, QStringLiteral("the"), {});
}
BENCHMARK(BM_FindTheIgnoringCase)->Unit(benchmark::kMillisecond);

void BM_FindTheWholeWord(benchmark::State& state)
{
    fiveMegabytes().type(state, QStringLiteral("the"), {.wholeWord = true});
}
BENCHMARK(BM_FindTheWholeWord)->Unit(benchmark::kMillisecond);

void BM_FindTheRegularExpression(benchmark::State& state)
{
    fiveMegabytes().type(state, QStringLiteral("th[e]"), {.useRegex = true});
}
BENCHMARK(BM_FindTheRegularExpression)->Unit(benchmark::kMillisecond);

void BM_FindSingleLetter(benchmark::State& state)
{
    fiveMegabytes().type(state, QStringLiteral("e"), {});
}
BENCHMARK(BM_FindSingleLetter)->Unit(benchmark::kMillisecond);

// Replace All of 10,000 hits of "xq" placed through 1 MB of prose, then its
// Undo, each with the layout it causes.
void BM_ReplaceAllAndUndo(benchmark::State& state)
{
    FindWindow window(0);
    QString text;
    for (int n = 0; text.size() < 1024 * 1024; ++n) {
        QString paragraph = generatedParagraph(n);
        text += paragraph + u'\n';
    }
    const qsizetype step = text.size() / 10000;
    for (qsizetype k = 10000; k-- > 0;)
        text.insert(k * step, QStringLiteral("xq"));
    QTextCursor(window.view->pageView()->document()).insertText(text);
    QCoreApplication::processEvents();
    tarno::FindState& find = window.view->findState();
    QTextDocument* document = window.view->pageView()->document();
    for (auto _ : state) {
        find.setFindText(QStringLiteral("xq"));
        find.setReplaceText(QStringLiteral("yz"));
        const auto start = std::chrono::steady_clock::now();
        find.replaceAllMatches();
        QCoreApplication::processEvents();
        const auto replaced = std::chrono::steady_clock::now();
        document->undo();
        QCoreApplication::processEvents();
        const auto undone = std::chrono::steady_clock::now();
        state.counters["replace_ms"] = std::chrono::duration<double, std::milli>(replaced - start).count();
        state.counters["undo_ms"] = std::chrono::duration<double, std::milli>(undone - replaced).count();
    }
}
BENCHMARK(BM_ReplaceAllAndUndo)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
