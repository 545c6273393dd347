/*
 * Builds small documents in memory, runs the commands that insert and update a table of contents,
 * and reads the outcome back from the document itself. A table is recognised by the tocBlock mark
 * on its characters, which entries uses to collect its lines, and listedWithPages cuts each line
 * down to a title and a page number. The commands take no editor argument, so each test that calls
 * them first sets up an editor and places its caret. Where the caret stands decides which headings
 * are listed, and the form feeds in the text decide their pages.
 */
#include "CommandTestSupport.h"
#include "Commands/FootnotePopover.h"
#include "Commands/RichTextCommands.h"
#include "Commands/TableOfContents.h"
#include "Document/Text/NoteMarks.h"
#include "Document/Text/TextAttributes.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace tarno::test {
namespace {

namespace C = RichTextCommands;

// The font is the same as the body text's, 12 point and not bold, so only the paragraph style name
// can make a run count as a heading.
QTextCharFormat styled(const char* name)
{
    QTextCharFormat format = fontFormat(QStringLiteral("Helvetica"), 12);
    setValue(format, TextKeys::paragraphStyleName, QString::fromUtf8(name));
    return format;
}

// "Intro", then Title, Heading 1 and Heading 2, the last on page 3.
std::shared_ptr<QTextDocument> headedText()
{
    const QTextCharFormat body = fontFormat(QStringLiteral("Helvetica"), 12);
    // Each newline opens the run of the paragraph it starts, which gives six blocks: "Intro" is 0
    // and "end" is 5. The two form feeds, one inside the body paragraph and one at its end, leave
    // Title and Heading 1 on page 1 and push "Section" to page 3. The spaces around "The Title"
    // show whether an entry is trimmed.
    return textOfRuns({{QStringLiteral("Intro"), body},
                       {QStringLiteral("\n  The Title "), styled("Title")},
                       {QStringLiteral("\nChapter"), styled("Heading 1")},
                       {QStringLiteral("\nbody") + QChar(0x0C) + QStringLiteral("more") + QChar(0x0C), body},
                       {QStringLiteral("\nSection"), styled("Heading 2")},
                       {QStringLiteral("\nend"), body}});
}

// What the tests compare of one table line: its whole text with leader and page number, the left
// margin of its paragraph, and the weight of its first character.
struct Entry
{
    QString text;
    qreal indent;
    bool bold;
};

// The lines of the table after its title and spacer.
std::vector<Entry> entries(QTextDocument* text)
{
    std::vector<Entry> lines;
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        const QTextCharFormat first = firstCharacterFormat(block);
        // The mark is read from the first character of a paragraph, so a line counts as the
        // table's by how it starts. The spacer drops out as empty and the title by its words. Two
        // tables run together in one list in document order: three entries and one entry give
        // four.
        if (!boolValue(first, TextKeys::tocBlock) || block.text().isEmpty() ||
            block.text() == u"Table of Contents") {
            continue;
        }
        lines.push_back({block.text(), block.blockFormat().leftMargin(), first.fontWeight() >= QFont::Bold});
    }
    return lines;
}

// Each entry as its title and page number.
QStringList listedWithPages(QTextDocument* text)
{
    // A line such as "Chapter ..... 3" splits into "Chapter" and "3": the title ends before the
    // space that leads into two or more dots, and the number must close the line.
    const QRegularExpression leader(QStringLiteral("^(.*) \\.{2,} (\\d+)$"));
    QStringList lines;
    for (const Entry& entry : entries(text)) {
        const QRegularExpressionMatch match = leader.match(entry.text);
        // A line without a leader is kept whole rather than dropped, so a malformed entry shows up
        // in the failed comparison.
        lines << (match.hasMatch() ? match.captured(1) + u' ' + match.captured(2) : entry.text);
    }
    return lines;
}

