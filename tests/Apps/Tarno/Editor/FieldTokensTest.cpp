/*
 * Checks how page numbers are written and how tokens such as {page} in a document's text are
 * replaced. Number formatting is tested by itself first. The replacement tests then run
 * substituteVariables on small documents, mostly through substituted(), which supplies a fixed
 * date and time. The last test builds its own document, because it looks at character formats and
 * not only at the text.
 */
#include "EditorTestSupport.h"

#include "Editor/FieldTokens.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTextCursor>
#include <QTextDocument>

using namespace tarno;
using namespace tarno::test;

namespace {

TEST(FieldTokens, PageNumbersInEveryFormat)
{
    struct Case
    {
        int number;
        const char* format;
        const char* expected;
    };
    // Letters count without a zero digit: 26 is Z, 27 is AA, 702 (26 * 26 + 26) is ZZ and 703 is
    // AAA. Roman numerals go on past 3999 by repeating M. Neither system can write zero or a
    // negative number, so both give an empty string there, while decimal prints the number.
    const Case cases[] = {
        {14, "decimal", "14"},
        {0, "decimal", "0"},
        {-2, "decimal", "-2"},
        {14, "roman", "XIV"},
        {14, "romanLower", "xiv"},
        {4000, "roman", "MMMM"},
        {0, "roman", ""},
        {-2, "romanLower", ""},
        {1, "alpha", "A"},
        {26, "alpha", "Z"},
        {27, "alpha", "AA"},
        {52, "alpha", "AZ"},
        {53, "alpha", "BA"},
        {702, "alpha", "ZZ"},
        {703, "alpha", "AAA"},
        {28, "alphaLower", "ab"},
        {0, "alpha", ""},
        {-2, "alphaLower", ""},
        // Unknown formats, and a known one in another case, count as decimal.
        {7, "hebrew", "7"},
        {7, "Roman", "7"},
        {-3, "", "-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " " << c.format);
        EXPECT_EQ(formatPageNumber(c.number, QString::fromLatin1(c.format)), QString::fromLatin1(c.expected));
    }
}

// `pageIndex` counts from 0 and `startAt` is the number of the first page. The timestamp is fixed
// at 9 March 2026, 14:05, so results do not depend on the day of the run.
QString substituted(const QString& text, int pageIndex, int pageCount, int startAt = 1,
                    const QString& format = QStringLiteral("decimal"))
{
    ensureApp();
    QTextDocument document;
    QTextCursor(&document).insertText(text);
    substituteVariables(document, pageIndex, pageCount, startAt, format,
                        QDateTime(QDate(2026, 3, 9), QTime(14, 5)));
    return document.toPlainText();
}

TEST(FieldTokens, EveryTokenIsReplacedExactlyAndOnlyThere)
{
    struct Case
    {
        const char* text;
        int pageIndex, pageCount, startAt;
        const char* format;
        const char* expected;
    };
    // {page} is startAt + pageIndex and {pages} is the number of the last page, startAt +
    // pageCount - 1. Three pages starting at 10 therefore show X / XII on the first. Tokens match
    // by exact case and need their closing brace, and text that is no token stays as it was.
    const Case cases[] = {
        {"{pageXofY}", 0, 3, 1, "decimal", "Page 1 of 3"},
        {"{pageXofY}", 2, 3, 1, "decimal", "Page 3 of 3"},
        {"{page} / {pages}", 0, 3, 10, "roman", "X / XII"},
        {"{page} / {pages}", 2, 3, 10, "roman", "XII / XII"},
        {"{page}", 1, 2, 26, "alphaLower", "aa"},
        {"{page}{page}", 4, 9, 1, "decimal", "55"},
        {"{{page}}", 4, 9, 1, "decimal", "{5}"},
        {"{Page} {PAGES} {page", 0, 1, 1, "decimal", "{Page} {PAGES} {page"},
        // A value that looks like a token is not searched again.
        {"{pages}{page}", 0, 1, 1, "decimal", "11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(substituted(QString::fromUtf8(c.text), c.pageIndex, c.pageCount, c.startAt,
                              QString::fromLatin1(c.format)),
                  QString::fromUtf8(c.expected));
    }
}

TEST(FieldTokens, DateAndTimeFollowTheLocale)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(mediumDateText(QDate(2026, 3, 9), us), QStringLiteral("Mar 9, 2026"));
    // The expected time comes from QLocale itself, so the test does not fix how the locale data
    // spaces or spells the AM/PM part.
    EXPECT_EQ(shortTimeText(QTime(14, 5), us), us.toString(QTime(14, 5), QLocale::ShortFormat));
    EXPECT_EQ(mediumDateText(QDate(2026, 3, 9), QLocale(QLocale::English, QLocale::UnitedKingdom)),
              QStringLiteral("9 Mar 2026"));

    // No locale is passed here, so only what holds in general is checked: both tokens are gone and
    // the year appears.
    const QString both = substituted(QStringLiteral("{date} {time}"), 0, 1);
    EXPECT_FALSE(both.contains(u'{'));
    EXPECT_TRUE(both.contains(QStringLiteral("2026")));
}

TEST(FieldTokens, AValueTakesTheFormatOfItsTokensFirstCharacter)
{
    ensureApp();
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("p"));
    cursor.insertText(QStringLiteral("{"), bold);
    cursor.insertText(QStringLiteral("page}"));
    // Page index 11 with numbering from 1 gives "12", so the six characters of the token shrink to
    // two.
    substituteVariables(document, 11, 20, 1, QStringLiteral("decimal"), QDateTime::currentDateTime());
    ASSERT_EQ(document.toPlainText(), QStringLiteral("p12"));
    QTextCursor probe(&document);
    // A cursor reports the format of the character before it. Position 3 therefore looks at the
    // "2" of "p12", and position 1 at the "p", which must not have turned bold.
    probe.setPosition(3);
    EXPECT_EQ(probe.charFormat().fontWeight(), QFont::Bold);
    probe.setPosition(1);
    EXPECT_NE(probe.charFormat().fontWeight(), QFont::Bold);
}

} // namespace
