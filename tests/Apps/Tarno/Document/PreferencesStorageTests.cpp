/*
 * Checks what stored settings read back as, above all when the stored value is missing, of the
 * wrong kind or out of range. Values reach the JSON file in three ways: through setValue on a live
 * Preferences, through a settings object filled before Preferences takes it over, or as raw bytes.
 * A Preferences built on the same path then reads them, and the getters, boundValue or a new
 * TarnoDocument are compared with fixed numbers. The last test instead shares one object between a
 * writing thread and three readers.
 */
#include "Document/Preferences.h"
#include "Document/TarnoDocument.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <thread>
#include <vector>

using namespace tarno;

namespace {

// gtest builds a new fixture for each test, so every test gets its own m_dir and no settings carry
// over from one to the next. The directory is removed with the fixture.
class PreferencesStorage : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("Tarno.json")); }

    // Calling this again on the same path, once the first object is gone, stands for a restart of
    // the application.
    std::unique_ptr<Preferences> open() const
    {
        return std::make_unique<Preferences>(Preferences::jsonSettings(path()));
    }

    std::unique_ptr<Preferences> openWith(const std::map<QString, QVariant>& values) const
    {
        auto settings = Preferences::jsonSettings(path());
        // Tests call this in a loop on one path, so what the case before stored has to go first.
        // Otherwise "custom, left negative" would inherit the top margin of 20 from the case ahead
        // of it and not read 72.
        settings->clear();
        for (const auto& [key, value] : values)
            settings->setValue(key, value);
        return std::make_unique<Preferences>(std::move(settings));
    }

    // A failed ASSERT returns from this helper alone and the calling test runs on. The file is
    // closed when the QFile leaves scope, so the bytes are written out before the caller opens the
    // settings.
    void writeFile(const QByteArray& json) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(PreferencesStorage, TypesSurviveARestart)
{
    {
        // The inner scope destroys this object before the second one opens, so the checks below
        // read from the file and not from a live writer.
        auto preferences = open();
        preferences->setValue(QStringLiteral("spellCheckEnabled"), false);
        preferences->setValue(QStringLiteral("defaultZoom"), 125);
        preferences->setValue(QStringLiteral("defaultFontSize"), 0.0);
        preferences->setValue(QStringLiteral("newWindowBehavior"), QStringLiteral("blank"));
    }
    const auto preferences = open();
    EXPECT_FALSE(preferences->spellCheckEnabled());
    EXPECT_EQ(preferences->defaultZoom(), 125);
    EXPECT_EQ(preferences->newWindowBehavior(), QStringLiteral("blank"));
    // A reader takes the stored 0 as unset, a bound control shows it.
    EXPECT_EQ(preferences->defaultFontSize(), 14);
    EXPECT_EQ(preferences->boundValue(QStringLiteral("defaultFontSize")).toDouble(), 0);
}

TEST_F(PreferencesStorage, ValuesOfTheWrongKindReadAsTheDefault)
{
    // Three entries have the right kind (grammarCheckEnabled, defaultLineSpacing, measurementUnit)
    // and must still come through: one bad value doesn't discard its neighbours.
    writeFile(R"({"spellCheckEnabled": "false", "grammarCheckEnabled": true, "autocorrectEnabled": 0,
                  "defaultFontSize": "12", "defaultLineSpacing": 2, "autoSaveInterval": null,
                  "defaultPageSize": 5, "measurementUnit": "cm"})");
    const auto preferences = open();
    // QVariant would convert the text "false" and the number 0 to false, and the text "12" to 12.
    // Expecting true, true and 14 shows that the kind is checked and no conversion is made.
    EXPECT_TRUE(preferences->spellCheckEnabled());
    EXPECT_TRUE(preferences->grammarCheckEnabled());
    EXPECT_TRUE(preferences->autocorrectEnabled());
    EXPECT_EQ(preferences->defaultFontSize(), 14);
    EXPECT_EQ(preferences->defaultLineSpacing(), 2);
    EXPECT_EQ(preferences->autoSaveInterval(), 30);
    EXPECT_EQ(preferences->defaultPageSize(), QStringLiteral("A4"));
    EXPECT_EQ(preferences->measurementUnit(), QStringLiteral("cm"));
    EXPECT_EQ(preferences->boundValue(QStringLiteral("spellCheckEnabled")), QVariant(true));
    EXPECT_EQ(preferences->boundValue(QStringLiteral("autocorrectEnabled")), QVariant(true));
    // This key and defaultHeaderHeight aren't in the file, so boundValue has to supply the default
    // for an absent key too.
    EXPECT_EQ(preferences->boundValue(QStringLiteral("showWordCount")), QVariant(true));
    EXPECT_EQ(preferences->boundValue(QStringLiteral("defaultHeaderHeight")).toDouble(), 50);
}