TEST(TableOfContents, ListsTheHeadingsAfterTheCaretWithIndentsAndPages)
{
    EditorHost host(headedText());
    RichTextEditor editor = host.value();
    // Numbering from 5 in roman figures must not reach the table: the pages expected below are 1,
    // 1 and 3, counted plainly from the first page.
    editor.pageNumberStartAt = 5;
    editor.pageNumberFormat = QStringLiteral("roman");
    host.make(editor);
    host.view->activateWindow();
    host.setCursor(5); // the end of "Intro": its paragraph is no heading; the
                       // table starts on a line of its own
    const qint64 count = host.changeCount;
    C::insertTableOfContents();
    QTextDocument* text = host.storage();

    const std::vector<Entry> lines = entries(text);
    ASSERT_EQ(lines.size(), 3u);
    const QRegularExpression leader(QStringLiteral("^(.*) \\.{2,} (\\d+)$"));
    // Title and Heading 1 share the top level, bold with no indent, while Heading 2 is set in by
    // 24 and is not bold. The first title has lost the spaces that its heading keeps in the text.
    const struct
    {
        const char* title;
        qreal indent;
        bool bold;
        const char* page;
    } expected[] = {{"The Title", 0, true, "1"}, {"Chapter", 0, true, "1"}, {"Section", 24, false, "3"}};
    for (std::size_t k = 0; k < lines.size(); ++k) {
        SCOPED_TRACE(expected[k].title);
        const QRegularExpressionMatch match = leader.match(lines[k].text);
        ASSERT_TRUE(match.hasMatch()) << lines[k].text.toStdString();
        EXPECT_EQ(match.captured(1), QString::fromUtf8(expected[k].title));
        EXPECT_EQ(match.captured(2), QString::fromUtf8(expected[k].page));
        EXPECT_EQ(lines[k].indent, expected[k].indent);
        EXPECT_EQ(lines[k].bold, expected[k].bold);
    }
    // Every character of the table is marked, the caret stands after it and
    // types unmarked.
    const QTextBlock title = text->findBlockByNumber(1);
    // "Intro" is block 0, so the table's own title has to be block 1.
    EXPECT_EQ(title.text(), QStringLiteral("Table of Contents"));
    EXPECT_TRUE(boolValue(formatAt(text, title.position()), TextKeys::tocBlock));
    EXPECT_FALSE(boolValue(host.item()->textCursor().charFormat(), TextKeys::tocBlock));
    const QTextBlock caretBlock = text->findBlock(host.item()->textCursor().position());
    EXPECT_FALSE(boolValue(caretBlock.charFormat(), TextKeys::tocBlock));
    // The paragraph with the caret lies directly before the first heading, so words typed there
    // come between the table and the text it lists.
    EXPECT_EQ(caretBlock.next().text(), QStringLiteral("  The Title "));
    // The insertion writes a title, a spacer and three entries, yet it must be reported as one
    // change.
    EXPECT_EQ(host.changeCount, count + 1);
    // One undo step.
    text->undo();
    EXPECT_TRUE(entries(text).empty());
}

TEST(TableOfContents, BoldSizesMakeLevelsAndTheCaretAtTheEndDoesNothing)
{
    const QTextCharFormat body = fontFormat(QStringLiteral("Helvetica"), 12);
    // No run carries a style name here, so size and weight alone decide. Bold 20, 16 and 14 give
    // levels 1, 2 and 3; bold 13 is too small, and 30 without bold is no heading however large.
    auto text = textOfRuns({{QStringLiteral("big"), fontFormat(QStringLiteral("Helvetica"), 20, true)},
                            {QStringLiteral("\nmid"), fontFormat(QStringLiteral("Helvetica"), 16, true)},
                            {QStringLiteral("\nsmall"), fontFormat(QStringLiteral("Helvetica"), 14, true)},
                            {QStringLiteral("\ntiny"), fontFormat(QStringLiteral("Helvetica"), 13, true)},
                            {QStringLiteral("\nhuge but plain"), fontFormat(QStringLiteral("Helvetica"), 30)},
                            {QStringLiteral("\nend"), body}});
    const auto headings = C::tableOfContentsHeadings(*text, 0);
    ASSERT_EQ(headings.size(), 3u);
    EXPECT_EQ(headings[0].level, 1);
    EXPECT_EQ(headings[1].level, 2);
    EXPECT_EQ(headings[2].title, QStringLiteral("small"));
    EXPECT_EQ(headings[2].level, 3);

    EditorWindow window(text);
    // Qt counts the closing paragraph separator as a character, so characterCount() - 1 is the
    // last position a caret can take. It stands behind "end", with no heading after it.
    window.host.setCursor(window.text()->characterCount() - 1);
    const qint64 count = window.host.changeCount;
    C::insertTableOfContents();
    EXPECT_TRUE(entries(window.text()).empty());
    // With nothing to list, the command must leave the change count alone too, or the document
    // would seem edited.
    EXPECT_EQ(window.host.changeCount, count);
}

