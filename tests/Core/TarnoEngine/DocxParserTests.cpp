// The DOCX reader as a whole: package assembly, errors, images, headers and
// footers, hostile input.

#include "DocxTestSupport.h"

#include "FormatKit/FormatKitError.h"
#include "TarnoEngine/DocumentImageStore.h"
#include "TarnoEngine/DocxError.h"
#include "TarnoEngine/DocxStylesParser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

namespace tarno {
namespace {

using namespace docxtest;
using fixture::makePackage;

// Gives the text of the exception the call throws, or "(no error)" when it returns, so a missing
// failure shows up as a wrong message. Only exceptions derived from std::exception are caught.
std::string messageOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

// The start of a compound file: its signature, a header's worth of zeros,
// then directory entries of the given stream names (UTF-16, 128 bytes each).
Bytes compoundFile(const std::vector<std::string>& streamNames)
{
    Bytes bytes{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // Resizing fills the bytes after the signature with zeros up to 512, so the first directory
    // entry starts at offset 512.
    bytes.resize(512);
    for (const auto& name : streamNames) {
        Bytes entry(128, 0);
        // Only the low byte of each UTF-16 unit is set, which suits ASCII names. The length field
        // starts at byte 64, so a name may have at most 31 characters plus its terminating null.
        for (std::size_t k = 0; k < name.size(); ++k)
            entry[2 * k] = static_cast<std::uint8_t>(name[k]);
        // The length is in bytes and counts the terminating null: "EncryptedPackage" has 16
        // characters and gives 34.
        entry[64] = static_cast<std::uint8_t>(2 * (name.size() + 1));
        entry[66] = 2; // a stream
        bytes.insert(bytes.end(), entry.begin(), entry.end());
    }
    return bytes;
}

TEST(DocxParser, ReadsHeadingRunsAndMergedShadedBorderlessTable)
{
    // No styles part is supplied, so Heading2 has no definition to take anything from. The table's
    // three rows cover a horizontal span, the start of a vertical merge and its continuation.
    const auto document = readBody(R"(
        <w:p><w:pPr><w:pStyle w:val="Heading2"/></w:pPr>
          <w:r><w:t>A</w:t><w:br/><w:t>B</w:t></w:r></w:p>
        <w:tbl>
          <w:tblPr><w:tblBorders><w:top w:val="none"/><w:left w:val="none"/><w:bottom w:val="none"/>
            <w:right w:val="none"/><w:insideH w:val="none"/><w:insideV w:val="none"/></w:tblBorders></w:tblPr>
          <w:tr>
            <w:tc><w:tcPr><w:gridSpan w:val="2"/><w:shd w:val="clear" w:fill="D9D9D9"/></w:tcPr><w:p><w:r><w:t>span</w:t></w:r></w:p></w:tc>
          </w:tr>
          <w:tr>
            <w:tc><w:tcPr><w:vMerge w:val="restart"/></w:tcPr><w:p><w:r><w:t>m</w:t></w:r></w:p></w:tc>
            <w:tc><w:p/></w:tc>
          </w:tr>
          <w:tr>
            <w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/></w:tc>
            <w:tc><w:p/></w:tc>
          </w:tr>
        </w:tbl>
        <w:p/>)");

    ASSERT_EQ(document.blocks.size(), 3u);
    const auto& heading = paragraphAt(document, 0);
    // The level comes from the style id alone.
    EXPECT_EQ(heading.style.headingLevel, 2);
    EXPECT_EQ(describe(heading), "A|<br>|B");
    // The line break splits one run into three pieces; both text pieces must keep the run's style.
    EXPECT_EQ(textRunAt(heading, 0).style, textRunAt(heading, 2).style);
    // Everything else about the heading is the format's default: the style
    // is missing from the (absent) styles part.
    auto expected = fileFormatParagraphDefaults();
    expected.headingLevel = 2;
    expected.styleName = "Heading2";
    // The mark style is dereferenced in the next check, so it has to be there.
    ASSERT_TRUE(heading.style.markStyle);
    EXPECT_EQ(*heading.style.markStyle, textRunAt(heading, 0).style);
    // The mark style, just checked on its own, and the style text are copied from the result, so
    // the whole-style comparison below tests every other field.
    expected.markStyle = heading.style.markStyle;
    expected.styleText = heading.style.styleText;
    EXPECT_EQ(heading.style, expected);

    const auto& table = tableAt(document, 1);
    // All six border kinds are set to none in the table's properties.
    EXPECT_FALSE(table.hasBorders);
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0].cells.at(0).columnSpan, 2);
    EXPECT_EQ(table.rows[0].cells.at(0).backgroundColor, "D9D9D9");
    EXPECT_EQ(describe(table.rows[0].cells.at(0).paragraphs.at(0)), "span");
    EXPECT_EQ(table.rows[1].cells.at(0).verticalMerge, TableCell::VerticalMerge::restart);
    // A vMerge without a value means the cell continues the one above.
    EXPECT_EQ(table.rows[2].cells.at(0).verticalMerge, TableCell::VerticalMerge::continues);
    // A cell that states neither property has no merge at all, which differs from either merge
    // value, and spans one column.
    EXPECT_EQ(table.rows[1].cells.at(1).verticalMerge, std::nullopt);
    EXPECT_EQ(table.rows[1].cells.at(1).columnSpan, 1);
}

TEST(DocxParser, PackageWithOnlyTheMainPartOpens)
{
    // Neither relationships nor any optional part is passed in, so every lookup other than the
    // main part comes up empty and must not stop the read.
    const auto document = DocxParser::parse(makePackage({{"word/document.xml", documentXml("<w:p/>")}}));
    EXPECT_EQ(document.blocks.size(), 1u);
    EXPECT_TRUE(document.footnotes.empty());
    EXPECT_TRUE(document.comments.empty());
    EXPECT_TRUE(document.headerBlocks.empty());
    EXPECT_TRUE(document.footerBlocks.empty());
    // The store exists even when the document has no pictures, so users need not test for it here.
    EXPECT_NE(document.imageStore, nullptr);
    EXPECT_EQ(document.metadata, DocumentMetadata());
}

TEST(DocxParser, MainPartAndItsPartsAreFoundByRelationship)
{
    // None of the parts has its usual name, so a reader that went by fixed names would not find
    // them.
    const auto packageRels = relationshipsXml(
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="/word/main.xml"/>)");
    // Targets are relative to the main part's folder: look.xml becomes word/look.xml, and
    // ../notes/n.xml becomes notes/n.xml.
    const auto mainRels = relationshipsXml(relationship("s", "styles", "look.xml") +
                                           relationship("f", "footnotes", "../notes/n.xml"));
    const auto styles = partXml("styles", R"(<w:style w:styleId="Loud"><w:rPr><w:b/></w:rPr></w:style>)");
    const auto notes =
        partXml("footnotes", R"(<w:footnote w:id="1"><w:p><w:r><w:t>note</w:t></w:r></w:p></w:footnote>)");
    const auto document = DocxParser::parse(makePackage(
        {{"_rels/.rels", packageRels},
         {"word/main.xml",
          documentXml(R"(<w:p><w:r><w:rPr><w:rStyle w:val="Loud"/></w:rPr><w:t>body</w:t></w:r></w:p>)")},
         {"word/_rels/main.xml.rels", mainRels},
         {"word/look.xml", styles},
         {"notes/n.xml", notes}}));
    ASSERT_EQ(document.blocks.size(), 1u);
    EXPECT_EQ(describe(paragraphAt(document, 0)), "body");
    // The bold comes only from the Loud style, so it proves that look.xml was read.
    EXPECT_TRUE(textRunAt(paragraphAt(document, 0), 0).style.isBold);
    ASSERT_EQ(document.footnotes.count("1"), 1u);

    // A relationship to a part that is not there falls back to the usual place.
    const auto fallback = DocxParser::parse(makePackage(
        {{"_rels/.rels",
          relationshipsXml(
              R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/gone.xml"/>)")},
         {"word/document.xml", documentXml("<w:p><w:r><w:t>usual</w:t></w:r></w:p>")}}));
    EXPECT_EQ(describe(paragraphAt(fallback, 0)), "usual");
}

// A run's character style is nearer the run than its paragraph's style
// and the document defaults; the run's own properties are nearer still.
TEST(DocxParser, ARunStyleOutranksTheParagraphStyleAndYieldsToTheRunsOwnProperties)
{
    // Sizes are in half-points: 22 is 11 points, 24 is 12 and 20 is 10. Each layer names another
    // font, so the result tells which layer won.
    const auto styles = partXml(
        "styles",
        R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri"/><w:sz w:val="22"/></w:rPr>)"
        R"(</w:rPrDefault></w:docDefaults>)"
        R"(<w:style w:type="paragraph" w:styleId="Body"><w:rPr><w:rFonts w:ascii="Cambria"/><w:sz w:val="24"/>)"
        R"(</w:rPr></w:style>)"
        R"(<w:style w:type="character" w:styleId="Code"><w:rPr><w:rFonts w:ascii="Consolas"/>)"
        R"(<w:sz w:val="20"/><w:color w:val="0000FF"/></w:rPr></w:style>)");
    // One run without a style of its own, one with Code, and one with Code plus its own font.
    const auto document = readBody(
        R"(<w:p><w:pPr><w:pStyle w:val="Body"/></w:pPr><w:r><w:t>prose</w:t></w:r>)"
        R"(<w:r><w:rPr><w:rStyle w:val="Code"/></w:rPr><w:t>code</w:t></w:r>)"
        R"(<w:r><w:rPr><w:rStyle w:val="Code"/><w:rFonts w:ascii="Arial"/></w:rPr><w:t>own</w:t></w:r></w:p>)",
        {{"word/styles.xml", styles}});
    const Paragraph& paragraph = paragraphAt(document, 0);
    struct Expected
    {
        const char* font;
        double size;
        std::optional<std::string> color;
    };
    // The second run gets everything from Code. The third replaces only the font and still has
    // Code's size and colour, since properties are settled one by one.
    const Expected expected[] = {
        {"Cambria", 12, std::nullopt}, {"Consolas", 10, "0000FF"}, {"Arial", 10, "0000FF"}};
    // Stops on a different number of runs, because the loop indexes both lists together.
    ASSERT_EQ(paragraph.runs.size(), std::size(expected));
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        SCOPED_TRACE(textRunAt(paragraph, k).text);
        const CharacterStyle& style = textRunAt(paragraph, k).style;
        EXPECT_EQ(style.fontName, expected[k].font);
        EXPECT_EQ(style.fontSize, expected[k].size);
        EXPECT_EQ(style.color, expected[k].color);
    }
}

