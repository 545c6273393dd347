/*
 * Parses Markdown strings and one fixture file with MarkdownImporter and checks the QTextDocument
 * that comes out: paragraph texts, character formats, block formats and the string keys stored on
 * paragraphs. The showcase fixture is compared in depth and then again with other line ends, while
 * the remaining tests use short inline inputs, some as tables of cases run in a loop, and large
 * generated strings. A test usually parses, splits the result with blocksOf or fragmentsOf, and
 * compares by index or by text. Blocks and cursors refer into the document, so it has to stay
 * alive while they are in use.
 */
#include "Document/Markdown/MarkdownImporter.h"

#include "Document/Code/SyntaxTheme.h"
#include "MarkdownTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tarno;
using namespace tarno::test;

namespace {

// The caller owns the returned document. A test that keeps blocks must store it in a variable
// first; passing the temporary straight to a helper works when the helper returns plain strings,
// as paragraphTexts does.
std::unique_ptr<QTextDocument> import(const char* markdown)
{
    return MarkdownImporter::parse(QString::fromUtf8(markdown));
}

// Opens without the Text flag, so line ends reach the importer exactly as stored. A fixture that
// cannot be opened records a failure but does not stop the test, because a fatal assertion cannot
// be used in a function that returns a value; the caller then gets an empty string.
QString readFixture(const char* name)
{
    QFile file(QStringLiteral(TARNO_FIXTURES_DIR "/markdown/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

// An absent key and a key holding an empty string both come back as "". A test that has to tell
// them apart must ask paragraphString for has_value() instead.
std::string paragraphKey(const QTextBlock& block, const TextKey& key)
{
    return utf8(paragraphString(block, key).value_or(QString()));
}

// Compares against a threshold, so a run counts as bold at DemiBold or any heavier weight.
bool isBold(const QTextCharFormat& f)
{
    return f.fontWeight() >= QFont::DemiBold;
}

} // namespace

// The fixture holds many kinds of block in one file, and table cells count as paragraphs of their
// own: the four cells of the 2 x 2 table are blocks 11 to 14. Adding a paragraph to the fixture
// shifts the indices used below.
TEST(MarkdownImporterFixture, ShowcaseImportsToTheEditorsVocabulary)
{
    const auto document = MarkdownImporter::parse(readFixture("showcase.md"));
    const std::vector<QTextBlock> blocks = blocksOf(*document);
    const std::vector<std::string> expectedTexts = {"Title",
                                                    "\u2503 outer",
                                                    "\u2503\u2503 inner",
                                                    "a",
                                                    "\u2610 todo",
                                                    "\u2611 done",
                                                    "1.  one",
                                                    "2.  two",
                                                    "1.  again",
                                                    "Word",
                                                    "Meaning",
                                                    "a",
                                                    "b",
                                                    "1",
                                                    "2",
                                                    "def f(x):",
                                                    "    \"\"\"Doc string\"\"\"  # note",
                                                    "    return x + 42",
                                                    "/* spans",
                                                    "   lines */ int y;"};
    // Fatal on purpose: the checks below address blocks by fixed index, 0 to 19, and mean nothing
    // if the paragraphs are not these twenty.
    ASSERT_EQ(paragraphTexts(*document), expectedTexts);

    // Heading without a space after "#".
    const QTextCharFormat title = firstCharacterFormat(blocks[0]);
    EXPECT_EQ(styleName(title), "Title");
    EXPECT_EQ(title.fontFamilies().toStringList(), QStringList{QStringLiteral("Helvetica")});
    EXPECT_EQ(title.fontPointSize(), 28);
    EXPECT_TRUE(isBold(title));
    EXPECT_EQ(blocks[0].blockFormat().bottomMargin(), 12);

    // Nested quotes: bar in the separator colour, text styled "Quote", indented per level.
    for (int i : {1, 2}) {
        // The two quotes happen to sit at blocks 1 and 2, so the index doubles as the nesting
        // level and the expected margins are 32 and 64.
        const int level = i;
        EXPECT_EQ(paragraphInt(blocks[i], TextKeys::tarnoBlockquoteLevel), level);
        EXPECT_EQ(paragraphKey(blocks[i], TextKeys::tarnoLeftBorder), "888888:12");
        EXPECT_EQ(blocks[i].blockFormat().leftMargin(), 32 * level);
        EXPECT_EQ(styleName(firstCharacterFormat(blocks[i])), "") << "the bar carries no style name";
    }
    // The first character of a quote is the bar, so the format of the quoted words has to be
    // looked up by their text.
    const QTextCharFormat quoteText = formatOf(blocks[1], "outer");
    EXPECT_EQ(styleName(quoteText), "Quote");
    EXPECT_TRUE(quoteText.fontItalic());
    EXPECT_EQ(quoteText.fontFamilies().toStringList(), QStringList{QStringLiteral("Georgia")});

    // Callout: no marker text, background and border keys.
    EXPECT_EQ(styleName(firstCharacterFormat(blocks[3])), "Callout: Warning");
    EXPECT_EQ(paragraphKey(blocks[3], TextKeys::tarnoParagraphBg), "FFF8E6");
    EXPECT_EQ(paragraphKey(blocks[3], TextKeys::tarnoLeftBorder), "F4B400:3");
    // Reads the same key directly from the block format, without going through paragraphString.
    EXPECT_EQ(stringValue(blocks[3].blockFormat(), TextKeys::tarnoParagraphBg), QStringLiteral("FFF8E6"));

    // Task items: list type, state, and only the checked text struck through.
    EXPECT_EQ(paragraphKey(blocks[4], TextKeys::tarnoListType), "task:0");
    EXPECT_EQ(paragraphKey(blocks[4], TextKeys::tarnoTaskListState), "unchecked");
    EXPECT_EQ(paragraphKey(blocks[5], TextKeys::tarnoTaskListState), "checked");
    EXPECT_TRUE(formatOf(blocks[5], "done").fontStrikeOut());
    // The box and the space after it belong to the paragraph text but must stay unstruck; a strike
    // laid over the whole paragraph would fail here.
    EXPECT_FALSE(formatOf(blocks[5], "\u2611 ").fontStrikeOut());
    EXPECT_EQ(blocks[4].blockFormat().leftMargin(), 24);
    // A hanging indent: the first line starts at 24 - 16 = 8, and wrapped lines start at 24.
    EXPECT_EQ(blocks[4].blockFormat().textIndent(), -16);

    // Numbering restarts after the blank line.
    EXPECT_EQ(paragraphKey(blocks[8], TextKeys::tarnoListType), "numbered:0");

    // Term and definition.
    EXPECT_EQ(styleName(firstCharacterFormat(blocks[9])), "Term");
    EXPECT_EQ(styleName(firstCharacterFormat(blocks[10])), "Definition");
    EXPECT_EQ(blocks[10].blockFormat().leftMargin(), 24);

    // The table: one QTextTable, 2 x 2, header row bold, separator row dropped.
    QTextTable* table = QTextCursor(blocks[11]).currentTable();
    // Fatal because the pointer is dereferenced next; currentTable() gives null for a cursor
    // outside a table.
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 2);
    // Block 14 is the last cell. Finding the same table there as in the first cell shows that the
    // rows were not split over several tables.
    EXPECT_EQ(QTextCursor(blocks[14]).currentTable(), table);
    // Blocks 12 and 13 are the last header cell and the first body cell, so the pair checks both
    // sides of the row boundary.
    EXPECT_TRUE(isBold(firstCharacterFormat(blocks[12])));
    EXPECT_FALSE(isBold(firstCharacterFormat(blocks[13])));

    // Python: the fence word as written, coloured tokens, code paragraph layout.
    const SyntaxTheme& theme = SyntaxTheme::defaultTheme();
    // Each line of a fence is a paragraph of its own, so the language key and the layout have to
    // be repeated on all three.
    for (int i = 15; i <= 17; ++i) {
        EXPECT_EQ(paragraphKey(blocks[i], TextKeys::tarnoCodeLanguage), "python");
        EXPECT_EQ(blocks[i].blockFormat().leftMargin(), 16);
        EXPECT_EQ(blocks[i].blockFormat().tabPositions().size(), 12);
    }
    const QTextCharFormat def = formatOf(blocks[15], "def");
    EXPECT_EQ(def.foreground().color(), theme.keywordColor);
    EXPECT_TRUE(isBold(def));
    EXPECT_EQ(formatOf(blocks[16], "\"\"\"Doc string\"\"\"").foreground().color(), theme.stringColor);
    EXPECT_EQ(formatOf(blocks[16], "# note").foreground().color(), theme.commentColor);
    EXPECT_EQ(formatOf(blocks[17], "42").foreground().color(), theme.numberColor);
    // The run begins with the space after "def", so this also pins where the keyword's colour
    // ends.
    EXPECT_EQ(formatOf(blocks[15], " f(x):").foreground().color(), theme.plainColor);

    // C: a block comment opened on one line colours the next up to its end.
    EXPECT_EQ(formatOf(blocks[18], "/* spans").foreground().color(), theme.commentColor);
    // The leading spaces are part of the comment too: the highlighter's state carries over from
    // the paragraph before, and the colour starts at the line's first character.
    EXPECT_EQ(formatOf(blocks[19], "   lines */").foreground().color(), theme.commentColor);
    // Ordinary highlighting has to resume on the same line, right after the comment closes.
    EXPECT_EQ(formatOf(blocks[19], "int").foreground().color(), theme.keywordColor);
}

TEST(MarkdownImporterFixture, CrlfAndCrLineEndsImportExactlyLikeLf)
{
    const QString lf = readFixture("showcase.md");
    QString crlf = lf;
    // Both variants are built from the fixture by replacing its line feeds, so the file has to be
    // stored with plain LF ends. With CRLF on disk this would make "\r\r\n", which is a different
    // text.
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    QString cr = lf;
    cr.replace(u'\n', u'\r');
    // Compares document dumps rather than paragraph texts, so a difference outside the bare text
    // can show up as well.
    const std::string expected = dumpDocument(*MarkdownImporter::parse(lf));
    EXPECT_EQ(dumpDocument(*MarkdownImporter::parse(crlf)), expected);
    EXPECT_EQ(dumpDocument(*MarkdownImporter::parse(cr)), expected);
}

TEST(MarkdownImporterBlocks, ClassifiesLinesAsTheBlockParserSays)
{
    struct Case
    {
        const char* markdown;
        std::vector<std::string> paragraphs;
    };
    const Case cases[] = {
        {"#######\n#", {"#######", "#"}},
        {"    # Heading", {"Heading"}},
        // A list starts at its first item's number, then counts.
        {"1. a\n\n2. b", {"1.  a", "2.  b"}},
        // An item nests only when its marker stands at or right of the
        // column its parent's content starts at (a tab reaches the next
        // multiple of four); short of it, it starts a list of its own.
        {"1. a\n  - b\n2. c", {"1.  a", "\u2022  b", "2.  c"}},
        {"1. a\n   - b\n2. c", {"1.  a", "\u25E6  b", "2.  c"}},
        {"1. a\n\t- b", {"1.  a", "\u25E6  b"}},
        {"10. a\n    - b\n   - c", {"10.  a", "\u25E6  b", "\u2022  c"}},
        {"-   a\n  - b\n    - c", {"\u2022    a", "\u2022  b", "\u25E6  c"}},
        {"- a\n  - b\n    - c\n  - d\n- e",
         {"\u2022  a", "\u25E6  b", "\u25AA  c", "\u25E6  d", "\u2022  e"}},
        {"5. a\n9. b", {"5.  a", "6.  b"}},
        {"7. seven\n\n1. one", {"7.  seven", "1.  one"}},
        {"1. a\n: def\n2. b", {"1.  a", "def", "2.  b"}},
        {"1) Buy milk.", {"1.  Buy milk."}},
        {"1.5 million", {"1.5 million"}},
        // Lettered and roman lists start at their first label and count on;
        // "i." after "h." is a letter; an initial stays text.
        {"i. a\nii. b\n\nI.  c\nII. d", {"i.  a", "ii.  b", "I.  c", "II.  d"}},
        {"a. x\nb. y\n\nh. p\n\na. one\nb. two\nc. three\nd. four\ne. five\nf. six\ng. seven\nh. "
         "eight\ni. nine",
         {"a.  x", "b.  y", "h. p", "a.  one", "b.  two", "c.  three", "d.  four", "e.  five", "f.  six",
          "g.  seven", "h.  eight", "i.  nine"}},
        {"A. Smith said so.\n\nv. Jones", {"A. Smith said so.", "v. Jones"}},
        {"- [ ] x\n- [ ]", {"\u2610 x", "\u2022  [ ]"}},
        {"    - deep\n      - deeper", {"\u2022  deep", "\u25E6  deeper"}},
        {"* * *\n\n- - -\n\n___", {std::string(120, '\0')}}, // replaced below
        {"--", {"--"}},
        {"> a\n>\n> b", {"\u2503 a  b"}},
        {" > x", {"\u2503 x"}},
        {"  > x", {"> x"}},
        {"> [!NOTE]\n> Text", {"Text"}},
        {"> [!WARNING] a\n> > b", {"a", "b"}},
        {"Term\n: Meaning", {"Term", "Meaning"}},
        {"A\nB\n: x", {"A B", "x"}},
        {"```\nunclosed", {"unclosed"}},
        {"```\n```", {""}},
        {"```\n\n\na\n\nb\n```", {"a", "", "b"}},
        // Only a run at least as long as the opener closes a fence.
        {"````js\n```\n```` x\n`````\nafter", {"```", "after"}},
        // Tilde fences are fences; a backtick line does not close one.
        {"~~~\na ~~b~~\n```\n~~~\nafter", {"a ~~b~~", "```", "after"}},
        {"Title\n=====", {"Title ====="}},
        {"Title\n---", {"Title", std::string()}}, // replaced below
        {"a\r\nb", {"a b"}},
    };
    // A rule is imported as a paragraph of 40 box-drawing characters, written here as four rows of
    // ten.
    const std::string rule = "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
                             "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
                             "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
                             "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500";
    // Copied by value because the two placeholder cases are filled in below, while the table
    // itself is const.
    for (Case c : cases) {
        SCOPED_TRACE(c.markdown);
        // The string of 120 null characters is just a marker for the case with three rules, one
        // for each of "* * *", "- - -" and "___".
        if (c.paragraphs.size() == 1 && c.paragraphs[0] == std::string(120, '\0'))
            c.paragraphs = {rule, rule, rule};
        // This case is recognised by its input, since an empty expected paragraph also occurs in
        // the empty fence case. The std::string makes this a comparison of characters, not of
        // pointers.
        if (std::string(c.markdown) == "Title\n---")
            c.paragraphs = {"Title", rule};
        EXPECT_EQ(paragraphTexts(*import(c.markdown)), c.paragraphs);
    }
}

TEST(MarkdownImporterBlocks, WritesListQuoteAndRuleVocabulary)
{
    // The input packs in less usual spellings: ">>" without a space between the marks still counts
    // as two levels, and the callout word is in lower case.
    const auto document = import("- a\n  1. b\n  - [x] c\n\n>> q\n\n> [!tip] Hi\n\n---");
    const auto blocks = blocksOf(*document);
    // The six blocks are the three list items, the quote, the callout and the rule, in that order.
    ASSERT_EQ(blocks.size(), 6u);
    EXPECT_EQ(paragraphKey(blocks[0], TextKeys::tarnoListType), "bullet:0");
    // The number after the colon is the nesting depth counted from zero, so both indented items
    // carry 1 whatever their kind.
    EXPECT_EQ(paragraphKey(blocks[1], TextKeys::tarnoListType), "numbered:1");
    EXPECT_EQ(paragraphKey(blocks[2], TextKeys::tarnoListType), "task:1");
    EXPECT_EQ(blocks[2].blockFormat().leftMargin(), 48);
    // One level deeper adds 24 to the left margin, giving 48, and the hanging indent stays at 16,
    // so the marker starts at 32.
    EXPECT_EQ(blocks[2].blockFormat().leftMargin() + blocks[2].blockFormat().textIndent(), 32);
    EXPECT_EQ(styleName(firstCharacterFormat(blocks[0])), "") << "list items carry no style name";

    EXPECT_EQ(utf8(blocks[3].text()), "\u2503\u2503 q");
    EXPECT_EQ(blocks[3].blockFormat().leftMargin(), 64);

    EXPECT_EQ(utf8(blocks[4].text()), "Hi");
    EXPECT_EQ(styleName(firstCharacterFormat(blocks[4])), "Callout: Success");
    EXPECT_EQ(paragraphKey(blocks[4], TextKeys::tarnoParagraphBg), "E6F4EA");
    EXPECT_EQ(blocks[4].blockFormat().rightMargin(), 12);

    EXPECT_EQ(paragraphKey(blocks[5], TextKeys::tarnoBottomBorder), "999999:4");
    EXPECT_EQ(blocks[5].blockFormat().alignment(), Qt::AlignHCenter);
    // Engine keys sit on the block format, the block's char format and every character.
    EXPECT_EQ(stringValue(blocks[5].blockFormat(), TextKeys::tarnoBottomBorder), QStringLiteral("999999:4"));
    EXPECT_EQ(stringValue(blocks[5].charFormat(), TextKeys::tarnoBottomBorder), QStringLiteral("999999:4"));
}

TEST(MarkdownImporterInline, FormatsEmphasisCodeLinksAndImages)
{
    // One run of equally formatted text. The flags default to false and the link to empty, so a
    // case names just the leading fields it needs: {"b", true, true} is bold and italic, and a
    // link has to spell out the four flags before it.
    struct Expected
    {
        std::string text;
        bool bold = false, italic = false, strike = false, code = false;
        std::string link;
    };
    struct Case
    {
        const char* markdown;
        std::vector<Expected> runs;
    };
    // Each input is a single paragraph, listed as the runs left after the markers are removed. An
    // empty code span leaves no run, so "`a*b` and ``" ends with " and ". In "`` `a` ``" one space
    // comes off each end, but a span of nothing but spaces keeps them, as "`  `" shows. Emphasis
    // marks inside a link's text stay literal, and pictures become "[Image]" or "[Image: Logo]".
    const Case cases[] = {
        {"**a *b* c**", {{"a ", true}, {"b", true, true}, {" c", true}}},
        {"***x***", {{"x", true, true}}},
        // Flanking: "_" inside a word and "*" between spaces are literal.
        {"snake_case_name https://a.org/x_y_z", {{"snake_case_name https://a.org/x_y_z"}}},
        {"2 * 3 * 4 and _a_ *b*", {{"2 * 3 * 4 and "}, {"a", false, true}, {" "}, {"b", false, true}}},
        {"a * b_ _c", {{"a * b_ _c"}}},
        {"**unclosed", {{"**unclosed"}}},
        {"~x~ ~~gone~~", {{"~x~ "}, {"gone", false, false, true}}},
        {"`a*b` and ``", {{"a*b", false, false, false, true}, {" and "}}},
        // A span closes with a run of as many backticks; one space comes off each end.
        // An unclosed pair is an empty span; a lone unclosed backtick stays.
        {"``a`b`` ```x`` y```",
         {{"a`b", false, false, false, true}, {" "}, {"x`` y", false, false, false, true}}},
        {"`` `a` ``|`  `|``x`",
         {{"`a`", false, false, false, true}, {"|"}, {"  ", false, false, false, true}, {"|x`"}}},
        {"[**a**](u)", {{"**a**", false, false, false, false, "u"}}},
        {"[a] (u) [a](u", {{"[a] (u) [a](u"}}},
        {"![](pic.png) ![Logo](x.png)", {{"[Image]"}, {" "}, {"[Image: Logo]"}}},
        // Escapes: a backslash before punctuation makes it literal.
        {"\\*x\\* \\\\ \\a", {{"*x* \\ \\a"}}},
        {"*a\\*b*", {{"a*b", false, true}}},
        {"`C:\\`", {{"C:\\", false, false, false, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markdown);
        const auto document = import(c.markdown);
        const auto fragments = fragmentsOf(document->begin());
        // The loop below indexes both lists together, so the counts must match first. It also
        // catches text that is split into more runs than its looks require.
        ASSERT_EQ(fragments.size(), c.runs.size());
        for (std::size_t i = 0; i < fragments.size(); ++i) {
            const QTextCharFormat& f = fragments[i].format;
            const Expected& e = c.runs[i];
            SCOPED_TRACE(e.text);
            EXPECT_EQ(fragments[i].text, e.text);
            EXPECT_EQ(isBold(f), e.bold);
            EXPECT_EQ(f.fontItalic(), e.italic);
            EXPECT_EQ(f.fontStrikeOut(), e.strike);
            // Code is recognised by its font. value(0) yields an empty string when a format names
            // no family, so plain runs compare as not code.
            EXPECT_EQ(f.fontFamilies().toStringList().value(0) == QStringLiteral("SF Mono"), e.code);
            EXPECT_EQ(utf8(f.anchorHref()), e.link);
        }
    }
}

// The same Markdown is read once as a list item and once as a body paragraph. In the list item the
// block's own font wins over the bold, yet inline code still changes the family; the body
// paragraph keeps its bold.
TEST(MarkdownImporterInline, BlockFontsReplaceInlineEmphasisOutsideBodyText)
{
    const auto document = import("- **bold** text `code`\n\n**bold** text");
    const auto blocks = blocksOf(*document);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_FALSE(isBold(formatOf(blocks[0], "bold")));
    EXPECT_EQ(formatOf(blocks[0], "code").fontFamilies().toStringList(),
              QStringList{QStringLiteral("SF Mono")});
    EXPECT_TRUE(isBold(formatOf(blocks[1], "bold")));
}

TEST(MarkdownImporterCode, UnknownLanguagesGivePlainCourierBlocks)
{
    const auto document = import("```Python\nx = 1\n```\n\n```foo\nx = 1\n```");
    const auto blocks = blocksOf(*document);
    ASSERT_EQ(blocks.size(), 2u);
    // The fence word keeps its capital letter, although the fixture's fence uses the lower-case
    // form.
    EXPECT_EQ(paragraphKey(blocks[0], TextKeys::tarnoCodeLanguage), "Python");
    // Asks for the value itself because paragraphKey would return "" for a missing key and an
    // empty one alike.
    EXPECT_FALSE(paragraphString(blocks[1], TextKeys::tarnoCodeLanguage).has_value());
    EXPECT_EQ(firstCharacterFormat(blocks[1]).fontFamilies().toStringList(),
              QStringList{QStringLiteral("Courier")});
    EXPECT_EQ(firstCharacterFormat(blocks[1]).fontPointSize(), 13);
    EXPECT_EQ(blocks[1].blockFormat().topMargin(), 12);
}

TEST(MarkdownImporterHostile, PathologicalInlineInputKeepsItsText)
{
    // These would be quadratic or recurse without bound in a naive scanner;
    // their speed is measured in the benchmark, here only the result.
    QString stars;
    // Each "*" stands before an "a", so the first opens emphasis, the second closes it, and so on.
    // The even count lets all 100000 stars pair off, which is why the expected text has none left.
    for (int i = 0; i < 100000; ++i)
        stars += QStringLiteral("*a");
    const auto flat = MarkdownImporter::parse(stars);
    EXPECT_EQ(flat->begin().text(), QString(100000, u'a'));

    // With no closing bracket anywhere, no link can form and the whole input must come back as
    // text.
    QString brackets(200000, u'[');
    EXPECT_EQ(MarkdownImporter::parse(brackets)->begin().text(), brackets);

    // Builds 10000 openings of "~~*" around one "x" and closes them in mirror order, 20000 nested
    // spans in all. The check asks just that the "x" survives and leaves open how the markers at
    // such a depth come out.
    QString nested;
    for (int i = 0; i < 10000; ++i)
        nested += QStringLiteral("~~*");
    nested += u'x';
    for (int i = 0; i < 10000; ++i)
        nested += QStringLiteral("*~~");
    const auto deep = MarkdownImporter::parse(nested);
    EXPECT_TRUE(deep->begin().text().contains(u'x'));

    // Link titles that never close.
    const QString titles = QStringLiteral("[a](b (").repeated(30000);
    // Each repeat looks like the start of a link with a title, so a scanner could search to the
    // end of the text 30000 times. None completes, and the text must stay unchanged.
    EXPECT_EQ(MarkdownImporter::parse(titles)->begin().text(), titles);
}

TEST(MarkdownImporterInline, RunsThatLookAlikeKeepTheirOwnTargetsInEveryBlockKind)
{
    // Formats are shared between runs of one look; a link's target and an
    // image's source must still reach only their own run, in every kind of
    // block, and the same run in a later block must not inherit a stale one.
    const QString line = QStringLiteral("[l](u1) [l](u2) ![a](one.png) ![a](two.png)");
    // One arg() call fills all five places, giving the same line as a paragraph, a list item, a
    // quote, a table cell and a paragraph again. The last one follows the other kinds, so formats
    // left over from them would show there.
    const QString markdown = QStringLiteral("%1\n\n- %1\n\n> %1\n\n| %1 |\n\n%1").arg(line);
    const auto document = MarkdownImporter::parse(markdown);
    std::vector<std::pair<std::string, std::string>> seen;
    for (const QTextBlock& block : blocksOf(*document)) {
        SCOPED_TRACE(utf8(block.text()));
        seen.clear();
        for (const Fragment& fragment : fragmentsOf(block)) {
            // Spaces, list markers and the quote bar have neither a target nor a source and add
            // nothing, so the same expected list fits each kind of block.
            if (fragment.format.isAnchor())
                seen.push_back({"href", utf8(fragment.format.anchorHref())});
            if (const auto source = stringValue(fragment.format, TextKeys::imageSource))
                seen.push_back({"src", utf8(*source)});
        }
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"href", "u1"}, {"href", "u2"}, {"src", "one.png"}, {"src", "two.png"}};
        EXPECT_EQ(seen, expected);
    }
}
