// Sections in OpenDocument: a later section that starts a page has a master
// page of its own, with its page layout (paper, page numbers, columns, odd
// or even first page) and its zones; footnote numbering is the notes
// configuration.

#include "ExternalTool.h"
#include "ODTTestSupport.h"

#include "TarnoEngine/ODTParser.h"
#include "TarnoEngine/ODTWriter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace tarno;

namespace {

using Format = PageNumbering::Format;

Paragraph paragraph(std::string text)
{
    return Paragraph{{TextRun{std::move(text), {}}}, {}};
}

std::string zoneText(const std::optional<std::vector<DocumentBlock>>& blocks)
{
    if (!blocks)
        return "(inherited)";
    std::string text;
    for (const DocumentBlock& block : *blocks) {
        if (const auto* read = std::get_if<Paragraph>(&block))
            text += odtfixture::plainText(*read);
    }
    return text;
}

// Roman pages, then a landscape section from an odd page numbered from 1 in
// two columns with a header of its own, then a portrait one going on.
RichDocument threeSections()
{
    RichDocument model;
    model.pageSetup = PageSetup{};
    model.pageNumbering = {Format::lowerRoman, 1};
    model.headerBlocks = {paragraph("Front matter")};
    model.footnoteNumbering.restart = NoteNumbering::Restart::eachPage;
    model.footnoteNumbering.start = 3;
    model.blocks = {paragraph("one\x1D"), paragraph("two\x1D"), paragraph("three")};
    DocumentSection wide;
    wide.start = SectionStart::oddPage;
    wide.page = PageSetup{};
    std::swap(wide.page->width, wide.page->height);
    wide.pageNumberStart = 1;
    wide.columns.count = 2;
    wide.columns.spacing = 18;
    wide.headerBlocks = std::vector<DocumentBlock>{paragraph("Wide tables")};
    DocumentSection tall;
    tall.page = PageSetup{};
    model.laterSections = {wide, tall};
    return model;
}

// A title page and a chapter opening with footers of their own: four pages,
// the third starting the second section.
RichDocument firstPagesOfTheirOwn()
{
    RichDocument model;
    model.pageSetup = PageSetup{};
    Paragraph two = paragraph("two\x1D");
    two.style.isPageBreakBefore = true;
    Paragraph four = paragraph("four");
    four.style.isPageBreakBefore = true;
    model.blocks = {paragraph("one"), two, paragraph("three"), four};
    model.differentFirstPage = true;
    model.footerBlocks = {paragraph("Body footer")};
    model.firstPageFooterBlocks = {paragraph("Title footer")};
    DocumentSection chapter;
    chapter.page = PageSetup{};
    chapter.differentFirstPage = true;
    chapter.footerBlocks = std::vector<DocumentBlock>{paragraph("Chapter footer")};
    chapter.firstPageFooterBlocks = std::vector<DocumentBlock>{paragraph("Opening footer")};
    model.laterSections = {chapter};
    return model;
}

} // namespace

TEST(ODTSections, AFirstPageOfItsOwnIsAMasterPageThatLeadsToThePlainOne)
{
    // Other programs read a first page that differs as a master page of its
    // own followed by the plain one; the format's first-page zones make them
    // show no zone at all.
    const Bytes saved = ODTWriter::writeToData(firstPagesOfTheirOwn());
    const std::string styles = odtfixture::part(saved, "styles.xml");
    EXPECT_EQ(styles.find("header-first"), std::string::npos);
    EXPECT_EQ(styles.find("footer-first"), std::string::npos);
    EXPECT_NE(styles.find("style:name=\"First_20_Page\""), std::string::npos);

    const RichDocument again = ODTParser::parse(saved);
    EXPECT_TRUE(again.differentFirstPage);
    EXPECT_EQ(zoneText(again.footerBlocks), "Body footer");
    EXPECT_EQ(zoneText(again.firstPageFooterBlocks), "Title footer");
    EXPECT_TRUE(again.headerBlocks.empty());
    ASSERT_TRUE(again.pageSetup);
    EXPECT_NEAR(again.pageSetup->marginBottom, PageSetup{}.marginBottom, 0.01);
    ASSERT_EQ(again.laterSections.size(), 1u);
    const DocumentSection& chapter = again.laterSections[0];
    EXPECT_TRUE(chapter.differentFirstPage);
    EXPECT_EQ(zoneText(chapter.footerBlocks), "Chapter footer");
    EXPECT_EQ(zoneText(chapter.firstPageFooterBlocks), "Opening footer");
    ASSERT_TRUE(chapter.page);
    EXPECT_NEAR(chapter.page->marginBottom, PageSetup{}.marginBottom, 0.01);
}

