// Editor text to model, and model -> text -> model.
#include "DocumentTestSupport.h"

#include "Document/DocumentRoundtrip.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextColors.h"

#include <QTextCursor>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace tarno;
using namespace tarno::test;
using LT = ParagraphStyle::ListType;

namespace {

// A text built the way the Markdown importer or a command builds it: each
// paragraph one block whose characters carry the given keys.
struct KeyedParagraph
{
    // Holds the visible text with any list marker, quote bar or rule dashes still in it, since the
    // conversion is what has to strip them.
    QString text;
    // Laid on all the characters of the paragraph, so the first one carries them too. That matters
    // because paragraph keys are read from the first character.
    std::vector<std::pair<TextKey, QString>> keys;
};

// Builds one block per entry and hands ownership to the caller. An empty list still gives a
// document with one empty block.
std::unique_ptr<QTextDocument> keyedText(const std::vector<KeyedParagraph>& paragraphs)
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    bool first = true;
    // The format starts afresh on each turn, so the keys of one paragraph do not leak into the
    // next.
    for (const KeyedParagraph& paragraph : paragraphs) {
        QTextCharFormat format;
        for (const auto& [key, value] : paragraph.keys)
            setValue(format, key, value);
        // A new QTextDocument already has one block, so the first paragraph fills that one.
        // Inserting a block for it as well would put an empty paragraph in front. Passing the
        // format along gives the keys to the new block's own character format too.
        if (!first)
            cursor.insertBlock(QTextBlockFormat(), format);
        first = false;
        cursor.insertText(paragraph.text, format);
    }
    return document;
}

// Needs a document that yields at least one block, the first being a paragraph; std::get throws if
// it is a table. The count is an EXPECT because gtest's ASSERT macros work only in functions
// returning void, so a wrong count is reported and the first block is still returned.
Paragraph onlyParagraph(const QTextDocument& document)
{
    const RichDocument model = DocumentRoundtrip::richDocument(document);
    EXPECT_EQ(model.blocks.size(), 1u);
    return std::get<Paragraph>(model.blocks.front());
}

// Runs the model through an editor text and back. With no previous model, whatever comes back must
// have been held by the text itself. The intermediate text is destroyed at the end of the
// expression, so the result must not depend on it.
RichDocument cycle(const RichDocument& model, const RichDocument* previous = nullptr)
{
    return DocumentRoundtrip::richDocument(*TarnoDocument::attributedString(model), previous);
}

} // namespace

// insertText turns each newline into a new block, so "abc\n" makes two blocks and "abc\n\n" three.
// Only the last empty one is dropped, which leaves "abc" and then "abc" with one empty paragraph.
// A lone empty block is kept, so the result never falls to zero paragraphs.
TEST(DocumentRoundtripTest, ParagraphsAreTheBlocksAndAFinalEmptyBlockIsNone)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> paragraphs;
    };
    // The U+2028 literal is written in two pieces because a hex escape swallows every hex digit
    // after it: joined up, the "b" would become part of \xA8.
    const Case cases[] = {
        {"", {""}}, // the default paragraph
        {"abc", {"abc"}},
        {"abc\n", {"abc"}},
        {"abc\n\n", {"abc", ""}},
        {"\n", {""}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\xE2\x80\xA8"
         "b\fc",
         {"ab\fc"}}, // U+2028 (a line break run) and U+000C stay inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QTextDocument document;
        QTextCursor(&document).insertText(QString::fromUtf8(c.text));
        const RichDocument model = DocumentRoundtrip::richDocument(document);
        std::vector<std::string> texts;
        for (const Paragraph& p : model.paragraphs())
            texts.push_back(runText(p));
        // Comparing the whole lists checks the number of paragraphs as well as their texts.
        EXPECT_EQ(texts, c.paragraphs);
    }
    // The empty text is one default paragraph without runs.
    QTextDocument empty;
    // The texts compared above cannot tell a default paragraph from a styled one or from one with
    // an empty run, so this compares the whole block.
    EXPECT_EQ(DocumentRoundtrip::richDocument(empty).blocks, std::vector<DocumentBlock>{Paragraph{}});
}

