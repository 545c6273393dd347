// Resizing a picture by its handle on page 250 of a 500-page document,
// through mouse events on the view as a window shows it: each mouse move of
// the drag, with the relayout it causes and the repaint that follows; and the
// release, which writes the new size into the text once.

#include "Document/Text/Attachments.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"
#include "Editor/PictureSelection.h"

#include <benchmark/benchmark.h>

#include "BenchEditor.h"

#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextDocument>

using namespace tarno;

namespace {

constexpr int paragraphs = 2850;       // about 500 pages of US Letter
constexpr int pictureParagraph = 1425; // about page 250

// The benchmarks' prose with one paragraph in the middle holding a
// 200 x 100 picture.
std::shared_ptr<QTextDocument> makeText()
{
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QTextCharFormat picture =
        insertedImageFormat(ImageRun::withData(Bytes(png.begin(), png.end()), 200, 100), QSizeF(200, 100));
    return helveticaProse(paragraphs, [&picture](QTextCursor& cursor, int n) {
        if (n != pictureParagraph)
            return false;
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), picture);
        return true;
    });
}

struct Editor : BenchEditor
{
    int picture = -1;

    Editor() : BenchEditor(makeText())
    {
        show(1000, 800, 4);
        picture = int(text->toRawText().indexOf(QChar::ObjectReplacementCharacter));
        const QRectF rect = view->pagedLayout()->objectRect(picture);
        view->centerOn(rect.center());
        QCoreApplication::processEvents();
        view->textItem()->pictures().select(picture);
        QCoreApplication::processEvents();
    }

    QPoint onScreen(QPointF point) const { return view->mapFromScene(view->textItem()->mapToScene(point)); }
    void mouse(QEvent::Type type, QPointF point, Qt::MouseButtons buttons) const
    {
        QWidget* viewport = view->viewport();
        const QPoint at = onScreen(point);
        QMouseEvent event(type, at, viewport->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &event);
    }
    QPointF corner() const { return view->pagedLayout()->objectRect(picture).bottomRight(); }
};

Editor& editor()
{
    return sharedEditor<Editor>();
}

// One mouse move of a drag, the picture growing or shrinking by 4 points,
// with the repaint it asks for.
void BM_HandleDragMove(benchmark::State& state)
{
    Editor& e = editor();
    const QPointF start = e.corner();
    e.mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    if (!e.view->textItem()->pictures().isResizing()) {
        state.SkipWithError("the press did not take the handle");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        const qreal dx = (step++ % 20 < 10 ? 4 : -4) * (step % 10 + 1);
        e.mouse(QEvent::MouseMove, start + QPointF(dx, 0), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    e.mouse(QEvent::MouseButtonRelease, start, Qt::NoButton);
    e.text->undo();
    state.counters["page"] = e.view->pagedLayout()->pageOfPosition(e.picture) + 1;
    state.counters["pages"] = e.view->pagedLayout()->pageCount();
}
BENCHMARK(BM_HandleDragMove)->Unit(benchmark::kMillisecond)->Iterations(200);

// The release of a drag: the one edit of the picture's size, with the sync
// and the repaint; its undo is left out of the timing.
void BM_HandleDragRelease(benchmark::State& state)
{
    Editor& e = editor();
    for (auto _ : state) {
        state.PauseTiming();
        const QPointF start = e.corner();
        e.mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
        e.mouse(QEvent::MouseMove, start + QPointF(40, 0), Qt::LeftButton);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        e.mouse(QEvent::MouseButtonRelease, start + QPointF(40, 0), Qt::NoButton);
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (!e.text->isUndoAvailable()) {
            state.SkipWithError("the drag left no undo step");
        }
        e.text->undo();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HandleDragRelease)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
