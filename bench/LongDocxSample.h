/*
 * Builds a .docx package in memory on the first call of sampleDocument() and hands the same object
 * to later callers. One loop appends paragraph(), table() and image() markup to a body string,
 * which is wrapped as the document part and given to the archive writer with the relationships,
 * styles, numbering and picture parts. A single seeded generator runs through it all, from word
 * choice to picture bytes, so one draw added or removed changes everything drawn after it. The
 * parts refer to one another by ids spelled out in separate strings (rImg0, numId 1, Heading1), so
 * an id changed in one must change in the other.
 */
#pragma once

// The generated ~500-page .docx that the reading and the open/save
// benchmarks share: paragraphs of runs with mixed formatting as a word
// processor writes them, headings, lists, about 300 tables and 200 images.

#include "FormatKit/OOXMLArchiveWriter.h"

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

namespace {

using tarno::Bytes;

// Nominal: only the product with paragraphsPerPage, 4500 paragraphs, reaches the code. No page
// breaks are written, so the real page count depends on the layout.
constexpr int pageCount = 500;
constexpr int paragraphsPerPage = 9;
constexpr int tableCount = 300;
constexpr int imageCount = 200;

const char* const words[] = {"the",    "document", "reader", "keeps",  "every",  "paragraph", "with",
                             "its",    "runs",     "styles", "lists",  "tables", "and",       "images",
                             "loaded", "lazily",   "quick",  "brown",  "fox",    "jumps",     "over",
                             "lazy",   "dog",      "while",  "office", "suites", "take",      "longer",
                             "to",     "open",     "files",  "here"};

// Picks words by a plain remainder. The standard fixes the output of mt19937 but not that of its
// distributions, so this gives the same text with every standard library. A count of zero gives an
// empty string.
std::string sentence(std::mt19937& random, int wordCount)
{
    std::string text;
    for (int i = 0; i < wordCount; ++i) {
        if (i > 0)
            text += ' ';
        text += words[random() % std::size(words)];
    }
    return text;
}

// A run as a word processor writes it: fonts, sizes and language on every run.
std::string run(std::mt19937& random, const std::string& text)
{
    std::string properties = R"(<w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/>)";
    // Values 4 and 5 fall to the default, so about a third of the runs get no formatting beyond
    // the font, size and language.
    switch (random() % 6) {
    case 0:
        properties += "<w:b/><w:bCs/>";
        break;
    case 1:
        properties += "<w:i/><w:iCs/>";
        break;
    case 2:
        properties += R"(<w:color w:val="C00000"/><w:u w:val="single"/>)";
        break;
    case 3:
        properties += R"(<w:highlight w:val="yellow"/>)";
        break;
    default:
        break;
    }
    properties += R"(<w:sz w:val="22"/><w:szCs w:val="22"/><w:lang w:val="en-GB"/>)";
    // The text goes in unescaped, which holds as long as the word list has no '&' or '<'. The
    // space after it separates this run from the next, and xml:space="preserve" keeps readers from
    // dropping it.
    return R"(<w:r w:rsidR="00A1B2C3"><w:rPr>)" + properties + R"(</w:rPr><w:t xml:space="preserve">)" +
           text + " </w:t></w:r>";
}

// `properties` is raw markup placed at the start of the paragraph's w:pPr; it may be empty, as it
// is for table cells. Each run has 4 to 11 words, so the five runs of a body paragraph come to
// between 20 and 55.
std::string paragraph(std::mt19937& random, const std::string& properties, int runCount)
{
    std::string xml = R"(<w:p w:rsidR="00A1B2C3" w:rsidRDefault="00D4E5F6"><w:pPr>)" + properties +
                      R"(<w:spacing w:after="160" w:line="259" w:lineRule="auto"/></w:pPr>)";
    // The draws come in a fixed order: word count, then the words, then the formatting inside
    // run(), since an argument is evaluated before the call it is passed to.
    for (int i = 0; i < runCount; ++i)
        xml += run(random, sentence(random, 4 + static_cast<int>(random() % 8)));
    return xml + "</w:p>";
}

// Four rows of three cells, the first row shaded. Every cell holds one paragraph with a single
// run, so a table adds twelve paragraphs to those the main loop counts.
std::string table(std::mt19937& random)
{
    std::string xml =
        R"(<w:tbl><w:tblPr><w:tblStyle w:val="TableGrid"/><w:tblW w:w="0" w:type="auto"/>)"
        R"(<w:tblBorders><w:top w:val="single" w:sz="4"/><w:insideV w:val="single" w:sz="4"/></w:tblBorders>)"
        R"(</w:tblPr><w:tblGrid><w:gridCol w:w="3000"/><w:gridCol w:w="3000"/><w:gridCol w:w="3000"/></w:tblGrid>)";
    for (int row = 0; row < 4; ++row) {
        xml += "<w:tr>";
        for (int column = 0; column < 3; ++column) {
            xml += R"(<w:tc><w:tcPr><w:tcW w:w="3000" w:type="dxa"/>)";
            if (row == 0)
                xml += R"(<w:shd w:val="clear" w:color="auto" w:fill="D9D9D9"/>)";
            xml += "</w:tcPr>" + paragraph(random, "", 1) + "</w:tc>";
        }
        xml += "</w:tr>";
    }
    return xml + "</w:tbl>";
}

// A paragraph holding one inline picture. `index` ties three places together: the rImg id here,
// the relationship of the same id, and the part word/media/image<index>.png. The extent is in EMU,
// 12700 to a point, so 2540000 by 1905000 is 200 by 150 points; it stands twice and both must
// agree. The wp, a, pic and r prefixes are bound on the document's root element.
std::string image(int index)
{
    return R"(<w:p><w:r><w:drawing><wp:inline distT="0" distB="0"><wp:extent cx="2540000" cy="1905000"/>)"
           R"(<wp:docPr id=")" +
           std::to_string(index + 1) +
           R"(" name="Picture"/><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
           R"(<pic:pic><pic:nvPicPr><pic:cNvPr id="0" name="image.png"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>)"
           R"(<a:blip r:embed="rImg)" +
           std::to_string(index) +
           R"("/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/>)"
           R"(<a:ext cx="2540000" cy="1905000"/></a:xfrm><a:prstGeom prst="rect"/></pic:spPr></pic:pic>)"
           R"(</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>)";
}