TEST(DocxParser, LongStyleChainsInheritFromEveryAncestor)
{
    // Each style based on the previous one, the last listed first: whatever
    // the order, every style sees the whole chain above it.
    constexpr int count = 20'000;
    std::string styles;
    // Counting down puts S19999 first and S0 last, so each basedOn names a style that is not yet
    // read. Resolving it by recursion would go 20,000 calls deep.
    for (int k = count - 1; k >= 0; --k) {
        styles += "<w:style w:styleId=\"S" + std::to_string(k) + "\">";
        if (k > 0)
            styles += "<w:basedOn w:val=\"S" + std::to_string(k - 1) + "\"/>";
        // Only the root is bold, so bold on any other style must have come down the chain.
        if (k == 0)
            styles += "<w:rPr><w:b/></w:rPr>";
        // S10000 sets the font halfway. S19999 lies below it and inherits Middle; S10 lies above
        // it and must not.
        if (k == count / 2)
            styles += R"(<w:rPr><w:rFonts w:ascii="Middle"/></w:rPr>)";
        styles += "</w:style>";
    }
    const auto document = readBody(
        R"(<w:p><w:r><w:rPr><w:rStyle w:val="S19999"/></w:rPr><w:t>last</w:t></w:r>
           <w:r><w:rPr><w:rStyle w:val="S10"/></w:rPr><w:t>early</w:t></w:r></w:p>)",
        {{"word/styles.xml", partXml("styles", styles)}});
    const auto& last = textRunAt(paragraphAt(document, 0), 0).style;
    EXPECT_TRUE(last.isBold);
    EXPECT_EQ(last.fontName, "Middle");
    const auto& early = textRunAt(paragraphAt(document, 0), 1).style;
    EXPECT_TRUE(early.isBold);
    // No font is set between S10 and the root, and there are no document defaults, so the field
    // stays empty.
    EXPECT_EQ(early.fontName, std::nullopt);
}