TEST(DocumentRoundtripTest, BorderAndListValuesParse)
{
    // An empty optional means that the style field must stay unset, not that it is skipped by the
    // check.
    struct Border
    {
        const char* value;
        std::optional<std::string> color;
        std::optional<int> size;
    };
    // A value is a colour and a size parted by a colon. Empty parts are ignored, so "::888888:12"
    // still counts as two, while the three parts of "888888:12:3" make the whole value void. A
    // size that is no number, as in "888888:x", loses only the size.
    for (const Border& c :
         {Border{"888888:12", "888888", 12}, Border{"888888:12:3", std::nullopt, std::nullopt},
          Border{"888888:x", "888888", std::nullopt}, Border{"::888888:12", "888888", 12}}) {
        SCOPED_TRACE(c.value);
        const Paragraph p = onlyParagraph(*keyedText({{"text", {{TextKeys::tarnoLeftBorder, c.value}}}}));
        EXPECT_EQ(p.style.leftBorderColor, c.color);
        EXPECT_EQ(p.style.leftBorderSize, c.size);
    }

    // Each case pairs a list key with the text it sits on, because the key decides which marker is
    // removed from the front of the text.
    struct List
    {
        const char* value;
        const char* text;
        std::optional<LT> type;
        int level;
        // Equal to the text above where no marker may be removed.
        const char* stripped;
    };
    // Under a numbered key, digits and a dot are removed even without a space behind them, so
    // "3.14 is pi" becomes "14 is pi", and a minus sign goes with them. Letters and "1)" stay. A
    // task counts as a bullet but keeps its box. An unknown type leaves the text alone, yet its
    // level is still read: "lettered:1" has no type and level 1. A missing or unreadable level
    // makes the whole value void.
    const List lists[] = {
        {"bullet:2", "\xE2\x80\xA2  item", LT::bullet, 2, "item"},
        {"task:0", "\xE2\x98\x90 task", LT::bullet, 0, "\xE2\x98\x90 task"},
        {"numbered:1", "3.14 is pi", LT::numbered, 1, "14 is pi"},
        {"numbered:0", "-2. minus", LT::numbered, 0, "minus"},
        {"numbered:0", "a. item", LT::numbered, 0, "a. item"},
        {"numbered:0", "1) item", LT::numbered, 0, "1) item"},
        {"lettered:1", "1. x", std::nullopt, 1, "1. x"},
        {"bullet:", "1. x", std::nullopt, 0, "1. x"},
        {"bullet:x", "1. x", std::nullopt, 0, "1. x"},
        {"bullet:-4", "x", LT::bullet, 0, "x"}, // clamped where it enters
    };
    for (const List& c : lists) {
        SCOPED_TRACE(c.value);
        const Paragraph p =
            onlyParagraph(*keyedText({{QString::fromUtf8(c.text), {{TextKeys::tarnoListType, c.value}}}}));
        EXPECT_EQ(p.style.listType, c.type);
        EXPECT_EQ(p.style.listLevel, c.level);
        EXPECT_EQ(runText(p), c.stripped);
    }
}

TEST(DocumentRoundtripTest, QuoteBarsRulesAndKeysFromTheSecondCharacter)
{
    // With a left border key the leading bars are only the drawn form of the border, so both bars
    // and the space go. Were they kept, they would end up in the model as typed text.
    const Paragraph quote = onlyParagraph(
        *keyedText({{QString::fromUtf8("┃┃ text"), {{TextKeys::tarnoLeftBorder, "888888:12"}}}}));
    EXPECT_EQ(runText(quote), "text");

    // Under a bottom border key, a paragraph of nothing but dashes and white space is the drawing
    // of a rule. It becomes a single empty run, and the border remains in the style.
    const Paragraph rule = onlyParagraph(
        *keyedText({{QString::fromUtf8("── \t──"), {{TextKeys::tarnoBottomBorder, "999999:4"}}}}));
    EXPECT_EQ(rule.runs, std::vector<tarno::Run>{TextRun{}});
    EXPECT_EQ(rule.style.bottomBorderColor, "999999");
    // One other character is enough to make it ordinary text, and then the dashes must survive
    // too, or the user's words would be cut.
    const Paragraph notRule =
        onlyParagraph(*keyedText({{QString::fromUtf8("── a"), {{TextKeys::tarnoBottomBorder, "999999:4"}}}}));
    EXPECT_EQ(runText(notRule), "\xE2\x94\x80\xE2\x94\x80 a");

    // The key starts at the second character. As only the first character speaks for the
    // paragraph, the shading is not taken up.
    QTextDocument late;
    QTextCursor cursor(&late);
    cursor.insertText(QStringLiteral("a"));
    QTextCharFormat keyed;
    setValue(keyed, TextKeys::tarnoParagraphBg, QStringLiteral("E8F0FE"));
    cursor.insertText(QStringLiteral("b"), keyed);
    EXPECT_FALSE(onlyParagraph(late).style.backgroundColor);
}