struct SampleDocument
{
    Bytes package;
    // Size of word/document.xml before it is packed, not its share of `package`.
    std::size_t documentXmlBytes = 0;
};

// The static is filled on the first call, so that call bears the whole cost of generating; make it
// before any timing starts. Being in an unnamed namespace, each source file that includes this
// header has its own copy. The reference stays valid until the program's statics are destroyed.
const SampleDocument& sampleDocument()
{
    static const SampleDocument sample = [] {
        std::mt19937 random(7);
        const int paragraphCount = pageCount * paragraphsPerPage;
        std::string body;
        int tables = 0;
        int images = 0;
        for (int i = 0; i < paragraphCount; ++i) {
            // The heading test comes first and wins where both match: 0 and 280 are multiples of
            // 40 and of 7, and become headings. Otherwise three of every seven paragraphs are list
            // items, with odd `i` on the second level.
            if (i % 40 == 0)
                body += paragraph(random, R"(<w:pStyle w:val="Heading1"/>)", 1);
            else if (i % 7 < 3)
                body += paragraph(random,
                                  R"(<w:pStyle w:val="ListParagraph"/><w:numPr><w:ilvl w:val=")" +
                                      std::to_string(i % 2) + R"("/><w:numId w:val="1"/></w:numPr>)",
                                  2);
            else
                body += paragraph(random, R"(<w:jc w:val="both"/>)", 5);
            // 4500 / 300 gives a step of 15, so tables follow paragraphs 5, 20 and so on to 4490:
            // exactly 300. The table always comes after a paragraph, so two are never adjacent.
            if (tables < tableCount && i % (paragraphCount / tableCount) == 5)
                body += table(random), ++tables;
            // 4500 / 200 rounds down to a step of 22, which would match 205 times; the limit stops
            // it at 200, after paragraph 4389. The index passed is the old value of `images`, so
            // numbering starts at 0.
            if (images < imageCount && i % (paragraphCount / imageCount) == 11)
                body += image(images++);
        }
        const std::string document =
            R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
            R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
            R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
            R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
            R"(xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><w:body>)" +
            body + R"(<w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr></w:body></w:document>)";

        // Targets are relative to the folder of the document part, so media/image0.png means
        // word/media/image0.png. The loop uses the number of images really placed, so each embed
        // id in the body finds its relationship.
        std::string relationships =
            R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
        for (int i = 0; i < images; ++i)
            relationships +=
                R"(<Relationship Id="rImg)" + std::to_string(i) +
                R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/image)" +
                std::to_string(i) + R"(.png"/>)";
        relationships += "</Relationships>";

        const std::string styles =
            R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
            R"(<w:style w:type="paragraph" w:styleId="Normal"><w:rPr><w:rFonts w:ascii="Calibri"/><w:sz w:val="22"/></w:rPr></w:style>)"
            R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:basedOn w:val="Normal"/><w:pPr><w:spacing w:before="240"/></w:pPr><w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>)"
            R"(<w:style w:type="paragraph" w:styleId="ListParagraph"><w:basedOn w:val="Normal"/><w:pPr><w:ind w:left="720"/></w:pPr></w:style>)"
            R"(</w:styles>)";
        // numId 1 is what the list paragraphs name; it leads to abstract list 0, whose two levels
        // match the 0 and 1 that `i % 2` yields. A deeper level in the body would need a
        // definition here.
        const std::string numbering =
            R"(<w:numbering xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
            R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/></w:lvl><w:lvl w:ilvl="1"><w:numFmt w:val="bullet"/></w:lvl></w:abstractNum>)"
            R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num></w:numbering>)";

        // The package's own parts, so that other programs open it too.
        const std::string contentTypes =
            R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
            R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
            R"(<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>)"
            R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
            R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
            R"(<Override PartName="/word/numbering.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"/>)"
            R"(</Types>)";
        const std::string packageRelationships =
            R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
            R"(<Relationship Id="rDoc" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
            R"(</Relationships>)";
        // The closing tag is already in place, so the two entries go in just before it: the
        // position is the length less the 16 characters of that tag.
        relationships.insert(
            relationships.size() - std::string_view("</Relationships>").size(),
            R"(<Relationship Id="rStyles" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
            R"(<Relationship Id="rNumbering" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering" Target="numbering.xml"/>)");

        tarno::OOXMLArchiveWriter writer;
        writer.addXMLPart("[Content_Types].xml", contentTypes);
        writer.addXMLPart("_rels/.rels", packageRelationships);
        writer.addXMLPart("word/document.xml", document);
        writer.addXMLPart("word/styles.xml", styles);
        writer.addXMLPart("word/numbering.xml", numbering);
        writer.addXMLPart("word/_rels/document.xml.rels", relationships);
        for (int i = 0; i < images; ++i) {
            // Random bytes behind the PNG signature: as incompressible as a
            // real picture, and recognisable as one.
            Bytes png(20'000);
            // One draw for each byte, keeping its low eight bits: 200 pictures of 20,000 bytes
            // make four million draws. They come after the body is complete, so changing the
            // picture size leaves the text as it is.
            for (auto& byte : png)
                byte = static_cast<std::uint8_t>(random());
            constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
            // Overwrites the first eight random bytes, so the part stays at 20,000 bytes.
            std::copy(std::begin(signature), std::end(signature), png.begin());
            writer.addPart("word/media/image" + std::to_string(i) + ".png", std::move(png));
        }
        return SampleDocument{writer.writeToData(), document.size()};
    }();
    return sample;
}

} // namespace
