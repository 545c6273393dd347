/*
 * Holds the section breaks reported for a document against a slow reading of its raw text, after
 * each of a series of edits. A break is a character in the text, and one inside a table cell does
 * not count as the body's. The lookup of the break before a position is tested with the list, as
 * is the section stored on a break. The last test counts full scans to show that typing does not
 * cause a new one.
 */
#include "Document/Text/SectionBreaks.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace tarno;

namespace {

// The body's breaks found the slow way, from the raw text, whose positions
// are the document's.
std::vector<int> breaksByReading(const QTextDocument& document)
{
    std::vector<int> positions;
    const QString raw = document.toRawText();
    for (qsizetype k = raw.indexOf(sectionBreakChar); k >= 0; k = raw.indexOf(sectionBreakChar, k + 1)) {
        // Leaves out breaks outside the body, such as those in table cells, as the tested list is
        // expected to.
        if (isBodyBlock(document.findBlock(int(k))))
            positions.push_back(int(k));
    }
    return positions;
}

std::vector<int> positionsOf(const std::vector<SectionBreak>& breaks)
{
    std::vector<int> positions;
    for (const SectionBreak& sectionBreak : breaks)
        positions.push_back(sectionBreak.position);
    return positions;
}

const QString breakText = QString(sectionBreakChar);

// Three sections: "One", "Two", "Three", each break ending its paragraph.
void fillThreeSections(QTextDocument& document)
{
    // The breaks land at positions 3 and 8: "One" fills 0 to 2, the paragraph separator takes 4,
    // "Two" 5 to 7, and "Three" starts at 10.
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("One") + breakText);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Two") + breakText);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Three"));
}

struct Edit
{
    const char* name;
    std::function<void(QTextDocument&)> apply;
};

} // namespace

TEST(SectionBreaks, TheBreaksFollowEveryKindOfEdit)
{
    // The edits build on each other in this order and on the same document, so undo and redo act
    // on what the entry before them did. Moving an entry changes what the later ones meet.
    const std::vector<Edit> edits = {
        {"typing before a break", [](QTextDocument& d) { QTextCursor(&d).insertText(QStringLiteral("xx")); }},
        {"typing after the last break",
         [](QTextDocument& d) {
             QTextCursor c(&d);
             c.movePosition(QTextCursor::End);
             c.insertText(QStringLiteral("tail"));
         }},
        {"a new break in the middle",
         [](QTextDocument& d) {
             QTextCursor c(&d);
             c.setPosition(1);
             c.insertText(breakText);
         }},
        {"a deletion across a break",
         [](QTextDocument& d) {
             QTextCursor c(&d);
             c.setPosition(2);
             c.setPosition(6, QTextCursor::KeepAnchor);
             c.removeSelectedText();
         }},
        {"undo", [](QTextDocument& d) { d.undo(); }},
        {"redo", [](QTextDocument& d) { d.redo(); }},
        {"an edit block asked in its middle",
         [](QTextDocument& d) {
             QTextCursor c(&d);
             c.beginEditBlock();
             // Qt holds back its change signal until the edit block ends. The list is asked for in
             // between, and that early answer must not hide the break added afterwards or survive
             // as the final one.
             c.insertText(breakText + QStringLiteral("a"));
             (void)sectionBreaks(d);
             c.movePosition(QTextCursor::End);
             c.insertText(QStringLiteral("b") + breakText);
             c.endEditBlock();
         }},
        {"a table whose cell holds a break",
         [](QTextDocument& d) {
             QTextCursor c(&d);
             c.movePosition(QTextCursor::End);
             QTextTable* table = c.insertTable(1, 2);
             // The raw text now holds a break more than the body does, so a search by character
             // alone would report one too many.
             table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("cell") + breakText);
         }},
        {"the whole text replaced",
         [](QTextDocument& d) { d.setPlainText(QStringLiteral("a\x1D b\n\x1D")); }},
        {"the whole text cleared", [](QTextDocument& d) { d.clear(); }},
    };
    for (const bool withLayout : {true, false}) {
        QTextDocument document;
        // Only a document with a layout announces its changes.
        if (withLayout)
            (void)document.documentLayout();
        fillThreeSections(document);
        // Asks once before any edit, so that the edits meet a document whose breaks have been read
        // already.
        ASSERT_EQ(positionsOf(sectionBreaks(document)), breaksByReading(document));
        for (const Edit& edit : edits) {
            SCOPED_TRACE(std::string(edit.name) + (withLayout ? " (with a layout)" : " (without)"));
            edit.apply(document);
            const std::vector<int> expected = breaksByReading(document);
            // Asked after every edit, so a wrong position shows at the edit that caused it.
            EXPECT_EQ(positionsOf(sectionBreaks(document)), expected);
            // At the text's end, the section is the one the last break starts.
            const int end = document.characterCount() - 1;
            // Searches backwards for the last break strictly before the end. The character count
            // includes the final paragraph separator, so a cleared document has an end of 0 and no
            // break before it.
            const auto last =
                std::find_if(expected.rbegin(), expected.rend(), [&](int p) { return p < end; });
            const std::optional<SectionBreak> before = sectionBreakBefore(document, end);
            // Positions start at 0, so -1 can stand for no break on both sides.
            EXPECT_EQ(before ? before->position : -1, last == expected.rend() ? -1 : *last);
        }
    }
}