TEST(DocxParser, FailuresCarryTheirExactDescriptions)
{
    struct Case
    {
        const char* name;
        Bytes package;
        std::string message;
    };
    // The positions count lines from 1 and columns from 0. In the first case the two start tags
    // fill columns 0 to 9 and the closing bracket and slash 10 and 11, so column 12 is the name in
    // the wrong end tag. Both compound files share a signature; the stream names tell the
    // encrypted one apart.
    const std::vector<Case> cases{
        {"malformed main part",
         makePackage({{"word/document.xml", "<w:document>\n<w:p><w:r></w:p></w:document>"}}),
         "Failed to parse DOCX XML: mismatched tag (line 2, column 12)"},
        {"no main part", makePackage({{"word/styles.xml", partXml("styles", "")}}),
         "File not found in archive: word/document.xml"},
        {"not a package", fixture::toBytes("plain text, not a ZIP archive"),
         "The file is not a valid ZIP archive"},
        {"empty main part", makePackage({{"word/document.xml", ""}}),
         "Failed to parse DOCX XML: no element found "
         "(line 1, column 0)"},
        {"encrypted package", compoundFile({"EncryptionInfo", "EncryptedPackage"}),
         "This document is password-protected."},
        {"other compound file", compoundFile({"WordDocument"}), "The file is not a valid ZIP archive"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(messageOf([&] { DocxParser::parse(entry.package); }), entry.message);
    }
    // The table compares only the text; this line pins the exception's type, which callers may
    // catch.
    EXPECT_THROW(DocxParser::parse(makePackage({{"word/document.xml", "<a><b></a>"}})), DocxError);
}

TEST(DocxParser, EntityExpansionAttackFailsFast)
{
    // Opens an internal DTD. Each level names the one below ten times, so level 12 stands for 10
    // to the power 12 copies of a 12-character string, from a few hundred bytes of input.
    std::string laughs = R"(<?xml version="1.0"?><!DOCTYPE w:document [<!ENTITY l0 "lollollollol">)";
    for (int level = 1; level <= 12; ++level) {
        laughs += "<!ENTITY l" + std::to_string(level) + " \"";
        for (int copy = 0; copy < 10; ++copy)
            laughs += "&l" + std::to_string(level - 1) + ";";
        laughs += "\">";
    }
    // The bracket closes the DTD, and the body then uses the top entity.
    laughs += "]>" + documentXml("<w:p><w:r><w:t>&l12;</w:t></w:r></w:p>");

    // A steady clock is not moved by changes to the system time.
    const auto started = std::chrono::steady_clock::now();
    const auto message = messageOf([&] { DocxParser::parse(makePackage({{"word/document.xml", laughs}})); });
    // Only the start is compared, so whatever follows the reason, such as a position, does not
    // matter.
    EXPECT_EQ(message.rfind("Failed to parse DOCX XML: document type declarations are not allowed", 0), 0u)
        << message;
    // Generous: refusing the DOCTYPE takes microseconds; expanding would not end.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

    // In an optional part the refusal only drops that part.
    const auto document =
        readBody(R"(<w:p><w:pPr><w:pStyle w:val="Big"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>)",
                 {{"word/styles.xml", laughs}});
    // The style named Big is lost with its part, but the paragraph and its text are still read.
    EXPECT_EQ(describeBody(document), "x");
}

TEST(DocxParser, DisallowedCharactersAreRemovedFromEveryPartRead)
{
    const std::string junk = "\x01\xEF\xBF\xBF"; // U+0001, U+FFFF
    // The junk sits between or after letters in the main part, the header, the footnotes and the
    // comments. Each expected text shows that only the junk went and the neighbours stayed.
    const auto document = readBody(
        R"(<w:p><w:r><w:t>a)" + junk + R"(b</w:t><w:footnoteReference w:id="1"/></w:r></w:p>
           <w:sectPr><w:headerReference w:type="default" r:id="rH"/></w:sectPr>)",
        {{"word/_rels/document.xml.rels", relationshipsXml(relationship("rH", "header", "header1.xml"))},
         {"word/header1.xml", partXml("hdr", "<w:p><w:r><w:t>h" + junk + "</w:t></w:r></w:p>")},
         {"word/footnotes.xml", partXml("footnotes", R"(<w:footnote w:id="1"><w:p><w:r><w:t>n)" + junk +
                                                         "</w:t></w:r></w:p></w:footnote>")},
         {"word/comments.xml", partXml("comments", R"(<w:comment w:id="0"><w:p><w:r><w:t>c)" + junk +
                                                       "</w:t></w:r></w:p></w:comment>")}});
    // The footnote reference after the cleaned text is still found.
    EXPECT_EQ(describeBody(document), "ab|<fn:1>");
    ASSERT_EQ(document.headerBlocks.size(), 1u);
    EXPECT_EQ(describe(std::get<Paragraph>(document.headerBlocks[0])), "h");
    EXPECT_EQ(describe(document.footnotes.at("1").at(0)), "n");
    ASSERT_EQ(document.comments.size(), 1u);
    EXPECT_EQ(document.comments[0].text, "c");
}

TEST(DocxParser, MainPartThatIsNotUtf8ReachesTheXmlParserUnchanged)
{
    // UTF-16 with a byte order mark: expat reads it, the filter leaves it be.
    const std::string xml = documentXml("<w:p><w:r><w:t>\xC3\xA9</w:t></w:r></w:p>");
    // These two bytes are the little-endian byte order mark, so each unit below is written low
    // byte first.
    std::string utf16 = "\xFF\xFE";
    for (std::size_t i = 0; i < xml.size(); ++i) {
        // The letter takes two bytes in UTF-8 but one unit in UTF-16, E9 00, so the extra step
        // skips its second byte. Everything else is taken to be ASCII and just gains a zero byte.
        if (xml[i] == '\xC3') { // é
            utf16 += '\xE9', utf16 += '\0', ++i;
            continue;
        }
        utf16 += xml[i], utf16 += '\0';
    }
    // Its zero bytes would all be dropped if it were taken for UTF-8.
    const auto document = DocxParser::parse(makePackage({{"word/document.xml", utf16}}));
    // The text comes out as UTF-8 whatever the part's encoding was.
    EXPECT_EQ(describeBody(document), "\xC3\xA9");
}

TEST(DocxParser, TruncatedOrRandomBytesNeverCrash)
{
    // A table and a styles part are included so that damage can reach more than the paragraph
    // code.
    const Bytes package = packageWithBody(
        R"(<w:p><w:r><w:t>text</w:t></w:r></w:p><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>)",
        {{"word/styles.xml",
          partXml("styles", R"(<w:style w:styleId="a"><w:rPr><w:b/></w:rPr></w:style>)")}});
    // Takes any std::exception as a refusal and swallows it, so a call counts as passed whether it
    // parses or throws.
    const auto attempt = [](const Bytes& bytes) {
        try {
            DocxParser::parse(bytes);
        } catch (const std::exception&) {
            // Refusing is fine; crashing or hanging is not.
        }
    };
    // Tries every seventh prefix, beginning with no bytes at all.
    for (std::size_t length = 0; length < package.size(); length += 7)
        attempt(Bytes(package.begin(), package.begin() + static_cast<std::ptrdiff_t>(length)));

    // The seed is fixed so that a failing round can be repeated.
    std::mt19937 random(12345);
    for (int round = 0; round < 200; ++round) {
        Bytes damaged = package;
        // Up to four bytes change: the same place may be drawn twice, or a byte may be replaced by
        // its own value.
        for (int flips = 0; flips < 4; ++flips)
            damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
        attempt(damaged);
        // Between 0 and 511 bytes, so empty input can come up here too.
        Bytes noise(random() % 512);
        for (auto& byte : noise)
            byte = static_cast<std::uint8_t>(random());
        attempt(noise);
    }

    // A main part cut off in the middle is a parse error, not a partial document.
    const std::string xml = documentXml("<w:p><w:r><w:t>text</w:t></w:r></w:p>");
    // The ZIP around the text is whole; only the XML inside is cut. That is why the error must be
    // the reader's own type and not one about the archive.
    for (std::size_t length = 1; length < xml.size(); length += 13) {
        EXPECT_THROW(DocxParser::parse(makePackage({{"word/document.xml", xml.substr(0, length)}})),
                     DocxError)
            << length;
    }
}

TEST(DocxParser, ParsesAFileInPlace)
{
    // The folder and its files are on disk only while this object lives. The name with a space
    // also goes through the path handling.
    fixture::ScopedTempDirectory folder;
    const auto path = folder.path() / "in place.docx";
    fixture::writeFile(path, packageWithBody("<w:p><w:r><w:t>on disk</w:t></w:r></w:p>"));
    EXPECT_EQ(describeBody(DocxParser::parse(path)), "on disk");
    // A file that can't be opened is reported in the same words as one that is not a ZIP archive.
    EXPECT_EQ(messageOf([&] { DocxParser::parse(folder.path() / "missing.docx"); }),
              "The file is not a valid ZIP archive");
}