TEST(TableOfContents, TheCaretInTheEmptyLastParagraphListsTheWholeDocument)
{
    auto text = headedText();
    QTextCursor end(text.get());
    end.movePosition(QTextCursor::End);
    // This empty paragraph makes the difference from a caret at the end of written text, where
    // nothing is inserted: here the command lists the headings above the caret.
    end.insertBlock();
    EditorWindow window(text);
    window.host.setCursor(window.text()->characterCount() - 1);
    C::insertTableOfContents();
    const std::vector<Entry> lines = entries(window.text());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].text.startsWith(QStringLiteral("The Title ")));
    EXPECT_TRUE(lines[2].text.startsWith(QStringLiteral("Section ")));
    // The table stands after the text it lists.
    EXPECT_EQ(window.text()->findBlockByNumber(5).text(), QStringLiteral("end"));
    // Blocks 0 to 5 are the original text, so the table takes the place of the empty paragraph,
    // block 6.
    EXPECT_EQ(window.text()->findBlockByNumber(6).text(), QStringLiteral("Table of Contents"));
}

TEST(TableOfContents, UpdateRebuildsEachTableInPlaceAndKeepsTheTextAround)
{
    EditorWindow window(headedText());
    QTextDocument* text = window.text();
    window.host.setCursor(5);
    C::insertTableOfContents();
    // Typed right after the first table.
    QTest::keyClicks(window.host.view.get(), QStringLiteral("typed "));
    // A second table before "Section".
    window.host.setCursor(int(text->toRawText().lastIndexOf(QStringLiteral("Section"))));
    // The first table already lists "Section" higher up, so the last occurrence is the heading
    // itself. With the caret at its start, this second table has just that one heading to list.
    C::insertTableOfContents();
    ASSERT_EQ(text->toRawText().count(QStringLiteral("Table of Contents")), 2);
    // toRawText keeps the paragraph separators and one character for each document position. The
    // string therefore proves that "typed " ends its paragraph right before the heading, and an
    // index found in that text can serve as a cursor position.
    const QString between =
        QStringLiteral("typed ") + QChar::ParagraphSeparator + QStringLiteral("  The Title");
    ASSERT_TRUE(text->toRawText().contains(between)) << text->toRawText().toStdString();

    // A heading renamed: both tables follow it.
    const int chapter = int(text->toRawText().lastIndexOf(QStringLiteral("Chapter")));
    QTextCursor rename(text);
    rename.setPosition(chapter);
    // Only the heading changes here; the lines in the table keep the old name until the update
    // runs.
    rename.insertText(QStringLiteral("New "));
    C::updateTableOfContents();

    const QString after = text->toRawText();
    EXPECT_EQ(after.count(QStringLiteral("Table of Contents")), 2);
    EXPECT_TRUE(after.contains(between)) << after.toStdString();
    EXPECT_TRUE(after.contains(QStringLiteral("body")));
    const std::vector<Entry> lines = entries(text);
    // The first table lists three headings, the second one.
    ASSERT_EQ(lines.size(), 4u);
    // Index 1 is the second line of the first table, and index 3 is the only line of the second.
    EXPECT_TRUE(lines[1].text.startsWith(QStringLiteral("New Chapter ")));
    EXPECT_TRUE(lines[3].text.startsWith(QStringLiteral("Section ")));
    // The headings kept their paragraphs.
    EXPECT_EQ(
        stringValue(firstCharacterFormat(text->findBlock(int(after.lastIndexOf(QStringLiteral("Section"))))),
                    TextKeys::paragraphStyleName),
        QStringLiteral("Heading 2"));
    // One undo must bring the old line back, so the update cannot be spread over a step for each
    // line or table.
    text->undo();
    EXPECT_TRUE(entries(text)[1].text.startsWith(QStringLiteral("Chapter ")));
}

TEST(TableOfContents, UpdateWithoutATableInsertsOne)
{
    EditorWindow window(headedText());
    window.host.setCursor(5);
    // With no marked text to rebuild, the update has to act as an insertion at the caret, giving
    // the same three entries as insertTableOfContents from position 5.
    C::updateTableOfContents();
    EXPECT_EQ(entries(window.text()).size(), 3u);
}

