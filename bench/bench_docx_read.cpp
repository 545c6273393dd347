// Reading a long .docx into a RichDocument: a generated document of about
// 500 pages (paragraphs of runs with mixed formatting as a word processor
// writes them, headings, lists, about 300 tables and 200 images), read from
// bytes as the application opens files, whole and in parts. Reports the
// time per read and the peak heap held during one read. Beside it, a
// package of 20,000 styles each based on the previous one, which must read
// in linear time, as must 100,000 comment ranges and 40,000 deleted
// paragraph marks in a row, and the hostile packages the read budget
// refuses (a 256 MB
// flood of empty paragraphs, a repeated-space element asking for 70 million
// spaces), with the time and the peak heap their refusal takes.

#include "FormatKit/OOXMLArchiveWriter.h"
#include "TarnoEngine/DocxParser.h"

#include <benchmark/benchmark.h>

#include "../tests/Shared/FormatKit/PackageBuilder.h"
#include "LongDocxSample.h"
#include "TarnoEngine/ODTParser.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <string>

// Heap accounting for the whole binary: the current and the peak number of
// bytes allocated through operator new.
namespace {
std::atomic<std::size_t> heapCurrent{0};
std::atomic<std::size_t> heapPeak{0};

void* countedAllocate(std::size_t size)
{
    // The size is stored in front of the block so that delete can count it.
    auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (!block)
        throw std::bad_alloc();
    *block = size;
    const std::size_t now = heapCurrent.fetch_add(size) + size;
    std::size_t peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
    return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

void countedFree(void* pointer)
{
    if (!pointer)
        return;
    auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(pointer) - sizeof(std::max_align_t));
    heapCurrent.fetch_sub(*block);
    std::free(block);
}
} // namespace

void* operator new(std::size_t size)
{
    return countedAllocate(size);
}
void* operator new[](std::size_t size)
{
    return countedAllocate(size);
}
void operator delete(void* pointer) noexcept
{
    countedFree(pointer);
}
void operator delete[](void* pointer) noexcept
{
    countedFree(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept
{
    countedFree(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept
{
    countedFree(pointer);
}

namespace {

using tarno::Bytes;

void BM_ReadLongDocx(benchmark::State& state)
{
    const SampleDocument& sample = sampleDocument();
    std::size_t blocks = 0;
    std::size_t peakDuringRead = 0;
    for (auto _ : state) {
        const std::size_t before = heapCurrent.load();
        heapPeak.store(before);
        const auto document = tarno::DocxParser::parse(sample.package);
        peakDuringRead = std::max(peakDuringRead, heapPeak.load() - before);
        blocks = document.blocks.size();
        benchmark::DoNotOptimize(document.blocks.data());
    }
    state.counters["blocks"] = static_cast<double>(blocks);
    state.counters["documentXmlMB"] = static_cast<double>(sample.documentXmlBytes) / 1e6;
    state.counters["packageMB"] = static_cast<double>(sample.package.size()) / 1e6;
    state.counters["peakHeapMB"] = static_cast<double>(peakDuringRead) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample.documentXmlBytes));
}
BENCHMARK(BM_ReadLongDocx)->Unit(benchmark::kMillisecond);

// The same document read as a long file opens: everything but the body
// first, then the body in parts of 300 blocks. openMs is the shortest time
// the first step took (the first page waits for it), peakAtOpenMB the heap
// it takes at its height, peakHeapMB that of the whole reading.
void BM_ReadLongDocxInParts(benchmark::State& state)
{
    const SampleDocument& sample = sampleDocument();
    const auto package = std::make_shared<const Bytes>(sample.package);
    std::size_t blocks = 0;
    std::size_t peakAtOpen = 0;
    std::size_t peakDuringRead = 0;
    double openSeconds = 1e9;
    for (auto _ : state) {
        const std::size_t before = heapCurrent.load();
        heapPeak.store(before);
        const auto started = std::chrono::steady_clock::now();
        const auto reading = tarno::DocxParser::parseInParts(package);
        openSeconds = std::min(
            openSeconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        peakAtOpen = std::max(peakAtOpen, heapPeak.load() - before);
        while (!reading->read(300)) {
        }
        peakDuringRead = std::max(peakDuringRead, heapPeak.load() - before);
        blocks = reading->document().blocks.size();
        benchmark::DoNotOptimize(reading->document().blocks.data());
    }
    state.counters["blocks"] = static_cast<double>(blocks);
    state.counters["openMs"] = openSeconds * 1e3;
    state.counters["peakAtOpenMB"] = static_cast<double>(peakAtOpen) / 1e6;
    state.counters["peakHeapMB"] = static_cast<double>(peakDuringRead) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample.documentXmlBytes));
}
BENCHMARK(BM_ReadLongDocxInParts)->Unit(benchmark::kMillisecond);

Bytes chainedStylesPackage(int count)
{
    constexpr std::string_view w =
        R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";
    std::string styles = "<w:styles " + std::string(w) + ">";
    for (int k = 0; k < count; ++k) {
        styles += R"(<w:style w:type="character" w:styleId="S)" + std::to_string(k) + "\">";
        if (k > 0)
            styles += R"(<w:basedOn w:val="S)" + std::to_string(k - 1) + "\"/>";
        styles += k % 2 ? "<w:rPr><w:i/></w:rPr>" : "<w:rPr><w:sz w:val=\"24\"/></w:rPr>";
        styles += "</w:style>";
    }
    styles += "</w:styles>";
    const std::string document =
        "<w:document " + std::string(w) + R"(><w:body><w:p><w:r><w:rPr><w:rStyle w:val="S)" +
        std::to_string(count - 1) + R"("/></w:rPr><w:t>x</w:t></w:r></w:p></w:body></w:document>)";
    tarno::OOXMLArchiveWriter writer;
    writer.addPart("word/document.xml", Bytes(document.begin(), document.end()));
    writer.addPart("word/styles.xml", Bytes(styles.begin(), styles.end()));
    return writer.writeToData();
}