TEST(DocumentRoundtripTest, CharacterStylesComeBackFromFormats)
{
    // Puts a single "x" with the given format and keys into a fresh document, then returns the
    // style of its first run together with the heading level of its paragraph. One character keeps
    // the case to one run and makes it the paragraph's first character as well.
    auto styleOf = [](const QTextCharFormat& format,
                      const std::vector<std::pair<TextKey, QString>>& keys = {}) {
        QTextDocument document;
        QTextCharFormat full = format;
        for (const auto& [key, value] : keys)
            setValue(full, key, value);
        QTextCursor(&document).insertText(QStringLiteral("x"), full);
        const Paragraph p = onlyParagraph(document);
        return std::pair{std::get<TextRun>(p.runs.front()).style, p.style.headingLevel};
    };
    // Black is read as the default colour and left unset; another colour comes back as six
    // upper-case hex digits without a leading "#".
    QTextCharFormat black;
    black.setForeground(QColor(Qt::black));
    EXPECT_FALSE(styleOf(black).first.color);
    QTextCharFormat red;
    red.setForeground(QColor(Qt::red));
    EXPECT_EQ(styleOf(red).first.color, "FF0000");

    // A comment is shown by a background and an underline in its own colours. Those marks belong
    // to the comment, so they must not turn into a highlight or an underline of the run. The
    // strikethrough is no such mark and has to stay.
    QTextCharFormat commented;
    commented.setBackground(commentHighlightColor());
    commented.setFontUnderline(true);
    commented.setUnderlineColor(commentUnderlineColor());
    commented.setFontStrikeOut(true);
    const CharacterStyle inComment = styleOf(commented, {{TextKeys::comment, "c"}}).first;
    EXPECT_FALSE(inComment.highlightColor);
    EXPECT_FALSE(inComment.isUnderline);
    EXPECT_TRUE(inComment.isStrikethrough);

    // Paragraph shading is shown as a character background. Where it equals the paragraph's
    // shading key it is not a highlight; the same colour without the key is one.
    QTextCharFormat shaded;
    shaded.setBackground(QColor(0xE8, 0xF0, 0xFE));
    EXPECT_FALSE(styleOf(shaded, {{TextKeys::tarnoParagraphBg, "E8F0FE"}}).first.highlightColor);
    EXPECT_EQ(styleOf(shaded).first.highlightColor, "E8F0FE");

    QTextCharFormat helvetica;
    helvetica.setFontFamilies({QStringLiteral("Helvetica")});
    helvetica.setFontPointSize(13);
    // DemiBold lies below Bold in weight and must still count as bold.
    helvetica.setFontWeight(QFont::DemiBold);
    EXPECT_EQ(styleOf(helvetica).first.fontName, "Helvetica");
    EXPECT_EQ(styleOf(helvetica).first.fontSize, 13.0);
    EXPECT_TRUE(styleOf(helvetica).first.isBold);

    // Size and weight decide the heading level only when there is no style name: 26 point bold
    // alone is level 1. A name overrides the look, so "Body" gives no level. The level is one more
    // than the number in the name, hence 3 for "Heading 2".
    QTextCharFormat big;
    big.setFontPointSize(26);
    big.setFontWeight(QFont::Bold);
    EXPECT_EQ(styleOf(big).second, 1);
    EXPECT_FALSE(styleOf(big, {{TextKeys::paragraphStyleName, "Body"}}).second);
    EXPECT_EQ(styleOf(big, {{TextKeys::paragraphStyleName, "Heading 2"}}).second, 3);

    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.org"));
    // The link colour comes with being a link. Read as the run's own colour, it would be stored as
    // if the user had chosen it.
    link.setForeground(linkColor());
    const CharacterStyle linked = styleOf(link).first;
    EXPECT_EQ(linked.hyperlinkURL, "https://example.org");
    EXPECT_FALSE(linked.color);

    QTextCharFormat superscript;
    superscript.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    EXPECT_TRUE(styleOf(superscript).first.isSuperscript);
}

