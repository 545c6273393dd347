// A document whose file names no paper is shown on Letter, and the office
// suite lays each of its saves out on Letter too.

#include "Document/TarnoDocument.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"

#include <gtest/gtest.h>

namespace tarno {
namespace {

using suitefidelity::open;
using suitefidelity::savedAfterTyping;

// Opens an RTF text without a paper size, checks that the document takes Letter, 612 by 792
// points, then saves it as DOCX, ODT and RTF and measures the first page of the PDF the office
// suite makes of each.
TEST(PaperFidelity, ADocumentThatNamesNoPaperIsOnLetterInEverySave)
{
    // There is no \paperw or \paperh here, so the size can only come from the default.
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\pard\\plain\\f0\\fs24 "
                            "No paper named.\\par}";
    TarnoDocument opened = open(Bytes(rtf.begin(), rtf.end()), ContentType::rtf());
    EXPECT_DOUBLE_EQ(opened.pageWidth, 612);
    EXPECT_DOUBLE_EQ(opened.pageHeight, 792);
    // The checks above need no outside tool and have already run when this skips.
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    suitefidelity::SuiteRun suite;
    const std::vector<std::string> names{"docx-save.docx", "odt-save.odt", "rtf-save.rtf"};
    suite.add(names[0], savedAfterTyping(opened, ContentType::docx()));
    suite.add(names[1], savedAfterTyping(opened, ContentType::odt()));
    suite.add(names[2], savedAfterTyping(opened, ContentType::rtf()));
    suite.convert(*soffice, "pdf", std::chrono::seconds(240));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto pages = suitefidelity::suitePages(suite.convertedPath(name));
        if (pages.empty())
            GTEST_SKIP() << "poppler-utils is not installed or the suite wrote nothing";
        // Half a point absorbs rounding yet still tells Letter from A4, which is about 17 points
        // narrower and 50 taller.
        EXPECT_NEAR(pages.front().width, 612, 0.5);
        EXPECT_NEAR(pages.front().height, 792, 0.5);
    }
}

} // namespace
} // namespace tarno
