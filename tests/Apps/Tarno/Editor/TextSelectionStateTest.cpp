// The selection state as the window's controls see it, refreshed through the
// coordinator one main-loop turn after the selection changed.

#include "EditorHostSupport.h"

#include "Document/Text/TextAttributes.h"

#include <QTextBlock>

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using test::EditorHost;

// "Bold" in bold, then " plain".
std::shared_ptr<QTextDocument> boldThenPlain()
{
    // The text spans positions 0 to 10: "Bold" fills 0 to 3 and " plain" fills 4 to 9. The tests
    // below rely on these offsets.
    auto text = test::textOf(QString());
    QTextCursor cursor(text.get());
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Liberation Serif")});
    format.setFontPointSize(12);
    format.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("Bold"), format);
    // The same format is reused with only the weight changed, so weight is the one thing that
    // tells the two runs apart.
    format.setFontWeight(QFont::Normal);
    cursor.insertText(QStringLiteral(" plain"), format);
    text->clearUndoRedoStacks();
    return text;
}

TEST(TextSelectionStateTest, OnlyTheFirstSelectedCharacterCounts)
{
    EditorHost host(boldThenPlain());
    host.make();

    // The first argument is the moving end and the second the anchor, so this selects forwards
    // from 0 to 10. The state refreshes only when the main loop next turns.
    host.setCursor(10, 0);
    EXPECT_FALSE(host.state.hasSelection()) << "not before the next turn";
    EditorHost::turns(1);
    EXPECT_TRUE(host.state.isBold());
    EXPECT_TRUE(host.state.hasSelection());
    EXPECT_EQ(host.state.selectedRange(), (TextRange{0, 10}));
    EXPECT_EQ(host.state.fontName(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(host.state.fontVariant(), QStringLiteral("Bold"));
    EXPECT_DOUBLE_EQ(host.state.fontSize(), 12);

    host.setCursor(4, 10); // backwards from the plain end: starts at "Bold"'s end
    EditorHost::turns(1);
    // Position 4 lies just after the bold "d", and a QTextCursor there reports the format of the
    // character before it. The state has to read the space after it, the first character selected,
    // which is not bold.
    EXPECT_FALSE(host.state.isBold());
    // A range is a start and a length whichever way the selection was made: from 4 to 10 gives 10
    // - 4 = 6.
    EXPECT_EQ(host.state.selectedRange(), (TextRange{4, 6}));
}

// A selection that starts at a break, or at the end of the paragraph a break
// closes, reports the text it selects: the break and the paragraph end show
// nothing, whatever look they carry.
TEST(TextSelectionStateTest, ABreakOrParagraphEndTheSelectionStartsWithIsPassedOver)
{
    auto text = test::textOf(QString());
    QTextCursor cursor(text.get());
    QTextCharFormat words;
    words.setFontFamilies({QStringLiteral("DejaVu Sans")});
    words.setFontPointSize(14);
    QTextCharFormat mark;
    mark.setFontFamilies({QStringLiteral("Sans Serif")});
    mark.setFontPointSize(9);
    mark.setForeground(QColor(0x44, 0x55, 0x66));
    // Positions after these inserts: "before" 0 to 5, the section break 6, the paragraph end 7,
    // "after" 8 to 12, the page break 13, "end" 14 to 16.
    cursor.insertText(QStringLiteral("before"), words);
    cursor.insertText(QString(QChar(0x1D)), mark);
    // The second argument gives the paragraph end at 7 the look of the marks, so reading it by
    // mistake would show as 9 points and a text colour.
    cursor.insertBlock(QTextBlockFormat(), mark);
    cursor.insertText(QStringLiteral("after"), words);
    cursor.insertText(QString(QChar(0x0C)), mark);
    cursor.insertText(QStringLiteral("end"), words);
    text->clearUndoRedoStacks();
    EditorHost host(text);
    host.make();

    struct Case
    {
        const char* name;
        int from;
        int to;
    };
    // Each range starts on a mark and reaches into "after". The first, 6 to 10, covers the break,
    // the paragraph end and "af", so the answer has to come from the "a" at 8.
    const Case cases[] = {
        {"from the section break", 6, 10},
        {"from the paragraph end after it", 7, 12},
        {"from the break through the paragraph end", 6, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.setCursor(c.to, c.from);
        EditorHost::turns(1);
        EXPECT_EQ(host.state.fontName(), QStringLiteral("DejaVu Sans"));
        EXPECT_DOUBLE_EQ(host.state.fontSize(), 14);
        // Only the marks set a foreground; the words have none, so a colour here would have come
        // from a mark.
        EXPECT_FALSE(host.state.hasTextColor());
    }
    // A selection of nothing but breaks reports the first of them.
    host.setCursor(14, 13);
    EditorHost::turns(1);
    EXPECT_DOUBLE_EQ(host.state.fontSize(), 9);
}

TEST(TextSelectionStateTest, EveryRefreshRunsInOrderWithItsOwnRange)
{
    EditorHost host(boldThenPlain());
    host.make();
    QList<TextRange> seen;
    // The range is read while the signal is being delivered, so the list holds what a listener
    // would see at that moment, not just the final state.
    QObject::connect(&host.state, &TextSelectionState::selectedRangeChanged,
                     [&] { seen.append(host.state.selectedRange()); });

    host.setCursor(2);
    host.setCursor(7);
    EXPECT_TRUE(seen.isEmpty());
    EditorHost::turns(1);
    // At least two, since further signals in between are allowed. The assertion also stops the
    // test before front() and back() could be called on an empty list.
    ASSERT_GE(seen.size(), 2);
    // The caret at 2 is reported although it had already moved to 7 when the refresh ran: two
    // changes within one turn are not merged into the last.
    EXPECT_EQ(seen.front(), (TextRange{2, 0}));
    EXPECT_EQ(seen.back(), (TextRange{7, 0}));
}

TEST(TextSelectionStateTest, TheCaretReportsTheListStyleOfItsParagraph)
{
    struct Case
    {
        const char* marker;
        ListStyle style;
        bool numbered;
    };
    // The list style and the numbered flag are separate answers. "{octal}" shows this: its style
    // reads as the disc bullet, yet it still counts as numbered.
    const Case cases[] = {
        {"{square}", ListStyle::bullet(QStringLiteral("\u25A0")), false},
        {"{disc}", ListStyle::bullet(QStringLiteral("\u2022")), false},
        {"{hyphen}", ListStyle::bullet(QStringLiteral("\u2013")), false},
        {"{upper-roman}", ListStyle::roman(true), true},
        {"{lower-alpha}", ListStyle::lettered(false, QStringLiteral(".")), true},
        {"{decimal}", ListStyle::numbered(QStringLiteral(".")), true},
        {"{octal}", ListStyle::bullet(QStringLiteral("\u2022")), true},
    };
    auto text = test::textOf(QStringLiteral("plain\nitem"));
    EditorHost host(text);
    host.make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        QTextCursor cursor(host.storage());
        // "plain" takes 0 to 4 and its paragraph end 5, so 8 falls inside "item" and 2, used
        // below, inside "plain".
        cursor.setPosition(8);
        QTextBlockFormat format = cursor.blockFormat();
        setValue(format, TextKeys::listMarkerFormat, QString::fromLatin1(c.marker));
        cursor.setBlockFormat(format);
        host.setCursor(8);
        EditorHost::turns(1);
        EXPECT_EQ(host.state.listStyle(), c.style);
        EXPECT_EQ(host.state.isNumberedList(), c.numbered);

        host.setCursor(2); // the paragraph without a list
        // This also checks that the style of the case just run does not linger once the caret
        // leaves the list.
        EditorHost::turns(1);
        EXPECT_EQ(host.state.listStyle(), ListStyle::none());
        EXPECT_FALSE(host.state.isNumberedList());
    }
}

TEST(TextSelectionStateTest, FallbacksWithoutAFontOrColourOrStyleName)
{
    // No host here: refresh() is called directly and its results are read at once, without a
    // main-loop turn.
    TextSelectionState state;
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat coloured;
    coloured.setForeground(QColor(Qt::red));
    coloured.setBackground(QColor(Qt::yellow));
    coloured.setAnchorHref(QStringLiteral("https://example.org/"));
    cursor.insertText(QStringLiteral("red"), coloured);
    QTextBlockFormat noMultiple;
    // A proportional height of 0 gives no usable multiple, so the line spacing is expected to read
    // as 1.0 and not 0.
    noMultiple.setLineHeight(0, QTextBlockFormat::ProportionalHeight);
    noMultiple.setRightMargin(10);
    noMultiple.setLeftMargin(36);
    noMultiple.setTextIndent(-18);
    cursor.setBlockFormat(noMultiple);

    // One selected character, the "e" of "red". Its values come from the document, as the two
    // formats passed in are empty.
    state.refresh(&document, {1, 1}, {}, {});
    EXPECT_EQ(state.fontName(), defaultSansFamily());
    EXPECT_EQ(state.fontVariant(), QStringLiteral("Regular"));
    EXPECT_DOUBLE_EQ(state.fontSize(), 14);
    EXPECT_EQ(state.textColor(), QColor(Qt::red));
    EXPECT_EQ(state.highlightColor(), QColor(Qt::yellow));
    EXPECT_EQ(state.linkURL(), QStringLiteral("https://example.org/"));
    EXPECT_EQ(state.paragraphStyleName(), QStringLiteral("Body"));
    EXPECT_DOUBLE_EQ(state.lineSpacing(), 1.0);
    EXPECT_DOUBLE_EQ(state.indentLeft(), 36);
    // The first line is measured from the margin, not from the left indent: 36 + (-18) = 18.
    EXPECT_DOUBLE_EQ(state.firstLineIndent(), 18);
    // The right indent carries the opposite sign of the block's right margin: 10 becomes -10.
    EXPECT_DOUBLE_EQ(state.indentRight(), -10);

    EXPECT_TRUE(state.hasTextColor());

    // A caret in plain text: colour, highlight and link go; the text shows
    // the palette's colour as its own default.
    QTextCharFormat hidden;
    hidden.setFontFamilies({QStringLiteral(".HiddenSystemUI")});
    setValue(hidden, TextKeys::paragraphStyleName, QStringLiteral("Heading 1"));
    // With a length of 0 the formats passed in are what counts, so the red text at the start of
    // the document is not reported. A family name starting with a dot gives way to the default
    // one.
    state.refresh(&document, {0, 0}, hidden, QTextBlockFormat());
    EXPECT_EQ(state.fontName(), defaultSansFamily());
    EXPECT_FALSE(state.hasTextColor());
    EXPECT_EQ(state.textColor(), QGuiApplication::palette().color(QPalette::Text));
    EXPECT_FALSE(state.highlightColor());
    EXPECT_FALSE(state.linkURL());
    EXPECT_EQ(state.paragraphStyleName(), QStringLiteral("Heading 1"));

    // A selection in an empty text sets the range and nothing else.
    QTextDocument empty;
    state.refresh(&empty, {0, 3}, {}, {});
    EXPECT_TRUE(state.hasSelection());
    // "Heading 1" is left over from the caret refresh above, so that call has to come first;
    // "Body" here would mean the name had been reset.
    EXPECT_EQ(state.paragraphStyleName(), QStringLiteral("Heading 1"));
}

TEST(TextSelectionStateTest, ExplicitBlackIsOwnColourAndShadingReadsAsHighlight)
{
    TextSelectionState state;
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat black;
    black.setForeground(QColor(Qt::black));
    cursor.insertText(QStringLiteral("black"), black);
    QTextBlockFormat shaded;
    setValue(shaded, TextKeys::tarnoParagraphBg, QStringLiteral("FFEE00"));
    cursor.setBlockFormat(shaded);

    state.refresh(&document, {0, 2}, {}, {});
    // Black may well equal the palette's text colour, so this flag, not the colour itself, tells
    // an explicit black from the default.
    EXPECT_TRUE(state.hasTextColor());
    EXPECT_EQ(state.textColor(), QColor(Qt::black));
    EXPECT_EQ(state.highlightColor(), QColor(0xFF, 0xEE, 0x00));

    // A character background wins over the paragraph's shading.
    QTextCharFormat marked;
    marked.setBackground(QColor(Qt::green));
    // The "x" lands at position 5 in the same shaded paragraph, so both backgrounds apply to it.
    cursor.insertText(QStringLiteral("x"), marked);
    state.refresh(&document, {5, 1}, {}, {});
    EXPECT_EQ(state.highlightColor(), QColor(Qt::green));
}

TEST(TextSelectionStateTest, TheSyncPublishesThePageCountAtOnce)
{
    auto text = std::shared_ptr<QTextDocument>(test::makeDocument().release());
    test::appendProse(*text, 3);
    text->clearUndoRedoStacks();
    EditorHost host(text);
    host.make();
    QTextCursor cursor(host.storage());
    cursor.movePosition(QTextCursor::End);
    // The form feed puts the last words on a new page, so there are at least two however little
    // room the prose takes.
    cursor.insertText(QString(QChar(0x0C)) + QStringLiteral("Next page"));
    // No turn of the main loop is run between the edit and this check, so a count published only
    // by the delayed refresh would fail it.
    EXPECT_EQ(host.state.pageCount(), host.layout()->pageCount());
    EXPECT_GE(host.state.pageCount(), 2);
}

} // namespace
} // namespace tarno
