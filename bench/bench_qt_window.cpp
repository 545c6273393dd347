// The editor window's own costs: the typing detector's look at each key with
// ten windows open (the key's trip through a window with the detector
// watching, against the same trip without it), and one frame of the chrome
// fade while typing with every bar and panel shown (the whole window drawn
// with all fades mid-way). The aims are under 0.05 ms a key and 16 ms a
// frame.

#include "Document/Preferences.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/DocumentFonts.h"
#include "Window/ChromeSlot.h"
#include "Window/EditorState.h"
#include "Window/TarnoEditorView.h"
#include "Window/TypingDetector.h"
#include "Window/WindowAnimations.h"

#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"

#include <memory>
#include <vector>

namespace {

using tarno::TarnoEditorView;
using Slot = TarnoEditorView::Slot;

struct Windows
{
    QTemporaryDir dir;
    std::unique_ptr<tarno::Preferences> prefs;
    std::vector<std::unique_ptr<TarnoEditorView>> views;

    explicit Windows(int count)
    {
        benchApplication();
        tarno::installFontSubstitutions();
        tarno::WindowAnimations::setEnabled(false);
        prefs = std::make_unique<tarno::Preferences>(
            std::make_unique<QSettings>(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat));
        for (int k = 0; k < count; ++k) {
            auto view =
                std::make_unique<TarnoEditorView>(std::make_shared<tarno::TarnoDocument>(*prefs), *prefs);
            view->resize(1440, 900);
            view->show();
            views.push_back(std::move(view));
        }
        QCoreApplication::processEvents();
    }
};

// A field that takes keys and does nothing with them, so the key's trip
// measures the window and not an edit.
class Sink : public QWidget
{
public:
    Sink() { setFocusPolicy(Qt::StrongFocus); }

protected:
    void keyPressEvent(QKeyEvent* event) override { event->accept(); }
};

void keyTrip(benchmark::State& state, bool watched)
{
    Windows windows(10);
    TarnoEditorView& view = *windows.views.front();
    auto* sink = new Sink;
    view.setDocumentContent(sink);
    sink->setFocus();
    if (!watched)
        view.typingDetector().detach();
    QWindow* window = view.windowHandle();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    for (auto _ : state)
        QCoreApplication::sendEvent(window, &key);
    view.state().setIsTyping(false);
}

void BM_KeyThroughWatchedWindow(benchmark::State& state)
{
    keyTrip(state, true);
}
BENCHMARK(BM_KeyThroughWatchedWindow);

void BM_KeyThroughUnwatchedWindow(benchmark::State& state)
{
    keyTrip(state, false);
}
BENCHMARK(BM_KeyThroughUnwatchedWindow);

void BM_FadeFrameWithEveryPanel(benchmark::State& state)
{
    Windows windows(1);
    TarnoEditorView& view = *windows.views.front();
    // Panels with some content each: the window's own where it has them
    // (it goes on using those), rows of text in the others.
    for (Slot slot :
         {Slot::formatBar, Slot::findBar, Slot::outline, Slot::comments, Slot::inspector, Slot::statusBar}) {
        if (view.slotContent(slot))
            continue;
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        for (int row = 0; row < 20; ++row)
            column->addWidget(new QLabel(QStringLiteral("Row %1 of the panel").arg(row)));
        view.setSlotContent(slot, content);
    }
    tarno::EditorState& editor = view.state();
    editor.setShowFindBar(true);
    editor.setShowOutlineSidebar(true);
    editor.setShowCommentsSidebar(true);
    QCoreApplication::processEvents();

    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    qreal opacity = 0.5;
    for (auto _ : state) {
        // One step of the fade: every slot at a new opacity, then the
        // window drawn as the screen would draw it.
        opacity = opacity > 0.9 ? 0.5 : opacity + 0.02;
        for (Slot slot : {Slot::formatBar, Slot::findBar, Slot::outline, Slot::comments, Slot::inspector,
                          Slot::statusBar})
            view.chromeSlot(slot).setOpacity(opacity);
        QPainter painter(&frame);
        view.render(&painter);
    }
}
BENCHMARK(BM_FadeFrameWithEveryPanel)->Unit(benchmark::kMillisecond);

} // namespace
