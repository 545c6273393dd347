/*
 * Runs matchSearch and foldedForSearch on bare strings, with no window or document, and compares
 * the hits with offsets worked out by hand. Offsets and lengths count UTF-16 units, so a character
 * beyond the BMP takes two. A result without a value means that the search could not run, while an
 * empty list means that it ran and found nothing.
 */
#include "Window/MatchSearch.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace tarno {
namespace {

constexpr FindOptions plain{};
constexpr FindOptions caseOn{.caseSensitive = true};
constexpr FindOptions word{.wholeWord = true};
constexpr FindOptions regex{.useRegex = true};
constexpr FindOptions wordRegex{.wholeWord = true, .useRegex = true};

std::vector<int> starts(const std::vector<TextRange>& hits)
{
    std::vector<int> out;
    for (const TextRange& hit : hits)
        out.push_back(hit.location);
    return out;
}

TEST(MatchSearch, FindsWhatAUserExpects)
{
    const QString ls(QChar(0x2028));
    struct Case
    {
        const char* name;
        QString text;
        QString pattern;
        FindOptions options;
        std::vector<int> expected;
    };
    // In "cat concat cat_x cat." the text "cat" stands at 0, 7, 11 and 17; as a whole word 7 fails
    // after "con" and 11 before "_", leaving 0 and 17. Beyond the BMP, the letter fills 0 and 1,
    // so the "cat" at 2 touches it and only 6 counts.
    const Case cases[] = {
        {"hits never overlap", "aaaa", "aa", plain, {0, 2}},
        {"whole word", "cat concat cat_x cat.", "cat", word, {0, 17}},
        {"whole word ignored by expressions", "cat concat cat_x cat.", "cat", wordRegex, {0, 7, 11, 17}},
        {"anchors at every line",
         "Chapter 1\nChapter 2" + ls + "Chapter 3 Chapter",
         "^Chapter",
         regex,
         {0, 10, 20}},
        {"case folded", "abc ABC aBc", "abc", plain, {0, 4, 8}},
        {"case folded in expressions", "abc ABC", "abc", regex, {0, 4}},
        {"match case", "abc ABC", "ABC", caseOn, {4}},
        {"no full case mapping", "STRASSE", QString::fromUtf8("straße"), plain, {}},
        {"folding keeps offsets", QString::fromUtf8("İx ix"), "x", plain, {1, 4}},
        {"whole word after a letter beyond the BMP",
         QString::fromUtf8("\U0001D400cat cat"),
         "cat",
         word,
         {6}},
        {"dollar at line ends", "ab\ncb", "b$", regex, {1, 4}},
        {"dot stops at a line separator", "a" + ls + "b", "a.b", regex, {}},
        {"empty hit per line", "one\ntwo" + ls + "three", "^", regex, {0, 4, 8}},
        {"no-break space and picture", QString::fromUtf8("a\u00A0word \uFFFCword"), "word", word, {2, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hits = matchSearch(c.text, c.pattern, c.options);
        ASSERT_TRUE(hits.has_value());
        EXPECT_EQ(starts(*hits), c.expected);
        // A plain hit is as long as its pattern, since folding changes no lengths; expression hits
        // are compared by their starts alone.
        for (const TextRange& hit : *hits)
            EXPECT_EQ(hit.length, c.options.useRegex ? hit.length : c.pattern.size());
    }
}

TEST(MatchSearch, PatternsThatCannotRunGiveNothingAndEveryPatternEnds)
{
    EXPECT_FALSE(matchSearch(QStringLiteral("a(b"), QStringLiteral("("), regex).has_value());
    EXPECT_FALSE(matchSearch(QStringLiteral("abc"), QString(), plain).has_value());
    // Plain search takes "(" literally.
    EXPECT_EQ(starts(*matchSearch(QStringLiteral("a(b"), QStringLiteral("("), plain)), std::vector<int>{1});

    // "x*" matches empty at 0 and 1, takes "xx" at 2, then matches empty at 4 and at the end, 5.
    // The search has to step on after an empty hit, or it would never finish.
    const auto empties = matchSearch(QStringLiteral("abxxc"), QStringLiteral("x*"), regex);
    ASSERT_TRUE(empties.has_value());
    EXPECT_EQ(starts(*empties), (std::vector<int>{0, 1, 2, 4, 5}));
    EXPECT_EQ((*empties)[2].length, 2);

    // Catastrophic backtracking stops at the engine's limit.
    const auto runaway =
        matchSearch(QString(30, QLatin1Char('a')) + QLatin1Char('b'), QStringLiteral("(a+)+$"), regex);
    // The closing "b" keeps `$` from matching after the letters, so giving up and finding nothing
    // both pass, but a hit does not.
    EXPECT_TRUE(!runaway || runaway->empty());
}

TEST(MatchSearch, FoldingKeepsTheLengthOfEveryCharacter)
{
    // The pair for U+10400 sits at 6 and 7, which is where its lower-case form is looked for
    // below.
    const QString text = QString::fromUtf8("ÄBC İ \U00010400 ẞ");
    const QString folded = foldedForSearch(text);
    EXPECT_EQ(folded.size(), text.size());
    EXPECT_EQ(folded.left(3), QString::fromUtf8("äbc"));
    EXPECT_EQ(folded.mid(6, 2), QString::fromUtf8("\U00010428"));
}

} // namespace
} // namespace tarno