// Images.

std::string drawing(std::string_view id, std::string_view extent = R"(<wp:extent cx="1270000" cy="635000"/>)")
{
    // One run holding an inline picture that refers to a relationship id. Passing an empty extent
    // leaves the size out. Extents count 12,700 to the point, so the default 1270000 by 635000 is
    // 100 by 50 points.
    return R"(<w:r><w:drawing><wp:inline>)" + std::string(extent) +
           R"(<a:graphic><a:graphicData><pic:pic xmlns:pic="p"><pic:blipFill><a:blip r:embed=")" +
           std::string(id) +
           R"("/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>)";
}

TEST(DocxParser, ImagesResolveTargetsAndSizesWithoutReadingTheMediaPart)
{
    // One relationship for each kind of target: relative, up one folder, absolute from the package
    // root, climbing out of the package, external, and of a type that is no image.
    const auto rels = relationshipsXml(
        relationship("rPlain", "image", "media/a.png") + relationship("rUp", "image", "../media/b.png") +
        relationship("rAbs", "image", "/word/media/c.png") + relationship("rOut", "image", "../../x.png") +
        relationship("rExt", "image", "http://example.com/d.png", R"(TargetMode="External")") +
        relationship("rLink", "hyperlink", "http://example.com"));
    // Only a.png is in the package, yet b.png and c.png are expected as runs as well: parsing
    // resolves names and does not look for the media. rMissing has no relationship at all.
    const auto document =
        readBody("<w:p><w:r><w:t>x</w:t></w:r>" + drawing("rPlain") + drawing("rUp", "") +
                     drawing("rAbs", R"(<wp:extent cx="999999999999" cy="-5"/>)") + drawing("rOut") +
                     drawing("rExt") + drawing("rLink") + drawing("rMissing") + "</w:p>",
                 {{"word/_rels/document.xml.rels", rels}, {"word/media/a.png", "PNGDATA"}});

    const auto& paragraph = paragraphAt(document, 0);
    // The picture linked outside the package is not shown; a DOCX save
    // writes it back as it was.
    EXPECT_EQ(describe(paragraph),
              "x|<img:word/media/a.png>|<img:media/b.png>|<img:word/media/c.png>|<kept>");
    // The run carries the size and the store but no bytes; those are fetched when asked for.
    const auto& image = std::get<ImageRun>(paragraph.runs.at(1));
    EXPECT_EQ(image.width, 100);
    EXPECT_EQ(image.height, 50);
    EXPECT_EQ(image.imageData, nullptr);
    EXPECT_EQ(image.imageStore, document.imageStore);
    // Without an extent the picture gets the default 200 by 150.
    const auto& defaulted = std::get<ImageRun>(paragraph.runs.at(2));
    EXPECT_EQ(defaulted.width, 200);
    EXPECT_EQ(defaulted.height, 150);
    // The width works out at about 78.7 million points and is cut to 10,000. The negative height
    // is not cut but replaced by the default 150.
    const auto& clamped = std::get<ImageRun>(paragraph.runs.at(3));
    EXPECT_EQ(clamped.width, 10'000);
    EXPECT_EQ(clamped.height, 150);
}

std::string vmlPicture(std::string_view shapeAttributes, std::string_view id = "rA")
{
    // The attributes go into the shape as given, so each case can set its style, id or alternative
    // text. The title Logo is the same for all.
    return R"(<w:r><w:pict xmlns:o="urn:schemas-microsoft-com:office:office"><v:shape type="#_x0000_t75" )" +
           std::string(shapeAttributes) + R"(><v:imagedata r:id=")" + std::string(id) +
           R"(" o:title="Logo"/></v:shape></w:pict></w:r>)";
}

TEST(DocxParser, VmlPicturesOfOlderFilesAreReadAtTheirShapesSize)
{
    const auto rels = relationshipsXml(relationship("rA", "image", "media/a.png"));
    // Five pictures after the text: sized inline, placed absolutely, without a style, a watermark
    // known by its id, and one whose relationship does not exist. The second has stray spaces
    // around its height.
    const auto document = readBody(
        "<w:p><w:r><w:t>x</w:t></w:r>" + vmlPicture(R"(style="width:1.5in;height:36pt" alt="Chart")") +
            vmlPicture(
                R"(style="position:absolute;mso-position-horizontal:center;width:200px; height : 2.54cm")") +
            vmlPicture("") + vmlPicture(R"(id="WordPictureWatermark1" style="width:400pt;height:300pt")") +
            vmlPicture(R"(style="width:10pt;height:10pt")", "rMissing") + "</w:p>",
        {{"word/_rels/document.xml.rels", rels}});

    // The absolutely placed shape floats: it stands above its paragraph,
    // placed as it says.
    ASSERT_EQ(describeBody(document),
              "<img:word/media/a.png> / x|<img:word/media/a.png>|<img:word/media/a.png>");
    const auto& floating = paragraphAt(document, 0);
    // The alignment comes from the shape's mso-position-horizontal value.
    EXPECT_EQ(floating.style.alignment, ParagraphStyle::TextAlignment::center);
    const auto& pixels = std::get<ImageRun>(floating.runs.at(0));
    // A pixel is three quarters of a point, so 200px gives 150. The height, 2.54cm, is one inch or
    // 72 points, compared with a tolerance because the conversion may round.
    EXPECT_EQ(pixels.width, 150);
    EXPECT_DOUBLE_EQ(pixels.height, 72);
    // With no alt attribute the image's title is used; the first picture below has both, and its
    // alt wins.
    EXPECT_EQ(pixels.altText, std::optional<std::string>("Logo"));
    // The watermark is page furniture and an unknown relationship no picture.
    const auto& paragraph = paragraphAt(document, 1);
    const auto& sized = std::get<ImageRun>(paragraph.runs.at(1));
    // 1.5 inches at 72 points each.
    EXPECT_EQ(sized.width, 108);
    EXPECT_EQ(sized.height, 36);
    EXPECT_EQ(sized.altText, std::optional<std::string>("Chart"));
    // A shape without a style gets the same default size as a drawing without an extent.
    const auto& unsized = std::get<ImageRun>(paragraph.runs.at(2));
    EXPECT_EQ(unsized.width, 200);
    EXPECT_EQ(unsized.height, 150);
}