TEST(TableOfContents, AHeadingWithAPageBreakInsideListsOnlyItsOwnWords)
{
    const QTextCharFormat body = fontFormat(QStringLiteral("Helvetica"), 12);
    EditorWindow window(textOfRuns(
        {{QStringLiteral("Intro"), body},
         {QStringLiteral("\nOne"), styled("Heading 1")},
         {QStringLiteral("\nTwo"), styled("Heading 1")},
         {QStringLiteral("\nbody"), body},
         // A break inside a heading: the rest of the paragraph is
         // the next page's text, not the heading's.
         {QStringLiteral("\nFour") + QChar(0x0C) + QStringLiteral("rest of it"), styled("Heading 1")},
         {QStringLiteral("\nend"), body}}));
    QTextDocument* text = window.text();
    window.host.setCursor(5);
    C::insertTableOfContents();
    // "Four" stands ahead of the break and so belongs to page 1; the words behind the break are on
    // page 2 and must not appear in the entry.
    EXPECT_EQ(listedWithPages(text), (QStringList{"One 1", "Two 1", "Four 1"}));
}

TEST(TableOfContents, UpdateNumbersHeadingsMovedToTheNextPage)
{
    const QTextCharFormat body = fontFormat(QStringLiteral("Helvetica"), 12);
    EditorWindow window(textOfRuns({{QStringLiteral("Intro"), body},
                                    {QStringLiteral("\nOne"), styled("Heading 1")},
                                    {QStringLiteral("\nTwo"), styled("Heading 1")},
                                    {QStringLiteral("\nbody"), body},
                                    {QStringLiteral("\nFour"), styled("Heading 1")},
                                    {QStringLiteral("\nend"), body}}));
    QTextDocument* text = window.text();
    window.host.setCursor(5);
    C::insertTableOfContents();
    // This first listing fixes the starting point: without a form feed in the text, all three
    // headings are on page 1.
    EXPECT_EQ(listedWithPages(text), (QStringList{"One 1", "Two 1", "Four 1"}));

    // A page break typed at the start of "Two" takes it and what follows
    // to page 2.
    window.host.setCursor(int(text->toRawText().lastIndexOf(QStringLiteral("Two"))));
    // The caret was set by the last "Two" in the text, because the table above holds the same
    // word.
    C::insertPageBreak();
    C::updateTableOfContents();
    // "One" lies ahead of the break and keeps page 1, while the two headings behind it go up by
    // one. The break must not show in the title of "Two" either.
    EXPECT_EQ(listedWithPages(text), (QStringList{"One 1", "Two 2", "Four 2"}));
}

// A table long enough to fill pages of its own, inserted at the start:
// each entry gives the page its heading stands on with the table in place,
// not the page it stood on before (a count that also crosses from one digit
// to two as the headings move on).
TEST(TableOfContents, NumbersCountThePagesTheTableItselfFills)
{
    const QTextCharFormat body = fontFormat(QStringLiteral("Helvetica"), 12);
    std::vector<std::pair<QString, QTextCharFormat>> runs{{QStringLiteral("Opening"), body}};
    // Each chapter's text ends in a form feed, so before the insertion chapter k stands on page k,
    // with "Opening" sharing page 1. If the table pushed everything on by one page, Chapter 9
    // would go from 9 to 10 and its number would gain a digit.
    for (int k = 1; k <= 70; ++k) {
        runs.emplace_back(QStringLiteral("\nChapter %1").arg(k), styled("Heading 1"));
        runs.emplace_back(QStringLiteral("\nText") + QChar(0x0C), body);
    }
    EditorWindow window(textOfRuns(runs));
    QTextDocument* text = window.text();
    PagedLayout* layout = window.host.layout();
    window.host.setCursor(0);
    C::insertTableOfContents();
    // Pages count from 0 here, so a value above 0 means the second page or later. The space after
    // "70" finds the table's line, since the heading itself is followed by a paragraph separator.
    ASSERT_GT(layout->pageOfPosition(int(text->toRawText().indexOf(QStringLiteral("Chapter 70 ")))), 0)
        << "the table should fill more than one page";

    const auto expected = [&] {
        QStringList lines;
        for (int k = 1; k <= 70; ++k) {
            const QString heading = QStringLiteral("Chapter %1").arg(k);
            // The separator behind the name keeps "Chapter 1" from matching "Chapter 10", and
            // passes over the table's lines, which go on with a leader.
            const int at = int(text->toRawText().lastIndexOf(heading + QChar::ParagraphSeparator));
            // The layout is asked with the table already in place, and its count from 0 is raised
            // by one to the number a reader sees.
            lines << heading + u' ' + QString::number(layout->pageOfPosition(at) + 1);
        }
        return lines;
    };
    EXPECT_EQ(listedWithPages(text), expected());
    // Updating finds nothing to change, and one undo takes the table away.
    const QStringList inserted = listedWithPages(text);
    C::updateTableOfContents();
    EXPECT_EQ(listedWithPages(text), inserted);
    text->undo();
    text->undo();
    EXPECT_TRUE(entries(text).empty());
    // "Opening" is the first paragraph again, so no title or spacer of the table is left above it.
    EXPECT_EQ(text->firstBlock().text(), QStringLiteral("Opening"));
}

