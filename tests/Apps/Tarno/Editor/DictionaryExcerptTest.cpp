#include "Editor/DictionaryExcerpt.h"

#include <QFile>
#include <QTemporaryDir>

#include <hunspell.hxx>

#include <gtest/gtest.h>

namespace tarno {
namespace {

// A small dictionary whose rules reach into stems in every way the excerpt
// must allow for: a prefix that strips the stem's start, a second suffix
// that strips past the first one into the stem, an input conversion, an
// ignored mark, and compounds.
constexpr char affix[] = "SET UTF-8\n"
                         "ICONV 1\n"
                         "ICONV \xEF\xAC\x81 fi\n" // the "fi" ligature
                         "IGNORE \xCC\x81\n"       // a combining acute accent
                         "COMPOUNDFLAG C\n"
                         "COMPOUNDMIN 2\n"
                         "PFX R Y 1\n"
                         "PFX R a re a\n"
                         "PFX U Y 1\n"
                         "PFX U 0 un .\n"
                         "SFX X Y 1\n"
                         "SFX X ef g/Y ef\n"
                         "SFX Y Y 1\n"
                         "SFX Y dg h dg\n"
                         "SFX S Y 1\n"
                         "SFX S 0 s .\n";

constexpr char entries[] = "9\n"
                           "amendments/R\n"
                           "abcdef/X\n"
                           "fibres\n"
                           "enc\xCC\x81yclopedia/S\n"
                           "colour/SU\n"
                           "foot/C\n"
                           "ball/C\n"
                           "London\n"
                           "organise/S\n";

class ExcerptDictionary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const auto& [name, text] : {std::pair{".aff", affix}, std::pair{".dic", entries}}) {
            QFile file(base() + QLatin1String(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
    }

    QString base() const { return m_dir.filePath(QStringLiteral("xx_TEST")); }

private:
    QTemporaryDir m_dir;
};

TEST_F(ExcerptDictionary, AnswersAsTheWholeDictionary)
{
    Hunspell whole((base() + QLatin1String(".aff")).toUtf8().constData(),
                   (base() + QLatin1String(".dic")).toUtf8().constData());
    const struct
    {
        const char16_t* word;
        bool known;
    } cases[] = {
        {u"remendments", true},        // the prefix took the stem's "a"
        {u"abch", true},               // the second suffix took "d" of the stem
        {u"abcdg", true},              // the first suffix alone
        {u"\uFB01bres", true},         // converted before it is looked up
        {u"encyclopedias", true},      // the stem's accent is ignored
        {u"enc\u0301yclopedia", true}, // and so is the word's
        {u"uncolours", true},          // a prefix and a suffix
        {u"Colour", true},             // capitals
        {u"COLOURS", true},
        {u"football", true}, // a compound of two stems
        {u"London", true},
        {u"organises", true},
        {u"london", false}, // a name keeps its capital
        {u"colur", false},
        {u"teh", false},
        {u"footballs", false},
        {u"abcd", false},
    };
    for (const auto& c : cases) {
        const QString word = QString::fromUtf16(c.word);
        SCOPED_TRACE(word.toStdString());
        // The fixture says what it means to.
        EXPECT_EQ(whole.spell(word.toUtf8().toStdString()), c.known);
        EXPECT_EQ(DictionaryExcerpt(base(), word).knowsWord(), c.known);
    }
}

TEST_F(ExcerptDictionary, ReadsOnlyTheEntriesThatCouldMakeTheWord)
{
    const DictionaryExcerpt excerpt(base(), u"uncolours");
    EXPECT_TRUE(excerpt.knowsWord());
    EXPECT_GE(excerpt.entryCount(), 1);
    EXPECT_LT(excerpt.entryCount(), 9);
}

TEST(DictionaryExcerpt, AMissingDictionaryKnowsNoWord)
{
    const QTemporaryDir dir;
    EXPECT_FALSE(DictionaryExcerpt(dir.filePath(QStringLiteral("none")), u"colour").knowsWord());
}

} // namespace
} // namespace tarno