TEST(DocumentRoundtripTest, FootnoteMarkersAndComments)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("one "));
    // The marker shows "12" as plain characters; the integer id on them is what turns them into a
    // footnote reference. The note's text travels on the same characters.
    QTextCharFormat marker;
    setValue(marker, TextKeys::footnoteId, 12);
    setValue(marker, TextKeys::footnoteText, QStringLiteral("first\nsecond"));
    cursor.insertText(QStringLiteral("12"), marker);
    QTextCharFormat stringId;
    // Set as a raw property so that the id is stored as a string instead of an integer.
    stringId.setProperty(TextKeys::footnoteId.id, QStringLiteral("3"));
    cursor.insertText(QStringLiteral("3"), stringId);
    cursor.insertBlock();
    QTextCharFormat comment;
    setValue(comment, TextKeys::comment, QStringLiteral("remark"));
    setValue(comment, TextKeys::commentId, QStringLiteral("ID1"));
    cursor.insertText(QStringLiteral("two"), comment);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("th"), comment); // the same comment across the paragraph end
    cursor.insertText(QStringLiteral("ree"), QTextCharFormat());

    const RichDocument model = DocumentRoundtrip::richDocument(document);
    const Paragraph first = std::get<Paragraph>(model.blocks[0]);
    // The runs are "one ", the reference and the plain "3".
    ASSERT_EQ(first.runs.size(), 3u);
    EXPECT_EQ(std::get<FootnoteReference>(first.runs[1]).id, "12");
    EXPECT_EQ(std::get<TextRun>(first.runs[2]).text, "3"); // an id that is no integer is no marker
    ASSERT_EQ(model.footnotes.count("12"), 1u);
    EXPECT_EQ(model.footnotes.at("12").size(), 2u); // the separator comes back as two paragraphs
    EXPECT_EQ(runText(model.footnotes.at("12")[1]), "second");

    // Both commented pieces carry the same id, so they join into one comment placed at the
    // paragraph where it starts. No author key was set and no previous model given, so the author
    // is empty.
    ASSERT_EQ(model.comments.size(), 1u);
    const DocumentComment& c = model.comments.front();
    EXPECT_EQ(c.id, "ID1");
    EXPECT_EQ(c.author, "");
    EXPECT_EQ(c.text, "remark");
    EXPECT_EQ(c.paragraphIndex, 1);
    // Offsets count from the start of the whole text, and the digits of a marker and each
    // paragraph end count as well: 4 + 2 + 1 + 1 = 8. The length is 3 + 1 + 2 = 6.
    EXPECT_EQ(c.rangeStart, 8);  // "one 123\n"
    EXPECT_EQ(c.rangeLength, 6); // "two\nth"
}

