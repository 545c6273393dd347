// Lines measured as the office suite measures the same small DOCX files:
// what makes a line as tall as it is.

#include "../../../Core/TarnoEngine/DocxTestSupport.h"
#include "OpenedDocument.h"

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

} // namespace
} // namespace tarno
