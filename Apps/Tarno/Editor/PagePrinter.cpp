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

// Draws every page on a device already sized to the first page;
// `newPage` moves the device to the next page, at the size it is given.
bool drawPages(PagedLayout& layout, const PageDecorations& decorations, QPaintDevice& device,
               const std::function<bool(const QSizeF&)>& newPage, const PagePrinter::PageCallback& onPage,
               const ZoneTexts& zones, const PageNotes* notes, const SectionZoneTexts* sections,
               BandCache* bands)
{
    const LargeBuffersKept buffers;
    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal scale = device.logicalDpiX() / 72.0;
    const PagePainter pagePainter(layout, decorations, zones, notes, sections, bands);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    context.cursorPosition = -1;
    const int pageCount = layout.pageCount();
    for (int page = 0; page < pageCount; ++page) {
        const QRectF rect = layout.pageRect(page);
        if ((onPage && !onPage(page, pageCount)) || (page > 0 && !newPage(rect.size()))) {
            painter.end();
            return false;
        }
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

QPageSize pageSizeOf(const QSizeF& points)
{
    return QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch);
}

QPageLayout pageLayoutOf(const QSizeF& points)
{
    return QPageLayout(pageSizeOf(points), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

} // namespace

bool PagePrinter::print(PagedLayout& layout, const PageDecorations& decorations, QPagedPaintDevice& device,
                        const PageCallback& onPage, const ZoneTexts& zones, const PageNotes* notes,
                        const SectionZoneTexts* sections, BandCache* bands)
{
    layout.complete();
    if (auto* printer = dynamic_cast<QPrinter*>(&device)) {
        printer->setFullPage(true);
    }
    device.setPageLayout(pageLayoutOf(layout.pageRect(0).size()));
    // Each page goes out at its own size: a printer takes the layout for
    // the next page before it starts it.
    const auto next = [&device](const QSizeF& size) {
        device.setPageLayout(pageLayoutOf(size));
        return device.newPage();
    };
    return drawPages(layout, decorations, device, next, onPage, zones, notes, sections, bands);
}

bool PagePrinter::exportPdf(PagedLayout& layout, const PageDecorations& decorations, const QString& path,
                            QString* error, const PageCallback& onPage, const ZoneTexts& zones,
                            const PageNotes* notes, const SectionZoneTexts* sections, BandCache* bands)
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
    // The paper in whole points, as a printer's page size has it.
    pdf.setPageSize(pageSizeOf(layout.pageRect(0).size()).size(QPageSize::Point));
    const auto next = [&pdf](const QSizeF& size) {
        pdf.setPageSize(pageSizeOf(size).size(QPageSize::Point));
        return pdf.newPage();
    };
    if (!drawPages(layout, decorations, pdf, next, onPage, zones, notes, sections, bands)) {
        file.cancelWriting();
        return fail(QStringLiteral("The pages could not be drawn."));
    }
    if (!file.commit()) {
        return fail(file.errorString());
    }
    return true;
}

} // namespace tarno