TEST(DocxParser, PicturesTheTextWrapsAroundKeepTheirAnchorsInTheBodyAndStandAboveTheirParagraphInACell)
{
    const auto rels = relationshipsXml(relationship("rA", "image", "media/a.png"));
    // Builds a floating picture with square wrapping and the given alignment. The same markup is
    // used in the body and in a cell, so a different result comes from the place alone.
    const auto anchored = [](std::string_view align) {
        return R"(<w:r><w:drawing><wp:anchor behindDoc="0" distL="114300"><wp:positionH relativeFrom="margin"><wp:align>)" +
               std::string(align) +
               R"(</wp:align></wp:positionH><wp:extent cx="1270000" cy="635000"/><wp:wrapSquare wrapText="largest"/>)"
               R"(<a:graphic><a:graphicData><pic:pic xmlns:pic="p"><pic:blipFill><a:blip r:embed="rA"/>)"
               R"(</pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>)";
    };
    // The second paragraph also has an inline picture after the floating one, to show that the two
    // are told apart.
    const auto document = readBody(
        "<w:p><w:r><w:t>Before</w:t></w:r></w:p><w:p><w:r><w:t>Anchor </w:t></w:r>" + anchored("center") +
            "<w:r><w:t>text</w:t></w:r>" + drawing("rA") + "</w:p>" + "<w:tbl><w:tr><w:tc><w:p>" +
            anchored("right") + "<w:r><w:t>In a cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>",
        {{"word/_rels/document.xml.rels", rels}});
    ASSERT_EQ(describeBody(document),
              "Before / Anchor |<img:word/media/a.png>|text|<img:word/media/a.png> / <table>");
    const auto& wrapped = std::get<ImageRun>(paragraphAt(document, 1).runs[1]);
    // Checked first, because every line below looks inside the anchor.
    ASSERT_TRUE(wrapped.anchor);
    EXPECT_EQ(wrapped.anchor->wrap, PictureAnchor::Wrap::square);
    EXPECT_EQ(wrapped.anchor->wrapSide, PictureAnchor::WrapSide::largest);
    EXPECT_EQ(wrapped.anchor->horizontalFrom, PictureAnchor::HorizontalFrom::margin);
    EXPECT_EQ(wrapped.anchor->horizontalAlignment, PictureAnchor::Alignment::center);
    // 114300 divided by 12,700 is 9 points.
    EXPECT_EQ(wrapped.anchor->distanceLeft, 9);
    EXPECT_EQ(wrapped.width, 100);
    EXPECT_EQ(wrapped.height, 50);
    // The inline picture has no anchor.
    EXPECT_FALSE(std::get<ImageRun>(paragraphAt(document, 1).runs[3]).anchor);
    // In a cell the text does not flow around it: it stands above its
    // paragraph, aligned as its anchor says.
    const auto& table = std::get<DocTable>(document.blocks.at(2));
    const auto& cell = table.rows.at(0).cells.at(0).paragraphs;
    // One paragraph in the file becomes two here: the picture's own, then the text.
    ASSERT_EQ(cell.size(), 2u);
    const auto& above = cell[0];
    EXPECT_EQ(above.style.alignment, ParagraphStyle::TextAlignment::right);
    ASSERT_EQ(above.runs.size(), 1u);
    // The anchor is gone once the picture has a paragraph of its own; the alignment moved to that
    // paragraph's style.
    EXPECT_FALSE(std::get<ImageRun>(above.runs[0]).anchor);
    EXPECT_EQ(plainText(cell[1]), "In a cell");
}

TEST(DocxParser, SymbolFontCharactersShowAsTheirUnicodeEquivalents)
{
    // The code is the hexadecimal text of w:char. Where a Unicode equivalent is known the symbol
    // font is dropped, since the character no longer needs it; where none is known the font must
    // stay, or the private-use character would mean nothing.
    const struct
    {
        const char* font;
        const char* code;
        const char* shows;
        std::optional<std::string> fontName; // the run's font where it changes
    } cases[] = {
        {"Wingdings", "F0FC", "\u2713", std::nullopt}, // check mark
        {"Wingdings", "F0FE", "\u2611", std::nullopt}, // ticked box
        {"Wingdings", "F0A8", "\u25FB", std::nullopt}, // empty box
        {"wingdings", "F0D8", "\u27A2", std::nullopt}, // arrow bullet
        {"Symbol", "F061", "\u03B1", std::nullopt},    // alpha
        {"Symbol", "F057", "\u03A9", std::nullopt},    // Omega
        {"Symbol", "F0AE", "\u2192", std::nullopt},    // arrow
        {"Symbol", "B7", "\u2022", std::nullopt},      // bullet, without the private-use offset
        {"Symbol", "F031", "1", std::nullopt},         // a digit is itself
        {"Segoe UI Symbol", "2714", "\u2714", std::nullopt},
        // Unknown to the tables: the font's own character, in that font.
        {"Webdings", "F021", "\uF021", std::string("Webdings")},
        {"Webdings", "21", "\uF021", std::string("Webdings")},
        {"Symbol", "0007", "", std::nullopt}, // no control character
        {"Symbol", "zz", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.font) + " " + c.code);
        // The symbol follows a plain letter in the same run, so a symbol that gives nothing still
        // leaves a paragraph to look at.
        const auto document = readBody(std::string(R"(<w:p><w:r><w:t>a</w:t><w:sym w:font=")") + c.font +
                                       R"(" w:char=")" + c.code + R"("/></w:r></w:p>)");
        const Paragraph& paragraph = paragraphAt(document, 0);
        EXPECT_EQ(plainText(paragraph), std::string("a") + c.shows);
        // The last run is the symbol's own where it needs its font. Where the symbol gave nothing
        // it is the run with the letter, which has no font.
        EXPECT_EQ(std::get<TextRun>(paragraph.runs.back()).style.fontName, c.fontName);
    }
}

// Text typed in a symbol font (as the office suite writes a .doc's symbols)
// shows the font's marks, whether given at the letters' codes or in the
// private-use range, in the text's own font; text in other fonts keeps its
// characters and font.
TEST(DocxParser, TextInASymbolFontShowsItsMarks)
{
    // In the first case the private-use code and the plain letter q both become theta, while the
    // spaces, comma and equals sign stay. The Arial row is the control: the same private-use code
    // is left alone there.
    const struct
    {
        const char* font;
        const char* text;
        const char* shows;
        std::optional<std::string> fontName;
    } cases[] = {
        {"Symbol", "\uF071 = q, \uF06D", "\u03B8 = \u03B8, \u03BC", std::nullopt},
        {"symbol", "a+b=1", "\u03B1+\u03B2=1", std::nullopt},
        {"Wingdings", "\uF0FC\uF0E8", "\u2713\u2794", std::nullopt},
        // Nothing the table knows: the font's own character, in that font.
        {"Symbol", "\u00E9\uF001", "\u00E9\uF001", std::string("Symbol")},
        {"Arial", "\uF071 q", "\uF071 q", std::string("Arial")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.font) + " " + c.text);
        // The font is given for both ranges, because w:ascii alone does not cover a letter such as
        // the accented e in the fourth case.
        const auto document =
            readBody(std::string(R"(<w:p><w:r><w:rPr><w:rFonts w:ascii=")") + c.font + R"(" w:hAnsi=")" +
                     c.font + R"("/></w:rPr><w:t xml:space="preserve">)" + c.text + "</w:t></w:r></w:p>");
        const Paragraph& paragraph = paragraphAt(document, 0);
        EXPECT_EQ(plainText(paragraph), c.shows);
        EXPECT_EQ(std::get<TextRun>(paragraph.runs.back()).style.fontName, c.fontName);
    }
}