void BM_ReadChainedStyles(benchmark::State& state)
{
    const Bytes package = chainedStylesPackage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto document = tarno::DocxParser::parse(package);
        benchmark::DoNotOptimize(document.blocks.data());
    }
    state.counters["packageKB"] = static_cast<double>(package.size()) / 1e3;
}
BENCHMARK(BM_ReadChainedStyles)->Arg(10'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

// A package whose main part is `body` and whose comments part holds
// comments 0 to count - 1.
Bytes bodyPackage(const std::string& body, int comments)
{
    constexpr std::string_view w =
        R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";
    const std::string document =
        "<w:document " + std::string(w) + "><w:body>" + body + "</w:body></w:document>";
    tarno::OOXMLArchiveWriter writer;
    writer.addPart("word/document.xml", Bytes(document.begin(), document.end()));
    if (comments > 0) {
        std::string part = "<w:comments " + std::string(w) + ">";
        for (int k = 0; k < comments; ++k)
            part += R"(<w:comment w:id=")" + std::to_string(k) +
                    R"("><w:p><w:r><w:t>c</w:t></w:r></w:p></w:comment>)";
        part += "</w:comments>";
        writer.addPart("word/comments.xml", Bytes(part.begin(), part.end()));
    }
    return writer.writeToData();
}

