// Lists made, renumbered, indented and removed by the list helper and the
// list and indent commands, and what saving makes of them.

#include "CommandTestSupport.h"
#include "Commands/ListHelper.h"
#include "Commands/RichTextCommands.h"
#include "Document/DocumentRoundtrip.h"
#include "Document/Markdown/MarkdownWriter.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/TextAttributes.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/ODTParser.h"
#include "TarnoEngine/ODTWriter.h"

#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace tarno::test {
namespace {

namespace C = RichTextCommands;
namespace L = ListHelper;

// Returns the text of each block. List markers are part of that text, so a numbered item reads
// "1.\tone".
QStringList paragraphs(QTextDocument* text)
{
    QStringList lines;
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        lines << block.text();
    }
    return lines;
}

// Paragraphs count from 0; an index past the end gives an invalid block.
QTextBlock blockAt(QTextDocument* text, int index)
{
    return text->findBlockByNumber(index);
}

// Turns an offset in a paragraph into a document position. The marker counts too: in "2.\ttwo"
// offset 3 is the "t". Positions go stale once a marker before them changes length, so the tests
// ask again after each command.
int positionOf(QTextDocument* text, int paragraph, int offset = 0)
{
    return blockAt(text, paragraph).position() + offset;
}

TEST(ListHelper, LabelsAndMarkers)
{
    // Labels count from 1, so 0 has no letter and gives a question mark.
    EXPECT_EQ(L::alphaLabel(0, false), "?");
    EXPECT_EQ(L::alphaLabel(27, true), "AA");
    // The letters work like digits 1 to 26 without a zero: 52 is 1 * 26 + 26, hence "az", and 703
    // is 27 * 26 + 1, hence "aa" followed by "a".
    EXPECT_EQ(L::alphaLabel(52, false), "az");
    EXPECT_EQ(L::alphaLabel(703, false), "aaa");
    EXPECT_EQ(L::romanNumeral(1994, true), "MCMXCIV");
    EXPECT_EQ(L::romanNumeral(4, false), "iv");
    EXPECT_EQ(L::romanNumeral(0, true), "");
    EXPECT_EQ(L::numberedMarker(QStringLiteral("{lower-roman}"), 4), "iv.");
    EXPECT_EQ(L::numberedMarker(QStringLiteral("{upper-alpha}"), 0), "?.");
    // A format that is no numbering falls back to plain decimal numbers.
    EXPECT_EQ(L::numberedMarker(QStringLiteral("{disc}"), 3), "3.");
    EXPECT_EQ(L::bulletMarker(QStringLiteral("{square}")), "\u25A0");
    // A bullet format without a sign of its own gets the same round bullet as "{disc}".
    EXPECT_EQ(L::bulletMarker(QStringLiteral("{circle}")), "\u2022");
}

