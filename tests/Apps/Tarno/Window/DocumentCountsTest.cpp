/*
 * Checks four conversions that need no window: text to word, character and page counts, the age of
 * a save to its wording, a zoom factor to a percentage, and a stored setting to the auto-save
 * period in seconds. The tests share no state. Three of them walk a table of inputs and expected
 * results, with SCOPED_TRACE telling which row failed.
 */
#include "Window/DocumentCounts.h"
#include "Window/AutoSave.h"
#include "Window/StatusBar.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarno {
namespace {

TEST(DocumentCounts, WordsCharactersAndPages)
{
    // Each word takes five characters with its space, so words(499) has 2495; the space at the end
    // adds a character but no word.
    const auto words = [](int count) {
        QString text;
        for (int k = 0; k < count; ++k)
            text += QStringLiteral("word ");
        return text;
    };
    const struct
    {
        const char* name;
        QString text;
        // Expected words, characters and pages, in that order: "a  b\nc " has 3 words and 7
        // characters, as both spaces and the line end count. Even an empty text has 1 page; 499
        // words still give 1, while 500 and 749 give 2.
        DocumentCounts counts;
    } rows[] = {
        {"runs of white space count once", QStringLiteral("a  b\nc "), {3, 7, 1}},
        {"empty", QString(), {0, 0, 1}},
        {"499 words", words(499), {499, 499 * 5, 1}},
        {"500 words", words(500), {500, 500 * 5, 2}},
        {"749 words", words(749), {749, 749 * 5, 2}},
        // Woman, medium skin tone: two code points, four UTF-16 units.
        {"skin-toned emoji is one character", QStringLiteral("\U0001F469\U0001F3FD"), {1, 1, 1}},
        {"no-break space separates", QStringLiteral("a\u00A0b"), {2, 3, 1}},
        {"line separator separates", QStringLiteral("a\u2028b"), {2, 3, 1}},
        {"tab, paragraph end, CR LF as one character", QStringLiteral("\ta\u2029b\r\n"), {2, 5, 1}},
        {"letters outside the basic plane", QStringLiteral("\U0001D400\U0001D401 x"), {2, 4, 1}},
        {"bullets and quote bars are not words",
         QStringLiteral("\u2022 one\n\u2503 two \u25E6\u25E6"),
         {2, 14, 1}},
        {"an accent joins its letter among plain lines", QStringLiteral("e\u0301\nab\r\nc"), {3, 6, 1}},
        // A section break ends the word before it and is none of its own.
        {"section breaks are no words", QStringLiteral("end.\u001Dnext\n\u001D\nlast"), {3, 16, 1}},
        // A picture or a rule stands in the text as an object character.
        {"objects are no words and split none", QStringLiteral("a \uFFFC b\uFFFCc\n\uFFFC"), {2, 9, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const DocumentCounts counts = DocumentCounts::of(row.text);
        EXPECT_EQ(counts.words, row.counts.words);
        EXPECT_EQ(counts.characters, row.counts.characters);
        EXPECT_EQ(counts.pages, row.counts.pages);
    }
}

// The unit changes at 10, 60 and 3600 seconds, and hours never turn into days in these rows: 90000
// s is 25h. A save time ahead of the clock, as in the row with -5, reads "just now".
TEST(StatusTexts, AgeOfTheLastSave)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    const struct
    {
        qint64 secondsAgo;
        const char* text;
    } rows[] = {
        {-5, "just now"},  {9, "just now"},      {10, "10s ago"},  {59, "59s ago"},
        {60, "1 min ago"}, {3599, "59 min ago"}, {3600, "1h ago"}, {90000, "25h ago"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.secondsAgo);
        EXPECT_EQ(timeAgoText(now.addSecs(-row.secondsAgo), now), QString::fromLatin1(row.text));
    }
    // Fractions are truncated: 9.9 s is still "just now".
    EXPECT_EQ(timeAgoText(now.addMSecs(-9900), now), QStringLiteral("just now"));
}

TEST(StatusTexts, ZoomPercentIsTruncated)
{
    // 75.5 drops to 75 instead of rounding to 76, yet a plain cast of the product would turn 0.57
    // into 56%, so the truncation has to allow for floating-point error.
    EXPECT_EQ(StatusBar::zoomPercentText(0.755), QStringLiteral("75%"));
    EXPECT_EQ(StatusBar::zoomPercentText(2.0), QStringLiteral("200%"));
    EXPECT_EQ(StatusBar::zoomPercentText(0.5), QStringLiteral("50%"));
    // 0.57 * 100 is 56.99999... in floating point.
    EXPECT_EQ(StatusBar::zoomPercentText(0.57), QStringLiteral("57%"));
}

// Numbers below 5 are raised to 5 and the larger ones here are kept, while a value that is no
// number gives 30.
TEST(AutoSaveInterval, StoredValuesGiveThePeriod)
{
    // NaN is a valid double inside the QVariant and fails every ordered comparison, so a lower
    // limit alone does not lead it to 30.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* name;
        QVariant stored;
        double seconds;
    } rows[] = {
        {"0", 0, 5},
        {"2", 2, 5},
        {"5", 5, 5},
        {"30", 30.0, 30},
        {"120", 120, 120},
        {"NaN", nan, 30},
        {"absent", QVariant(), 30},
        {"text", QStringLiteral("soon"), 30},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AutoSave::intervalFor(row.stored), row.seconds);
    }
}

} // namespace
} // namespace tarno
