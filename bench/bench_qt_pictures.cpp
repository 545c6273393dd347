// Resizing a picture by its handle on page 250 of a 500-page document,
// through mouse events on the view as a window shows it: each mouse move of
// the drag, with the relayout it causes and the repaint that follows; and the
// release, which writes the new size into the text once.

#include "Document/Attachments.h"
#include "Document/DocumentFonts.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"
#include "Editor/PictureSelection.h"
#include "Editor/RichTextEditor.h"
#include "Editor/TextSelectionState.h"

#include <benchmark/benchmark.h>

#include "BenchApplication.h"
#include "GeneratedProse.h"

#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

using namespace tarno;

namespace {

constexpr int paragraphs = 2850;       // about 500 pages of US Letter
constexpr int pictureParagraph = 1425; // about page 250

// 12-point Helvetica, 115% lines, 8 points after each paragraph; one
// paragraph in the middle holds a 200 x 100 picture.
std::shared_ptr<QTextDocument> makeText()
{
    auto document = std::make_shared<QTextDocument>();
    QTextCharFormat run;
    run.setFontFamilies({QStringLiteral("Helvetica")});
    run.setFontPointSize(12);
    QTextBlockFormat format;
    format.setBottomMargin(8);
    format.setLineHeight(115, QTextBlockFormat::ProportionalHeight);
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QTextCharFormat picture =
        insertedImageFormat(ImageRun::withData(Bytes(png.begin(), png.end()), 200, 100), QSizeF(200, 100));
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    cursor.setBlockFormat(format);
    for (int n = 0; n < paragraphs; ++n) {
        if (n) {
            cursor.insertBlock(format, run);
        }
        if (n == pictureParagraph) {
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), picture);
        } else {
            cursor.insertText(generatedParagraph(n), run);
        }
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
    int picture = -1;

    Editor()
    {
        RichTextEditor editor;
        editor.attributedText = Binding<std::shared_ptr<QTextDocument>>::to(text);
        editor.changeCount = Binding<qint64>::to(changeCount);
        editor.selectionState = &state;
        view.reset(editor.makeView());
        view->resize(1000, 800);
        view->show();
        for (int k = 0; k < 4; ++k) {
            QCoreApplication::processEvents();
        }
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
    benchApplication();
    installFontSubstitutions();
    static Editor* const shared = new Editor;
    return *shared;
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