TEST(ListHelper, RecognisesMarkers)
{
    using Ctx = L::MarkerContext;
    struct Case
    {
        QString text;
        Ctx context;
        // Holds the marker alone, without a line break before it or the TAB or space after it;
        // nullopt means the text has no marker.
        std::optional<QString> marker;
    };
    // In any text a number or a word closed by a full stop or bracket passes for a marker even
    // without a TAB, which is why "Note." counts. Callers that rewrite markers therefore need the
    // TAB as further proof.
    const Case cases[] = {
        {QStringLiteral("12) milk"), Ctx::anyText, QStringLiteral("12)")},
        {QStringLiteral("\n\u2022\tmilk"), Ctx::anyText, QStringLiteral("\u2022")},
        {QStringLiteral("Note. Call back"), Ctx::anyText, QStringLiteral("Note.")},
        {QStringLiteral("plain text"), Ctx::anyText, std::nullopt},
        // The level bullets count only in a list, followed by a TAB.
        {QStringLiteral("\u25E6\tmilk"), Ctx::anyText, std::nullopt},
        {QStringLiteral("\u25E6\tmilk"), Ctx::listParagraph, QStringLiteral("\u25E6")},
        {QStringLiteral("\u25AA\tmilk"), Ctx::listParagraph, QStringLiteral("\u25AA")},
        {QStringLiteral("\u25E6 milk"), Ctx::listParagraph, std::nullopt},
        {QStringLiteral("\u2713\tdone"), Ctx::listParagraph, QStringLiteral("\u2713")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(L::extractMarkerPrefix(c.text, c.context), c.marker);
    }
}

TEST(ListCommands, NumberedListOverThreeParagraphs)
{
    EditorWindow window(textOf(QStringLiteral("one\ntwo\nthree").replace(u'\n', QChar::ParagraphSeparator)));
    QTextDocument* text = window.text();
    // The selection runs from inside "one" to inside "three". Paragraphs that are only partly
    // selected still become items as a whole.
    window.host.setCursor(positionOf(text, 2, 2), 1);
    C::setListStyle(QStringLiteral("{decimal}"));

    EXPECT_EQ(paragraphs(text), QStringList({"1.\tone", "2.\ttwo", "3.\tthree"}));
    const QTextBlockFormat format = blockAt(text, 1).blockFormat();
    EXPECT_EQ(format.leftMargin(), 36);
    // The margin is 36 and the first line starts at 0, so the text indent is -36. The marker hangs
    // at the left edge and the tab stop at 36 brings the item's text level with its wrapped lines.
    EXPECT_EQ(format.leftMargin() + format.textIndent(), 0);
    ASSERT_EQ(format.tabPositions().size(), 1);
    EXPECT_EQ(format.tabPositions().first().position, 36);
    // The number after the colon is the nesting level, 0 for the outermost.
    EXPECT_EQ(paragraphString(blockAt(text, 1), TextKeys::tarnoListType), "numbered:0");

    // One undo step gives the plain paragraphs back.
    text->undo();
    EXPECT_EQ(paragraphs(text), QStringList({"one", "two", "three"}));
    // Brings the list back, since the next steps need the numbers in place.
    text->redo();

    // A bullet format replaces the numbers without renumbering.
    window.host.setCursor(positionOf(text, 2, 3), 1);
    // The old "1.\t" has to be replaced and not kept as text, or the item would read as a bullet
    // followed by "1.\tone".
    C::setListStyle(QStringLiteral("{disc}"));
    EXPECT_EQ(paragraphs(text), QStringList({"\u2022\tone", "\u2022\ttwo", "\u2022\tthree"}));

    // Without a format the markers, indents and tab stops go.
    window.host.setCursor(positionOf(text, 2, 3), 1);
    C::setListStyle(std::nullopt);
    EXPECT_EQ(paragraphs(text), QStringList({"one", "two", "three"}));
    EXPECT_FALSE(L::listFormat(blockAt(text, 0)));
    EXPECT_EQ(blockAt(text, 0).blockFormat().leftMargin(), 0);
    EXPECT_TRUE(blockAt(text, 0).blockFormat().tabPositions().isEmpty());
    // The property is removed altogether, so asking for it gives no value.
    EXPECT_FALSE(paragraphString(blockAt(text, 0), TextKeys::tarnoListType));
}

TEST(ListCommands, AMarkerWithoutTabIsText)
{
    EditorWindow window(textOf(QStringLiteral("3.14 is pi")));
    window.host.setCursor(2);
    C::setListStyle(QStringLiteral("{decimal}"));
    // "3." looks like a marker but no TAB follows it, so it stays. Dropping it would cut the text
    // down to "14 is pi".
    EXPECT_EQ(paragraphs(window.text()), QStringList({"1.\t3.14 is pi"}));
}

TEST(ListCommands, RenumberingRewritesOnlyTabbedMarkersOfTheRun)
{
    // Items whose markers read "1." three times, one of them with its marker
    // typed over ("Hello."): the others are numbered, "Hello." stays, and a
    // paragraph of another list ends the run.
    EditorWindow window(textOf(QStringLiteral("a\nb\nc\nd\ne").replace(u'\n', QChar::ParagraphSeparator)));
    QTextDocument* text = window.text();
    // Selects "a" to "d", which become items 1 to 4. The last paragraph then gets its own list in
    // letters.
    window.host.setCursor(positionOf(text, 3, 1), 0);
    C::setListStyle(QStringLiteral("{decimal}"));
    window.host.setCursor(positionOf(text, 4, 1));
    C::setListStyle(QStringLiteral("{lower-alpha}"));
    QTextCursor edit(text);
    // Only the two characters of the marker are overwritten. The TAB behind them stays, and that
    // is what lets renumbering recognise them.
    for (int k : {0, 1, 3}) {
        edit.setPosition(positionOf(text, k));
        edit.setPosition(positionOf(text, k, k == 0 ? 2 : 2), QTextCursor::KeepAnchor);
        edit.insertText(QStringLiteral("1."));
    }
    edit.setPosition(positionOf(text, 2));
    // Three characters, so the TAB goes together with "3." and the paragraph keeps its list format
    // but no longer a marker that can be rewritten.
    edit.setPosition(positionOf(text, 2, 3), QTextCursor::KeepAnchor);
    edit.insertText(QStringLiteral("Hello. "));
    ASSERT_EQ(paragraphs(text), QStringList({"1.\ta", "1.\tb", "Hello. c", "1.\td", "a.\te"}));

    // Any position in the run will do: starting from the second item also numbers the first.
    // "Hello. c" is left alone but still uses up number 3, so "d" becomes 4.
    L::renumberList(edit, positionOf(text, 1));
    EXPECT_EQ(paragraphs(text), QStringList({"1.\ta", "2.\tb", "Hello. c", "4.\td", "a.\te"}));
    // Asked from the paragraph behind the run, the count covers its four items, including the one
    // without a marker.
    EXPECT_EQ(L::countListItems(text, positionOf(text, 4, 1), QStringLiteral("{decimal}")), 4);
}

TEST(ListCommands, ARunGrowingPastNineNumbersEachItemOnce)
{
    QString plain;
    for (int k = 0; k < 11; ++k) {
        plain += (k ? QString(QChar::ParagraphSeparator) : QString()) + QStringLiteral("item");
    }
    EditorWindow window(textOf(plain));
    QTextDocument* text = window.text();
    // Numbers the first nine items only, so that the run crosses from one digit to two when the
    // remaining two join it.
    window.host.setCursor(positionOf(text, 8, 1), 0);
    C::setListStyle(QStringLiteral("{decimal}"));
    ASSERT_EQ(blockAt(text, 8).text(), "9.\titem");
    window.host.setCursor(positionOf(text, 10, 1), positionOf(text, 9));
    C::setListStyle(QStringLiteral("{decimal}"));
    // Each call numbers its own paragraphs; a renumbering joins them.
    QTextCursor edit(text);
    // A marker that grows to two digits makes its paragraph one character longer and moves all
    // later positions. An item must still be found and numbered once after the one before it has
    // grown.
    L::renumberList(edit, positionOf(text, 10));
    EXPECT_EQ(blockAt(text, 9).text(), "10.\titem");
    EXPECT_EQ(blockAt(text, 10).text(), "11.\titem");
}

TEST(ListCommands, StartNumberInANumberedListOnly)
{
    EditorWindow window(textOf(QStringLiteral("a\nb\nc").replace(u'\n', QChar::ParagraphSeparator)));
    QTextDocument* text = window.text();
    window.host.setCursor(positionOf(text, 1, 1), 0);
    C::setListStyle(QStringLiteral("{decimal}"));
    window.host.setCursor(positionOf(text, 2, 1));
    C::setListStyle(QStringLiteral("{disc}"));

    window.host.setCursor(positionOf(text, 1, 3));
    // The caret is in the second item, yet the number goes to the first item of the run: "a"
    // becomes 5 and "b" follows with 6. The bullet behind them is not part of the run.
    C::setListStartingNumber(5);
    EXPECT_EQ(paragraphs(text), QStringList({"5.\ta", "6.\tb", "\u2022\tc"}));
    text->undo();
    EXPECT_EQ(paragraphs(text), QStringList({"1.\ta", "2.\tb", "\u2022\tc"}));

    // The caret is now in the bullet item. Bullets have no start number, so the command leaves the
    // numbered list above untouched as well.
    window.host.setCursor(positionOf(text, 2, 3));
    C::setListStartingNumber(5);
    EXPECT_EQ(paragraphs(text), QStringList({"1.\ta", "2.\tb", "\u2022\tc"}));
}

TEST(ListCommands, RemoveListKeepsTabStopsAndTextWithoutTab)
{
    EditorWindow window(textOf(QStringLiteral("Milk\nTea").replace(u'\n', QChar::ParagraphSeparator)));
    QTextDocument* text = window.text();
    window.host.setCursor(positionOf(text, 1, 1), 0);
    C::setListStyle(QStringLiteral("{decimal}"));
    // A marker whose TAB was deleted stays as text; the list goes anyway.
    QTextCursor edit(text);
    // Offset 2 is the TAB in "2.\tTea"; deleting it leaves "2.Tea".
    edit.setPosition(positionOf(text, 1, 2));
    edit.deleteChar();
    window.host.setCursor(positionOf(text, 1, 1), 0);
    C::removeList();
    // The first marker still has its TAB and goes; the second has none and can no longer be told
    // from typed text.
    EXPECT_EQ(paragraphs(text), QStringList({"Milk", "2.Tea"}));
    for (int k : {0, 1}) {
        const QTextBlockFormat format = blockAt(text, k).blockFormat();
        EXPECT_FALSE(L::listFormat(blockAt(text, k)));
        EXPECT_EQ(format.leftMargin(), 0);
        EXPECT_EQ(format.textIndent(), 0);
        // Removing a list keeps the tab stop, unlike setting the list style to nullopt, which
        // clears it.
        EXPECT_EQ(format.tabPositions().size(), 1);
    }
}

TEST(IndentCommands, LevelsMarkersAndClamping)
{
    EditorWindow window(
        textOf(QStringLiteral("plain\nitem\nbullet").replace(u'\n', QChar::ParagraphSeparator)));
    QTextDocument* text = window.text();
    window.host.setCursor(positionOf(text, 0, 1));
    // Each step moves the paragraph by 36.
    C::increaseIndent();
    EXPECT_EQ(blockAt(text, 0).blockFormat().leftMargin(), 36);
    C::increaseIndent();
    const QTextBlockFormat twice = blockAt(text, 0).blockFormat();
    EXPECT_EQ(twice.leftMargin(), 72);
    // A plain paragraph has no hanging marker, so its first line moves along with the margin, and
    // so does the tab stop.
    EXPECT_EQ(twice.leftMargin() + twice.textIndent(), 72);
    EXPECT_EQ(twice.tabPositions().first().position, 72);
    text->undo();
    EXPECT_EQ(blockAt(text, 0).blockFormat().leftMargin(), 36);

    // A numbered item cycles 1. a. i. 1.; the list itself stays decimal.
    window.host.setCursor(positionOf(text, 1, 1));
    C::setListStyle(QStringLiteral("{decimal}"));
    QStringList markers;
    // The marker follows the level in a cycle of three: letters at level 1, roman numerals at
    // level 2 and decimal numbers again at level 3.
    for (int k = 0; k < 3; ++k) {
        C::increaseIndent();
        // Takes the part before the TAB, which is the marker.
        markers << blockAt(text, 1).text().section(u'\t', 0, 0);
    }
    EXPECT_EQ(markers, QStringList({"a.", "i.", "1."}));
    // The nested marker comes from the level and is not stored as a new format; the stored format
    // is still decimal after three steps.
    EXPECT_EQ(L::listFormat(blockAt(text, 1)), "{decimal}");
    EXPECT_EQ(paragraphString(blockAt(text, 1), TextKeys::tarnoListType), "numbered:3");

    window.host.setCursor(positionOf(text, 2, 1));
    C::setListStyle(QStringLiteral("{disc}"));
    C::increaseIndent();
    // Bullets change with the level too: a hollow one at level 1, a small square at level 2, and
    // the round one again after two steps back.
    EXPECT_EQ(blockAt(text, 2).text(), "\u25E6\tbullet");
    C::increaseIndent();
    EXPECT_EQ(blockAt(text, 2).text(), "\u25AA\tbullet");
    C::decreaseIndent();
    C::decreaseIndent();
    EXPECT_EQ(blockAt(text, 2).text(), "\u2022\tbullet");
    // At the first level the marker and the list stay; the indent goes to 0.
    C::decreaseIndent();
    EXPECT_EQ(blockAt(text, 2).text(), "\u2022\tbullet");
    // The first level has a margin of 36, so one more step back leaves 0, while the paragraph
    // remains a list item.
    EXPECT_EQ(blockAt(text, 2).blockFormat().leftMargin(), 0);
    EXPECT_TRUE(L::listFormat(blockAt(text, 2)));
}

TEST(IndentCommands, NestedItemsCountOnTheirOwnLevel)
{
    EditorWindow window(textOf(QStringLiteral("a\nb\nc\nd").replace(u'\n', QChar::ParagraphSeparator)));
    QTextDocument* text = window.text();
    window.host.setCursor(positionOf(text, 3, 1), 0);
    C::setListStyle(QStringLiteral("{decimal}"));
    // Selects from the start of "b" into "c", so both move to level 1.
    window.host.setCursor(positionOf(text, 2, 1), positionOf(text, 1));
    C::increaseIndent();
    // The nested items count from "a." on their own level. "d" goes on from "a" as 2, because the
    // items between them do not count on the outer level.
    EXPECT_EQ(paragraphs(text), QStringList({"1.\ta", "a.\tb", "b.\tc", "2.\td"}));
}

TEST(IndentCommands, ANestedItemsTextStartsAtItsLevelsIndentOnEveryLine)
{
    EditorWindow window(
        textOf(QStringLiteral("a\nan item long enough to wrap onto a second line of the page, "
                              "which is where its text shows where the level's indent lies")
                   .replace(u'\n', QChar::ParagraphSeparator)));
    QTextDocument* text = window.text();
    window.host.setCursor(positionOf(text, 1, 1), 0);
    C::setListStyle(QStringLiteral("{decimal}"));
    for (int level = 1; level <= 2; ++level) {
        SCOPED_TRACE(level);
        window.host.setCursor(positionOf(text, 1, 4));
        C::increaseIndent();
        EditorHost::turns(2);
        const QTextBlock item = blockAt(text, 1);
        QTextLayout* layout = item.layout();
        // The check below reads the second line, so the item has to wrap.
        ASSERT_GE(layout->lineCount(), 2);
        const int afterTab = int(item.text().indexOf(QLatin1Char('\t'))) + 1;
        const QTextLine first = layout->lineAt(0);
        // The first line's text begins behind the TAB, the second line's at the left margin. They
        // meet only if the tab stop moves with the margin at each level; 1 allows for rounding.
        EXPECT_NEAR(first.cursorToX(afterTab), layout->lineAt(1).x(), 1);
    }
}

TEST(IndentCommands, DecreaseClampsEachIndentOnItsOwn)
{
    auto text = textOf(QStringLiteral("x"));
    QTextCursor cursor(text.get());
    QTextBlockFormat format;
    format.setLeftMargin(20);
    format.setTextIndent(30); // first line at 50
    cursor.setBlockFormat(format);
    EditorWindow window(text);
    window.host.setCursor(1);
    // Each indent loses 36 separately. The margin goes from 20 to 0, since it cannot go below, and
    // the first line from 50 to 14. Moving both by the 20 the margin had left would put the first
    // line at 30.
    C::decreaseIndent();
    const QTextBlockFormat after = blockAt(window.text(), 0).blockFormat();
    EXPECT_EQ(after.leftMargin(), 0);
    EXPECT_EQ(after.leftMargin() + after.textIndent(), 14);
    EXPECT_TRUE(after.tabPositions().isEmpty());
}

TEST(ListCommands, ListsSaveToDocxWithoutMarkers)
{
    EditorWindow window(textOf(
        QStringLiteral("one\ntwo\nalpha\nbeta\ndot\nnested").replace(u'\n', QChar::ParagraphSeparator)));
    QTextDocument* text = window.text();
    window.host.setCursor(positionOf(text, 1, 1), 0);
    C::setListStyle(QStringLiteral("{decimal}"));
    // Only "two" moves in, so it shows a letter although its list is decimal.
    window.host.setCursor(positionOf(text, 1, 1));
    C::increaseIndent();
    ASSERT_EQ(blockAt(text, 1).text(), "a.\ttwo");
    window.host.setCursor(positionOf(text, 3, 1), positionOf(text, 2));
    C::setListStyle(QStringLiteral("{lower-alpha}"));
    window.host.setCursor(positionOf(text, 5, 1), positionOf(text, 4));
    C::setListStyle(QStringLiteral("{disc}"));
    window.host.setCursor(positionOf(text, 5, 1));
    C::increaseIndent();
    ASSERT_EQ(blockAt(text, 5).text(), "\u25E6\tnested");

    // Markdown writes each item once, with its own list's syntax.
    EXPECT_EQ(MarkdownWriter::write(*window.host.documentText).count(QLatin1Char('\t')), 0);
    // The nested item is indented by two spaces and written as "1.", because Markdown has no
    // lettered lists.
    EXPECT_TRUE(MarkdownWriter::write(*window.host.documentText).contains(QStringLiteral("  1. two")));

    // Writes the document to DOCX bytes and reads them back, so the checks below see what a
    // reopened file holds.
    const RichDocument reopened = DocxParser::parse(
        DocxParser::writeToData(DocumentRoundtrip::richDocument(*window.host.documentText)));
    using T = ParagraphStyle::ListType;
    struct Expected
    {
        std::string text;
        T type;
        int level;
    };
    // "two" comes back as lower alpha at level 1: the file keeps the kind of marker the level
    // showed and not the decimal format of the outer list. "alpha" has the same type at level 0.
    const Expected expected[] = {{"one", T::numbered, 0},     {"two", T::lowerAlpha, 1},
                                 {"alpha", T::lowerAlpha, 0}, {"beta", T::lowerAlpha, 0},
                                 {"dot", T::bullet, 0},       {"nested", T::bullet, 1}};
    std::vector<const Paragraph*> body;
    for (const auto& block : reopened.blocks) {
        // Blocks of other kinds are skipped; the size check below then ensures that each index has
        // an expected entry.
        if (const auto* paragraph = std::get_if<Paragraph>(&block)) {
            body.push_back(paragraph);
        }
    }
    ASSERT_EQ(body.size(), std::size(expected));
    for (std::size_t k = 0; k < body.size(); ++k) {
        SCOPED_TRACE(expected[k].text);
        // A paragraph may be split into several runs, so their text is joined before comparing. A
        // marker written as text would show up here.
        std::string runs;
        for (const tarno::Run& run : body[k]->runs) {
            if (const auto* textRun = std::get_if<TextRun>(&run)) {
                runs += textRun->text;
            }
        }
        EXPECT_EQ(runs, expected[k].text);
        EXPECT_EQ(body[k]->style.listType, expected[k].type);
        EXPECT_EQ(body[k]->style.listLevel, expected[k].level);
    }
}

TEST(ListCommands, NestedLevelsReopenFromDocxInTheirOwnFormatsUnderTheirItem)
{
    EditorWindow window(
        textOf(QStringLiteral("one\ntwo\ndeep\nthree\nfour").replace(u'\n', QChar::ParagraphSeparator)));
    QTextDocument* text = window.text();
    window.host.setCursor(positionOf(text, 4, 1), 0);
    C::setListStyle(QStringLiteral("{decimal}"));
    // Indents "two", "deep" and "four" by one level; "deep" gets its second level after the loop.
    for (const int k : {1, 2, 4}) {
        window.host.setCursor(positionOf(text, k, 1));
        C::increaseIndent();
    }
    window.host.setCursor(positionOf(text, 2, 1));
    C::increaseIndent();
    const QStringList made = {"1.\tone", "a.\ttwo", "i.\tdeep", "2.\tthree", "a.\tfour"};
    ASSERT_EQ(paragraphs(text), made);

    // Each cycle saves what the last one opened: the nested levels keep
    // their letters and numerals, and the second "a." starts again under
    // its own item rather than counting on to "b.".
    const QStringList shown = {"1.\tone", "a.\ttwo", "i.\tdeep", "2.\tthree", "a.\tfour"};
    std::unique_ptr<QTextDocument> current;
    // Does not own the document: it points first at the window's own and later at the one held by
    // the unique_ptr above.
    const QTextDocument* saved = window.host.documentText.get();
    // The second cycle saves a document that was itself read from DOCX, which catches anything the
    // first reading lost without showing it.
    for (int cycle = 1; cycle <= 2; ++cycle) {
        SCOPED_TRACE(cycle);
        // In the second cycle the saved pointer refers to the document this variable still owns.
        // The right side is finished before the assignment frees it, so it is read while still
        // alive.
        current = TarnoDocument::attributedString(
            DocxParser::parse(DocxParser::writeToData(DocumentRoundtrip::richDocument(*saved))));
        EXPECT_EQ(paragraphs(current.get()), shown);
        // The document saved before has just been freed, so the pointer must move to the new one
        // before the next cycle.
        saved = current.get();
    }
}

TEST(ListCommands, EveryMarkerOfTheListMenuReopensFromDocxAndOdtAsChosen)
{
    struct Case
    {
        const char* format;
        const char* first;
        const char* second;
    };
    // Two items are enough to tell the kinds apart: a bullet repeats, while a numbering must go
    // on, as from "I." to "II.".
    const Case cases[] = {
        {"{disc}", "\u2022", "\u2022"},   {"{square}", "\u25A0", "\u25A0"}, {"{check}", "\u2713", "\u2713"},
        {"{hyphen}", "\u2013", "\u2013"}, {"{decimal}", "1.", "2."},        {"{upper-alpha}", "A.", "B."},
        {"{lower-alpha}", "a.", "b."},    {"{upper-roman}", "I.", "II."},   {"{lower-roman}", "i.", "ii."}};
    // Pairs a writer with its reader. The lambdas below capture nothing, so they convert to these
    // plain function pointers.
    struct Format
    {
        const char* name;
        Bytes (*write)(const RichDocument&);
        RichDocument (*read)(const Bytes&);
    };
    const Format formats[] = {
        {"docx", [](const RichDocument& d) { return DocxParser::writeToData(d); },
         [](const Bytes& b) { return DocxParser::parse(b); }},
        {"odt", [](const RichDocument& d) { return ODTWriter::writeToData(d); },
         [](const Bytes& b) { return ODTParser::parse(b); }},
    };
    for (const Case& c : cases) {
        EditorWindow window(textOf(QStringLiteral("one\ntwo").replace(u'\n', QChar::ParagraphSeparator)));
        window.host.setCursor(positionOf(window.text(), 1, 1), 0);
        C::setListStyle(QString::fromLatin1(c.format));
        const QStringList made = {QString::fromUtf8(c.first) + QStringLiteral("\tone"),
                                  QString::fromUtf8(c.second) + QStringLiteral("\ttwo")};
        // Checks the markers in the editor first, so that a later mismatch comes from saving or
        // reading and not from the command.
        ASSERT_EQ(paragraphs(window.text()), made) << c.format;
        for (const Format& format : formats) {
            SCOPED_TRACE(std::string(c.format) + " " + format.name);
            const std::unique_ptr<QTextDocument> reopened = TarnoDocument::attributedString(
                format.read(format.write(DocumentRoundtrip::richDocument(*window.host.documentText))));
            EXPECT_EQ(paragraphs(reopened.get()), made);
            // The items typed after them take the same marker.
            EXPECT_EQ(L::listFormat(reopened->firstBlock()), QString::fromLatin1(c.format));
        }
    }
}

} // namespace
} // namespace tarno::test