// 100,000 comment ranges, in the shapes a hostile file may take: each
// range closed before the next opens, in a paragraph of its own; all opened
// before any closes, over one word; and all opened, a word after each.
void BM_ReadCommentRanges(benchmark::State& state)
{
    constexpr int count = 100'000;
    const auto start = [](int k) { return R"(<w:commentRangeStart w:id=")" + std::to_string(k) + R"("/>)"; };
    const auto end = [](int k) { return R"(<w:commentRangeEnd w:id=")" + std::to_string(k) + R"("/>)"; };
    const std::string word = "<w:r><w:t>w</w:t></w:r>";
    std::string body;
    switch (state.range(0)) {
    case 0:
        for (int k = 0; k < count; ++k)
            body += "<w:p>" + start(k) + word + end(k) + "</w:p>";
        state.SetLabel("one after another");
        break;
    case 1:
        body = "<w:p>";
        for (int k = 0; k < count; ++k)
            body += start(k);
        body += word;
        for (int k = count - 1; k >= 0; --k)
            body += end(k);
        body += "</w:p>";
        state.SetLabel("nested, one word");
        break;
    default:
        body = "<w:p>";
        for (int k = 0; k < count; ++k)
            body += start(k) + word;
        for (int k = count - 1; k >= 0; --k)
            body += end(k);
        body += "</w:p>";
        state.SetLabel("nested, a word each");
        break;
    }
    const Bytes package = bodyPackage(body, count);
    std::size_t comments = 0;
    std::size_t peakDuringRead = 0;
    for (auto _ : state) {
        const std::size_t before = heapCurrent.load();
        heapPeak.store(before);
        const auto document = tarno::DocxParser::parse(package);
        peakDuringRead = std::max(peakDuringRead, heapPeak.load() - before);
        comments = document.comments.size();
        benchmark::DoNotOptimize(document.blocks.data());
    }
    state.counters["comments"] = static_cast<double>(comments);
    state.counters["packageKB"] = static_cast<double>(package.size()) / 1e3;
    state.counters["peakHeapMB"] = static_cast<double>(peakDuringRead) / 1e6;
}
BENCHMARK(BM_ReadCommentRanges)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// 40,000 paragraphs in a row whose marks were deleted: each joins the
// next, so all their words end in one paragraph.
void BM_ReadDeletedMarks(benchmark::State& state)
{
    std::string body;
    for (int k = 0; k < 40'000; ++k)
        body += R"(<w:p><w:pPr><w:rPr><w:del/></w:rPr></w:pPr><w:r><w:t>w</w:t></w:r></w:p>)";
    body += "<w:p><w:r><w:t>end</w:t></w:r></w:p>";
    const Bytes package = bodyPackage(body, 0);
    for (auto _ : state) {
        const auto document = tarno::DocxParser::parse(package);
        benchmark::DoNotOptimize(document.blocks.data());
    }
    state.counters["packageKB"] = static_cast<double>(package.size()) / 1e3;
}
BENCHMARK(BM_ReadDeletedMarks)->Unit(benchmark::kMillisecond);

void BM_RefuseHostilePackage(benchmark::State& state)
{
    const bool docx = state.range(0) == 0;
    const std::string wordNamespace =
        R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";
    const std::string odtNamespaces = R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
                                      R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")";
    const Bytes package =
        docx ? tarno::fixture::makeRepeatedTextPackage(
                   "word/document.xml", {"<w:document " + wordNamespace + "><w:body>", "<w:p/>",
                                         256u * 1024 * 1024 / 6, "</w:body></w:document>"})
             : tarno::fixture::makeRepeatedTextPackage(
                   "content.xml",
                   {"<office:document-content " + odtNamespaces + "><office:body><office:text><text:p>",
                    R"(<text:s text:c="10000"/>)", 7'000,
                    "</text:p></office:text></office:body></office:document-content>"});
    std::size_t peakDuringRead = 0;
    for (auto _ : state) {
        const std::size_t before = heapCurrent.load();
        heapPeak.store(before);
        try {
            docx ? (void)tarno::DocxParser::parse(package) : (void)tarno::ODTParser::parse(package);
            state.SkipWithError("the hostile package was read");
        } catch (const std::exception&) {
            // Refused, as it must be.
        }
        peakDuringRead = std::max(peakDuringRead, heapPeak.load() - before);
    }
    state.SetLabel(docx ? "DOCX empty-paragraph flood" : "ODT repeated spaces");
    state.counters["packageKB"] = static_cast<double>(package.size()) / 1e3;
    state.counters["peakHeapMB"] = static_cast<double>(peakDuringRead) / 1e6;
}
BENCHMARK(BM_RefuseHostilePackage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