// A title typed above a table that starts the text, with a footnote in it,
// is the user's: Update rebuilds the table below it and keeps both, whether
// the line was typed before its Return or after.
TEST(TableOfContents, UpdateKeepsATitleTypedAboveTheTable)
{
    const QTextCharFormat body = fontFormat(QStringLiteral("Helvetica"), 12);
    // Each case edits its document, so each gets a fresh one. The text starts with a heading,
    // which lets a caret at 0 put the table at the very top.
    const auto text = [&] {
        return textOfRuns({{QStringLiteral("Chapter"), styled("Heading 1")},
                           {QStringLiteral("\nbody"), body},
                           {QStringLiteral("\nSection"), styled("Heading 2")}});
    };
    struct Case
    {
        const char* name;
        // When false, the title is typed into the table's own first line and Return then splits it
        // off. When true, Return first makes an empty line above the table and Up moves the caret
        // into it.
        bool returnFirst; // Return, Up, then the title
    };
    for (const Case& c : {Case{"title, then Return", false}, Case{"Return, Up, then the title", true}}) {
        SCOPED_TRACE(c.name);
        EditorWindow window(text());
        QTextDocument* document = window.text();
        QWidget* keys = window.host.view.get();
        window.host.setCursor(0);
        C::insertTableOfContents();
        ASSERT_EQ(document->firstBlock().text(), QStringLiteral("Table of Contents"));

        // Ctrl+Home goes to the start of the document, which is directly before the words "Table
        // of Contents".
        QTest::keyClick(keys, Qt::Key_Home, Qt::ControlModifier);
        if (c.returnFirst) {
            QTest::keyClick(keys, Qt::Key_Return);
            QTest::keyClick(keys, Qt::Key_Up);
        }
        QTest::keyClicks(keys, QStringLiteral("My Title"));
        C::insertFootnote();
        FootnotePopoverController::shared().editor()->setPlainText(QStringLiteral("A note"));
        FootnotePopoverController::shared().close();
        EditorHost::turns(2);
        // Return comes after the footnote, so the split leaves both the title and its note mark in
        // the upper paragraph.
        if (!c.returnFirst) {
            QTest::keyClick(keys, Qt::Key_Return);
        }
        // The 1 at the end is the footnote's mark in the text, not something typed.
        ASSERT_EQ(document->firstBlock().text(), QStringLiteral("My Title1"));

        C::updateTableOfContents();
        EXPECT_EQ(document->firstBlock().text(), QStringLiteral("My Title1"));
        // The typed title must not carry the table's mark, even where it was typed inside a marked
        // line, because marked text is what an update replaces.
        EXPECT_FALSE(boolValue(formatAt(document, 0), TextKeys::tocBlock));
        const std::vector<FootnoteRun> notes = footnoteRuns(*document);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes.front().text, QStringLiteral("A note"));
        EXPECT_EQ(document->firstBlock().next().text(), QStringLiteral("Table of Contents"));
        EXPECT_EQ(listedWithPages(document), (QStringList{"Chapter 1", "Section 1"}));
        // A count of one shows that the update replaced the table instead of adding another.
        EXPECT_EQ(document->toRawText().count(QStringLiteral("Table of Contents")), 1);
    }
}

} // namespace
} // namespace tarno::test