TEST(DocumentRoundtripTest, TablesComeBackWithSpansMergesWidthsAndBackgrounds)
{
    TableCell restart = cell("tall");
    restart.verticalMerge = TableCell::VerticalMerge::restart;
    restart.width = 117;
    TableCell continues;
    continues.verticalMerge = TableCell::VerticalMerge::continues;
    TableCell wide = cell("wide");
    wide.columnSpan = 2;
    TableCell shaded = cell("shaded");
    shaded.backgroundColor = "FFF2CC";
    // Holds a blank paragraph, a text and a picture without text, the first and last being those a
    // check for empty text would wrongly drop.
    TableCell twoParagraphs;
    twoParagraphs.paragraphs = {paragraph("  "), paragraph("kept"),
                                paragraph({ImageRun::withData(Bytes{7}, 5, 5)})};
    // The grid has three columns: "tall" covers column 0 in both rows, "wide" covers columns 1 and
    // 2 of the first row. The covered cell is still listed in the second row, so that row has
    // three cells and the first has two. The last value is hasBorders.
    const DocTable table{{TableRow{{restart, wide}}, TableRow{{continues, shaded, twoParagraphs}}}, false};
    const RichDocument back = cycle(RichDocument({table, paragraph("after")}));
    // Qt keeps text blocks around a table. An empty one in front of this table must not come back
    // as a paragraph.
    ASSERT_EQ(back.blocks.size(), 2u);
    const auto& result = std::get<DocTable>(back.blocks[0]);
    EXPECT_FALSE(result.hasBorders);
    ASSERT_EQ(result.rows.size(), 2u);
    ASSERT_EQ(result.rows[0].cells.size(), 2u);
    EXPECT_EQ(result.rows[0].cells[0].verticalMerge, TableCell::VerticalMerge::restart);
    EXPECT_NEAR(*result.rows[0].cells[0].width, 117, 0.01);
    EXPECT_EQ(result.rows[0].cells[1].columnSpan, 2);
    ASSERT_EQ(result.rows[1].cells.size(), 3u);
    EXPECT_EQ(result.rows[1].cells[0].verticalMerge, TableCell::VerticalMerge::continues);
    // A covered cell has no content of its own and comes back with one default paragraph, not with
    // a copy of the text above it.
    EXPECT_EQ(result.rows[1].cells[0].paragraphs, std::vector<Paragraph>{Paragraph{}});
    EXPECT_EQ(result.rows[1].cells[1].backgroundColor, "FFF2CC");
    const auto& kept = result.rows[1].cells[2].paragraphs;
    // The blank paragraph stays, as it makes the row taller; so does the
    // picture.
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(runText(kept[0]), "  ");
    EXPECT_EQ(runText(kept[1]), "kept");
    EXPECT_TRUE(std::holds_alternative<ImageRun>(kept[2].runs.front()));
    EXPECT_EQ(runText(std::get<Paragraph>(back.blocks[1])), "after");

    // Two tables in a row stay two tables, with nothing between them.
    const RichDocument twoTables = cycle(RichDocument({table, table}));
    // Two blocks with a table last also show that no empty paragraph trails the second table.
    EXPECT_EQ(twoTables.blocks.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<DocTable>(twoTables.blocks[1]));
}

