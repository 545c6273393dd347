// Tab stops a paragraph style sets and one of its paragraphs clears: a
// DOCX save after an edit keeps the stop cleared, so the text after the
// tab stays where the original puts it, read back by the application and,
// where installed, by the office suite.

#include "../../../Core/TarnoEngine/ExternalTool.h"
#include "Document/TarnoDocument.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using suitefidelity::open;
using suitefidelity::savedAfterEdit;

// "Tabbed" sets a left stop at 2 inches and a right one at 5; its first
// paragraph clears the left one, so its tab reaches the right stop.
Bytes clearedStop()
{
    const std::string styles =
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Tabbed"><w:name w:val="Tabbed"/><w:basedOn w:val="Normal"/>)"
        R"(<w:pPr><w:tabs><w:tab w:val="left" w:pos="2880"/><w:tab w:val="right" w:pos="7200"/></w:tabs>)"
        R"(</w:pPr></w:style>)";
    const auto paragraph = [](std::string_view tabs, std::string_view before, std::string_view after) {
        return R"(<w:p><w:pPr><w:pStyle w:val="Tabbed"/>)" + std::string(tabs) + "</w:pPr><w:r><w:t>" +
               std::string(before) + "</w:t></w:r><w:r><w:tab/></w:r><w:r><w:t>" + std::string(after) +
               "</w:t></w:r></w:p>";
    };
    return suitefidelity::wordPackage(
        paragraph(R"(<w:tabs><w:tab w:val="clear" w:pos="2880"/></w:tabs>)", "Cleared", "Right") +
            paragraph("", "Kept", "Left"),
        styles);
}

std::vector<TabStop> stopsOf(const RichDocument& document, std::size_t index)
{
    return std::get<Paragraph>(document.blocks.at(index)).style.tabStops;
}

const TabStop leftStop{144, TabStop::Alignment::left, TabStop::Leader::none};
const TabStop rightStop{360, TabStop::Alignment::right, TabStop::Leader::none};

TEST(TabStopFidelity, AStopAParagraphClearsFromItsStyleStaysClearedInADocxSave)
{
    TarnoDocument opened = open(clearedStop(), ContentType::docx());
    ASSERT_TRUE(opened.richDocument);
    ASSERT_EQ(stopsOf(*opened.richDocument, 0), std::vector<TabStop>{rightStop});
    TarnoDocument reopened = open(savedAfterEdit(opened, ContentType::docx()), ContentType::docx());
    ASSERT_TRUE(reopened.richDocument);
    EXPECT_EQ(stopsOf(*reopened.richDocument, 0), std::vector<TabStop>{rightStop});
    EXPECT_EQ(stopsOf(*reopened.richDocument, 1), (std::vector<TabStop>{leftStop, rightStop}));
}

// Where the suite sets `word` on the first page: its left and right edges.
std::optional<std::pair<double, double>> edgesOf(const std::filesystem::path& pdf, const QString& word)
{
    const auto pdftotext = testing::findTool("pdftotext");
    if (!pdftotext)
        return std::nullopt;
    const auto result =
        testing::runTool(*pdftotext, {"-bbox", "-f", "1", "-l", "1", pdf.string(), "-"}, pdf.parent_path());
    static const QRegularExpression pattern(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\"[^>]*>([^<]*)</word>"));
    for (auto it = pattern.globalMatch(QString::fromStdString(result.output)); it.hasNext();) {
        const auto match = it.next();
        if (match.captured(3) == word)
            return std::pair(match.captured(1).toDouble(), match.captured(2).toDouble());
    }
    return std::nullopt;
}

TEST(TabStopFidelity, TheOfficeSuiteSetsTheTextAfterTheTabWhereTheOriginalHasIt)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice || !testing::findTool("pdftotext"))
        GTEST_SKIP() << "the office suite or poppler-utils is not installed";
    suitefidelity::SuiteRun suite;
    suite.addOriginalAndSaves(clearedStop());
    ASSERT_TRUE(suite.convert(*soffice, "pdf"));
    // The saves may set the words in another face: the edge each stop
    // holds is compared, the right one of the word at the right stop.
    const auto compare = [&](const char* word, bool rightEdge) {
        SCOPED_TRACE(word);
        const auto original = edgesOf(suite.convertedPath("original.docx"), QString::fromLatin1(word));
        const auto saved = edgesOf(suite.convertedPath("docx-save.docx"), QString::fromLatin1(word));
        ASSERT_TRUE(original && saved);
        EXPECT_NEAR(rightEdge ? saved->second : saved->first, rightEdge ? original->second : original->first,
                    1.0);
    };
    compare("Right", true);
    compare("Left", false);
}

} // namespace
} // namespace tarno
