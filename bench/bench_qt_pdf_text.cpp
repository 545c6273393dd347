// PDF export of about 100 pages of text, right-to-left Arabic set justified
// beside the same pages' worth of left-to-right prose. Arabic text is shaped
// into joined forms and ligatures, whose characters the export asks the
// layout for, a line at a time; and the face it names has no Arabic, so its
// letters and its spaces come from two faces, as in the office documents it
// stands for.

#include "Editor/PagedDocumentView.h"

#include <benchmark/benchmark.h>

#include "BenchApplication.h"
#include "GeneratedProse.h"

#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

using namespace tarno;

namespace {

QString arabicParagraph(int n)
{
    static const char* const words[] = {"لجنة",    "حقوق",    "الطفل",   "في",     "المدرسة",
                                        "والعائلة", "الأمم",   "المتحدة", "التعليم", "الأطفال",
                                        "وينبغي",   "أن",      "تتخذ",    "الدول",  "الأطراف",
                                        "تدابير",   "لا",      "إلا",     "مع",     "من"};
    return generatedParagraph(n, words);
}

std::unique_ptr<QTextDocument> makeDocument(bool arabic, int paragraphs)
{
    benchApplication();
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(proseFont());
    QTextCursor cursor(document.get());
    QTextBlockFormat format = proseBlockFormat();
    if (arabic) {
        format.setLayoutDirection(Qt::RightToLeft);
        format.setAlignment(Qt::AlignJustify);
    }
    cursor.beginEditBlock();
    cursor.setBlockFormat(format);
    for (int n = 0; n < paragraphs; ++n) {
        if (n)
            cursor.insertBlock(format);
        cursor.insertText(arabic ? arabicParagraph(n) : generatedParagraph(n));
    }
    cursor.endEditBlock();
    return document;
}

void exportPages(benchmark::State& state, bool arabic, int paragraphs)
{
    auto document = makeDocument(arabic, paragraphs);
    PagedDocumentView view(document.get());
    QTemporaryDir dir;
    for (auto _ : state) {
        view.exportPdf(dir.filePath(QStringLiteral("bench.pdf")));
    }
    state.counters["pages"] = view.pageCount();
}

void BM_PdfExportArabic100Pages(benchmark::State& state)
{
    exportPages(state, true, 520);
}
BENCHMARK(BM_PdfExportArabic100Pages)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PdfExportLatin100Pages(benchmark::State& state)
{
    exportPages(state, false, 590);
}
BENCHMARK(BM_PdfExportLatin100Pages)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