TEST(DocumentRoundtripTest, ModelToTextToModelKeepsParagraphsAndIsStable)
{
    CharacterStyle bold;
    bold.isBold = true;
    bold.fontName = "Georgia";
    bold.fontSize = 11;
    bold.color = "336699";
    bold.highlightColor = "FFFF00";
    CharacterStyle link;
    link.hyperlinkURL = "https://example.org";
    ParagraphStyle centred;
    centred.alignment = ParagraphStyle::TextAlignment::center;
    centred.spacingBefore = 4;
    ParagraphStyle shaded;
    shaded.backgroundColor = "E8F0FE";
    shaded.leftBorderColor = "4285F4";
    shaded.leftBorderSize = 3;
    ParagraphStyle rule;
    rule.bottomBorderColor = "999999";
    rule.bottomBorderSize = 4;
    ParagraphStyle breaking;
    breaking.isPageBreakBefore = true;
    const ImageRun picture = ImageRun::withData(Bytes{0x89, 'P', 'N', 'G'}, 120, 80);

    // The checks below go by position in this list: 0 and 1 are headings, 2 has the styled runs, 3
    // to 6 are list items, 7 is the shaded callout, 8 the rule, 9 the note with its picture and 10
    // the page break.
    RichDocument model(
        {paragraph("Title", headingStyle(1)), paragraph("Chapter", headingStyle(3)),
         paragraph({textRun("bold", bold), textRun(" and "), textRun("link", link)}, centred),
         paragraph("one", listStyle(LT::numbered)), paragraph("two", listStyle(LT::lowerAlpha, 1)),
         paragraph("three", listStyle(LT::upperRoman, 1)), paragraph("dot", listStyle(LT::bullet, 3)),
         paragraph("callout", shaded), paragraph(std::vector<tarno::Run>{}, rule),
         paragraph({textRun("note"), FootnoteReference{"5"}, picture}), paragraph("next page", breaking)});
    model.footnotes["5"] = {paragraph("a"), paragraph("b")};
    model.comments.push_back({"K1", "Ann", "2024-05-06", "check", 2, 0, 4});

    const RichDocument once = cycle(model);
    const std::vector<Paragraph> p = once.paragraphs();
    // Stops the test here on a wrong count, because the checks below index the list without
    // testing its size.
    ASSERT_EQ(p.size(), 11u);
    EXPECT_EQ(p[0].style.headingLevel, 1);
    EXPECT_EQ(p[1].style.headingLevel, 3);
    EXPECT_EQ(p[2].style.alignment, ParagraphStyle::TextAlignment::center);
    EXPECT_EQ(p[2].style.spacingBefore, 4);
    const CharacterStyle& boldBack = std::get<TextRun>(p[2].runs[0]).style;
    EXPECT_EQ(boldBack.fontName, "Georgia");
    EXPECT_TRUE(boldBack.isBold);
    EXPECT_EQ(boldBack.color, "336699");
    EXPECT_EQ(boldBack.highlightColor, "FFFF00");
    EXPECT_FALSE(boldBack.isUnderline); // the comment's mark is no underline
    EXPECT_EQ(std::get<TextRun>(p[2].runs.back()).style.hyperlinkURL, "https://example.org");
    const std::vector<std::pair<std::optional<LT>, std::string>> lists{
        {LT::numbered, "one"}, {LT::lowerAlpha, "two"}, {LT::upperRoman, "three"}, {LT::bullet, "dot"}};
    // The list marker must be gone from the text again; if it stayed, each save would add another
    // one.
    for (std::size_t i = 0; i < lists.size(); ++i) {
        EXPECT_EQ(p[3 + i].style.listType, lists[i].first);
        EXPECT_EQ(runText(p[3 + i]), lists[i].second);
    }
    EXPECT_EQ(p[4].style.listLevel, 1);
    EXPECT_EQ(p[7].style.backgroundColor, "E8F0FE");
    EXPECT_EQ(p[7].style.leftBorderSize, 3);
    EXPECT_EQ(runText(p[7]), "callout");
    EXPECT_EQ(p[8].style.bottomBorderColor, "999999");
    // The note goes in as "5" and comes back as "1". Ids are not kept across the trip, so the
    // reference and the footnotes map must change together.
    EXPECT_EQ(std::get<FootnoteReference>(p[9].runs[1]).id, "1");
    const auto& pictureBack = std::get<ImageRun>(p[9].runs[2]);
    EXPECT_EQ(pictureBack.imageData, picture.imageData); // the original bytes, never re-encoded
    EXPECT_EQ(pictureBack.width, 120);
    EXPECT_EQ(once.footnotes.at("1").size(), 2u);
    // The break the text shows goes back to being the paragraph's.
    EXPECT_EQ(runText(p[10]), "next page");
    EXPECT_TRUE(p[10].style.isPageBreakBefore);
    ASSERT_EQ(once.comments.size(), 1u);
    EXPECT_EQ(once.comments[0].paragraphIndex, 2);
    EXPECT_EQ(once.comments[0].id, "K1");
    EXPECT_EQ(once.comments[0].author, "Ann");

    // A second cycle changes nothing further.
    const RichDocument twice = cycle(once);
    // Compared with the first result and not with the model, since the first cycle may change
    // things, such as the note's id. From then on nothing may move, or a document would drift with
    // each save.
    EXPECT_EQ(twice.paragraphs(), once.paragraphs());
    // Adds detail to a failure of the comparison above by naming the paragraph and run that
    // differ. The smaller size bounds both loops, so a differing count cannot lead to reading past
    // the end.
    for (std::size_t i = 0; i < std::min(twice.paragraphs().size(), p.size()); ++i) {
        if (!(twice.paragraphs()[i] == p[i])) {
            ADD_FAILURE() << "paragraph " << i << " style equal "
                          << (twice.paragraphs()[i].style == p[i].style);
            const auto& a = twice.paragraphs()[i].runs;
            for (std::size_t r = 0; r < std::min(a.size(), p[i].runs.size()); ++r)
                if (!(a[r] == p[i].runs[r]))
                    ADD_FAILURE() << "run " << r;
        }
    }
    EXPECT_EQ(twice.footnotes, once.footnotes);
    EXPECT_EQ(twice.comments, once.comments);
    // Covers the remaining parts of the model. The separate comparisons come first so that a
    // failure names the part at fault.
    EXPECT_EQ(twice, once);
}

