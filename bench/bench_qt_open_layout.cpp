// Opening the ~500-page .docx and paging all of it on its own paper: the
// read, the editor's text and a full layout, as a document shows its last
// page number. The "pages" counter is the page count it comes to.

#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/DocumentFonts.h"
#include "Editor/PagedLayout.h"
#include "Platform/ContentType.h"

#include <QTextDocument>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"

#include "LongDocxSample.h"

namespace {

void BM_OpenAndLayoutLongDocx(benchmark::State& state)
{
    benchApplication();
    tarno::installFontSubstitutions();
    const tarno::ReadConfiguration read{tarno::ContentType::docx(), sampleDocument().package,
                                        QStringLiteral("long.docx")};
    int pages = 0;
    for (auto _ : state) {
        const tarno::TarnoDocument document(read);
        tarno::PageGeometry geometry;
        geometry.width = document.pageWidth;
        geometry.height = document.pageHeight;
        geometry.marginTop = document.marginTop;
        geometry.marginBottom = document.marginBottom;
        geometry.marginLeft = document.marginLeft;
        geometry.marginRight = document.marginRight;
        // The text document takes the layout and owns it from here.
        auto* layout = new tarno::PagedLayout(document.attributedText.get(), geometry);
        document.attributedText->setDocumentLayout(layout);
        pages = layout->pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_OpenAndLayoutLongDocx)->Unit(benchmark::kMillisecond)->Iterations(3);

// An HTML file of tables each opened in the cell before it, `range(0)`
// deep, opened and paged whole.
void BM_OpenAndLayoutNestedHtmlTables(benchmark::State& state)
{
    benchApplication();
    tarno::installFontSubstitutions();
    QString html = QStringLiteral("<html><body><p>before</p>");
    for (int n = 0; n < state.range(0); ++n)
        html += QStringLiteral("<table border=1><tr><td>cell%1 ").arg(n);
    html += QStringLiteral("<p>after</p></body></html>");
    const QByteArray utf8 = html.toUtf8();
    const tarno::ReadConfiguration read{tarno::ContentType::html(), tarno::Bytes(utf8.cbegin(), utf8.cend()),
                                        QStringLiteral("nested.html")};
    for (auto _ : state) {
        const tarno::TarnoDocument document(read);
        auto* layout = new tarno::PagedLayout(document.attributedText.get());
        document.attributedText->setDocumentLayout(layout);
        benchmark::DoNotOptimize(layout->pageCount());
    }
}
BENCHMARK(BM_OpenAndLayoutNestedHtmlTables)->Arg(50)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
