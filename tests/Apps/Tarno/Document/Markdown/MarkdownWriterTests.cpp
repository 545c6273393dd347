/*
 * Pins the exact text MarkdownWriter produces, down to the blank lines and the closing newline.
 * Documents reach the writer by two routes: Markdown read by the importer, and documents built
 * here with a cursor and hand-set formats, as typing would leave them. The second route shows what
 * the writer concludes from formats and plain text alone. Expected strings are compared whole, so
 * a change in padding, escaping or block spacing fails a test.
 */
#include "Document/Markdown/MarkdownWriter.h"

#include "Document/Markdown/MarkdownImporter.h"
#include "Document/Text/Attachments.h"
#include "MarkdownTestSupport.h"

#include <gtest/gtest.h>

using namespace tarno;
using namespace tarno::test;

namespace {

std::string write(const QTextDocument& document)
{
    return MarkdownWriter::writeToData(document).toStdString();
}

// The parsed document is a temporary that lives until write() has returned its string, so nothing
// here outlives the call.
std::string importAndWrite(const char* markdown)
{
    return write(*MarkdownImporter::parse(QString::fromUtf8(markdown)));
}

// Body text for the hand-built documents. Tests that need a heading or code merge a few properties
// over this format, and whatever they do not set, such as the 14 point size, stays.
QTextCharFormat plain()
{
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("SF Pro")});
    format.setFontPointSize(14);
    return format;
}

// A document typed as the editor would: paragraphs of plain runs.
std::unique_ptr<QTextDocument> typed(const QStringList& paragraphs)
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        // A new QTextDocument already holds one empty block, which takes the first paragraph.
        // Inserting a block for it as well would put an empty paragraph at the top.
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(paragraphs[i], plain());
    }
    return document;
}

} // namespace

TEST(MarkdownWriterOutput, WritesTheDocumentedExamplesExactly)
{
    struct Case
    {
        const char* markdown;
        const char* expected;
    };
    // Several cases are normalised rather than copied: callout names become upper case and DANGER
    // becomes IMPORTANT, bold inside a heading or around a whole list item is dropped, and column
    // alignment marks are lost. A short table row is filled up with empty cells, and columns are
    // at least three characters wide, so "a" is padded to "a   " before the bar.
    const Case cases[] = {
        {"", "\n"},
        {"Hi", "Hi\n"},
        {"A\n\nB", "A\n\nB\n"},
        {"# T\n- a\n- b\n- c\n\nx", "# T\n\n- a\n- b\n- c\n\nx\n"},
        {"```python\na\nb\n```", "```python\na\nb\n```\n"},
        // An empty line inside a code block stays inside its fence.
        {"```python\na\n\nb\n```", "```python\na\n\nb\n```\n"},
        {"Word\n: meaning", "Word\n: meaning\n"},
        {"> [!WARNING] a", "> [!WARNING] a\n"},
        {"> [!tip] b\n\n> [!DANGER] c", "> [!TIP] b\n\n> [!IMPORTANT] c\n"},
        {"##### four", "##### four\n"},
        {"# **bold** title", "# bold title\n"},
        {"- [x] Buy milk\n- [ ] ~~keep~~", "- [x] Buy milk\n- [ ] ~~keep~~\n"},
        {"- **Item**", "- Item\n"},
        // A nested item stands where its parent's content starts.
        {"1. a\n   - b\n     2. c", "1. a\n   - b\n     2. c\n"},
        {"> a\n>> b", "> a\n>> b\n"},
        {"a\n\n---\n\nb", "a\n\n---\n\nb\n"},
        {"| a | b |\n|---|:-:|\n| 1 |", "| a   | b   |\n|---|---|\n| 1   |     |\n"},
        {"| x |\n\n| y |", "| x   |\n|---|\n\n| y   |\n|---|\n"},
        {"```\ncode\n```\n| t |", "```\ncode\n```\n\n| t   |\n|---|\n"},
        // Code holding backticks gets longer delimiters; an image keeps its source.
        {"![Logo](x.png) ``a`b`` `` `c ``", "![Logo](x.png) ``a`b`` `` `c ``\n"},
        {"````\n```\n````", "````\n```\n````\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markdown);
        EXPECT_EQ(importAndWrite(c.markdown), c.expected);
    }
}

TEST(MarkdownWriterOutput, WritesThePipeTableExampleByteForByte)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("Fruit"), plain());
    // Qt keeps an empty block after a table. The expected text ends with the last row, so that
    // block must write nothing.
    QTextTable* table = cursor.insertTable(2, 2);
    const char* cells[2][2] = {{"Name", "Qty"}, {"Apple", "3"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            table->cellAt(r, c).firstCursorPosition().insertText(QString::fromLatin1(cells[r][c]), plain());
    // Each column is as wide as its longest cell: "Apple" makes the first one 5, so "Name" gets
    // one space of padding and the rule below has five dashes. The rule has no spaces around its
    // dashes.
    EXPECT_EQ(write(document), "Fruit\n\n| Name  | Qty |\n|-----|---|\n| Apple | 3   |\n");
}

TEST(MarkdownWriterOutput, EscapesWhatWouldChangeMeaning)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // Inline marks are escaped wherever they stand, block marks only where they would open a
    // block. In a numbered start the backslash goes before the dot or bracket, not the digits, and
    // "1.5 million" needs none because no space follows its dot. Of a bracket pair only the
    // opening one is escaped.
    const Case cases[] = {
        {"a\\b `c` 2 * 3 [x] ~y~ a_b", "a\\\\b \\`c\\` 2 \\* 3 \\[x] \\~y\\~ a\\_b\n"},
        {"# not a heading", "\\# not a heading\n"},
        {"> not a quote", "\\> not a quote\n"},
        {"- not a bullet", "\\- not a bullet\n"},
        {"+ not a bullet", "\\+ not a bullet\n"},
        {"12. not a list", "12\\. not a list\n"},
        {"3) not a list", "3\\) not a list\n"},
        {": not a definition", "\\: not a definition\n"},
        {"|not a table|", "\\|not a table|\n"},
        {"1.5 million", "1.5 million\n"},
        {"\u2022 typed marker", "\u2022 typed marker\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(write(*typed({QString::fromUtf8(c.text)})), c.expected);
    }
}

TEST(MarkdownWriterOutput, KeepsCellsFootnotesFormulasAndRules)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("Intro"), plain());
    // A note is an ordinary run that carries its number and text as properties. The writer
    // replaces the visible "1" with [^1] and puts the note's text at the end of the output,
    // escaped like body text.
    QTextCharFormat note = plain();
    setValue(note, TextKeys::footnoteId, 1);
    setValue(note, TextKeys::footnoteText, QStringLiteral("The *note*"));
    note.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    cursor.insertText(QStringLiteral("1"), note);
    cursor.insertText(QStringLiteral(" and "), plain());
    QTextCharFormat formula = plain();
    // The same format is used twice: between other text it is written as $x^2$, alone in its
    // paragraph as $$x^2$$.
    formula.setObjectType(TextObjects::formula);
    setValue(formula, TextKeys::mathLatex, QStringLiteral("x^2"));
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), formula);

    cursor.insertBlock();
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), formula);
    cursor.insertBlock();
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), horizontalRuleFormat());
    cursor.insertBlock();

    QTextTable* table = cursor.insertTable(2, 1);
    QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
    cell.insertText(QStringLiteral("first"), plain());
    // A pipe table row is a single line, so the cell's two paragraphs must come out joined by a
    // space.
    cell.insertBlock();
    cell.insertText(QStringLiteral("second"), plain());
    table->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("a|b"), plain());

    // The widest cell, "first second", sets the column to 12. The escaped a\|b counts as 4
    // characters with its backslash, so it gets 8 spaces of padding and the bars still line up.
    const std::string expected = "Intro[^1] and $x^2$\n\n$$x^2$$\n\n---\n\n"
                                 "| first second |\n|------------|\n| a\\|b         |\n\n"
                                 "[^1]: The \\*note\\*\n";
    EXPECT_EQ(write(document), expected);

    // What was written reads back with the same texts, the note as a note.
    const auto reread = MarkdownImporter::parse(QString::fromStdString(expected));
    // Five texts are the intro, the display formula, the rule and the two cells. The note's
    // definition adds no paragraph, and the empty block after the table is dropped by the helper.
    // Formulas come back as their source text, not as objects.
    const std::vector<std::string> texts = paragraphTexts(*reread);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], "Intro1 and $x^2$");
    EXPECT_EQ(texts[3], "first second");
    EXPECT_EQ(texts[4], "a|b");
}