TEST(DocumentRoundtripTest, ThePreviousDocumentGivesOnlyWhatTheTextCannotHold)
{
    RichDocument opened({paragraph("kept"), paragraph("plain")});
    opened.metadata.title = "Report";
    opened.headerBlocks = {paragraph("{page}"), DocTable{{TableRow{{TableCell{{paragraph("cell")}}}}}}};
    // No paragraph refers to this note, so the text has no marker that could carry it.
    opened.footnotes["9"] = {paragraph("orphan note")};
    opened.comments.push_back({"GONE", "", "", "deleted later", 0, 0, 0});
    opened.comments.push_back({"EMPTY", "", "", "on an empty line", 5, 0, 0});
    // "plain" is the last paragraph: a comment on a line it cannot reach is clamped, not lost.
    const auto text = TarnoDocument::attributedString(opened);
    EXPECT_EQ(unplacedFootnoteIds(*text), QStringList{"9"});

    // The user deletes the commented words: comment GONE must not come back.
    QTextCursor cursor(text.get());
    // Selects the text from end to end; insertText then replaces the selection. The empty format
    // keeps comment keys of the old characters from passing to the new ones.
    cursor.setPosition(0);
    cursor.setPosition(CanonicalText(*text).text().size(), QTextCursor::KeepAnchor);
    cursor.insertText(QStringLiteral("new text"), QTextCharFormat());
    const RichDocument saved = DocumentRoundtrip::richDocument(*text, &opened);
    EXPECT_EQ(saved.metadata.title, "Report");
    EXPECT_EQ(saved.headerBlocks, opened.headerBlocks);
    // A comment that was placed in the text and is no longer there counts as deleted, even though
    // the previous model still lists it.
    EXPECT_TRUE(saved.comments.empty());
    ASSERT_EQ(saved.footnotes.count("9"), 1u); // never shown, so still there
}

TEST(DocumentRoundtripTest, PropertiesCarryOverToBlocksWhoseTextStillMatches)
{
    ParagraphStyle level6 = headingStyle(6); // no style name holds level 6
    ParagraphStyle plain;
    RichDocument opened({paragraph("intro", plain), paragraph("Deep heading", level6), paragraph("end")});
    const auto text = TarnoDocument::attributedString(opened);
    // Insert a paragraph at the start: alignment by position would move the heading.
    QTextCursor cursor(text.get());
    // Both calls act at position 0, so "intro" moves from block 0 to 1 and the heading from 1 to
    // 2. Matching by position would give level 6 to "intro", which the check on p[1] rules out.
    cursor.insertText(QStringLiteral("inserted"));
    cursor.insertBlock();
    const std::vector<Paragraph> p = DocumentRoundtrip::richDocument(*text, &opened).paragraphs();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_FALSE(p[0].style.headingLevel);
    EXPECT_FALSE(p[1].style.headingLevel);
    EXPECT_EQ(p[2].style.headingLevel, 6);
    EXPECT_FALSE(p[3].style.headingLevel);
}

TEST(DocumentRoundtripTest, ShadingAndBordersRemovedInTheEditorStayRemoved)
{
    ParagraphStyle boxed;
    boxed.backgroundColor = "EEEEEE";
    boxed.topBorderColor = "FF0000";
    boxed.bottomBorderColor = "FF0000";
    // Both paragraphs start out alike. Only the first is edited, so the second shows that the
    // removal stays within its paragraph.
    const RichDocument opened({paragraph("boxed", boxed), paragraph("kept", boxed)});
    const auto text = TarnoDocument::attributedString(opened);
    QTextCursor cursor(text.get());
    // The cursor is still at the start of the text, so the values are taken from the first
    // paragraph.
    for (const TextKey* key :
         {&TextKeys::tarnoParagraphBg, &TextKeys::tarnoTopBorder, &TextKeys::tarnoBottomBorder})
        clearParagraphValue(cursor, *key);
    // The text "boxed" still matches its former block, yet the old shading and borders must not be
    // filled in from there, as that would undo the edit.
    const std::vector<Paragraph> p = DocumentRoundtrip::richDocument(*text, &opened).paragraphs();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_FALSE(p[0].style.backgroundColor);
    EXPECT_FALSE(p[0].style.topBorderColor);
    EXPECT_FALSE(p[0].style.bottomBorderColor);
    EXPECT_EQ(p[1].style.backgroundColor, "EEEEEE");
    EXPECT_EQ(p[1].style.topBorderColor, "FF0000");
}

