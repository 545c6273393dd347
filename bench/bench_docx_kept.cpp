// What keeping a file's own markup costs: the same long document read from
// a .docx and saved again, once holding nothing the model has no field for,
// once holding much of it (properties the editor has no form for on every
// run and paragraph, a styles part of a few hundred styles). The cost of
// keeping is the difference between the two.

#include "FormatKit/OOXMLArchive.h"
#include "FormatKit/OOXMLArchiveWriter.h"
#include "TarnoEngine/DocxParser.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using tarno::Bytes;

constexpr int paragraphCount = 4000;
constexpr int runsPerParagraph = 4;
constexpr int styleCount = 300;

constexpr std::string_view wordNamespaces =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml" )"
    R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" mc:Ignorable="w14")";

// Runs and paragraphs as a word processor writes them: a few sets of
// properties, repeated.
std::string runProperties(int k, bool kept)
{
    std::string properties = R"(<w:rFonts w:ascii="Calibri" w:hAnsi="Calibri"/>)";
    if (k % 3 == 0)
        properties += "<w:b/>";
    if (kept)
        properties += R"(<w:spacing w:val=")" + std::to_string(k % 2 * 10) + R"("/><w:kern w:val="28"/>)";
    properties += R"(<w:sz w:val="22"/>)";
    if (kept) {
        constexpr const char* languages[] = {"en-GB", "de-DE", "fr-FR"};
        properties += std::string(R"(<w:lang w:val=")") + languages[k % 3] + R"("/>)";
        properties += R"(<w14:ligatures w14:val="standard"/>)";
    }
    return properties;
}

std::string paragraphProperties(int k, bool kept)
{
    std::string properties;
    if (kept)
        properties += "<w:keepNext/><w:widowControl w:val=\"0\"/><w:autoSpaceDE w:val=\"0\"/>";
    properties += R"(<w:spacing w:after="160" w:line="259" w:lineRule="auto"/>)";
    if (kept)
        properties += k % 2 ? R"(<w:textAlignment w:val="baseline"/>)" : R"(<w:textAlignment w:val="top"/>)";
    properties += R"(<w:jc w:val="both"/>)";
    return properties;
}

std::string style(int k, bool kept)
{
    std::string xml = R"(<w:style w:type="paragraph" w:customStyle="1" w:styleId="Style)" +
                      std::to_string(k) + R"("><w:name w:val="Style )" + std::to_string(k) +
                      R"("/><w:basedOn w:val="Normal"/>)";
    if (kept)
        xml += R"(<w:uiPriority w:val="9"/><w:qFormat/><w:rsid w:val="00A1B2C3"/>)";
    xml += R"(<w:pPr><w:spacing w:before=")" + std::to_string(k % 12 * 20) + R"("/>)";
    if (kept)
        xml += "<w:keepNext/><w:outlineLvl w:val=\"1\"/>";
    xml += R"(</w:pPr><w:rPr><w:sz w:val=")" + std::to_string(20 + k % 8 * 2) + R"("/>)";
    if (kept)
        xml += R"(<w:kern w:val="32"/><w:lang w:val="en-GB"/>)";
    return xml + "</w:rPr></w:style>";
}

Bytes package(bool kept)
{
    std::string body;
    for (int p = 0; p < paragraphCount; ++p) {
        body += "<w:p><w:pPr>" + paragraphProperties(p, kept) + "</w:pPr>";
        for (int r = 0; r < runsPerParagraph; ++r)
            body +=
                "<w:r><w:rPr>" + runProperties(p + r, kept) +
                R"(</w:rPr><w:t xml:space="preserve">the reader keeps every paragraph with its runs </w:t></w:r>)";
        body += "</w:p>";
    }
    std::string styles = "<w:styles " + std::string(wordNamespaces) + ">";
    styles +=
        R"(<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="22"/></w:rPr></w:rPrDefault></w:docDefaults>)";
    styles +=
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)";
    for (int k = 0; kept && k < styleCount; ++k)
        styles += style(k, kept);
    styles += "</w:styles>";

    tarno::OOXMLArchiveWriter writer;
    writer.addXMLPart("word/document.xml",
                      "<w:document " + std::string(wordNamespaces) + "><w:body>" + body +
                          R"(<w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr></w:body></w:document>)");
    writer.addXMLPart("word/styles.xml", styles);
    return writer.writeToData();
}

const Bytes& packageHolding(bool kept)
{
    static const Bytes plain = package(false);
    static const Bytes withKept = package(true);
    return kept ? withKept : plain;
}

const char* label(bool kept)
{
    return kept ? "much kept" : "none kept";
}

void BM_ReadKeptMarkup(benchmark::State& state)
{
    const bool kept = state.range(0) != 0;
    const Bytes& bytes = packageHolding(kept);
    for (auto _ : state)
        benchmark::DoNotOptimize(tarno::DocxParser::parse(bytes).blocks.size());
    state.SetLabel(label(kept));
    state.counters["packageKB"] = static_cast<double>(bytes.size()) / 1e3;
}
BENCHMARK(BM_ReadKeptMarkup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The model as read saved again, as a save after an edit writes it. The
// first save of a document also writes its styles down; each later one
// finds them written.
void BM_SaveKeptMarkup(benchmark::State& state)
{
    const bool kept = state.range(0) != 0;
    const tarno::RichDocument document = tarno::DocxParser::parse(packageHolding(kept));
    Bytes saved;
    for (auto _ : state)
        saved = tarno::DocxParser::writeToData(document);
    // What the save kept, counted outside the timing: one kerning on every
    // run and in every style of the file's.
    const Bytes body = tarno::OOXMLArchive(saved).readPart("word/document.xml");
    const Bytes styles = tarno::OOXMLArchive(saved).readPart("word/styles.xml");
    const auto kerns = [](const Bytes& xml) {
        const std::string_view text(reinterpret_cast<const char*>(xml.data()), xml.size());
        std::size_t count = 0;
        for (std::size_t at = text.find("<w:kern "); at != std::string_view::npos;
             at = text.find("<w:kern ", at + 1))
            ++count;
        return static_cast<double>(count);
    };
    state.SetLabel(label(kept));
    state.counters["savedKB"] = static_cast<double>(saved.size()) / 1e3;
    state.counters["keptKernsInBody"] = kerns(body);
    state.counters["keptKernsInStyles"] = kerns(styles);
}
BENCHMARK(BM_SaveKeptMarkup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
