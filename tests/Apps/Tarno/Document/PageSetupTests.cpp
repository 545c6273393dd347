// The page a file states: kept when it leaves room for text, reached the
// document's page fields when opened, and written back by every save.

#include "../../../Shared/FormatKit/PackageBuilder.h"
#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/PageSetupLimits.h"
#include "Platform/ContentType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarno {
namespace {

// Checks which page geometry counts as usable and that a file's page survives opening and saving.
// The limit tests call leavesTextArea and usablePageSetup directly on hand-built setups in points,
// while the opening tests wrap a w:sectPr in a small DOCX, open it as a TarnoDocument and read its
// page fields. Section values are in twips, twenty to a point, so the expected numbers are the
// file's divided by 20.
PageSetup page(double width, double height, double top, double bottom, double left, double right)
{
    PageSetup setup;
    setup.width = width;
    setup.height = height;
    setup.marginTop = top;
    setup.marginBottom = bottom;
    setup.marginLeft = left;
    setup.marginRight = right;
    return setup;
}

TEST(PageSetupLimits, APageMustLeaveSeventyTwoPointsOfTextEachWay)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        PageSetup page;
        bool usable;
    };
    // The 72-point limit is inclusive: 612 - 270 - 270 leaves exactly 72 and passes, while one
    // more point of margin leaves 71 and fails. NaN needs its own case because every ordered
    // comparison with it is false, so a plain "less than 72" check would let it through.
    for (const Case& c : {
             Case{"letter", page(612, 792, 72, 72, 72, 72), true},
             Case{"exactly 72 wide", page(612, 792, 72, 72, 270, 270), true},
             Case{"71 wide", page(612, 792, 72, 72, 270, 271), false},
             Case{"71 high", page(612, 792, 360, 361, 72, 72), false},
             Case{"negative margin", page(612, 792, -1, 72, 72, 72), false},
             Case{"NaN margin", page(612, 792, 72, 72, nan, 72), false},
             Case{"infinite paper", page(inf, 792, 72, 72, 72, 72), false},
             Case{"zero margins", page(612, 792, 0, 0, 0, 0), true},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(leavesTextArea(c.page), c.usable);
    }
    const PageSetup fallback = page(612, 792, 72, 72, 72, 72);
    // Margins that leave no text keep the paper; a paper without room falls back whole.
    EXPECT_EQ(usablePageSetup(page(595, 842, 72, 72, 300, 300), fallback), page(595, 842, 72, 72, 72, 72));
    // Usable as it stands, with 100 points of text width, so its zero margins are kept; the
    // fallback's 72-point margins would not fit on this paper.
    EXPECT_EQ(usablePageSetup(page(100, 842, 0, 0, 0, 0), fallback), page(100, 842, 0, 0, 0, 0));
    // Even without margins 50 points is under the limit, so no choice of margins could rescue this
    // paper.
    EXPECT_EQ(usablePageSetup(page(50, 842, 0, 0, 0, 0), fallback), fallback);
}

Bytes docxWithSection(std::string_view section)
{
    const std::string document =
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)"
        "<w:p><w:r><w:t>Page text</w:t></w:r></w:p>" +
        std::string(section) + "</w:body></w:document>";
    return fixture::makePackage({{"word/document.xml", document}});
}

TEST(PageSetupOpening, TheFilePageReachesTheDocumentAndEverySaveKeepsIt)
{
    TarnoDocument opened(ReadConfiguration{
        ContentType::docx(),
        docxWithSection(
            R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" )"
            R"(w:right="1800" w:bottom="1440" w:left="1800" w:header="708" w:footer="708"/></w:sectPr>)"),
        QStringLiteral("a4.docx")});
    // 11906 / 20 is 595.3 and 16838 / 20 is 841.9, hence the half-point tolerance around the
    // rounded A4 size.
    EXPECT_NEAR(opened.pageWidth, 595, 0.5);
    EXPECT_NEAR(opened.pageHeight, 842, 0.5);
    EXPECT_DOUBLE_EQ(opened.marginTop, 72);
    EXPECT_DOUBLE_EQ(opened.marginLeft, 90);
    EXPECT_DOUBLE_EQ(opened.marginRight, 90);

    opened.changeCount = 1; // an edited document is written, not copied
    for (const ContentType& type : {ContentType::docx(), ContentType::odt()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        // Each format is written from the same opened document, not from the previous save, so an
        // error in one cannot carry into the other.
        const TarnoDocument again(
            ReadConfiguration{type, opened.snapshot().fileWrapper(type), QStringLiteral("f")});
        // 0.05 points is one twip, the step in which DOCX states lengths.
        EXPECT_NEAR(again.pageWidth, opened.pageWidth, 0.05);
        EXPECT_NEAR(again.pageHeight, opened.pageHeight, 0.05);
        EXPECT_NEAR(again.marginLeft, 90, 0.05);
        EXPECT_NEAR(again.marginBottom, 72, 0.05);
    }
}

TEST(PageSetupOpening, AFilePageWithoutTextAreaFallsBack)
{
    // Margins wider than the paper: the paper stays, the margins do not.
    const TarnoDocument opened(ReadConfiguration{
        ContentType::docx(),
        docxWithSection(R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" )"
                        R"(w:right="7000" w:bottom="1440" w:left="7000"/></w:sectPr>)"),
        QStringLiteral("narrow.docx")});
    // The side margins come to 350 points each, 700 together on 595.3 points of paper, so they
    // give way to 72.
    EXPECT_NEAR(opened.pageWidth, 595.3, 0.01);
    EXPECT_DOUBLE_EQ(opened.marginLeft, 72);
    EXPECT_DOUBLE_EQ(opened.marginRight, 72);
    // The parsed model has to carry the corrected margins as well as the document's own page
    // fields.
    ASSERT_TRUE(opened.richDocument && opened.richDocument->pageSetup);
    EXPECT_DOUBLE_EQ(opened.richDocument->pageSetup->marginLeft, 72);
}

} // namespace
} // namespace tarno