TEST(SectionBreaks, TheSectionAtAPlaceIsTheOneTheLastBreakBeforeItStarts)
{
    QTextDocument document;
    (void)document.documentLayout();
    fillThreeSections(document);
    const std::vector<int> breaks = breaksByReading(document);
    ASSERT_EQ(breaks.size(), 2u);
    DocumentSection landscape;
    landscape.page = PageSetup{792, 612, 36, 36, 36, 36};
    // Only the second break gets settings; the first stays bare for the check below.
    setSectionAt(document, breaks[1], landscape);

    EXPECT_FALSE(sectionBreakBefore(document, 0));
    EXPECT_FALSE(sectionBreakBefore(document, breaks[0])); // the break itself ends the first section
    // Position 4, right behind the break at 3, already belongs to the second section although it
    // is still in the first paragraph.
    EXPECT_EQ(sectionBreakBefore(document, breaks[0] + 1)->position, breaks[0]);
    EXPECT_FALSE(sectionBreakBefore(document, breaks[0] + 1)->section); // a break without settings
    // Two past the break at 8 skips the paragraph separator and reaches the "T" of "Three".
    const std::optional<SectionBreak> third = sectionBreakBefore(document, breaks[1] + 2);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->position, breaks[1]);
    ASSERT_TRUE(third->section);
    EXPECT_EQ(third->section->page, landscape.page);
}

TEST(SectionBreaks, TypingLooksOnlyAtWhatItTyped)
{
    QTextDocument document;
    (void)document.documentLayout();
    QTextCursor cursor(&document);
    for (int n = 0; n < 2000; ++n) {
        cursor.insertText(QStringLiteral("Paragraph %1 of a long text").arg(n));
        // True for n = 499, 999, 1499 and 1999, which makes four breaks, the last one in the last
        // filled paragraph.
        if (n % 500 == 499)
            cursor.insertText(breakText);
        cursor.insertBlock();
    }
    ASSERT_EQ(sectionBreaks(document).size(), 4u);
    // Read after the first request, so the scan that may have needed is not counted against the
    // typing.
    const int scans = sectionBreakFullScans();
    for (int n = 0; n < 50; ++n) {
        cursor.insertText(QStringLiteral("a"));
        // The letters go in behind the last break, so its position stays put while the text grows.
        // Asking after every letter gives each edit the chance to force a scan.
        EXPECT_EQ(sectionBreakBefore(document, cursor.position())->position,
                  breaksByReading(document).back());
    }
    // An unchanged count after 50 edits and 50 lookups means that none of them read the whole text
    // again.
    EXPECT_EQ(sectionBreakFullScans(), scans);
}
