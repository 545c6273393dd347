/*
 * Checks the document that CodeListing::highlight builds from source text: one block per line,
 * each opening with a padded line number in display-only fragments, then the coloured code. Two
 * helpers read it back, one giving the character format at an offset in a block, the other the
 * display-only text a block starts with. The tests check the width of the numbers, comment colours
 * carried over lines, and that numbers stay out of the text through typing, undo and copying. The
 * last test checks which MIME types count as code.
 */
#include "Document/Code/CodeListing.h"
#include "Document/Code/SyntaxHighlighter.h"
#include "Document/Text/DisplayOnlyText.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QMimeDatabase>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>

#include <gtest/gtest.h>

using namespace tarno;

namespace {

// Finds the fragment that holds the offset, counted from the block's start with the line number
// included. An offset past the last character, or an empty block, gives a default format.
QTextCharFormat formatAt(const QTextBlock& block, int offset)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        // A fragment's position counts from the start of the document, so the block's own position
        // is taken off.
        const int start = fragment.position() - block.position();
        if (offset >= start && offset < start + fragment.length())
            return fragment.charFormat();
    }
    return {};
}

// Stops at the first fragment that is not display-only, so a number split over several fragments
// is still read whole.
QString displayOnlyPrefix(const QTextBlock& block)
{
    QString prefix;
    for (auto it = block.begin(); !it.atEnd() && isDisplayOnly(it.fragment().charFormat()); ++it)
        prefix += it.fragment().text();
    return prefix;
}

} // namespace

TEST(CodeListingTest, NumbersArePaddedToTheWidthOfTheLastLine)
{
    QStringList lines;
    for (int i = 1; i <= 120; ++i)
        lines << QStringLiteral("x = %1").arg(i);
    const auto listing =
        CodeListing::highlight(lines.join('\n'), LanguageSyntax::python(), SyntaxTheme::defaultTheme());
    ASSERT_EQ(listing->blockCount(), 120);
    EXPECT_EQ(displayOnlyPrefix(listing->findBlockByNumber(6)), QStringLiteral("  7  "));
    EXPECT_EQ(listing->findBlockByNumber(6).text(), QStringLiteral("  7  x = 7"));
    EXPECT_EQ(displayOnlyPrefix(listing->findBlockByNumber(119)), QStringLiteral("120  "));

    const auto nine = CodeListing::highlight(QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh\ni"), LanguageSyntax::c(),
                                             SyntaxTheme::defaultTheme());
    EXPECT_EQ(displayOnlyPrefix(nine->begin()), QStringLiteral("1  "));

    // A final line feed gives one more, empty, numbered line.
    const auto trailing =
        CodeListing::highlight(QStringLiteral("a\n"), LanguageSyntax::c(), SyntaxTheme::defaultTheme());
    ASSERT_EQ(trailing->blockCount(), 2);
    EXPECT_EQ(trailing->lastBlock().text(), QStringLiteral("2  "));
}

TEST(CodeListingTest, BlockCommentColoursFollowingLinesUntilClosed)
{
    const SyntaxTheme& theme = SyntaxTheme::defaultTheme();
    const QString text = QStringLiteral("int a;\nint b;\n/* open\nstill\nend */ int c;\nint d;");
    const auto listing = CodeListing::highlight(text, LanguageSyntax::c(), theme);
    // Six lines need one digit, so code offset 0 is block offset 3.
    const int digits = 3; // "1  "
    auto colourAt = [&](int line, int offset) {
        return formatAt(listing->findBlockByNumber(line), digits + offset).foreground().color();
    };
    EXPECT_NE(colourAt(1, 4), theme.commentColor);
    EXPECT_EQ(colourAt(2, 0), theme.commentColor);
    EXPECT_EQ(colourAt(3, 2), theme.commentColor);
    EXPECT_EQ(colourAt(4, 4), theme.commentColor);  // "*/"
    EXPECT_NE(colourAt(4, 11), theme.commentColor); // "c"
    EXPECT_EQ(colourAt(4, 7), theme.keywordColor);  // "int"
    EXPECT_NE(colourAt(5, 0), theme.commentColor);
    // Offset 0 without the shift is the line number itself, which has a grey of its own.
    EXPECT_EQ(formatAt(listing->begin(), 0).foreground().color(), QColor::fromRgbF(0.6f, 0.6f, 0.6f));
}

TEST(CodeListingTest, LineNumbersNeverReachTheText)
{
    const QString source = QStringLiteral("def f(x):\n    return x  # done\n\n\"\"\"doc\"\"\"\n");
    const auto listing =
        CodeListing::highlight(source, LanguageSyntax::python(), SyntaxTheme::defaultTheme());
    EXPECT_EQ(textSkippingDisplayOnly(*listing), source);
    listing->documentLayout(); // as when shown: Qt reports changes only to a laid-out document

    // Typing right after a number, then deleting it again, gives the same
    // text; a character kept is content, not a number.
    QTextCursor cursor(listing->findBlockByNumber(1));
    // Three steps pass "2  " and leave the cursor between number and code, where typed text starts
    // out in the number's format.
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
    cursor.insertText(QStringLiteral("z"));
    QCoreApplication::processEvents();
    EXPECT_EQ(textSkippingDisplayOnly(*listing),
              QStringLiteral("def f(x):\nz    return x  # done\n\n\"\"\"doc\"\"\"\n"));
    cursor.deletePreviousChar();
    QCoreApplication::processEvents();
    EXPECT_EQ(textSkippingDisplayOnly(*listing), source);

    // Undoing the removal of a number brings back a number.
    QTextCursor number(listing->findBlockByNumber(2));
    number.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    number.removeSelectedText();
    QCoreApplication::processEvents();
    listing->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(textSkippingDisplayOnly(*listing), source);

    // A copy loses the numbers too.
    QTextDocument copy;
    QTextCursor(&copy).insertFragment(QTextDocumentFragment(listing.get()));
    // The source's final line feed makes five numbered lines, each with three display-only
    // characters, so 15 are removed.
    EXPECT_EQ(removeDisplayOnly(copy), 15);
    EXPECT_EQ(textSkippingDisplayOnly(copy), source);
}

TEST(CodeListingTest, CodeFileTypes)
{
    const QMimeDatabase database;
    for (const char* name : {"main.py", "lib.h", "app.cpp", "run.sh", "page.html", "data.json", "conf.yaml",
                             "style.css", "notes.md", "Main.java", "feed.xml"}) {
        SCOPED_TRACE(name);
        // Matching by extension reads no file, so the names need not exist on disk.
        const QMimeType type =
            database.mimeTypeForFile(QString::fromLatin1(name), QMimeDatabase::MatchExtension);
        EXPECT_TRUE(CodeListing::isCodeFile(type)) << type.name().toStdString();
    }
    for (const char* name : {"notes.txt", "photo.png", "report.docx"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(CodeListing::isCodeFile(
            database.mimeTypeForFile(QString::fromLatin1(name), QMimeDatabase::MatchExtension)));
    }
    EXPECT_FALSE(CodeListing::isCodeFile(QMimeType()));
}