TEST(DocxParser, CheckBoxesShowTheirStateAsBallotBoxes)
{
    // Builds an old-style form field: a begin mark with the box's data, the instruction and an end
    // mark. There is no result text, so the box shown can come only from that data.
    const auto legacy = [](std::string_view checkBox) {
        return std::string(R"(<w:r><w:fldChar w:fldCharType="begin"><w:ffData><w:name w:val="Check1"/>)"
                           R"(<w:checkBox><w:sizeAuto/>)") +
               std::string(checkBox) +
               R"(</w:checkBox></w:ffData></w:fldChar></w:r><w:r><w:instrText xml:space="preserve"> FORMCHECKBOX </w:instrText></w:r>)"
               R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)";
    };
    // Builds a content control with the given state and content. Its properties name the ticked
    // character as 2612.
    const auto control = [](std::string_view checked, std::string_view content) {
        return std::string(R"(<w:sdt><w:sdtPr><w14:checkbox xmlns:w14="w14"><w14:checked w14:val=")") +
               std::string(checked) +
               R"("/><w14:checkedState w14:val="2612" w14:font="MS Gothic"/></w14:checkbox></w:sdtPr>)"
               R"(<w:sdtContent><w:r>)" +
               std::string(content) + "</w:r></w:sdtContent></w:sdt>";
    };
    // The legacy boxes are ticked by default, ticked by default but set to 0, ticked by an element
    // without a value, and given no state. The first control holds a Wingdings tick that would
    // read as 2611 by itself.
    const auto document =
        readBody("<w:p>" + legacy(R"(<w:default w:val="1"/>)") + "<w:r><w:t> a </w:t></w:r>" +
                 legacy(R"(<w:default w:val="1"/><w:checked w:val="0"/>)") + "<w:r><w:t> b </w:t></w:r>" +
                 legacy("<w:checked/>") + "<w:r><w:t> c </w:t></w:r>" + legacy("") + "</w:p><w:p>" +
                 control("1", R"(<w:sym w:font="Wingdings" w:char="F0FE"/>)") + "<w:r><w:t> d </w:t></w:r>" +
                 control("0", "<w:t>\u2610</w:t>") +
                 R"(<w:sdt><w:sdtContent><w:r><w:t> plain control</w:t></w:r></w:sdtContent></w:sdt></w:p>)");
    // The box's own state outranks its default, so the second is empty; with neither, a box is
    // empty.
    EXPECT_EQ(plainText(paragraphAt(document, 0)), "\u2612 a \u2610 b \u2612 c \u2610");
    // The first box shows 2612 and not its content's 2611, so it is drawn from the state. The last
    // control is no check box and simply gives its text.
    EXPECT_EQ(plainText(paragraphAt(document, 1)), "\u2612 d \u2610 plain control");
}

TEST(DocxParser, ComplexScriptRunsTakeTheirOwnSizeAndFont)
{
    // The properties element is left open on purpose; the run helper adds its flags and then
    // closes it. The sizes are 10 points for ordinary text and 16 for complex scripts.
    const std::string properties = R"(<w:rPr><w:rFonts w:ascii="Liberation Serif" w:hAnsi="Liberation Serif")"
                                   R"( w:cs="Amiri"/><w:sz w:val="20"/><w:szCs w:val="32"/>)";
    const auto run = [&](std::string_view flags, std::string_view text) {
        return "<w:r>" + properties + std::string(flags) + "</w:rPr><w:t>" + std::string(text) +
               "</w:t></w:r>";
    };
    // The first two runs have the same properties and differ only in their letters, so the script
    // itself must decide. The others hold Latin letters and differ only in their flags.
    const auto document = readBody("<w:p>" + run("", "\u0645\u0631\u062D\u0628\u0627") + run("", "Latin") +
                                   run("<w:rtl/>", "flagged") + run("<w:cs/>", "flagged too") +
                                   run(R"(<w:rtl w:val="0"/>)", "not flagged") + "</w:p>");
    const Paragraph& paragraph = paragraphAt(document, 0);
    ASSERT_EQ(paragraph.runs.size(), 5u);
    // The flags rtl and cs each switch Latin text to the complex-script values. An rtl of 0 counts
    // as no flag, so the last run stays at 10 points.
    const struct
    {
        double size;
        const char* font;
    } expected[] = {
        {16, "Amiri"}, {10, "Liberation Serif"}, {16, "Amiri"}, {16, "Amiri"}, {10, "Liberation Serif"}};
    for (std::size_t k = 0; k < paragraph.runs.size(); ++k) {
        SCOPED_TRACE(k);
        const TextRun& text = std::get<TextRun>(paragraph.runs[k]);
        EXPECT_EQ(text.style.fontSize, expected[k].size);
        EXPECT_EQ(text.style.fontName, std::optional<std::string>(expected[k].font));
    }
}

// The office suite writes a .doc's fonts with their fallbacks, separated
// by semicolons: the run is set in the first.
TEST(DocxParser, AFontNamedWithItsFallbacksIsTheFirst)
{
    // In the second run the name before the semicolon is empty.
    const auto document =
        readBody(R"(<w:p><w:r><w:rPr><w:rFonts w:ascii="Liberation Serif;Times New Roman"/>)"
                 R"(</w:rPr><w:t>Latin</w:t></w:r><w:r><w:rPr><w:rFonts w:ascii=";Arial"/><w:rtl/></w:rPr>)"
                 R"(<w:t>none</w:t></w:r></w:p>)");
    const Paragraph& paragraph = paragraphAt(document, 0);
    ASSERT_EQ(paragraph.runs.size(), 2u);
    EXPECT_EQ(std::get<TextRun>(paragraph.runs[0]).style.fontName,
              std::optional<std::string>("Liberation Serif"));
    // An empty first name means no font; Arial is not taken in its place.
    EXPECT_EQ(std::get<TextRun>(paragraph.runs[1]).style.fontName, std::nullopt);
}

TEST(DocxParser, FirstDrawReadsTheImageOnceAndParsingReadsNone)
{
    const auto rels = relationshipsXml(relationship("rA", "image", "media/a.png") +
                                       relationship("rB", "image", "media/broken.png"));
    // Both media parts are present here, unlike in the test of targets above, because their bytes
    // are going to be read.
    Bytes package = packageWithBody("<w:p>" + drawing("rA") + drawing("rB") + "</w:p>",
                                    {{"word/_rels/document.xml.rels", rels},
                                     {"word/media/a.png", "PNGDATA"},
                                     {"word/media/broken.png", "DAMAGED"}});
    // Break the second picture's checksum: parsing must not notice.
    package[fixture::entryDataOffset(package, "word/media/broken.png")] ^= 0xFF;

    const auto document = DocxParser::parse(package);
    const auto& paragraph = paragraphAt(document, 0);
    // Both pictures are listed, which shows that parsing did not read the damaged part.
    ASSERT_EQ(describe(paragraph), "<img:word/media/a.png>|<img:word/media/broken.png>");
    const auto& good = std::get<ImageRun>(paragraph.runs[0]);
    const auto first = good.resolveImageData();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(fixture::toString(*first), "PNGDATA");
    EXPECT_EQ(good.resolveImageData(), first); // the same bytes, from the store's cache
    // A damaged picture gives null instead of throwing, so the caller has to test the result.
    EXPECT_EQ(std::get<ImageRun>(paragraph.runs[1]).resolveImageData(), nullptr);
}

