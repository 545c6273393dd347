// Headings of two levels among body text, saved as RTF: Tarno reopens them
// as the headings they were, and the office suite reads the same outline
// from the save as from the original.

#include "SuiteFidelity.h"

#include "Document/Text/TextAttributes.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using namespace suitefidelity;

Bytes outlineDocx()
{
    // w:outlineLvl counts from 0, so the 1 given to Heading2 is the level 2 that the suite's
    // outline shows.
    const std::string styles =
        headingStyles() +
        R"(<w:style w:type="paragraph" w:styleId="Heading2"><w:name w:val="heading 2"/><w:basedOn w:val="Normal"/>)"
        R"(<w:pPr><w:outlineLvl w:val="1"/></w:pPr><w:rPr><w:b/><w:sz w:val="26"/></w:rPr></w:style>)";
    // An empty style leaves out the whole w:pPr, so a body paragraph names no style and falls back
    // to the default one.
    const auto paragraph = [](const std::string& style, const std::string& text) {
        return "<w:p>" +
               (style.empty() ? std::string() : R"(<w:pPr><w:pStyle w:val=")" + style + R"("/></w:pPr>)") +
               "<w:r><w:t>" + text + "</w:t></w:r></w:p>";
    };
    return wordPackage(paragraph("Heading1", "Introduction") + paragraph("", "Nothing to introduce, yet.") +
                           paragraph("Heading2", "Scope") + paragraph("", "Some text.") +
                           paragraph("Heading1", "Method"),
                       styles);
}

// Each paragraph's text and the style name the editor shows it with.
QStringList namedParagraphs(const TarnoDocument& document)
{
    QStringList named;
    // A paragraph without a style name is listed with "-", as in "Some text.:-", so a style lost
    // or gained in a save changes the list instead of going unnoticed.
    for (QTextBlock block = document.attributedText->begin(); block.isValid(); block = block.next())
        named << block.text() + QLatin1Char(':') +
                     paragraphString(block, TextKeys::paragraphStyleName).value_or("-");
    return named;
}

TEST(RtfHeadingFidelity, HeadingsComeBackAsTheHeadingsTheyWere)
{
    TarnoDocument opened = open(outlineDocx(), ContentType::docx());
    const QStringList shown = namedParagraphs(opened);
    // The fixture has three headings and no body text with either word. Without this count the
    // comparisons below would also pass if the DOCX had opened with no headings at all, since both
    // sides would then lack them.
    ASSERT_EQ(shown.filter(QStringLiteral("Heading")).size() + shown.filter(QStringLiteral("Title")).size(),
              3)
        << shown.join(u'|').toStdString();
    TarnoDocument saved = open(savedAfterEdit(opened, ContentType::rtf()), ContentType::rtf());
    EXPECT_EQ(namedParagraphs(saved).join(u'|').toStdString(), shown.join(u'|').toStdString());
    // A second save, made from the reopened RTF, is held against the first opening, so a style
    // that drifts only on the second pass is caught as well.
    EXPECT_EQ(namedParagraphs(open(savedAfterEdit(saved, ContentType::rtf()), ContentType::rtf()))
                  .join(u'|')
                  .toStdString(),
              shown.join(u'|').toStdString());
}

// The suite's headings, "level:text" each, from its flat document.
QStringList outline(const std::string& fodt)
{
    QStringList headings;
    // The first group takes the level, the second the content up to the nearest closing tag, so
    // two headings on one line stay apart. The content may hold markup of its own, which tags
    // strips: a level 2 heading with "Scope" inside a span gives "2:Scope".
    static const QRegularExpression heading(
        QStringLiteral("<text:h[^>]*text:outline-level=\"(\\d+)\"[^>]*>(.*?)</text:h>"));
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    for (auto it = heading.globalMatch(QString::fromStdString(fodt)); it.hasNext();) {
        const auto match = it.next();
        headings << match.captured(1) + QLatin1Char(':') + match.captured(2).remove(tags);
    }
    return headings;
}

TEST(RtfHeadingFidelity, TheOfficeSuiteReadsTheSameOutline)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    const Bytes original = outlineDocx();
    TarnoDocument opened = open(original, ContentType::docx());
    SuiteRun suite;
    suite.add("original.docx", original);
    suite.add("rtf-save.rtf", savedAfterEdit(opened, ContentType::rtf()));
    ASSERT_TRUE(suite.convert(*soffice, "fodt"));
    const QStringList expected = outline(suite.converted("original.docx"));
    // The original's outline is pinned to literal values first; otherwise two empty lists, from a
    // pattern that matched nothing, would count as the same outline.
    ASSERT_EQ(expected, QStringList({"1:Introduction", "2:Scope", "1:Method"}));
    EXPECT_EQ(outline(suite.converted("rtf-save.rtf")), expected);
}

} // namespace
} // namespace tarno
