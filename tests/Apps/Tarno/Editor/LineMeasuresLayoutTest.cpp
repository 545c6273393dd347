// Lines measured as the office suite measures the same small DOCX files:
// what makes a line as tall and as wide as it is.

#include "../../../Core/TarnoEngine/DocxTestSupport.h"
#include "OpenedDocument.h"

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <string>

namespace tarno {
namespace {

using docxtest::partXml;

// Text of "Normal" is 10-point Liberation Serif.
constexpr std::string_view smallNormal =
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>)"
    R"(<w:rPr><w:rFonts w:ascii="Liberation Serif" w:hAnsi="Liberation Serif"/><w:sz w:val="20"/></w:rPr>)"
    "</w:style>";

Bytes withStyles(const std::string& body, std::string_view styles)
{
    return docxtest::packageWithBody(body, {{"word/styles.xml", partXml("styles", styles)}});
}

// A paragraph of `runs`, without space around it.
std::string tightParagraph(const std::string& runs)
{
    return R"(<w:p><w:pPr><w:spacing w:before="0" w:after="0"/></w:pPr>)" + runs + "</w:p>";
}

std::string run(std::string_view text, int halfPoints)
{
    return R"(<w:r><w:rPr><w:sz w:val=")" + std::to_string(halfPoints) +
           R"("/></w:rPr><w:t xml:space="preserve">)" + std::string(text) + "</w:t></w:r>";
}

TEST(LineMeasures, ALineOfNothingButSpacesIsAsTallAsItsParagraphsStyle)
{
    // A paragraph of a letter in the style's size sets the height the
    // others must take: their spaces and tabs are 24 points.
    const auto nextTop = [](const std::string& first) {
        const test::OpenedDocument opened(
            withStyles(tightParagraph(first) + tightParagraph(run("Next", 20)), smallNormal));
        opened.layout->complete();
        return opened.top(QStringLiteral("Next"));
    };
    const std::optional<qreal> letter = nextTop("<w:r><w:t>x</w:t></w:r>");
    ASSERT_TRUE(letter.has_value());
    for (const std::string& blank :
         {run("   ", 48), run("  ", 48) + "<w:r><w:rPr><w:sz w:val=\"48\"/></w:rPr><w:tab/></w:r>"}) {
        SCOPED_TRACE(blank);
        const std::optional<qreal> top = nextTop(blank);
        ASSERT_TRUE(top.has_value());
        EXPECT_NEAR(*top, *letter, 0.01);
    }
}

TEST(LineMeasures, TextAtAHalfPointSizeIsAsWideAsThatSize)
{
    // Qt would set 10.5-point text as 11-point text.
    const auto width = [](int halfPoints) {
        const test::OpenedDocument opened(
            withStyles(tightParagraph(run("Lines measured at their own size", halfPoints)), smallNormal));
        opened.layout->complete();
        return opened.block(0).layout()->lineAt(0).naturalTextWidth();
    };
    // Within Qt's rounding of each advance to a 64th of a point.
    const qreal eleven = width(22);
    EXPECT_NEAR(width(21), eleven * 10.5 / 11, 0.5);
    EXPECT_NEAR(width(23), eleven * 11.5 / 11, 0.5);
}

TEST(LineMeasures, JapaneseTextAtTenAndAHalfPointsFitsANarrowCellAsInItsFile)
{
    // A scoring table's cell of 42.5 points, 5.4 of them its margins: the
    // three letters of 極めて, 10.5 points each, fill its 31.7.
    test::ensureApp();
    if (!QFontDatabase::families().contains(QStringLiteral("WenQuanYi Micro Hei")))
        GTEST_SKIP() << "the Japanese face scripts/setup.sh installs is missing";
    const std::string text =
        R"(<w:r><w:rPr><w:rFonts w:eastAsia="WenQuanYi Micro Hei"/><w:sz w:val="21"/></w:rPr>)"
        "<w:t>極めて</w:t></w:r>";
    const std::string table =
        R"(<w:tbl><w:tblPr><w:tblW w:w="850" w:type="dxa"/><w:tblLayout w:type="fixed"/>)"
        R"(<w:tblCellMar><w:left w:w="108" w:type="dxa"/><w:right w:w="108" w:type="dxa"/></w:tblCellMar>)"
        R"(</w:tblPr><w:tblGrid><w:gridCol w:w="850"/></w:tblGrid><w:tr><w:tc>)"
        R"(<w:tcPr><w:tcW w:w="850" w:type="dxa"/></w:tcPr>)" +
        tightParagraph(text) + "</w:tc></w:tr></w:tbl><w:p/>";
    const test::OpenedDocument opened(withStyles(table, smallNormal));
    opened.layout->complete();
    const QTextBlock cell = opened.blockStarting(QStringLiteral("極めて"));
    ASSERT_TRUE(cell.isValid());
    EXPECT_EQ(cell.layout()->lineCount(), 1);
}

} // namespace
} // namespace tarno
