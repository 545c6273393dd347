/*
 * Checks the spell checker's three jobs: finding misspelled words as ranges in a text, choosing a
 * language from the locale environment, and announcing when the shared dictionary has loaded. The
 * first two tests build their own checker, and what they can verify depends on the dictionaries
 * installed. The other two touch process-wide state, namely environment variables and the shared
 * checker, so one restores what it changed and the other skips if loading has already happened.
 */
#include "Editor/SpellChecker.h"
#include "EditorTestSupport.h"

#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tarno {
namespace {

TEST(SpellCheckerTest, FlagsMisspelledWordsOnly)
{
    SpellChecker checker(QStringLiteral("en_US"));
    if (!checker.hasDictionary()) {
        GTEST_SKIP() << "no en_US dictionary installed";
    }
    struct Case
    {
        const char16_t* text;
        std::vector<std::pair<int, int>> expected;
    };
    const Case cases[] = {
        {u"The quick brown fox.", {}},
        {u"I don\u2019t recieve it", {{8, 7}}},
        // British spelling is foreign to the en_US dictionary.
        {u"colour", {{0, 6}}},
        // Words with digits, and quotation marks around a word, are no
        // misspellings.
        {u"abc123 'hello' teh", {{15, 3}}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(checker.misspellings(text), c.expected);
    }
}

TEST(SpellCheckerTest, WithoutADictionaryEveryWordPasses)
{
    SpellChecker checker(QStringLiteral("xx_NOWHERE"));
    // Falls back to en_US when that exists; otherwise checks nothing.
    if (checker.hasDictionary()) {
        EXPECT_FALSE(checker.isCorrect(u"recieve"));
    } else {
        EXPECT_TRUE(checker.misspellings(QStringLiteral("recieve")).empty());
    }
}

TEST(SpellCheckerTest, TheLanguageIsTheOneTheLocaleGivesMessages)
{
    // LC_ALL outranks LC_MESSAGES, which outranks LANG. Codeset and modifier are cut off, so
    // sr_RS@latin gives sr_RS. POSIX in LC_MESSAGES settles on en_US without going on to LANG's
    // en_GB.
    const struct
    {
        const char* all;
        const char* messages;
        const char* lang;
        const char* expected;
    } cases[] = {
        {"", "", "en_GB.UTF-8", "en_GB"},
        {"", "en_GB.UTF-8", "en_US.UTF-8", "en_GB"},
        {"en_AU.UTF-8", "en_GB.UTF-8", "", "en_AU"},
        {"", "", "sr_RS@latin", "sr_RS"},
        {"", "", "C.UTF-8", "en_US"},
        {"", "POSIX", "en_GB", "en_US"},
        {"", "", "", "en_US"},
    };
    const char* variables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<QByteArray>> kept;
    for (const char* variable : variables) {
        // An unset variable is kept as nullopt, apart from one set to nothing, so that the restore
        // below can unset it again.
        kept.push_back(qEnvironmentVariableIsSet(variable) ? std::optional(qgetenv(variable)) : std::nullopt);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        qputenv("LC_ALL", c.all);
        qputenv("LC_MESSAGES", c.messages);
        qputenv("LANG", c.lang);
        // EXPECT rather than ASSERT, since returning here would skip the restore and leak these
        // values into later tests.
        EXPECT_EQ(SpellChecker::userLanguage(), QString::fromUtf8(c.expected));
    }
    for (std::size_t k = 0; k < kept.size(); ++k) {
        if (kept[k]) {
            qputenv(variables[k], *kept[k]);
        } else {
            qunsetenv(variables[k]);
        }
    }
}

TEST(SpellCheckerTest, TheSharedCheckerCallsThoseWaitingForItOnceLoaded)
{
    test::ensureApp();
    if (SpellChecker::loaded()) {
        GTEST_SKIP() << "an earlier test loaded the shared dictionary";
    }
    QObject kept;
    auto gone = std::make_unique<QObject>();
    bool called = false;
    bool calledForGone = false;
    // Records whether the checker was already available inside the callback, not merely that the
    // callback ran.
    SpellChecker::whenLoaded(&kept, [&] { called = SpellChecker::loaded() != nullptr; });
    SpellChecker::whenLoaded(gone.get(), [&] { calledForGone = true; });
    // Destroyed before events are processed, so its callback must be dropped with its context
    // object.
    gone.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return called; }));
    EXPECT_FALSE(calledForGone);

    // Once loaded, at once.
    bool calledAgain = false;
    SpellChecker::whenLoaded(&kept, [&] { calledAgain = true; });
    // No events are processed in between, so the callback must have run inside whenLoaded itself.
    EXPECT_TRUE(calledAgain);
}

} // namespace
} // namespace tarno