TEST(DocxParser, ImagesOutliveTheDocumentThroughTheirStore)
{
    // Declared first so that it outlives the image; the store's file is looked for in this folder.
    fixture::ScopedTempDirectory folder;
    // An optional lets the test destroy the run while the folder can still be looked at.
    std::optional<ImageRun> image;
    {
        const auto document = readBody(
            "<w:p>" + drawing("rA") + "</w:p>",
            {{"word/_rels/document.xml.rels", relationshipsXml(relationship("rA", "image", "media/a.png"))},
             {"word/media/a.png", "PNGDATA"}});
        // A copy of the run, which shares the store. The document itself is gone at the end of
        // this block.
        image = std::get<ImageRun>(paragraphAt(document, 0).runs.at(0));
    }
    ASSERT_NE(image->resolveImageData(), nullptr);
    EXPECT_EQ(folder.names().size(), 1u); // the package copy
    // This was the last run holding the store, so the package copy must be deleted with it.
    image.reset();
    EXPECT_TRUE(folder.names().empty());
}

// Headers and footers.

TEST(DocxParser, HeaderAndFooterComeFromTheSectionsDefaultParts)
{
    // The id rImg is also used in the header's own relationships, with another target, so a mix-up
    // would show as doc.png. The target of rH2 repeats the word folder, which taken literally
    // would be word/word/header2.xml; the part is found at word/header2.xml all the same.
    const auto rels = relationshipsXml(
        relationship("rH1", "header", "header1.xml") + relationship("rH2", "header", "word/header2.xml") +
        relationship("rF1", "footer", "footer1.xml") + relationship("rN", "footnotes", "footnotes.xml") +
        relationship("rImg", "image", "media/doc.png"));
    const auto document = readBody(
        R"(<w:p/><w:sectPr><w:headerReference w:type="first" r:id="rH1"/>
             <w:headerReference w:type="default" r:id="rH2"/><w:footerReference w:type="default" r:id="rF1"/></w:sectPr>)",
        {{"word/_rels/document.xml.rels", rels},
         {"word/header1.xml", partXml("hdr", "<w:p><w:r><w:t>first page</w:t></w:r></w:p>")},
         {"word/header2.xml",
          partXml("hdr", "<w:p><w:r><w:t>every page</w:t></w:r></w:p><w:p>" + drawing("rImg") + "</w:p>")},
         {"word/_rels/header2.xml.rels", relationshipsXml(relationship("rImg", "image", "media/logo.png"))},
         {"word/footer1.xml",
          partXml(
              "ftr",
              R"(<w:p><w:r><w:t xml:space="preserve">Page </w:t></w:r><w:fldSimple w:instr=" PAGE "><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>)")},
         {"word/footnotes.xml",
          partXml("footnotes", R"(<w:footnote w:id="1"><w:p><w:r><w:t>n</w:t></w:r></w:p></w:footnote>)")}});

    ASSERT_EQ(document.headerBlocks.size(), 2u);
    // The first-page header is referred to first, yet the type decides and not the order.
    EXPECT_EQ(describe(std::get<Paragraph>(document.headerBlocks[0])), "every page");
    // The header's picture is named by the header's own relationships.
    EXPECT_EQ(describe(std::get<Paragraph>(document.headerBlocks[1])), "<img:word/media/logo.png>");
    ASSERT_EQ(document.footerBlocks.size(), 1u);
    // The number stored in the file is dropped in favour of a page field, so it can follow the
    // real page.
    EXPECT_EQ(describe(std::get<Paragraph>(document.footerBlocks[0])), "Page |{page}");
    // The first-page header is kept apart, and unused without w:titlePg.
    ASSERT_EQ(document.firstPageHeaderBlocks.size(), 1u);
    EXPECT_EQ(describe(std::get<Paragraph>(document.firstPageHeaderBlocks[0])), "first page");
    // The switches are separate from the blocks: having a first-page header does not turn it on.
    EXPECT_FALSE(document.differentFirstPage);
    EXPECT_FALSE(document.oddEvenHeaders);
}

TEST(DocxParser, FirstPageAndEvenZonesComeWithTheirSwitches)
{
    const auto rels = relationshipsXml(
        relationship("rHF", "header", "header1.xml") + relationship("rHE", "header", "header2.xml") +
        relationship("rFF", "footer", "footer1.xml") + relationship("rFE", "footer", "footer2.xml") +
        relationship("rS", "settings", "prefs.xml"));
    const auto paragraphXml = [](std::string_view text) {
        return "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>";
    };
    // The section refers to first and even zones only, and titlePg turns the first-page ones on.
    // The switch for even pages is in the settings part instead.
    const auto document = readBody(
        R"(<w:p/><w:sectPr><w:headerReference w:type="first" r:id="rHF"/><w:headerReference w:type="even" r:id="rHE"/>
             <w:footerReference w:type="first" r:id="rFF"/><w:footerReference w:type="even" r:id="rFE"/>
             <w:pgSz w:w="12240" w:h="15840"/><w:titlePg/></w:sectPr>)",
        {{"word/_rels/document.xml.rels", rels},
         {"word/header1.xml", partXml("hdr", paragraphXml("first head"))},
         {"word/header2.xml", partXml("hdr", paragraphXml("even head"))},
         {"word/footer1.xml", partXml("ftr", paragraphXml("first foot"))},
         {"word/footer2.xml", partXml("ftr", paragraphXml("even foot"))},
         // The settings part is found by its relationship, not by its name.
         {"word/prefs.xml", partXml("settings", R"(<w:zoom w:percent="100"/><w:evenAndOddHeaders/>)")}});

    EXPECT_TRUE(document.differentFirstPage);
    EXPECT_TRUE(document.oddEvenHeaders);
    // Gives the text of a zone that is a single paragraph, and otherwise the number of blocks in
    // brackets, so a failure says how many there were.
    const auto only = [](const std::vector<DocumentBlock>& blocks) {
        const auto* paragraph = blocks.size() == 1 ? std::get_if<Paragraph>(&blocks[0]) : nullptr;
        return paragraph ? describe(*paragraph) : "(" + std::to_string(blocks.size()) + ")";
    };
    EXPECT_EQ(only(document.firstPageHeaderBlocks), "first head");
    EXPECT_EQ(only(document.evenHeaderBlocks), "even head");
    EXPECT_EQ(only(document.firstPageFooterBlocks), "first foot");
    EXPECT_EQ(only(document.evenFooterBlocks), "even foot");
    // Parts named for the first or even pages never stand in for the
    // default ones.
    EXPECT_TRUE(document.headerBlocks.empty());
    EXPECT_TRUE(document.footerBlocks.empty());
}

TEST(DocxParser, SwitchesSetToOffAreOff)
{
    // Both switches are present but carry an off value, one as 0 and the other as false, so
    // testing only for the element would be wrong. No relationships are given, and the settings
    // are expected under their usual name.
    const auto document =
        readBody(R"(<w:p/><w:sectPr><w:titlePg w:val="0"/></w:sectPr>)",
                 {{"word/settings.xml", partXml("settings", R"(<w:evenAndOddHeaders w:val="false"/>)")}});
    EXPECT_FALSE(document.differentFirstPage);
    EXPECT_FALSE(document.oddEvenHeaders);
}