TEST(ODTSections, AnOfficeSuiteShowsEachPageItsOwnFooter)
{
    const auto soffice = tarno::testing::findTool("soffice");
    const auto pdftotext = tarno::testing::findTool("pdftotext");
    if (!soffice || !pdftotext)
        GTEST_SKIP() << "soffice or pdftotext is not installed";
    const auto folder =
        std::filesystem::temp_directory_path() / ("tarno-first-pages-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "out");
    {
        const Bytes saved = ODTWriter::writeToData(firstPagesOfTheirOwn());
        std::ofstream(folder / "pages.odt", std::ios::binary)
            .write(reinterpret_cast<const char*>(saved.data()), static_cast<std::streamsize>(saved.size()));
    }
    const auto converted = tarno::testing::runTool(
        *soffice,
        {"--headless", "--norestore", "-env:UserInstallation=file://" + (folder / "profile").string(),
         "--convert-to", "pdf", "--outdir", (folder / "out").string(), (folder / "pages.odt").string()},
        folder);
    ASSERT_EQ(converted.exitCode, 0) << converted.output;
    const auto pageText = [&](int page) {
        const std::string number = std::to_string(page);
        return tarno::testing::runTool(
                   *pdftotext, {"-f", number, "-l", number, (folder / "out" / "pages.pdf").string(), "-"},
                   folder)
            .output;
    };
    const struct
    {
        int page;
        std::string shows;
        std::vector<std::string> hides;
    } pages[] = {
        {1, "Title footer", {"Body footer", "Chapter footer", "Opening footer"}},
        {2, "Body footer", {"Title footer", "Chapter footer", "Opening footer"}},
        {3, "Opening footer", {"Title footer", "Body footer", "Chapter footer"}},
        {4, "Chapter footer", {"Title footer", "Body footer", "Opening footer"}},
    };
    for (const auto& expected : pages) {
        const std::string text = pageText(expected.page);
        EXPECT_NE(text.find(expected.shows), std::string::npos) << "page " << expected.page << ": " << text;
        for (const std::string& hidden : expected.hides)
            EXPECT_EQ(text.find(hidden), std::string::npos) << "page " << expected.page << ": " << text;
    }

    // The suite's own save of it writes first pages in its own form, which
    // reads back as the same zones.
    const auto resaved = tarno::testing::runTool(
        *soffice,
        {"--headless", "--norestore", "-env:UserInstallation=file://" + (folder / "profile").string(),
         "--convert-to", "odt", "--outdir", (folder / "out").string(), (folder / "pages.odt").string()},
        folder);
    ASSERT_EQ(resaved.exitCode, 0) << resaved.output;
    std::ifstream file(folder / "out" / "pages.odt", std::ios::binary);
    const Bytes bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const RichDocument back = ODTParser::parse(bytes);
    EXPECT_TRUE(back.differentFirstPage);
    EXPECT_EQ(zoneText(back.footerBlocks), "Body footer");
    EXPECT_EQ(zoneText(back.firstPageFooterBlocks), "Title footer");
    ASSERT_EQ(back.laterSections.size(), 1u);
    EXPECT_TRUE(back.laterSections[0].differentFirstPage);
    EXPECT_EQ(zoneText(back.laterSections[0].footerBlocks), "Chapter footer");
    EXPECT_EQ(zoneText(back.laterSections[0].firstPageFooterBlocks), "Opening footer");
    std::filesystem::remove_all(folder);
}

TEST(ODTSections, EachSectionThatStartsAPageKeepsItsSettings)
{
    const RichDocument again = ODTParser::parse(ODTWriter::writeToData(threeSections()));
    EXPECT_EQ(again.pageNumbering.format, Format::lowerRoman);
    EXPECT_EQ(again.footnoteNumbering.restart, NoteNumbering::Restart::eachPage);
    EXPECT_EQ(again.footnoteNumbering.start, 3);
    ASSERT_EQ(again.laterSections.size(), 2u);
    const DocumentSection& wide = again.laterSections[0];
    EXPECT_EQ(wide.start, SectionStart::oddPage);
    ASSERT_TRUE(wide.page);
    EXPECT_NEAR(wide.page->width, 792, 0.01);
    EXPECT_NEAR(wide.page->height, 612, 0.01);
    EXPECT_EQ(wide.pageNumberFormat, Format::decimal);
    EXPECT_EQ(wide.pageNumberStart, 1);
    EXPECT_EQ(wide.columns.count, 2);
    EXPECT_NEAR(wide.columns.spacing, 18, 0.01);
    EXPECT_EQ(zoneText(wide.headerBlocks), "Wide tables");
    const DocumentSection& tall = again.laterSections[1];
    EXPECT_EQ(tall.start, SectionStart::nextPage);
    ASSERT_TRUE(tall.page);
    EXPECT_NEAR(tall.page->width, 612, 0.01);
    EXPECT_FALSE(tall.pageNumberStart);
    // The third section goes on with the second's header.
    EXPECT_EQ(zoneText(tall.headerBlocks), "Wide tables");
}

TEST(ODTSections, ASectionGoingOnOnItsPageStartsNoPage)
{
    // The format starts a master page only on a new page: a continuous
    // section on the same paper is written without one rather than with a
    // page break the document does not have.
    RichDocument model;
    model.blocks = {paragraph("one\x1D"), paragraph("two")};
    DocumentSection continuous;
    continuous.start = SectionStart::continuous;
    model.laterSections = {continuous};
    const Bytes saved = ODTWriter::writeToData(model);
    const std::string content = odtfixture::part(saved, "content.xml");
    EXPECT_EQ(content.find("master-page-name"), std::string::npos);
    EXPECT_EQ(content.find("fo:break-before"), std::string::npos);
    EXPECT_TRUE(ODTParser::parse(saved).laterSections.empty());
}

TEST(ODTSections, ASectionOfColumnsOnItsPageKeepsThemThroughASave)
{
    // One column, two on the same page, then one again: the middle one is a
    // text:section of two columns, the text after it on the page's again.
    RichDocument model;
    model.blocks = {paragraph("intro\x1D"), paragraph("left"), paragraph("right\x1D"), paragraph("outro")};
    DocumentSection twoColumns;
    twoColumns.start = SectionStart::continuous;
    twoColumns.columns.count = 2;
    twoColumns.columns.spacing = 18;
    twoColumns.columns.separator = true;
    DocumentSection oneColumn;
    oneColumn.start = SectionStart::continuous;
    model.laterSections = {twoColumns, oneColumn};
    const Bytes saved = ODTWriter::writeToData(model);
    const std::string content = odtfixture::part(saved, "content.xml");
    EXPECT_NE(content.find("fo:column-count=\"2\""), std::string::npos) << content;
    EXPECT_EQ(content.find("master-page-name"), std::string::npos);
    const std::size_t opens = content.find("<text:section ");
    ASSERT_NE(opens, std::string::npos);
    EXPECT_LT(content.find(">intro<"), opens);
    EXPECT_GT(content.find(">left<"), opens);
    EXPECT_LT(content.find(">right<"), content.find("</text:section>"));
    EXPECT_GT(content.find(">outro<"), content.find("</text:section>"));

    const RichDocument again = ODTParser::parse(saved);
    ASSERT_EQ(again.laterSections.size(), 2u);
    EXPECT_EQ(again.laterSections[0].start, SectionStart::continuous);
    EXPECT_EQ(again.laterSections[0].columns.count, 2);
    EXPECT_NEAR(again.laterSections[0].columns.spacing, 18, 0.01);
    EXPECT_TRUE(again.laterSections[0].columns.separator);
    EXPECT_EQ(again.laterSections[1].start, SectionStart::continuous);
    EXPECT_TRUE(again.laterSections[1].columns.isSingle());
    // The breaks stand where they stood.
    EXPECT_EQ(odtfixture::plainText(std::get<Paragraph>(again.blocks.at(0))), "intro\x1D");
    EXPECT_EQ(odtfixture::plainText(std::get<Paragraph>(again.blocks.at(2))), "right\x1D");
}

TEST(ODTSections, ASectionStartsOnItsOwnPaperWhetherATableOrAParagraphOpensIt)
{
    // Landscape Letter in two columns, opened by a table or by a paragraph.
    DocTable table;
    table.rows = {TableRow{{TableCell{{paragraph("cell")}, 200}}}};
    struct Case
    {
        const char* opening;
        DocumentBlock block;
    };
    const Case cases[] = {{"table", table}, {"paragraph", paragraph("wide")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opening);
        RichDocument model;
        model.pageSetup = PageSetup{};
        model.blocks = {paragraph("intro\x1D"), c.block, paragraph("after")};
        DocumentSection wide;
        wide.page = PageSetup{};
        std::swap(wide.page->width, wide.page->height);
        wide.columns.count = 2;
        model.laterSections = {wide};

        const Bytes saved = ODTWriter::writeToData(model);
        const RichDocument again = ODTParser::parse(saved);
        ASSERT_EQ(again.laterSections.size(), 1u) << odtfixture::part(saved, "content.xml");
        ASSERT_TRUE(again.laterSections[0].page);
        EXPECT_NEAR(again.laterSections[0].page->width, 792, 0.01);
        EXPECT_NEAR(again.laterSections[0].page->height, 612, 0.01);
        EXPECT_EQ(again.laterSections[0].columns.count, 2);
        // The break ends the first section's text, as it did: the block
        // that opens the second stands wholly on its paper.
        ASSERT_EQ(again.blocks.size(), 3u);
        EXPECT_EQ(odtfixture::plainText(odtfixture::paragraphAt(again, 0)), "intro\x1D");
        EXPECT_EQ(again.blocks[1].index(), model.blocks[1].index());
        if (const auto* opening = std::get_if<Paragraph>(&again.blocks[1]))
            EXPECT_EQ(odtfixture::plainText(*opening), "wide");
        EXPECT_EQ(odtfixture::plainText(odtfixture::paragraphAt(again, 2)), "after");
    }
}

TEST(ODTSections, AbjadPageNumbersAndNotesRestartingOnEachPageAreKept)
{
    // As a DOCX file has them: each section's own notes restart on each
    // page, and the second section numbers its pages in Arabic letters.
    RichDocument model;
    model.pageSetup = PageSetup{};
    model.blocks = {paragraph("one\x1D"), paragraph("two")};
    model.sectionFootnoteNumbering.restart = NoteNumbering::Restart::eachPage;
    DocumentSection letters;
    letters.page = PageSetup{};
    letters.pageNumberFormatName = "arabicAbjad";
    letters.pageNumberStart = 1;
    letters.footnoteNumbering.restart = NoteNumbering::Restart::eachPage;
    model.laterSections = {letters};

    const Bytes saved = ODTWriter::writeToData(model);
    EXPECT_NE(odtfixture::part(saved, "styles.xml").find("style:num-format=\"\u0623, \u0628, \u062C, ...\""),
              std::string::npos);
    const RichDocument again = ODTParser::parse(saved);
    EXPECT_EQ(again.footnoteNumbering.restart, NoteNumbering::Restart::eachPage);
    EXPECT_EQ(again.pageNumbering.formatName, "");
    ASSERT_EQ(again.laterSections.size(), 1u);
    EXPECT_EQ(again.laterSections[0].pageNumberFormat, Format::decimal);
    EXPECT_EQ(again.laterSections[0].pageNumberFormatName, "arabicAbjad");
    EXPECT_EQ(again.laterSections[0].pageNumberStart, 1);
}

// The notes configuration is written whole, what the file left unsaid as
// the defaults (decimal, from 1, through the document), and read back as
// written.
TEST(ODTSections, FootnoteNumberingIsWrittenWholeAndReadBack)
{
    using NoteFormat = NoteNumbering::Format;
    using Restart = NoteNumbering::Restart;
    const struct
    {
        const char* name;
        NoteNumbering given;
        NoteNumbering read;
    } cases[] = {
        {"unsaid", {}, {NoteFormat::decimal, Restart::continuous, 1}},
        {"roman from 3 on each page",
         {NoteFormat::lowerRoman, Restart::eachPage, 3},
         {NoteFormat::lowerRoman, Restart::eachPage, 3}},
        {"symbols in each section",
         {NoteFormat::symbols, Restart::eachSection, std::nullopt},
         {NoteFormat::symbols, Restart::eachSection, 1}},
        {"letters from 2",
         {NoteFormat::upperLetter, std::nullopt, 2},
         {NoteFormat::upperLetter, Restart::continuous, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RichDocument model({Paragraph{{TextRun{"cited", {}}, FootnoteReference{"1"}}, {}}});
        model.footnotes["1"] = {paragraph("note")};
        model.footnoteNumbering = c.given;
        EXPECT_EQ(ODTParser::parse(ODTWriter::writeToData(model)).footnoteNumbering, c.read);
    }
}
