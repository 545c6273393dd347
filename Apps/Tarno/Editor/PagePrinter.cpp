#include "Editor/PagePrinter.h"

#include "Editor/PagePainter.h"
#include "Editor/PagedLayout.h"
#include "Editor/Pdf/PdfPaintDevice.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tarno {

namespace {

// Qt's PDF engine compresses every page through two fresh 10 MB buffers.
// With the allocator's defaults each pair is handed back to the system when
// the page is done and faulted in again for the next one, which costs more
// than drawing the page. While a job runs, such buffers come from the heap
// and stay there; afterwards the allocator's settings are put back and the
// spare memory is returned.
class LargeBuffersKept
{
public:
    LargeBuffersKept()
    {
#ifdef __GLIBC__
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
    }
    ~LargeBuffersKept()
    {
#ifdef __GLIBC__
        mallopt(M_TRIM_THRESHOLD, defaultThreshold);
        mallopt(M_MMAP_THRESHOLD, defaultThreshold);
        malloc_trim(0);
#endif
    }
    LargeBuffersKept(const LargeBuffersKept&) = delete;
    LargeBuffersKept& operator=(const LargeBuffersKept&) = delete;

private:
    static constexpr int defaultThreshold = 128 * 1024;
};

} // namespace

namespace {

// Draws every page on a device already sized to the layout's pages;
// `newPage` moves the device to the next page.
bool drawPages(PagedLayout& layout, const PageDecorations& decorations, QPaintDevice& device,
               const std::function<bool()>& newPage, const PagePrinter::PageCallback& onPage,
               const ZoneTexts& zones, const PageNotes* notes)
{
    const LargeBuffersKept buffers;
    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal scale = device.logicalDpiX() / 72.0;
    const PagePainter pagePainter(layout, decorations, zones, notes);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    context.cursorPosition = -1;
    const int pageCount = layout.pageCount();
    for (int page = 0; page < pageCount; ++page) {
        if ((onPage && !onPage(page, pageCount)) || (page > 0 && !newPage())) {
            painter.end();
            return false;
        }
        const QRectF rect = layout.pageRect(page);
        painter.save();
        painter.scale(scale, scale);
        painter.translate(-rect.topLeft());
        painter.setClipRect(rect);
        pagePainter.paintPrintPage(&painter, page);
        context.clip = rect;
        layout.drawWithoutExtraSelections(&painter, context);
        painter.restore();
    }
    return painter.end();
}

QPageSize pageSizeOf(const PagedLayout& layout)
{
    const PageGeometry& g = layout.geometry();
    return QPageSize(QSizeF(g.width, g.height), QPageSize::Point, QString(), QPageSize::ExactMatch);
}

} // namespace

bool PagePrinter::print(PagedLayout& layout, const PageDecorations& decorations, QPagedPaintDevice& device,
                        const PageCallback& onPage, const ZoneTexts& zones, const PageNotes* notes)
{
    layout.complete();
    if (auto* printer = dynamic_cast<QPrinter*>(&device)) {
        printer->setFullPage(true);
    }
    device.setPageLayout(
        QPageLayout(pageSizeOf(layout), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    return drawPages(
        layout, decorations, device, [&device] { return device.newPage(); }, onPage, zones, notes);
}

bool PagePrinter::exportPdf(PagedLayout& layout, const PageDecorations& decorations, const QString& path,
                            QString* error, const PageCallback& onPage, const ZoneTexts& zones,
                            const PageNotes* notes)
{
    auto fail = [error](const QString& reason) {
        if (error) {
            *error = reason;
        }
        return false;
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return fail(file.errorString());
    }
    layout.complete();
    PdfPaintDevice pdf(&file);
    pdf.setCreator(QStringLiteral("Tarno"));
    pdf.setPageSize(pageSizeOf(layout).size(QPageSize::Point));
    if (!drawPages(
            layout, decorations, pdf, [&pdf] { return pdf.newPage(); }, onPage, zones, notes)) {
        file.cancelWriting();
        return fail(QStringLiteral("The pages could not be drawn."));
    }
    if (!file.commit()) {
        return fail(file.errorString());
    }
    return true;
}

} // namespace tarno