TEST_F(PreferencesStorage, AFileThatIsNotJsonReadsAsDefaults)
{
    writeFile("not json {");
    EXPECT_EQ(open()->defaultZoom(), 100);
}

TEST_F(PreferencesStorage, NumbersThatCannotBeMeantReadAsTheDefault)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        std::map<QString, QVariant> values;
        double fontSize, interval;
        int zoom;
    };
    // 1e300 is finite but far outside the range of int, so the zoom falls back to 100. In the last
    // case just the font size of -3 is refused; 2 and 75 are unusual but usable and are kept.
    const Case cases[] = {
        {"zero", {{"defaultFontSize", 0}, {"autoSaveInterval", 0}, {"defaultZoom", 0}}, 14, 30, 100},
        {"nan", {{"defaultFontSize", nan}, {"autoSaveInterval", nan}, {"defaultZoom", nan}}, 14, 30, 100},
        {"infinite",
         {{"defaultFontSize", infinity}, {"autoSaveInterval", -infinity}, {"defaultZoom", 1e300}},
         14,
         30,
         100},
        {"negative", {{"defaultFontSize", -3}, {"autoSaveInterval", 2}, {"defaultZoom", 75}}, 14, 2, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto preferences = openWith(c.values);
        EXPECT_EQ(preferences->defaultFontSize(), c.fontSize);
        EXPECT_EQ(preferences->autoSaveInterval(), c.interval);
        EXPECT_EQ(preferences->defaultZoom(), c.zoom);
    }
}

TEST_F(PreferencesStorage, NewDocumentPageFromStoredSettings)
{
    struct Case
    {
        const char* name;
        std::map<QString, QVariant> values;
        double width, height, top, bottom, left, right;
    };
    // An absent or negative margin becomes 72 on its own. Margins that leave too little room are
    // reset as a pair: 300 + 250 leaves 45 of the 595 points, so left and right both return to 72
    // while the top stays 30. In the last case 1e9 resets top and bottom, and the left margin of
    // 100 stays.
    const Case cases[] = {
        {"letter landscape",
         {{"defaultPageSize", "Letter"}, {"defaultOrientation", "Landscape"}},
         792,
         612,
         72,
         72,
         72,
         72},
        {"custom, left absent",
         {{"defaultMarginPreset", "Custom"}, {"defaultMarginTop", 20}, {"defaultMarginRight", 90}},
         595,
         842,
         20,
         72,
         72,
         90},
        {"custom, left negative",
         {{"defaultMarginPreset", "Custom"}, {"defaultMarginLeft", -20}},
         595,
         842,
         72,
         72,
         72,
         72},
        {"custom, no text width left",
         {{"defaultMarginPreset", "Custom"},
          {"defaultMarginLeft", 300},
          {"defaultMarginRight", 250},
          {"defaultMarginTop", 30}},
         595,
         842,
         30,
         72,
         72,
         72},
        {"custom, no text height left",
         {{"defaultMarginPreset", "Custom"}, {"defaultMarginTop", 1e9}, {"defaultMarginLeft", 100}},
         595,
         842,
         72,
         72,
         100,
         72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The Preferences is a temporary that ends with this statement, so the checks below see
        // what the constructor took from it.
        const TarnoDocument document(*openWith(c.values));
        EXPECT_EQ(document.pageWidth, c.width);
        EXPECT_EQ(document.pageHeight, c.height);
        EXPECT_EQ(document.marginTop, c.top);
        EXPECT_EQ(document.marginBottom, c.bottom);
        EXPECT_EQ(document.marginLeft, c.left);
        EXPECT_EQ(document.marginRight, c.right);
    }
}

// Documents open on worker threads, which read the text settings while the
// settings window may be writing them.
TEST_F(PreferencesStorage, ReadsFromOtherThreadsDuringWrites)
{
    const auto preferences = open();
    std::atomic<bool> done{false};
    std::atomic<int> badReads{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            while (!done) {
                const double size = preferences->defaultFontSize();
                // 14 is the default, seen until the first write lands, and the writer stores 10 +
                // i % 20, which runs from 10 to 29. A size outside that was never stored. The
                // other two reads just add load; their results aren't checked.
                if (size != 14 && (size < 10 || size > 29))
                    ++badReads;
                (void)preferences->defaultFontName();
                (void)preferences->boundValue(QStringLiteral("defaultLineSpacing"));
            }
        });
    }
    for (int i = 0; i < 400; ++i) {
        preferences->setValue(QStringLiteral("defaultFontSize"), 10 + i % 20);
        preferences->setValue(QStringLiteral("defaultFontName"), QStringLiteral("Font %1").arg(i));
    }
    // Readers loop until this is set, so it has to come before the joins or they would wait
    // forever. badReads is compared after the joins, when no reader can still add to it.
    done = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(badReads, 0);
}