TEST(DocumentRoundtripTest, HeadingsShadingAndTableBordersChangedInTheEditorStayChanged)
{
    TableCell shaded = cell("shaded");
    shaded.backgroundColor = "FFF2CC";
    TableCell black = cell("black");
    black.backgroundColor = "000000";
    // Spans both rows of column 0. The cell under it has a shading of its own that the text has no
    // place to show.
    TableCell tall = cell("tall");
    tall.verticalMerge = TableCell::VerticalMerge::restart;
    TableCell covered = cell("");
    covered.verticalMerge = TableCell::VerticalMerge::continues;
    covered.backgroundColor = "DDDDDD";
    const DocTable table{{TableRow{{tall, shaded}}, TableRow{{covered, black}}}, true};
    const RichDocument opened({paragraph("Was a title", headingStyle(1)),
                               paragraph("Demoted", headingStyle(2)), paragraph("", headingStyle(2)),
                               paragraph("Deep", headingStyle(6)), table, paragraph("end")});
    const auto text = TarnoDocument::attributedString(opened);

    // Finds a paragraph by its words and gives it a style name. Merging changes only the name and
    // leaves size and weight as they were, so the name has to win over the look of the characters.
    const auto nameStyle = [&](const QString& words, const QString& name) {
        const QTextBlock block = blockWithText(*text, words);
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        setValue(format, TextKeys::paragraphStyleName, name);
        cursor.mergeCharFormat(format);
    };
    nameStyle(QStringLiteral("Was a title"), QStringLiteral("Heading 2"));
    nameStyle(QStringLiteral("Demoted"), QStringLiteral("Body"));
    QTextTable* shown = QTextCursor(blockWithText(*text, QStringLiteral("shaded"))).currentTable();
    ASSERT_TRUE(shown);
    // format() returns a copy, so the change takes effect only through setFormat. The same goes
    // for the cell format below.
    QTextTableFormat borderless = shown->format();
    borderless.setBorder(0);
    shown->setFormat(borderless);
    // Row 0, column 1 is the cell "shaded". The previous model still has its colour, which must
    // not return once the background is cleared here.
    QTextTableCellFormat cleared = shown->cellAt(0, 1).format().toTableCellFormat();
    cleared.clearBackground();
    shown->cellAt(0, 1).setFormat(cleared);

    const RichDocument saved = DocumentRoundtrip::richDocument(*text, &opened);
    ASSERT_EQ(saved.blocks.size(), 6u);
    const auto levelAt = [&](std::size_t k) {
        // std::get throws if the block is not a paragraph, so a shift in the block order shows up
        // as a failure.
        return std::get<Paragraph>(saved.blocks[k]).style.headingLevel;
    };
    // The new name "Heading 2" stands for level 3 and replaces the level 1 of the previous model.
    EXPECT_EQ(levelAt(0), 3);
    EXPECT_FALSE(levelAt(1));
    // What the text cannot show still comes from the file: an empty
    // heading, a sixth level, a covered cell's shading, a black fill.
    EXPECT_EQ(levelAt(2), 2);
    EXPECT_EQ(levelAt(3), 6);
    const auto& cells = std::get<DocTable>(saved.blocks[4]);
    EXPECT_FALSE(cells.hasBorders);
    EXPECT_FALSE(cells.rows[0].cells[1].backgroundColor);
    // The covered cell keeps its place at index 0 of the second row, which lets its shading be
    // matched with the previous table.
    EXPECT_EQ(cells.rows[1].cells[0].backgroundColor, "DDDDDD");
    EXPECT_EQ(cells.rows[1].cells[1].backgroundColor, "000000");
}
