// read(write(document)) with the engine's own DOCX reader.

#include "DocxTestSupport.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/DocxWriter.h"
#include "TarnoEngine/ODTParser.h"
#include "TarnoEngine/ODTWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarno;

namespace {

using ListType = ParagraphStyle::ListType;

// Makes a paragraph of exactly one text run; an empty text still gives one empty run, not a
// paragraph without runs.
Paragraph textParagraph(std::string text, ParagraphStyle style = {}, CharacterStyle characters = {})
{
    return Paragraph{{TextRun{std::move(text), std::move(characters)}}, std::move(style)};
}

// Goes through the bytes of a whole package, so a property reaches the result only if the writer
// stores it and the reader picks it up again.
RichDocument roundTrip(const RichDocument& document)
{
    return DocxParser::parse(DocxParser::writeToData(document));
}

// Joins the text runs alone. Tabs, line breaks, images and footnote references add nothing, so a
// paragraph with a note and a picture can still be compared by its words.
std::string plainText(const Paragraph& paragraph)
{
    std::string text;
    for (const auto& run : paragraph.runs) {
        if (const auto* textRun = std::get_if<TextRun>(&run)) {
            text += textRun->text;
        }
    }
    return text;
}

// Strips spaces only, not tabs or line ends. For " note one" the first and last other characters
// are at 1 and 8, so 8 characters are kept. A text of spaces alone has no first position; it
// returns empty early, because substr would throw on npos.
std::string trimmed(std::string text)
{
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The reference points into the document, which must outlive it. A bad index or a block that is a
// table throws, which fails the test instead of reading the wrong block.
const Paragraph& paragraphAt(const RichDocument& document, std::size_t index)
{
    return std::get<Paragraph>(document.blocks.at(index));
}

// Gives the same 64 bytes at each call, so the image test can compare what it read with a second
// call instead of keeping a copy. The cast keeps the low eight bits: i = 37 gives 259, stored as
// 3.
Bytes jpegBytes()
{
    Bytes data = {0xFF, 0xD8, 0xFF, 0xE0};
    for (int i = 0; i < 60; ++i) {
        data.push_back(static_cast<std::uint8_t>(i * 7));
    }
    return data;
}

} // namespace

// Each paragraph carries a different mix of properties, and all fields are compared on all three,
// so a property that leaks into a paragraph that did not set it fails as well. WordprocessingML
// holds spacing in twentieths of a point, which is why 4.5 can come back exactly: it is 90 of
// them.
TEST(DocxRoundTrip, ParagraphFormattingSurvives)
{
    ParagraphStyle centred;
    centred.alignment = ParagraphStyle::TextAlignment::center;
    centred.spacingBefore = 12;
    centred.spacingAfter = 4.5;
    centred.lineSpacing = 1.5;
    ParagraphStyle indented;
    indented.alignment = ParagraphStyle::TextAlignment::justified;
    indented.indent = 36;
    indented.indentRight = 18;
    indented.firstLineIndent = -18;
    ParagraphStyle decorated;
    decorated.alignment = ParagraphStyle::TextAlignment::right;
    decorated.topBorderColor = "112233";
    decorated.topBorderSize = 8;
    decorated.leftBorderColor = "445566";
    decorated.bottomBorderColor = "778899";
    decorated.bottomBorderSize = 12;
    decorated.bottomBorderSpace = 6;
    decorated.backgroundColor = "F0F0F0";
    decorated.firstLineIndent = 24;

    // The first text holds the characters XML reserves, in both kinds of quotes, so it comes back
    // whole only if the writer escapes them and the reader undoes it.
    const auto document = RichDocument::fromParagraphs({
        textParagraph("centred <&> \"text\" 'quoted'", centred),
        textParagraph("indented", indented),
        textParagraph("decorated", decorated),
    });
    const auto read = roundTrip(document);
    ASSERT_EQ(read.blocks.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& expected = std::get<Paragraph>(document.blocks[i]);
        const auto& actual = paragraphAt(read, i);
        EXPECT_EQ(plainText(actual), plainText(expected));
        const auto& want = expected.style;
        const auto& got = actual.style;
        EXPECT_EQ(got.alignment, want.alignment);
        EXPECT_DOUBLE_EQ(got.spacingBefore, want.spacingBefore);
        EXPECT_DOUBLE_EQ(got.spacingAfter, want.spacingAfter);
        EXPECT_DOUBLE_EQ(got.lineSpacing, want.lineSpacing);
        EXPECT_DOUBLE_EQ(got.indent, want.indent);
        EXPECT_DOUBLE_EQ(got.indentRight, want.indentRight);
        EXPECT_DOUBLE_EQ(got.firstLineIndent, want.firstLineIndent);
        EXPECT_EQ(got.topBorderColor, want.topBorderColor);
        EXPECT_EQ(got.leftBorderColor, want.leftBorderColor);
        EXPECT_EQ(got.bottomBorderColor, want.bottomBorderColor);
        EXPECT_EQ(got.backgroundColor, want.backgroundColor);
    }
    const auto& decoratedStyle = paragraphAt(read, 2).style;
    EXPECT_EQ(decoratedStyle.topBorderSize, 8);
    // The left border was given a colour but no size, and 16 is the size it comes back with. The
    // other two borders state their own.
    EXPECT_EQ(decoratedStyle.leftBorderSize, 16);
    EXPECT_EQ(decoratedStyle.bottomBorderSize, 12);
    // The spacing read is written back; a border made here keeps a point.
    EXPECT_EQ(decoratedStyle.bottomBorderSpace, 6);
    EXPECT_EQ(decoratedStyle.topBorderSpace, 1);
}

// A paragraph of a file's style that sets space before, stating none of
// its own, has none after a save too.
TEST(DocxRoundTrip, NoSpaceBeforeOverAFileStylesStaysNone)
{
    // The style's 240 twentieths are 12 points before the paragraph, which the paragraph overrides
    // with 0. If the writer left out a zero as not worth stating, the style's 12 points would
    // return at the next read.
    const std::string styles = docxtest::partXml(
        "styles", R"(<w:style w:type="paragraph" w:styleId="Spaced"><w:name w:val="Spaced"/>)"
                  R"(<w:pPr><w:spacing w:before="240" w:after="120"/></w:pPr></w:style>)");
    const RichDocument read = docxtest::readBody(
        R"(<w:p><w:pPr><w:pStyle w:val="Spaced"/><w:spacing w:before="0" w:after="0"/></w:pPr>)"
        R"(<w:r><w:t>Header</w:t></w:r></w:p>)",
        {{"word/styles.xml", styles}});
    ASSERT_DOUBLE_EQ(docxtest::paragraphAt(read, 0).style.spacingBefore, 0);
    EXPECT_DOUBLE_EQ(docxtest::paragraphAt(roundTrip(read), 0).style.spacingBefore, 0);
}

TEST(DocxRoundTrip, ANamedListKeepsEachLevelsFormatAndCountsNestedItemsUnderTheirItem)
{
    struct Item
    {
        ListType type;
        int level;
    };
    // "1. a. i. 2. a.": one list whose levels number in formats of their own.
    const Item items[] = {{ListType::numbered, 0},
                          {ListType::lowerAlpha, 1},
                          {ListType::lowerRoman, 2},
                          {ListType::numbered, 0},
                          {ListType::lowerAlpha, 1}};
    std::vector<Paragraph> paragraphs;
    for (const Item& item : items) {
        ParagraphStyle style;
        style.listType = item.type;
        style.listLevel = item.level;
        // One id on all five items is what makes them a single list although their formats differ.
        // Without it, a change of format could not be told from the start of another list.
        style.listId = 1;
        paragraphs.push_back(textParagraph("item", style));
    }
    const RichDocument document = RichDocument::fromParagraphs(paragraphs);
    const auto read = roundTrip(document);
    ASSERT_EQ(read.blocks.size(), std::size(items));
    // The number of the id may change in the save. What must hold is that it is above 0 and that
    // all five items share it.
    const int listId = paragraphAt(read, 0).style.listId;
    EXPECT_GT(listId, 0);
    for (std::size_t i = 0; i < std::size(items); ++i) {
        SCOPED_TRACE(i);
        const ParagraphStyle& style = paragraphAt(read, i).style;
        EXPECT_EQ(style.listType, items[i].type);
        EXPECT_EQ(style.listLevel, items[i].level);
        EXPECT_EQ(style.listId, listId);
    }
}

// A hundred thousand lists of one look, each of two items and each
// counting afresh (every tenth from 5): the save opens again, each list
// still a list of its own with its start.
TEST(DocxRoundTrip, AHundredThousandListsOfOneLookOpenAgain)
{
    // Two paragraphs a list make 200,000 blocks, with list k at blocks 2k and 2k + 1. The checks
    // below rely on this layout.
    constexpr int lists = 100'000;
    std::vector<Paragraph> paragraphs;
    paragraphs.reserve(2 * lists);
    for (int k = 0; k < lists; ++k) {
        ParagraphStyle style;
        style.listType = ListType::numbered;
        // Ids start at 1, since the tests take an id above 0 as the sign of a named list.
        style.listId = k + 1;
        // Both items of such a list get the start, as they share one style: lists 9, 19, 29 and so
        // on up to the last.
        if (k % 10 == 9)
            style.listStart = 5;
        paragraphs.push_back(textParagraph("a", style));
        paragraphs.push_back(textParagraph("b", style));
    }
    const auto read = roundTrip(RichDocument::fromParagraphs(paragraphs));
    ASSERT_EQ(read.blocks.size(), paragraphs.size());
    // A sample is enough and keeps the run short: the first list, its neighbour, the first with a
    // start of its own, one from the middle, and the last, which also starts at 5.
    for (const int k : {0, 1, 9, 50'000, lists - 1}) {
        SCOPED_TRACE(k);
        const ParagraphStyle& first = paragraphAt(read, 2 * std::size_t(k)).style;
        const ParagraphStyle& second = paragraphAt(read, 2 * std::size_t(k) + 1).style;
        EXPECT_EQ(first.listType, ListType::numbered);
        EXPECT_EQ(second.listId, first.listId);
        // The first item of the list before, or of the list after when k is 0. For k = 9 the items
        // are blocks 18 and 19 and the neighbour is block 16. Equal ids there would mean that two
        // lists had run together.
        const std::size_t neighbour = k == 0 ? 2 : 2 * std::size_t(k) - 2;
        EXPECT_NE(first.listId, paragraphAt(read, neighbour).style.listId);
        EXPECT_EQ(first.listStart, k % 10 == 9 ? std::optional<int>(5) : std::nullopt);
    }
}

TEST(DocxRoundTrip, HeadingsAndListsKeepTheirLevelsAndKinds)
{
    struct Item
    {
        std::optional<int> heading;
        std::optional<ListType> list;
        int level;
    };
    // None of the items has a list id, so the reader's kinds and levels must come from each
    // paragraph's own format and level. The levels reach 8, the deepest of the nine
    // WordprocessingML has, and the last entry is both a heading and a list item, so neither role
    // may drop the other.
    const std::vector<Item> items = {
        {1, std::nullopt, 0},
        {6, std::nullopt, 0},
        {8, std::nullopt, 0},
        {9, std::nullopt, 0},
        {std::nullopt, ListType::bullet, 0},
        {std::nullopt, ListType::bullet, 2},
        {std::nullopt, ListType::numbered, 0},
        {std::nullopt, ListType::lowerAlpha, 1},
        {std::nullopt, ListType::upperAlpha, 1},
        {std::nullopt, ListType::lowerRoman, 2},
        {std::nullopt, ListType::upperRoman, 8},
        {std::nullopt, std::nullopt, 0},
        {std::nullopt, ListType::numbered, 0}, // a second list, restarted
        {2, ListType::numbered, 1},            // a heading that is a list item
    };
    std::vector<Paragraph> paragraphs;
    for (std::size_t i = 0; i < items.size(); ++i) {
        ParagraphStyle style;
        style.headingLevel = items[i].heading;
        style.listType = items[i].list;
        style.listLevel = items[i].level;
        // The indent is stated rather than left to the numbering: 36 points at level 0, 108 at
        // level 2 and 324 at level 8. Paragraphs outside a list get 0, which is also expected
        // back.
        style.indent = items[i].list ? 36.0 * (items[i].level + 1) : 0;
        paragraphs.push_back(textParagraph("item " + std::to_string(i), style));
    }
    const auto read = roundTrip(RichDocument::fromParagraphs(paragraphs));
    ASSERT_EQ(read.blocks.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& style = paragraphAt(read, i).style;
        EXPECT_EQ(plainText(paragraphAt(read, i)), "item " + std::to_string(i));
        EXPECT_EQ(style.headingLevel, items[i].heading);
        EXPECT_EQ(style.listType, items[i].list);
        EXPECT_EQ(style.listLevel, items[i].level);
        EXPECT_DOUBLE_EQ(style.indent, paragraphs[i].style.indent);
        // The loop above sets none of these three, yet headings, list items and the plain
        // paragraph alike must read back as 0, 8 and 1.15.
        EXPECT_DOUBLE_EQ(style.spacingBefore, 0);
        EXPECT_DOUBLE_EQ(style.spacingAfter, 8);
        EXPECT_DOUBLE_EQ(style.lineSpacing, 1.15);
    }
}

TEST(DocxRoundTrip, TablesKeepWidthsSpansMergesBackgroundsAndBorders)
{
    // Passing std::nullopt leaves the cell without a width, which is a different state from a
    // width of 0 and is checked as such at the end.
    const auto cell = [](std::string text, std::optional<double> width) {
        TableCell c{{textParagraph(std::move(text))}};
        c.width = width;
        return c;
    };
    DocTable bordered;
    auto wide = cell("wide", 200);
    // The first cell covers two columns and starts a merge downwards. The cell that continues it
    // in the next row repeats the span of 2, so that the third column's cells line up in both
    // rows.
    wide.columnSpan = 2;
    wide.verticalMerge = TableCell::VerticalMerge::restart;
    wide.backgroundColor = "D9D9D9";
    bordered.rows.push_back(TableRow{{wide, cell("right", 72)}});
    auto covered = cell("", 200);
    // A cell with no paragraph at all, although the format wants one in each cell. The save has to
    // cope with that; afterwards only the merge and the span of this cell are checked.
    covered.paragraphs.clear();
    covered.columnSpan = 2;
    covered.verticalMerge = TableCell::VerticalMerge::continues;
    bordered.rows.push_back(TableRow{{covered, cell("below", 72)}});
    DocTable plain;
    plain.hasBorders = false;
    plain.rows.push_back(TableRow{{cell("a", 50.5), cell("b", std::nullopt)}});

    const auto read = roundTrip(RichDocument({bordered, textParagraph("between"), plain}));
    ASSERT_EQ(read.blocks.size(), 3u);
    const auto& first = std::get<DocTable>(read.blocks[0]);
    EXPECT_TRUE(first.hasBorders);
    ASSERT_EQ(first.rows.size(), 2u);
    ASSERT_EQ(first.rows[0].cells.size(), 2u);
    const auto& readWide = first.rows[0].cells[0];
    EXPECT_EQ(plainText(readWide.paragraphs.at(0)), "wide");
    EXPECT_EQ(readWide.width, 200);
    EXPECT_EQ(readWide.columnSpan, 2);
    EXPECT_EQ(readWide.verticalMerge, TableCell::VerticalMerge::restart);
    EXPECT_EQ(readWide.backgroundColor, "D9D9D9");
    EXPECT_EQ(first.rows[1].cells[0].verticalMerge, TableCell::VerticalMerge::continues);
    EXPECT_EQ(first.rows[1].cells[0].columnSpan, 2);
    EXPECT_EQ(plainText(first.rows[1].cells[1].paragraphs.at(0)), "below");

    const auto& second = std::get<DocTable>(read.blocks[2]);
    EXPECT_FALSE(second.hasBorders);
    // Half points survive, as 50.5 points are 1010 twentieths. The cell beside it stated no width
    // and must not gain one.
    EXPECT_EQ(second.rows.at(0).cells.at(0).width, 50.5);
    EXPECT_EQ(second.rows.at(0).cells.at(1).width, std::nullopt);
}

// Puts everything that lives outside the body's own text into one document: links, pictures,
// notes, comments, header and footer. Each is tied to the body by an id or an index, so the checks
// follow that tie and do not only look for the content.
TEST(DocxRoundTrip, ImagesLinksFootnotesCommentsHeaderAndFooterSurvive)
{
    CharacterStyle link;
    link.hyperlinkURL = "https://example.com/?q=a&b=\"c\"";
    Paragraph first{{TextRun{"see ", {}}, TextRun{"the site", link}, FootnoteReference{"1"},
                     ImageRun::withData(jpegBytes(), 120, 80, "photo")},
                    {}};
    Paragraph second = textParagraph("second");
    // This reference comes second in the text but names note "0", so the order of the ids is not
    // the order of the references. A reader or writer that paired notes with references by
    // position would swap the two texts.
    second.runs.push_back(FootnoteReference{"0"});
    DocTable table;
    table.rows.push_back(TableRow{{TableCell{{textParagraph("in a cell")}}}});

    RichDocument document({first, table, second, textParagraph("third")});
    document.footnotes["1"] = {textParagraph("note one")};
    document.footnotes["0"] = {textParagraph("note zero"), textParagraph("second paragraph")};
    // The fifth value is the paragraph's index, which counts body paragraphs and skips tables.
    // "third" is block 3, but the table at block 1 does not count, so its index is 2. The comments
    // are also listed against the order of their paragraphs.
    document.comments = {
        DocumentComment{"a", "Ann", "2024-01-02T03:04:05Z", "on third", 2, 0, 0},
        DocumentComment{"b", "Bo", "", "on first <&>", 0, 0, 0},
    };
    DocTable headerTable;
    headerTable.rows.push_back(
        TableRow{{TableCell{{textParagraph("left")}}, TableCell{{textParagraph("right")}}}});
    document.headerBlocks = {textParagraph("Header text"), headerTable};
    // The placeholder must come back as the same text in braces, however the file holds it.
    document.footerBlocks = {textParagraph("Footer {page}")};

    const auto read = roundTrip(document);
    ASSERT_EQ(read.blocks.size(), 4u);
    const auto& readFirst = paragraphAt(read, 0);
    EXPECT_EQ(plainText(readFirst), "see the site");

    // These pointers reach into the runs of the document read above and stay valid only while it
    // is unchanged. If several runs match, the last one wins.
    const TextRun* linked = nullptr;
    const ImageRun* image = nullptr;
    std::vector<std::string> noteIds;
    for (const auto& run : readFirst.runs) {
        // A text run without a link, such as "see ", fails this test and then matches neither of
        // the other branches, so it is passed over.
        if (const auto* text = std::get_if<TextRun>(&run); text && text->style.hyperlinkURL) {
            linked = text;
        } else if (const auto* picture = std::get_if<ImageRun>(&run)) {
            image = picture;
        } else if (const auto* note = std::get_if<FootnoteReference>(&run)) {
            noteIds.push_back(note->id);
        }
    }
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->text, "the site");
    EXPECT_EQ(linked->style.hyperlinkURL, link.hyperlinkURL);
    ASSERT_NE(image, nullptr);
    const auto bytes = image->resolveImageData();
    ASSERT_NE(bytes, nullptr);
    // Compares the picture byte for byte, so a save that encoded it again would fail even if it
    // looked the same.
    EXPECT_EQ(*bytes, jpegBytes());
    EXPECT_DOUBLE_EQ(image->width, 120);
    EXPECT_DOUBLE_EQ(image->height, 80);
    EXPECT_EQ(image->altText, "photo");

    // Footnote ids change (they follow the separators) but every reference
    // still finds its note's text.
    ASSERT_EQ(noteIds.size(), 1u);
    ASSERT_EQ(read.footnotes.count(noteIds[0]), 1u);
    // Spaces at the ends are cut before comparing, so this check does not depend on any space
    // around the note's text. The test of repeated saves below compares the text untrimmed.
    EXPECT_EQ(trimmed(plainText(read.footnotes.at(noteIds[0]).at(0))), "note one");
    const auto& secondRuns = paragraphAt(read, 2).runs;
    const auto* zeroReference = std::get_if<FootnoteReference>(&secondRuns.back());
    ASSERT_NE(zeroReference, nullptr);
    const auto& zeroNote = read.footnotes.at(zeroReference->id);
    ASSERT_EQ(zeroNote.size(), 2u);
    EXPECT_EQ(trimmed(plainText(zeroNote[0])), "note zero");
    EXPECT_EQ(trimmed(plainText(zeroNote[1])), "second paragraph");

    ASSERT_EQ(read.comments.size(), 2u);
    // Comments are told apart by their text, not by position or id, so either may change in the
    // save.
    for (const auto& comment : read.comments) {
        if (comment.text == "on third") {
            EXPECT_EQ(comment.paragraphIndex, 2);
            EXPECT_EQ(comment.author, "Ann");
            EXPECT_EQ(comment.date, "2024-01-02T03:04:05Z");
        } else {
            EXPECT_EQ(comment.text, "on first <&>");
            EXPECT_EQ(comment.paragraphIndex, 0);
        }
    }

    // The header part ends with a paragraph after its table, as the format
    // asks: one a point high, which leaves the header as tall as it was.
    ASSERT_EQ(read.headerBlocks.size(), 3u);
    EXPECT_EQ(plainText(std::get<Paragraph>(read.headerBlocks[0])), "Header text");
    const auto* readTable = std::get_if<DocTable>(&read.headerBlocks[1]);
    ASSERT_NE(readTable, nullptr);
    ASSERT_EQ(readTable->rows.size(), 1u);
    ASSERT_EQ(readTable->rows[0].cells.size(), 2u);
    EXPECT_EQ(plainText(readTable->rows[0].cells[1].paragraphs.at(0)), "right");
    const Paragraph& closing = std::get<Paragraph>(read.headerBlocks[2]);
    EXPECT_TRUE(closing.runs.empty());
    EXPECT_EQ(closing.style.lineRule, ParagraphStyle::LineRule::exact);
    EXPECT_DOUBLE_EQ(closing.style.lineSpacing, 1);
    EXPECT_DOUBLE_EQ(closing.style.spacingBefore, 0);
    EXPECT_DOUBLE_EQ(closing.style.spacingAfter, 0);
    ASSERT_EQ(read.footerBlocks.size(), 1u);
    EXPECT_EQ(plainText(std::get<Paragraph>(read.footerBlocks[0])), "Footer {page}");
}

// Each zone has a text of its own, so a zone stored under the wrong kind shows up as the wrong
// words and not merely as a missing block.
TEST(DocxRoundTrip, EveryHeaderAndFooterZoneAndBothSwitchesSurvive)
{
    RichDocument document({textParagraph("body")});
    document.headerBlocks = {textParagraph("default head")};
    document.footerBlocks = {textParagraph("default foot {page}")};
    // Any zone may hold a table, as the default ones may.
    DocTable logoRow;
    logoRow.rows.push_back(
        TableRow{{TableCell{{textParagraph("logo")}}, TableCell{{textParagraph("title")}}}});
    document.firstPageHeaderBlocks = {logoRow, textParagraph("first head")};
    document.firstPageFooterBlocks = {textParagraph("first foot"), textParagraph("second line")};
    document.evenHeaderBlocks = {textParagraph("even head")};
    document.evenFooterBlocks = {textParagraph("even foot {pages}")};
    document.differentFirstPage = true;
    document.oddEvenHeaders = true;

    const auto read = roundTrip(document);
    // Reduces a zone to one string a block, with "(table)" in place of a table. The comparison
    // thus covers the number, order and kind of the blocks, but not what the table's cells hold.
    const auto texts = [](const std::vector<DocumentBlock>& blocks) {
        std::vector<std::string> out;
        for (const auto& block : blocks) {
            const auto* paragraph = std::get_if<Paragraph>(&block);
            out.push_back(paragraph ? plainText(*paragraph) : "(table)");
        }
        return out;
    };
    using Texts = std::vector<std::string>;
    EXPECT_EQ(texts(read.headerBlocks), Texts{"default head"});
    EXPECT_EQ(texts(read.footerBlocks), Texts{"default foot {page}"});
    // The outer parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // comma between the two texts would split the macro's arguments. The lists of one text do
    // without.
    EXPECT_EQ(texts(read.firstPageHeaderBlocks), (Texts{"(table)", "first head"}));
    EXPECT_EQ(texts(read.firstPageFooterBlocks), (Texts{"first foot", "second line"}));
    EXPECT_EQ(texts(read.evenHeaderBlocks), Texts{"even head"});
    EXPECT_EQ(texts(read.evenFooterBlocks), Texts{"even foot {pages}"});
    EXPECT_TRUE(read.differentFirstPage);
    EXPECT_TRUE(read.oddEvenHeaders);

    // Switches alone, without any zone text, still reach the file.
    RichDocument bare({textParagraph("body")});
    bare.differentFirstPage = true;
    bare.oddEvenHeaders = true;
    const auto readBare = roundTrip(bare);
    EXPECT_TRUE(readBare.differentFirstPage);
    EXPECT_TRUE(readBare.oddEvenHeaders);
    // The opposite case: a document that asks for nothing must not come back with the switch on.
    EXPECT_FALSE(roundTrip(RichDocument({textParagraph("body")})).oddEvenHeaders);
}

TEST(DocxRoundTrip, FootnotesReadBackUnchangedSaveAfterSave)
{
    Paragraph body{{TextRun{"text", {}}, FootnoteReference{"1"}}, {}};
    RichDocument document({body});
    // A note's own leading space is its text, not the separator.
    document.footnotes["1"] = {textParagraph(" starts with a space"), textParagraph("second")};

    const auto once = roundTrip(document);
    ASSERT_EQ(once.footnotes.size(), 1u);
    // The save may give the note another id, so it is taken as the only entry instead of being
    // looked up by "1".
    const auto& note = once.footnotes.begin()->second;
    ASSERT_EQ(note.size(), 2u);
    EXPECT_EQ(plainText(note[0]), " starts with a space");
    EXPECT_EQ(plainText(note[1]), "second");
    // Two more saves, starting from what the first gave. The whole maps are compared, ids
    // included, so the ids must have settled after the first save and no space may be added or
    // lost in any later one.
    const auto thrice = roundTrip(roundTrip(once));
    EXPECT_EQ(thrice.footnotes, once.footnotes);
}

TEST(DocxRoundTrip, FootnoteRunsKeepTheirFormatting)
{
    CharacterStyle link;
    link.hyperlinkURL = "https://example.com/note";
    CharacterStyle underline;
    underline.isUnderline = true;
    CharacterStyle superscript;
    superscript.isSuperscript = true;
    superscript.fontSize = 8;
    Paragraph note{{TextRun{"see ", {}}, TextRun{"here", link}, Tab{}, TextRun{"under", underline},
                    LineBreak{}, TextRun{"2", superscript}},
                   {}};
    RichDocument document({Paragraph{{TextRun{"body", {}}, FootnoteReference{"1"}}, {}}});
    document.footnotes["1"] = {note};

    const auto read = roundTrip(document);
    ASSERT_EQ(read.footnotes.size(), 1u);
    const auto& runs = read.footnotes.begin()->second.at(0).runs;
    // The six runs are the note's own. The number and the space that a note in a file starts with
    // must not appear as runs, or each index below would be off.
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_EQ(std::get<TextRun>(runs[0]).text, "see ");
    EXPECT_EQ(std::get<TextRun>(runs[1]).style.hyperlinkURL, link.hyperlinkURL);
    EXPECT_TRUE(std::holds_alternative<Tab>(runs[2]));
    EXPECT_TRUE(std::get<TextRun>(runs[3]).style.isUnderline);
    EXPECT_TRUE(std::holds_alternative<LineBreak>(runs[4]));
    const auto& small = std::get<TextRun>(runs[5]).style;
    EXPECT_TRUE(small.isSuperscript);
    // A stated size wins over the note's usual 10, which the run without one gets in the last
    // check.
    EXPECT_EQ(small.fontSize, 8);
    // Runs without a size of their own are note-sized.
    EXPECT_EQ(std::get<TextRun>(runs[0]).style.fontSize, 10);
}

// Small capitals and the page colour come back from either format's save,
// and what the other program needs to show the colour is written with it.
TEST(DocxRoundTrip, SmallCapitalsAndThePageColourSurviveDocxAndOdt)
{
    CharacterStyle smallCaps;
    smallCaps.isSmallCaps = true;
    RichDocument document = RichDocument::fromParagraphs(
        {Paragraph{{TextRun{"League", smallCaps}, TextRun{" of nations", {}}}, {}}});
    document.pageColor = "FFF2CC";
    // Both saves are made before the loop's first pass, because the list is built whole. Each pair
    // deduces its name as const char*, so "docx" and "odt" have one type despite their lengths, as
    // an initializer list requires.
    for (const auto& [name, read] : {std::pair{"docx", roundTrip(document)},
                                     std::pair{"odt", ODTParser::parse(ODTWriter::writeToData(document))}}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(read.blocks.size(), 1u);
        const auto& runs = paragraphAt(read, 0).runs;
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_TRUE(std::get<TextRun>(runs[0]).style.isSmallCaps);
        // The second run guards against the setting spreading to the whole paragraph or the two
        // runs being joined.
        EXPECT_FALSE(std::get<TextRun>(runs[1]).style.isSmallCaps);
        EXPECT_EQ(read.pageColor, "FFF2CC");
    }
    document.pageColor.reset();
    // Without a colour the result must be empty, not a default such as white.
    EXPECT_EQ(roundTrip(document).pageColor, std::nullopt);
}

TEST(DocxRoundTrip, PageBreakParagraphsKeepOneBreakEach)
{
    ParagraphStyle breaking;
    breaking.isPageBreakBefore = true;
    // The second paragraph states its break twice, by the flag and by the form feed at its start,
    // and that is still one break. The third has a form feed alone. Together they make two.
    const auto document = RichDocument::fromParagraphs({
        textParagraph("before"),
        textParagraph("\fafter", breaking),
        textParagraph("\f"),
    });
    // Counts in the XML the writer generates, since the model can hold a break either as a flag or
    // as a character. Both written forms are added up, so the total does not depend on which of
    // them the writer picks.
    const auto breaksIn = [](const RichDocument& written) {
        std::size_t count = 0;
        for (const auto& part : DocxWriter(written).generateParts()) {
            // Other parts are skipped, so a break stated in the styles, for example, would not
            // count.
            if (part.path != "word/document.xml") {
                continue;
            }
            for (const std::string needle : {"<w:pageBreakBefore/>", "<w:br w:type=\"page\"/>"}) {
                for (auto at = part.xml.find(needle); at != std::string::npos;
                     at = part.xml.find(needle, at + 1)) {
                    ++count;
                }
            }
        }
        return count;
    };
    EXPECT_EQ(breaksIn(document), 2u);

    const auto read = roundTrip(document);
    ASSERT_EQ(read.blocks.size(), 3u);
    EXPECT_FALSE(paragraphAt(read, 0).style.isPageBreakBefore);
    EXPECT_TRUE(paragraphAt(read, 1).style.isPageBreakBefore);
    // The form feed is gone from the text, as the flag now stands for it. Had both stayed, the
    // next save could write the break twice.
    EXPECT_EQ(plainText(paragraphAt(read, 1)), "after");
    // Saving what was read gives the same breaks again, never more.
    EXPECT_EQ(breaksIn(read), 2u);
    EXPECT_EQ(breaksIn(roundTrip(read)), 2u);
}

// A table whose columns run right to left is read from w:bidiVisual (on,
// or off by its value), written back once rather than again beside what
// was kept of the file, and kept by an ODT save.
TEST(DocxRoundTrip, ATablesDirectionSurvivesDocxAndOdt)
{
    const auto table = [](const std::string& properties) {
        return "<w:tbl><w:tblPr>" + properties +
               "</w:tblPr><w:tr><w:tc><w:p><w:r><w:t>first</w:t></w:r></w:p></w:tc>"
               "<w:tc><w:p><w:r><w:t>second</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
    };
    // Three tables cover the three cases: the element without a value means on, the value 0 means
    // off, and no element means off too.
    const RichDocument read = DocxParser::parse(docxtest::packageWithBody(
        table("<w:bidiVisual/>") + table(R"(<w:bidiVisual w:val="0"/>)") + table("")));
    const auto directions = [](const RichDocument& document) {
        std::vector<bool> found;
        for (const auto& block : document.blocks) {
            if (const auto* each = std::get_if<DocTable>(&block))
                found.push_back(each->isRightToLeft);
        }
        return found;
    };
    const std::vector<bool> expected{true, false, false};
    EXPECT_EQ(directions(read), expected);
    for (const auto& part : DocxWriter(read).generateParts()) {
        if (part.path != "word/document.xml")
            continue;
        // Only the first table may write the element in this bare form, so one match is expected
        // in the whole part. The second search starts one character further on, which leaves the
        // first match out.
        const auto first = part.xml.find("<w:bidiVisual/>");
        EXPECT_NE(first, std::string::npos);
        EXPECT_EQ(part.xml.find("<w:bidiVisual/>", first + 1), std::string::npos) << part.xml;
    }
    EXPECT_EQ(directions(roundTrip(read)), expected);
    EXPECT_EQ(directions(ODTParser::parse(ODTWriter::writeToData(read))), expected);
}
