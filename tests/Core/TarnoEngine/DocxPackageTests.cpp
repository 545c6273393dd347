// Whole .docx packages as written to disk, checked with the package reader
// and with the installed XML, ZIP and office tools.

#include "DocxTestSupport.h"
#include "ExternalTool.h"
#include "FormatKit/FormatKitError.h"
#include "FormatKit/OOXMLArchive.h"
#include "FormatKit/OOXMLArchiveWriter.h"
#include "TarnoEngine/DocxParser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace tarno;
using namespace tarno::testing;

namespace {

// Builds a paragraph of one run. The arguments come in by value and are moved on, so a caller can
// pass a literal or a style it still needs.
Paragraph textParagraph(std::string text, ParagraphStyle style = {}, CharacterStyle characters = {})
{
    return Paragraph{{TextRun{std::move(text), std::move(characters)}}, std::move(style)};
}

Bytes pngBytes()
{
    // A 1 x 1 PNG: enough for the office suite to decode.
    return {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
            0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
            0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
            0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99,
            0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
}

// A document that uses every part of the package.
RichDocument fullDocument()
{
    ParagraphStyle heading;
    heading.headingLevel = 1;
    ParagraphStyle bullet;
    bullet.listType = ParagraphStyle::ListType::bullet;
    CharacterStyle link;
    // The ampersand has to be escaped when the link is written; the office suite test looks for it
    // as &amp;c=2.
    link.hyperlinkURL = "https://example.com/a?b=1&c=2";
    CharacterStyle hostile;
    // Written raw, this value would end its attribute and start a new tag, and the part would no
    // longer be well formed. Neither this nor the highlight value is a colour.
    hostile.color = "\"><bad";
    hostile.highlightColor = "nope";

    Paragraph withNote = textParagraph("Noted paragraph");
    // The id has to match a key of document.footnotes, which is filled with "1" below.
    withNote.runs.push_back(FootnoteReference{"1"});
    withNote.runs.push_back(ImageRun::withData(pngBytes(), 20, 20, "pixel"));
    withNote.runs.push_back(TextRun{"Linked words", link});

    DocTable table;
    TableCell cell{{textParagraph("Cell alpha")}};
    cell.width = 144;
    TableCell second{{textParagraph("Cell beta")}};
    second.backgroundColor = "D9D9D9";
    table.rows.push_back(TableRow{{cell, second}});

    // The order matters: the heading is paragraph 0 and the noted paragraph is 1, the index the
    // comment below points at. The last paragraph holds all five characters XML escapes, and two
    // control characters XML 1.0 does not allow at all.
    RichDocument document({
        textParagraph("Heading words", heading),
        withNote,
        textParagraph("Bullet words", bullet),
        table,
        textParagraph("Hostile <&\"'> \x01\x1F text", {}, hostile),
    });
    document.footnotes["1"] = {textParagraph("Footnote words")};
    document.comments = {DocumentComment{"c1", "Ann", "2024-05-06T07:08:09Z", "Comment words", 1, 0, 0}};
    document.headerBlocks = {textParagraph("Header words")};
    document.footerBlocks = {textParagraph("Footer words")};
    return document;
}

std::string readText(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
    // string, so the caller's comparison fails rather than this helper.
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

} // namespace

TEST(DocxPackage, PartsAreWellFormedAndInPackageOrder)
{
    ScratchDirectory scratch;
    // With an empty path, full.docx would be a relative name and land in the working directory, so
    // the test stops here.
    ASSERT_FALSE(scratch.path().empty());
    const auto packagePath = scratch.path() / "full.docx";
    DocxParser::write(fullDocument(), packagePath);

    // One list serves three checks: the reader's listing, zipinfo's listing and the loop over the
    // XML parts.
    const std::vector<std::string> expectedOrder = {
        "[Content_Types].xml", "_rels/.rels",           "word/document.xml",
        "word/styles.xml",     "word/numbering.xml",    "word/_rels/document.xml.rels",
        "word/footnotes.xml",  "word/comments.xml",     "word/header1.xml",
        "word/footer1.xml",    "word/media/image1.png",
    };
    OOXMLArchive archive(packagePath);
    EXPECT_EQ(archive.listEntries(), expectedOrder);
    EXPECT_EQ(archive.readPart("word/media/image1.png"), pngBytes());

    // A second opinion that does not rest on the project's own ZIP code. With -1 zipinfo prints
    // one bare name per line, hence a newline after each name. Without the tool only this check is
    // left out.
    if (const auto zipinfo = findTool("zipinfo")) {
        const auto listing = runTool(*zipinfo, {"-1", packagePath.string()}, scratch.path());
        std::string expected;
        for (const auto& entry : expectedOrder) {
            expected += entry + "\n";
        }
        EXPECT_EQ(listing.output, expected);
    }

    const auto xmllint = findTool("xmllint");
    for (const auto& entry : expectedOrder) {
        // Of the names above only the PNG is passed over.
        if (!entry.ends_with(".xml") && !entry.ends_with(".rels")) {
            continue;
        }
        SCOPED_TRACE(entry);
        const Bytes bytes = archive.readPart(entry);
        const std::string text(bytes.begin(), bytes.end());
        // rfind with position 0 can match only at the start, so this asks whether the part begins
        // with the declaration. The search from offset 1 then finds any second one.
        EXPECT_EQ(text.rfind(OOXMLArchiveWriter::xmlDeclaration, 0), 0u);
        EXPECT_EQ(text.find("<?xml", 1), std::string::npos);
        if (xmllint) {
            const auto partFile = scratch.path() / "part.xml";
            // The temporary stream closes at the end of the statement, so the text is on disk
            // before xmllint reads it. Each part overwrites the one before.
            std::ofstream(partFile, std::ios::binary) << text;
            const auto check = runTool(*xmllint, {"--noout", partFile.string()}, scratch.path());
            EXPECT_EQ(check.exitCode, 0) << check.output;
        }
    }
}

TEST(DocxPackage, WritingOverAnExistingFileFailsAndLeavesItAlone)
{
    ScratchDirectory scratch;
    const auto path = scratch.path() / "existing.docx";
    std::ofstream(path) << "keep me";
    try {
        DocxParser::write(fullDocument(), path);
        // FAIL leaves the test at once, so the checks below run only after the expected throw.
        FAIL() << "expected an error";
    } catch (const FormatKitError& error) {
        EXPECT_EQ(error.kind(), FormatKitError::Kind::invalidArchive);
    }
    EXPECT_EQ(readText(path), "keep me");

    // In memory there is no file in the way, so the same document is written. The size check
    // guards the two index reads; P and K open a ZIP entry's signature.
    const Bytes bytes = DocxParser::writeToData(fullDocument());
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 'P');
    EXPECT_EQ(bytes[1], 'K');
}

// Other programs deflate their packages. A long document opened from one
// and saved again stays about as small, not ten times larger.
TEST(DocxPackage, ASavedPackageIsAboutAsSmallAsTheDeflatedOneItWasOpenedFrom)
{
    const char* const words[] = {"the",  "reader", "keeps", "every",  "paragraph", "with",  "its",
                                 "runs", "styles", "lists", "tables", "quick",     "brown", "fox"};
    // The standard fixes this generator's output for a given seed, and the remainder is taken
    // directly because library distributions may differ. Every run therefore compares the same
    // text.
    std::mt19937 random(7);
    std::string body;
    for (int paragraph = 0; paragraph < 3000; ++paragraph) {
        body += "<w:p>";
        // Three runs of eight words with only the middle one bold: neighbours differ in style, and
        // the repeated markup gives deflate much to save.
        for (int run = 0; run < 3; ++run) {
            std::string text;
            for (int word = 0; word < 8; ++word)
                text += std::string(words[random() % std::size(words)]) + ' ';
            body += std::string("<w:r><w:rPr>") + (run == 1 ? "<w:b/>" : "") +
                    "<w:sz w:val=\"22\"/></w:rPr><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
        }
        body += "</w:p>";
    }
    const Bytes opened = fixture::makeDeflatedPackage({{"word/document.xml", docxtest::documentXml(body)}});
    const Bytes saved = DocxParser::writeToData(DocxParser::parse(opened));
    // Evaluated from the left, so 1000 bytes allow 1500. Grouping 3 / 2 first would round the
    // factor down to 1.
    EXPECT_LE(saved.size(), opened.size() * 3 / 2) << "opened from " << opened.size() << " bytes";
    // A small result could also come from lost text, so the paragraphs are counted too.
    EXPECT_EQ(DocxParser::parse(saved).blocks.size(), 3000u);
}

// The office suite is the nearest thing here to the programs users open
// these files with. One conversion takes seconds, so it is done once.
TEST(DocxPackage, OfficeSuiteOpensThePackageWithEveryString)
{
    const auto soffice = findTool("soffice");
    if (!soffice) {
        GTEST_SKIP() << "soffice is not installed";
    }
    ScratchDirectory scratch;
    const auto input = scratch.path() / "full.docx";
    DocxParser::write(fullDocument(), input);
    // A profile of its own inside the scratch directory keeps the run apart from the user's
    // settings and from an office instance already open.
    const auto profile = "file://" + (scratch.path() / "profile").string();
    const auto result = runTool(*soffice,
                                {"--headless", "--norestore", "-env:UserInstallation=" + profile,
                                 "--convert-to", "fodt", "--outdir", scratch.path().string(), input.string()},
                                scratch.path());
    // Without a successful conversion there is no full.fodt to read, and every search below would
    // fail for the same reason.
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // The flat OpenDocument form shows everything in one XML text: notes,
    // comments, header and footer included, and the picture as binary data.
    const std::string text = readText(scratch.path() / "full.fodt");
    // The strings are given as they stand in XML, already escaped. The last two show that the
    // heading and the bullet became a real heading and list, not just text.
    for (const char* expected :
         {"Heading words", "Noted paragraph", "Linked words", "Bullet words", "Cell alpha", "Cell beta",
          "Hostile &lt;&amp;&quot;&apos;&gt;", "Footnote words", "Comment words", "Header words",
          "Footer words", "https://example.com/a?b=1&amp;c=2", "<office:binary-data>", "<text:list ",
          "<text:h "}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
}
