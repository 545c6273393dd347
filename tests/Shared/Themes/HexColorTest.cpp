/*
 * Feeds strings to colorFromHexString() and checks first whether a colour comes back, then which
 * one. Each row of the table runs as a test of its own, named after the row. The rows set refused
 * text, such as a wrong number of digits, against text that is read leniently.
 */
#include "Themes/HexColor.h"

#include <gtest/gtest.h>

namespace tarno {
namespace {

struct HexCase
{
    const char* name;
    QString text;
    std::optional<QColor> expected;
};

class HexColorTest : public ::testing::TestWithParam<HexCase>
{
};

TEST_P(HexColorTest, ParsesLikeTheStoredColourFormat)
{
    const HexCase& c = GetParam();
    const std::optional<QColor> result = colorFromHexString(c.text);
    // Stops on a mismatch, so c.expected is dereferenced below only when it holds a colour.
    ASSERT_EQ(result.has_value(), c.expected.has_value());
    if (result) {
        EXPECT_EQ(result->rgba(), c.expected->rgba()) << result->name(QColor::HexArgb).toStdString();
        EXPECT_EQ(result->spec(), QColor::Rgb);
    }
}

// Six characters are accepted even when they are not all digits: "12345G" gives 0x012345, and
// "0x1234" gives red 0, green 0x12, blue 0x34. In "80FF0000" the leading 80 is the alpha, 128.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexColorTest,
    ::testing::Values(HexCase{"markedUpper", "#FF8000", QColor(255, 128, 0)},
                      HexCase{"lowerWithBlanks", " ff8000\n", QColor(255, 128, 0)},
                      HexCase{"eightDigitsAlphaFirst", "80FF0000", QColor(255, 0, 0, 128)},
                      HexCase{"zeroAlphaReadAsOpaque", "00FF0000", QColor(255, 0, 0)},
                      HexCase{"markedZeroAlphaReadAsOpaque", "#00FF0000", QColor(255, 0, 0)},
                      HexCase{"leadingZerosKept", "#0000FF", QColor(0, 0, 255)},
                      HexCase{"threeDigits", "FFF", std::nullopt}, HexCase{"empty", "", std::nullopt},
                      HexCase{"markAndSevenDigits", "#1234567", std::nullopt},
                      HexCase{"twoMarks", "##123456", std::nullopt},
                      HexCase{"noDigitsIsBlack", "GGGGGG", QColor(0, 0, 0)},
                      HexCase{"readingStopsAtNonDigit", "12345G", QColor(0x01, 0x23, 0x45)},
                      HexCase{"hexPrefix", "0x1234", QColor(0, 0x12, 0x34)}),
    [](const ::testing::TestParamInfo<HexCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tarno