TEST(MarkdownWriterClassification, ReadsHeadingsCodeAndRulesFromFormats)
{
    // The two runs of U+2500 sit on either side of the length that counts as a rule: 40 become
    // ---, while 19 stay text.
    auto document = typed({QStringLiteral("Big"), QStringLiteral("Mono *x*"), QString(40, QChar(0x2500)),
                           QString(19, QChar(0x2500)), QStringLiteral("Small")});
    auto block = document->begin();
    QTextCursor cursor(block);
    cursor.select(QTextCursor::BlockUnderCursor);
    QTextCharFormat big;
    big.setFontWeight(QFont::Bold);
    big.setFontPointSize(26);
    QTextCursor(block).movePosition(QTextCursor::EndOfBlock);
    QTextCursor bigCursor(block);
    // Keeping the anchor selects the text up to the end of the block but not the separator, so the
    // merge leaves the next paragraph alone.
    bigCursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    bigCursor.mergeCharFormat(big);

    QTextCursor mono(block.next());
    mono.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat menlo;
    // The font family alone turns the paragraph into a fenced block, and inside the fence the
    // asterisks are written without escapes.
    menlo.setFontFamilies({QStringLiteral("Menlo")});
    mono.mergeCharFormat(menlo);

    QTextCursor small(document->lastBlock());
    small.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat boldSmall;
    boldSmall.setFontWeight(QFont::Bold);
    // Bold at 16.9 points is still too small for a heading, so the paragraph is written as bold
    // text, while bold at 26 becomes a level one heading.
    boldSmall.setFontPointSize(16.9);
    small.mergeCharFormat(boldSmall);

    EXPECT_EQ(write(*document), "# Big\n\n```\nMono *x*\n```\n\n---\n\n" +
                                    std::string("\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
                                                "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500") +
                                    "\n\n**Small**\n");
}
