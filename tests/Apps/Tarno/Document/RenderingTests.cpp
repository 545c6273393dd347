// Model to editor text.
#include "DocumentTestSupport.h"

#include "Document/TarnoDocument.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/SectionBreaks.h"
#include "Document/Text/TextAttributes.h"

#include <QAbstractTextDocumentLayout>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace tarno;
using namespace tarno::test;
using LT = ParagraphStyle::ListType;

namespace {

// The model gets blocks and nothing else. Tests that need footnote texts, comments or later
// sections build their own RichDocument and call attributedString directly.
std::unique_ptr<QTextDocument> render(std::vector<DocumentBlock> blocks)
{
    return TarnoDocument::attributedString(RichDocument(std::move(blocks)));
}

// Looks at the direct children of the root frame, so a table nested in a cell isn't found.
// currentFrame() is null where the iterator stands on a plain block, and the cast passes that null
// on. Callers must check for a null result.
QTextTable* firstTable(const QTextDocument& document)
{
    for (auto it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (auto* table = qobject_cast<QTextTable*>(it.currentFrame()))
            return table;
    }
    return nullptr;
}

} // namespace

TEST(RenderingTest, ListMarkersCountAcrossLevelsAndRestartAfterOtherBlocks)
{
    struct Case
    {
        const char* name;
        std::vector<DocumentBlock> blocks;
        QStringList expected;
    };
    std::vector<Case> cases;
    cases.push_back({"restart after body",
                     {paragraph("a", listStyle(LT::numbered)), paragraph("b", listStyle(LT::numbered)),
                      paragraph("body"), paragraph("c", listStyle(LT::numbered))},
                     {"1.\ta", "2.\tb", "body", "1.\tc"}});
    // A deeper level starts again once a shallower item comes between: "d" is "2." because level 0
    // kept its count past "b" and "c", and "e" is "1." because "d" ended the count of level 1.
    cases.push_back({"levels",
                     {paragraph("a", listStyle(LT::numbered, 0)), paragraph("b", listStyle(LT::numbered, 1)),
                      paragraph("c", listStyle(LT::numbered, 1)), paragraph("d", listStyle(LT::numbered, 0)),
                      paragraph("e", listStyle(LT::numbered, 1))},
                     {"1.\ta", "1.\tb", "2.\tc", "2.\td", "1.\te"}});
    // Levels 0, 1 and 2 have a bullet of their own, level 5 gets the fourth one, and -3 is treated
    // as level 0.
    cases.push_back({"bullets by level, negative level clamped",
                     {paragraph("a", listStyle(LT::bullet, 0)), paragraph("b", listStyle(LT::bullet, 1)),
                      paragraph("c", listStyle(LT::bullet, 2)), paragraph("d", listStyle(LT::bullet, 5)),
                      paragraph("e", listStyle(LT::bullet, -3))},
                     {QString::fromUtf8("•\ta"), QString::fromUtf8("◦\tb"), QString::fromUtf8("▪\tc"),
                      QString::fromUtf8("‣\td"), QString::fromUtf8("•\te")}});
    // The cell's text comes out as a line of its own, and the number after the table starts again
    // at 1.
    cases.push_back({"a table ends the list",
                     {paragraph("a", listStyle(LT::numbered)), DocTable{{TableRow{{cell("x")}}}, true},
                      paragraph("b", listStyle(LT::numbered))},
                     {"1.\ta", "x", "1.\tb"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lines(*render(c.blocks)), c.expected);
    }

    // Lettered and roman markers: letters go on past z, roman numerals use the standard table.
    struct Label
    {
        LT type;
        int item;
        const char* marker;
    };
    // Letters work like spreadsheet columns: 26 is "z", 27 is "aa", 28 is "AB". 14, 40 and 4 cover
    // the subtractive roman forms "iv" and "xl".
    for (const Label& label : {Label{LT::lowerAlpha, 26, "z."}, Label{LT::lowerAlpha, 27, "aa."},
                               Label{LT::upperAlpha, 28, "AB."}, Label{LT::lowerRoman, 14, "xiv."},
                               Label{LT::lowerRoman, 40, "xl."}, Label{LT::upperRoman, 4, "IV."}}) {
        SCOPED_TRACE(label.marker);
        std::vector<DocumentBlock> blocks;
        // A marker follows from the item's place in its list, so the 27th label is reached by
        // rendering 27 items and reading the last line.
        for (int i = 0; i < label.item; ++i)
            blocks.emplace_back(paragraph("item", listStyle(label.type)));
        EXPECT_EQ(lines(*render(blocks)).back(),
                  QString::fromLatin1(label.marker) + QStringLiteral("\titem"));
    }
}

TEST(RenderingTest, ListParagraphsRecordTheirListAndIndent)
{
    const auto document = render({paragraph("a", listStyle(LT::lowerRoman, 1))});
    const QTextBlock block = document->firstBlock();
    // The key holds the kind of list and its level, here 1. Lower roman is still "numbered"; the
    // numeral style is kept apart, in listMarkerFormat.
    EXPECT_EQ(paragraphString(block, TextKeys::tarnoListType), QStringLiteral("numbered:1"));
    EXPECT_EQ(stringValue(block.blockFormat(), TextKeys::listMarkerFormat), QStringLiteral("{lower-roman}"));
    // A hanging indent: the first line, which holds the marker, starts at 56 - 16 = 40 points and
    // wrapped lines start at 56.
    EXPECT_EQ(block.blockFormat().leftMargin(), 56);
    EXPECT_EQ(block.blockFormat().textIndent(), -16);
    // The model's 8 points after, as a file gives them, not tightened.
    EXPECT_EQ(block.blockFormat().bottomMargin(), 8);
}

TEST(RenderingTest, HeadingsGetTheirSizeWeightSpacingAndStyleName)
{
    struct Case
    {
        int level;
        std::optional<double> size;
        double expectedSize;
        int weight;
        double before;
        double after;
        const char* styleName;
    };
    // A size given by the run replaces the level's size and nothing else, as the 30-point row
    // shows: weight, spacing and style name stay those of level 2. Level 6 looks like level 5 but
    // has no style name.
    const Case cases[] = {
        {1, std::nullopt, 24, QFont::Bold, 18, 8, "Title"},
        {2, std::nullopt, 20, QFont::Bold, 18, 8, "Heading 1"},
        {2, 30.0, 30, QFont::Bold, 18, 8, "Heading 1"},
        {3, std::nullopt, 16, QFont::DemiBold, 12, 6, "Heading 2"},
        {5, std::nullopt, 13, QFont::Normal, 12, 6, "Heading 4"},
        {6, std::nullopt, 13, QFont::Normal, 12, 6, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        CharacterStyle style;
        style.fontSize = c.size;
        ParagraphStyle heading = headingStyle(c.level);
        // An ordinary paragraph keeps a spacing of 0. Set here, it shows that the 8 or 6 points
        // after come from the heading level and not from the model's own default of 8.
        heading.spacingAfter = 0;
        const auto document = render({paragraph({textRun("h", style)}, heading)});
        const QTextBlock block = document->firstBlock();
        const QTextCharFormat format = firstCharacterFormat(block);
        EXPECT_EQ(format.fontPointSize(), c.expectedSize);
        EXPECT_EQ(format.fontWeight(), c.weight);
        // No font is named in the run, so the system family is expected. value(0) gives an empty
        // string for an empty list, so a missing family fails the comparison and doesn't stop the
        // program.
        EXPECT_EQ(format.fontFamilies().toStringList().value(0), systemFontFamily());
        EXPECT_EQ(block.blockFormat().topMargin(), c.before);
        EXPECT_EQ(block.blockFormat().bottomMargin(), c.after);
        // value_or makes a missing key and an empty name look the same, so the level 6 row passes
        // with either.
        EXPECT_EQ(stringValue(format, TextKeys::paragraphStyleName).value_or(QString()),
                  QString::fromLatin1(c.styleName));
    }
}

TEST(RenderingTest, ParagraphMetricsBecomeTheBlockFormat)
{
    ParagraphStyle style;
    style.alignment = ParagraphStyle::TextAlignment::justified;
    style.spacingBefore = 4;
    style.spacingAfter = 0; // as the file asks, not a fallback
    style.indent = 20;
    style.firstLineIndent = -10;
    style.indentRight = 15;
    style.lineSpacing = 2;
    const auto document = render({paragraph("p", style)});
    const QTextBlockFormat format = document->firstBlock().blockFormat();
    EXPECT_EQ(format.alignment(), Qt::AlignJustify);
    EXPECT_EQ(format.topMargin(), 4);
    EXPECT_EQ(format.bottomMargin(), 0);
    EXPECT_EQ(format.leftMargin(), 20);
    // Relative to the left margin: the first line starts at 20 - 10 = 10 points, the others at 20.
    EXPECT_EQ(format.textIndent(), -10);
    EXPECT_EQ(format.rightMargin(), 15);
    // The model's factor of 2 becomes 200 percent. The type has to be checked as well, since 200
    // under another line height type would be a distance and not a percentage.
    EXPECT_EQ(format.lineHeight(), 200);
    EXPECT_EQ(format.lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
}

TEST(RenderingTest, ShadingAndBordersAreKeysWithoutAnyRuleLine)
{
    // No size is set for the bottom and left borders, so the expected keys show the defaults, 4
    // for the bottom and 16 for the left. The top border states 12 and keeps it. The key's form is
    // colour, colon, size.
    ParagraphStyle rule;
    rule.bottomBorderColor = "999999";
    ParagraphStyle quote;
    quote.leftBorderColor = "888888";
    quote.backgroundColor = "E8F0FE";
    quote.topBorderColor = "111111";
    quote.topBorderSize = 12;
    const auto document =
        render({paragraph(std::vector<tarno::Run>{}, rule), paragraph("q", quote), paragraph("end")});
    EXPECT_EQ(lines(*document), QStringList({"", "q", "end"})); // no U+2500 line, no extra paragraph

    const QTextBlock ruleBlock = document->firstBlock();
    EXPECT_EQ(paragraphString(ruleBlock, TextKeys::tarnoBottomBorder), QStringLiteral("999999:4"));
    // An empty paragraph has no character that could hold the key, so it must be on the block
    // format.
    EXPECT_EQ(stringValue(ruleBlock.blockFormat(), TextKeys::tarnoBottomBorder), QStringLiteral("999999:4"));

    const QTextBlock quoteBlock = ruleBlock.next();
    EXPECT_EQ(paragraphString(quoteBlock, TextKeys::tarnoLeftBorder), QStringLiteral("888888:16"));
    EXPECT_EQ(paragraphString(quoteBlock, TextKeys::tarnoTopBorder), QStringLiteral("111111:12"));
    EXPECT_EQ(paragraphString(quoteBlock, TextKeys::tarnoParagraphBg), QStringLiteral("E8F0FE"));
    // The shading is written twice, as a key that keeps the colour's text and as a character
    // background that Qt can paint.
    EXPECT_EQ(firstCharacterFormat(quoteBlock).background().color(), QColor(0xE8, 0xF0, 0xFE));
    // A paragraph inserted after another can easily inherit its format, so the plain one that
    // follows must come out without the key.
    EXPECT_FALSE(paragraphString(quoteBlock.next(), TextKeys::tarnoParagraphBg));
}

TEST(RenderingTest, RunsKeepFontNamesColoursAndLinks)
{
    CharacterStyle style;
    style.fontName = "Helvetica";
    style.fontSize = 11;
    style.isItalic = true;
    style.isUnderline = true;
    style.isStrikethrough = true;
    style.isSubscript = true;
    style.color = "FF0000";
    style.highlightColor = "FFFF00";
    CharacterStyle link;
    link.hyperlinkURL = "https://example.org/a b";
    const auto document =
        render({paragraph({textRun("styled", style), textRun("plain"), textRun("link", link)})});
    // Qt joins neighbouring text of equal format into one fragment. The three runs differ in
    // format, so three fragments are expected, in the order of the runs.
    std::vector<QTextCharFormat> formats;
    for (auto it = document->firstBlock().begin(); !it.atEnd(); ++it)
        formats.push_back(it.fragment().charFormat());
    // An ASSERT, since the lines below index the vector and would read past its end if runs had
    // been merged.
    ASSERT_EQ(formats.size(), 3u);
    EXPECT_EQ(formats[0].fontFamilies().toStringList(), QStringList{"Helvetica"});
    EXPECT_EQ(formats[0].fontPointSize(), 11);
    EXPECT_TRUE(formats[0].fontItalic() && formats[0].fontUnderline() && formats[0].fontStrikeOut());
    EXPECT_EQ(formats[0].verticalAlignment(), QTextCharFormat::AlignSubScript);
    EXPECT_EQ(formats[0].foreground().color(), QColor(Qt::red));
    EXPECT_EQ(formats[0].background().color(), QColor(Qt::yellow));
    EXPECT_FALSE(formats[1].hasProperty(QTextFormat::ForegroundBrush)); // the palette's text colour
    // A run without a size gets the body's 12 points, whatever the run before it had.
    EXPECT_EQ(formats[1].fontPointSize(), 12);
    EXPECT_TRUE(formats[2].isAnchor());
    // The space in the address stays as it is, with no percent encoding.
    EXPECT_EQ(formats[2].anchorHref(), QStringLiteral("https://example.org/a b"));
}

TEST(RenderingTest, PageBreaksAreLiteralCharactersCarryingTheParagraphKeys)
{
    ParagraphStyle breaking;
    breaking.isPageBreakBefore = true;
    breaking.backgroundColor = "FFF8E6";
    const auto document = render({paragraph("first", breaking), paragraph("second", breaking)});
    // Both paragraphs ask for a break before them. The first has nothing ahead of it and gets no
    // character; the second starts with a form feed inside its own text, so no extra paragraph
    // appears.
    EXPECT_EQ(lines(*document), QStringList({"first", QStringLiteral("\fsecond")}));
    // The form feed is the first character of this block, so the paragraph's keys have to be
    // readable from there.
    EXPECT_EQ(paragraphString(document->lastBlock(), TextKeys::tarnoParagraphBg), QStringLiteral("FFF8E6"));
}

// Hidden text that ends its section: the break is hidden with it, so the
// paragraph takes no room, and it still starts the next section's page.
TEST(RenderingTest, AHiddenSectionBreakKeepsBothItsSectionAndItsHiding)
{
    CharacterStyle hidden;
    hidden.isHidden = true;
    ParagraphStyle hiddenMark;
    hiddenMark.markStyle = MarkStyle(hidden);
    // The break is the last character of the run's text, U+001D, and shares the run's hidden
    // style. What it starts is described by the first entry of laterSections.
    RichDocument model({Paragraph{{TextRun{"Aside\x1D", hidden}}, hiddenMark}, paragraph("Wide")});
    DocumentSection landscape;
    landscape.page = PageSetup{};
    // Swapping the sides of the default page makes it wider than high, which the last check can
    // tell from a default page.
    std::swap(landscape.page->width, landscape.page->height);
    model.laterSections = {landscape};
    const auto document = TarnoDocument::attributedString(model);
    QTextCursor cursor(document.get());
    // With no selection, charFormat() gives the format of the character before the cursor. The
    // cursor therefore goes one past the break to read the break's own format.
    cursor.setPosition(int(document->toPlainText().indexOf(sectionBreakChar)) + 1);
    const QTextCharFormat format = cursor.charFormat();
    EXPECT_TRUE(boolValue(format, TextKeys::hiddenText));
    const std::optional<DocumentSection> section = sectionOf(format);
    // Tests both optionals before the next line dereferences them.
    ASSERT_TRUE(section && section->page);
    EXPECT_GT(section->page->width, section->page->height);
}

TEST(RenderingTest, EmptyDocumentsAndParagraphsWithoutRuns)
{
    // A QTextDocument has at least one block even when nothing was inserted, so a model without
    // blocks and one with a single empty paragraph give the same text.
    EXPECT_EQ(CanonicalText(*render({})).text(), QString());
    EXPECT_EQ(CanonicalText(*render({paragraph(std::vector<tarno::Run>{})})).text(), QString());
    // Between other paragraphs an empty one does count: it leaves two line ends in a row.
    EXPECT_EQ(
        CanonicalText(*render({paragraph("a"), paragraph(std::vector<tarno::Run>{}), paragraph("b")})).text(),
        QStringLiteral("a\n\nb"));
}

TEST(RenderingTest, PicturesAreLazyObjectsSizedOnceAndNotDecoded)
{
    struct Case
    {
        double width;
        double height;
        QSizeF display;
    };
    // 1000 by 400 is halved to 500 by 200, which keeps its proportions. 0 by 0 gets the fallback
    // of 200 by 150, and 300 by 100 fits and stays as it is.
    for (const Case& c : {Case{1000, 400, {500, 200}}, Case{0, 0, {200, 150}}, Case{300, 100, {300, 100}}}) {
        SCOPED_TRACE(c.width);
        // Three bytes that form no picture are enough, because rendering takes the size from the
        // model and carries the bytes along unread.
        const ImageRun image = ImageRun::withData(Bytes{1, 2, 3}, c.width, c.height);
        const auto document = render({paragraph({image, textRun("after")}, listStyle(LT::bullet))});
        const QTextBlock block = document->firstBlock();
        const QTextCharFormat format = firstCharacterFormat(block);
        ASSERT_TRUE(isPicture(format));
        EXPECT_EQ(objectSize(format), c.display);
        EXPECT_EQ(imageRunOf(format)->imageData, image.imageData);
        // The list's keys are readable at the picture; its marker stands before the first text.
        EXPECT_EQ(paragraphString(block, TextKeys::tarnoListType), QStringLiteral("bullet:0"));
        EXPECT_EQ(block.text(), QString(QChar::ObjectReplacementCharacter) + QString::fromUtf8("•\tafter"));
        // The handler registered with the layout draws the picture and knows its loading state.
        // The cast gives null if nothing, or another type, is registered, hence the ASSERT before
        // its use.
        auto* handler = dynamic_cast<LazyImageAttachmentCell*>(
            document->documentLayout()->handlerForObject(TextObjects::lazyImage));
        ASSERT_NE(handler, nullptr);
        EXPECT_FALSE(handler->isLoaded(format));
        // An attempt to decode these bytes would have failed, so both checks being false shows
        // that none was made.
        EXPECT_FALSE(handler->hasFailed(format));
    }
}

TEST(RenderingTest, FootnoteMarkersAreNumberedByFirstReference)
{
    // Ids are names, not numbers to show. "7" comes first and becomes 1, "3" becomes 2, and the
    // second "7" repeats 1, so the text reads a, 1, b, 2, 1.
    RichDocument model({paragraph({textRun("a"), FootnoteReference{"7"}, textRun("b"), FootnoteReference{"3"},
                                   FootnoteReference{"7"}})});
    model.footnotes["7"] = {paragraph("first part"), paragraph("second part")};
    model.footnotes["3"] = {paragraph("three")};
    model.footnotes["9"] = {paragraph("never referenced")};
    const auto document = TarnoDocument::attributedString(model);
    EXPECT_EQ(document->firstBlock().text(), QStringLiteral("a1b21"));

    std::vector<std::pair<int, QString>> markers;
    // The last two markers stand side by side but carry different ids, so they stay separate
    // fragments and can be collected one by one.
    for (auto it = document->firstBlock().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (auto id = intValue(format, TextKeys::footnoteId)) {
            markers.emplace_back(*id, stringValue(format, TextKeys::footnoteText).value_or(QString()));
            EXPECT_GT(format.baselineOffset(), 0);
            // Smaller than the 12 points of the body and, by the offset above, raised from the
            // baseline.
            EXPECT_EQ(format.fontPointSize(), 9);
        }
    }
    // The paragraphs of a note are joined with a line end, and a repeated marker carries the whole
    // text again.
    const std::vector<std::pair<int, QString>> expected{
        {1, "first part\nsecond part"}, {2, "three"}, {1, "first part\nsecond part"}};
    EXPECT_EQ(markers, expected);
    // A note without a reference has no place in the text, so it is reported under its model id
    // and not under a shown number.
    EXPECT_EQ(unplacedFootnoteIds(*document), QStringList{"9"});
}

TEST(RenderingTest, CommentsAnchorOnTheModelParagraphTheyName)
{
    struct Case
    {
        const char* name;
        int paragraphIndex;
        int rangeLength;
        QString expectedCommented; // the characters that carry the comment
    };
    // Indexes count body paragraphs and leave out the table: "first" is 0, "second" 1, "third" 2,
    // the empty one 3 and "last" 4. A length of 0 covers the whole paragraph. 42 is pulled back to
    // the last paragraph and -5 up to the first, while an empty paragraph has no character to
    // carry the comment.
    const Case cases[] = {
        {"second paragraph, tables skipped", 1, 0, "second"},
        {"range shorter than the paragraph", 1, 3, "sec"},
        {"beyond the last paragraph", 42, 0, "third"},
        {"negative index", -5, 0, "first"},
        {"empty paragraph is not placed", 3, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichDocument model({paragraph("first"), DocTable{{TableRow{{cell("cell")}}}, true},
                            paragraph("second"), paragraph("third"), paragraph(std::vector<tarno::Run>{}),
                            paragraph("last")});
        // Chosen by the start of the case's name, so renaming that case changes its model. The
        // four blocks kept are "first", the table, "second" and "third".
        if (QString::fromLatin1(c.name).startsWith("beyond"))
            model.blocks.resize(4); // "third" is the last paragraph
        model.comments.push_back(
            {"C1", "Ann", "2024-01-02T03:04:05Z", "note", c.paragraphIndex, 0, c.rangeLength});
        const auto document = TarnoDocument::attributedString(model);
        QString commented;
        // Stepping from block to block also goes through table cells, so a comment placed on
        // "cell" by mistake would show up in the collected text.
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (stringValue(format, TextKeys::comment) == QStringLiteral("note")) {
                    commented += it.fragment().text();
                    EXPECT_EQ(stringValue(format, TextKeys::commentId), QStringLiteral("C1"));
                    EXPECT_EQ(stringValue(format, TextKeys::commentAuthor), QStringLiteral("Ann"));
                }
            }
        }
        EXPECT_EQ(commented, c.expectedCommented);
        // A comment is either on some text or listed as unplaced, not both and not neither.
        EXPECT_EQ(unplacedCommentIds(*document).isEmpty(), !c.expectedCommented.isEmpty());
    }
}

TEST(RenderingTest, TableColumnWidthsFromTheFirstRow)
{
    struct Case
    {
        const char* name;
        std::vector<std::optional<double>> widths;
        QTextLength::Type type;
        std::vector<double> lengths; // percent, or points for fixed columns
    };
    // Stated widths are kept in points on the 468-point text width of the
    // default page: too wide scales down, no column below 36 points.
    const Case cases[] = {
        {"no widths", {std::nullopt, std::nullopt}, QTextLength::PercentageLength, {50, 50}},
        {"half and half", {234.0, 234.0}, QTextLength::FixedLength, {234, 234}},
        {"too wide, scaled to fit", {468.0, 468.0}, QTextLength::FixedLength, {234, 234}},
        {"quarter and the rest", {117.0, std::nullopt}, QTextLength::FixedLength, {117, 351}},
        {"the rest below the minimum", {460.0, std::nullopt}, QTextLength::FixedLength, {432, 36}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableRow row;
        for (const auto& width : c.widths) {
            TableCell tableCell = cell("x");
            tableCell.width = width;
            row.cells.push_back(tableCell);
        }
        const auto document = render({DocTable{{row, row}, true}});
        QTextTable* table = firstTable(*document);
        ASSERT_NE(table, nullptr);
        const auto constraints = table->format().columnWidthConstraints();
        // The loop below indexes the constraints by the expected lengths, so a difference in count
        // has to stop the test here.
        ASSERT_EQ(constraints.size(), qsizetype(c.lengths.size()));
        for (std::size_t i = 0; i < c.lengths.size(); ++i) {
            EXPECT_EQ(constraints[qsizetype(i)].type(), c.type);
            EXPECT_NEAR(constraints[qsizetype(i)].rawValue(), c.lengths[i], 0.01);
        }
    }
}

TEST(RenderingTest, TableMergesSpansBackgroundsAndCellContent)
{
    TableCell restart = cell("tall");
    restart.verticalMerge = TableCell::VerticalMerge::restart;
    TableCell continues;
    continues.verticalMerge = TableCell::VerticalMerge::continues;
    TableCell wide = cell("wide");
    wide.columnSpan = 2;
    TableCell zeroSpan = cell("zero");
    zeroSpan.columnSpan = 0; // clamped to 1
    TableCell dark = cell("dark");
    dark.backgroundColor = "1F3864";
    TableCell pale = cell("pale");
    pale.backgroundColor = "FFF2CC";
    TableCell rich;
    rich.paragraphs.push_back(
        paragraph({textRun("pic"), ImageRun::withData(Bytes{9}, 10, 10), Tab{}, FootnoteReference{"1"}}));
    // The first row has two cells but fills three columns, as "wide" covers two. In the rows
    // below, the continuing cell takes column 0, so "zero" and "pale" stand in column 1 and "dark"
    // and "rich" in column 2.
    DocTable model{
        {TableRow{{restart, wide}}, TableRow{{continues, zeroSpan, dark}}, TableRow{{continues, pale, rich}}},
        false};
    const auto document = render({paragraph("before"), model});
    QTextTable* table = firstTable(*document);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 3);
    EXPECT_EQ(table->format().border(), 0);
    EXPECT_EQ(table->cellAt(0, 0).rowSpan(), 3);
    EXPECT_EQ(table->cellAt(0, 1).columnSpan(), 2);
    EXPECT_EQ(table->cellAt(1, 1).firstCursorPosition().block().text(), QStringLiteral("zero"));

    const QTextTableCell darkCell = table->cellAt(1, 2);
    EXPECT_EQ(darkCell.format().background().color(), QColor(0x1F, 0x38, 0x64));
    // No run here states a colour. On the dark fill the text is written white to stay readable; on
    // the pale one no colour is set and the palette decides.
    EXPECT_EQ(firstCharacterFormat(darkCell.firstCursorPosition().block()).foreground().color(),
              QColor(Qt::white));
    const QTextTableCell paleCell = table->cellAt(2, 1);
    EXPECT_FALSE(firstCharacterFormat(paleCell.firstCursorPosition().block())
                     .hasProperty(QTextFormat::ForegroundBrush));

    // Pictures, tabs and footnote markers in cells go through the body's run path.
    const QString richText = table->cellAt(2, 2).firstCursorPosition().block().text();
    // The model has no text for footnote "1", since render() passes blocks alone, yet the marker
    // still gets its number.
    EXPECT_EQ(richText,
              QStringLiteral("pic") + QChar(QChar::ObjectReplacementCharacter) + QStringLiteral("\t1"));
    // No empty paragraph after a table that ends the document.
    EXPECT_EQ(CanonicalText(*document).paragraphCount(), 1 + 6);
}

TEST(RenderingTest, HeaderAndFooterTexts)
{
    CharacterStyle bold;
    bold.isBold = true;
    bold.fontSize = 11;
    bold.color = "FF0000";
    ParagraphStyle centred;
    centred.alignment = ParagraphStyle::TextAlignment::center;
    ParagraphStyle indentedWithStop;
    indentedWithStop.indent = 36;
    // The stop is given from the edge of the text area, 36 points to the left of where this
    // paragraph's indent puts its own edge.
    indentedWithStop.tabStops = {{400, TabStop::Alignment::right, TabStop::Leader::dot}};
    const auto document = TarnoDocument::hfAttributedString(
        {paragraph({textRun("Title", bold), Tab{}, textRun("{page}"), ImageRun::withData(Bytes{1}, 5, 5)},
                   centred),
         paragraph("second", indentedWithStop)});
    // The picture stays in the zone, drawn as the body draws one.
    EXPECT_EQ(CanonicalText(*document).text(), QStringLiteral("Title\t{page}") +
                                                   QChar(QChar::ObjectReplacementCharacter) +
                                                   QStringLiteral("\nsecond"));
    const QTextBlock first = document->firstBlock();
    EXPECT_EQ(first.blockFormat().alignment(), Qt::AlignHCenter);
    // Without stops of its own a paragraph gets the band's when drawn.
    EXPECT_TRUE(first.blockFormat().tabPositions().isEmpty());
    const QTextCharFormat format = firstCharacterFormat(first);
    EXPECT_EQ(format.fontPointSize(), 11);
    EXPECT_EQ(format.fontWeight(), QFont::Bold);
    EXPECT_EQ(format.foreground().color(), QColor(Qt::red));
    // The file's indents and stops are kept; Qt measures stops from the indent.
    const QTextBlockFormat second = first.next().blockFormat();
    // Without a size of its own, header and footer text gets 9 points, not the body's 12.
    EXPECT_EQ(firstCharacterFormat(first.next()).fontPointSize(), 9);
    EXPECT_EQ(second.leftMargin(), 36);
    ASSERT_EQ(second.tabPositions().size(), 1);
    // 400 - 36 = 364. The key below keeps the file's 400 and also the dot leader, which Qt's own
    // tab type has no field for.
    EXPECT_EQ(second.tabPositions()[0].position, 364);
    EXPECT_EQ(second.tabPositions()[0].type, QTextOption::RightTab);
    EXPECT_EQ(stringValue(second, TextKeys::tabStops), QStringLiteral("400:right:dot"));
    // An empty zone still gives a document, so the result can be dereferenced.
    EXPECT_EQ(CanonicalText(*TarnoDocument::hfAttributedString({})).text(), QString());
}

TEST(RenderingTest, HeaderTablesKeepVerticalMergesAndNestedTables)
{
    TableCell top{{paragraph("logo")}};
    top.verticalMerge = TableCell::VerticalMerge::restart;
    TableCell below{{paragraph("")}};
    below.verticalMerge = TableCell::VerticalMerge::continues;
    TableCell outer{{paragraph("outer")}};
    outer.nestedTables.push_back({0, DocTable{{TableRow{{TableCell{{paragraph("inner")}}}}}}});
    DocTable table;
    table.rows = {TableRow{{top, TableCell{{paragraph("title")}}}}, TableRow{{below, outer}}};
    const auto document = TarnoDocument::hfAttributedString({table});
    QTextTable* written = nullptr;
    // Keeps the first table among the root's direct children. The nested one isn't among them, as
    // it belongs to the outer table's frame.
    for (QTextFrame* frame : document->rootFrame()->childFrames())
        written = written ? written : qobject_cast<QTextTable*>(frame);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->cellAt(0, 0).rowSpan(), 2);
    // Column 0 of this row is covered by the merged "logo" cell, so "outer" is found at column 1.
    const QTextTableCell cell = written->cellAt(1, 1);
    bool nested = false;
    // The table's child frames may come from different cells. Comparing positions shows which cell
    // holds the nested table: it must begin and end within the range of "outer".
    for (QTextFrame* frame : written->childFrames())
        nested =
            nested || (qobject_cast<QTextTable*>(frame) && frame->firstPosition() >= cell.firstPosition() &&
                       frame->lastPosition() <= cell.lastPosition());
    EXPECT_TRUE(nested);
    EXPECT_TRUE(CanonicalText(*document).text().contains(QStringLiteral("inner")));
}