// The page colour is the background the settings show: one they keep out
// of sight, or the automatic colour, paints nothing. A file read in parts
// has it before its body.
TEST(DocxParser, ThePageColourIsTheBackgroundTheSettingsShow)
{
    struct Case
    {
        const char* name;
        std::string background;
        std::string settings;
        std::optional<std::string> expected;
    };
    // Written in lower case here and expected in upper case, so the colour is normalised on
    // reading.
    const std::string pale = R"(<w:background w:color="fff2cc"/>)";
    const std::string shown = "<w:displayBackgroundShape/>";
    // Only the first case gives a colour. The others take away, one at a time, the switch, its on
    // value, a real colour and the background itself.
    const std::vector<Case> cases{
        {"shown", pale, shown, "FFF2CC"},
        {"kept out of sight", pale, "", std::nullopt},
        {"switched off", pale, R"(<w:displayBackgroundShape w:val="0"/>)", std::nullopt},
        {"automatic", R"(<w:background w:color="auto"/>)", shown, std::nullopt},
        {"shown without a background", "", shown, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The document element is written out here because the background stands before the body.
        // The bytes are shared so that both ways of reading use the same package.
        const auto bytes = std::make_shared<const Bytes>(makePackage(
            {{"word/document.xml", "<w:document " + std::string(namespaces) + ">" + c.background +
                                       "<w:body><w:p><w:r><w:t>x</w:t></w:r></w:p></w:body></w:document>"},
             {"word/settings.xml", partXml("settings", c.settings)}}));
        EXPECT_EQ(DocxParser::parse(bytes).pageColor, c.expected);
        const auto reading = DocxParser::parseInParts(bytes);
        // The result is dereferenced next, so an empty one must stop the test.
        ASSERT_TRUE(reading);
        EXPECT_EQ(reading->document().pageColor, c.expected);
    }
}

TEST(DocxParser, HeaderCandidatesThatGiveNoBlocksAreSkipped)
{
    // The body refers to no header, so the relationships are the only lead. In turn they name an
    // empty part, one with an unclosed tag, one that is absent and one that is usable; each
    // failure must lead on to the next.
    const auto rels = relationshipsXml(
        relationship("rA", "header", "header1.xml") + relationship("rB", "header", "header2.xml") +
        relationship("rC", "header", "header3.xml") + relationship("rD", "header", "header4.xml"));
    const auto document = readBody(
        "<w:p/>",
        {{"word/_rels/document.xml.rels", rels},
         {"word/header1.xml", partXml("hdr", "")},
         {"word/header2.xml", partXml("hdr", "<w:p>")},
         // header3.xml is missing
         {"word/header4.xml",
          partXml("hdr", "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>t</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
                         "<w:p><w:r><w:t>kept</w:t></w:r></w:p>")}});
    // A header may be a table, as the body may.
    ASSERT_EQ(document.headerBlocks.size(), 2u);
    // get_if gives null for another kind of block, so a wrong type fails a check instead of
    // throwing.
    const auto* table = std::get_if<DocTable>(&document.headerBlocks[0]);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(describe(table->rows.at(0).cells.at(0).paragraphs.at(0)), "t");
    EXPECT_EQ(describe(std::get<Paragraph>(document.headerBlocks[1])), "kept");
    EXPECT_TRUE(document.footerBlocks.empty());
}

// Comments and footnotes through the assembly.

TEST(DocxParser, CommentsAnchorToTheirBodyParagraph)
{
    // The five comments cover two paragraphs with outer spaces, an anchor in a cell, no anchor at
    // all, an empty id and an anchor in a text box.
    const auto comments = partXml("comments", R"(
        <w:comment w:id="1" w:author="Ann" w:date="2024-05-01T10:00:00Z"><w:p><w:r><w:t xml:space="preserve">  first line</w:t></w:r></w:p><w:p><w:r><w:t>second  </w:t></w:r></w:p></w:comment>
        <w:comment w:id="2"><w:p><w:r><w:t>in cell</w:t></w:r></w:p></w:comment>
        <w:comment w:id="3"><w:p><w:r><w:t>nowhere</w:t></w:r><w:moveFrom><w:r><w:t> moved away</w:t></w:r></w:moveFrom></w:p></w:comment>
        <w:comment w:id=""><w:p><w:r><w:t>no id</w:t></w:r></w:p></w:comment>
        <w:comment w:id="4"><w:p><w:r><w:t>in text box</w:t></w:r></w:p></w:comment>)");
    // Body paragraphs are counted without the tables: zero is 0, one is 1, two is 2, three is 3,
    // the text box's paragraph is 4 and five is 5.
    const auto document = readBody(R"(
        <w:p><w:r><w:t>zero</w:t></w:r></w:p>
        <w:tbl><w:tr><w:tc><w:p><w:commentRangeStart w:id="2"/><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>
        <w:p><w:r><w:t>one</w:t></w:r></w:p>
        <w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>
        <w:p><w:r><w:t>two</w:t></w:r><w:commentRangeStart w:id="1"/><w:r><w:t>!</w:t></w:r></w:p>
        <w:p><w:r><w:t>three</w:t><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing><wps:txbx><w:txbxContent>
          <w:p><w:commentRangeStart w:id="4"/><w:r><w:t>box</w:t></w:r></w:p></w:txbxContent></wps:txbx></w:drawing></mc:Choice></mc:AlternateContent></w:r></w:p>
        <w:p><w:r><w:t>five</w:t></w:r></w:p>)",
                                   {{"word/comments.xml", comments}});
    EXPECT_EQ(describeBody(document), "zero / <table> / one / <table> / two|! / three / box / five");
    // Four of the five remain: the comment with an empty id is dropped, as nothing could refer to
    // it.
    ASSERT_EQ(document.comments.size(), 4u);
    // The found element is dereferenced directly, so the id asked for must be in the list.
    const auto byId = [&](const std::string& id) {
        return *std::find_if(document.comments.begin(), document.comments.end(),
                             [&](const DocumentComment& comment) { return comment.id == id; });
    };
    // The two paragraphs are joined by a line break, and the spaces at the outer ends are gone.
    // The index is 2 although the paragraph is the fifth block, since the two tables before it do
    // not count.
    EXPECT_EQ(byId("1"),
              (DocumentComment{"1", "Ann", "2024-05-01T10:00:00Z", "first line\nsecond", 2, 0, 0}));
    EXPECT_EQ(byId("2").paragraphIndex, 1); // in a cell: the next body paragraph
    EXPECT_EQ(byId("3").paragraphIndex, 0); // no anchor in the body
    EXPECT_EQ(byId("3").author, "");
    EXPECT_EQ(byId("3").text, "nowhere");    // moved-away text is not read
    EXPECT_EQ(byId("4").paragraphIndex, 4);  // the text box paragraph, after its enclosing one
    EXPECT_EQ(document.comments[0].id, "1"); // the part's order
}

} // namespace
} // namespace tarno
