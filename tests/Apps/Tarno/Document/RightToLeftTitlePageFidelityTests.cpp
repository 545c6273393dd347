// The title page of a right-to-left document as international bodies set
// it: a right-to-left header table whose cells hold left-to-right lines (a
// date, a distribution line), and a note framed at the foot of the page.
// Saved as ODT or RTF, the lines still run left to right and the note
// stands at the foot, for Tarno and for the office suite.

#include "SuiteFidelity.h"

#include "Document/Text/FramePlacementValue.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using namespace suitefidelity;

const std::string date = "24 March 2010";
const std::string distribution = "Distr.: General";
const std::string note = "Issued without formal editing.";

// Paragraphs run right to left unless they say otherwise.
const std::string styles =
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>)"
    R"(<w:pPr><w:bidi/></w:pPr></w:style>)";

std::string leftToRight(const std::string& text)
{
    return R"(<w:p><w:pPr><w:bidi w:val="0"/><w:jc w:val="left"/></w:pPr><w:r><w:t>)" + text +
           "</w:t></w:r></w:p>";
}

std::string rightToLeft(const std::string& text)
{
    return R"(<w:p><w:r><w:rPr><w:rtl/></w:rPr><w:t>)" + text + "</w:t></w:r></w:p>";
}

Bytes titlePageDocx()
{
    const auto cell = [](const std::string& content) {
        return R"(<w:tc><w:tcPr><w:tcW w:w="4800" w:type="dxa"/></w:tcPr>)" + content + "</w:tc>";
    };
    const std::string header =
        R"(<w:tbl><w:tblPr><w:bidiVisual/><w:tblW w:w="9600" w:type="dxa"/></w:tblPr>)"
        R"(<w:tblGrid><w:gridCol w:w="4800"/><w:gridCol w:w="4800"/></w:tblGrid><w:tr>)" +
        cell(rightToLeft("الأمم المتحدة")) + cell(leftToRight(distribution) + leftToRight(date)) +
        "</w:tr></w:tbl><w:p/>";
    const std::string framed =
        R"(<w:p><w:pPr><w:framePr w:w="9792" w:hSpace="180" w:wrap="around" w:hAnchor="page" w:x="1196")"
        R"( w:yAlign="bottom"/></w:pPr><w:r><w:t>)" +
        note + "</w:t></w:r></w:p>";
    return wordPackage(rightToLeft("لجنة القضاء على التمييز ضد المرأة") + framed + rightToLeft("بنغلاديش") +
                           R"(<w:sectPr><w:headerReference w:type="default" r:id="rheader"/>)"
                           R"(<w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="2880" w:right="1440")"
                           R"( w:bottom="1440" w:left="1440" w:header="720" w:footer="720" w:gutter="0"/>)"
                           R"(<w:bidi/></w:sectPr>)",
                       styles, {}, {}, header);
}

QTextBlock blockHolding(const QTextDocument& text, const std::string& words)
{
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        if (block.text().contains(QString::fromStdString(words)))
            return block;
    }
    ADD_FAILURE() << "no paragraph holds " << words;
    return {};
}

TEST(RightToLeftTitlePageFidelity, SavesKeepTheLeftToRightLinesAndTheFootNote)
{
    TarnoDocument opened = open(titlePageDocx(), ContentType::docx());
    for (const ContentType& type : {ContentType::odt(), ContentType::rtf()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        const TarnoDocument saved = open(savedAfterEdit(opened, type), type);
        const auto header = saved.zoneText(HeaderFooterZone::header);
        ASSERT_TRUE(header);
        EXPECT_EQ(blockHolding(*header, date).textDirection(), Qt::LeftToRight);
        EXPECT_EQ(blockHolding(*header, "الأمم").textDirection(), Qt::RightToLeft);
        const std::optional<FramePlacement> frame =
            blockFrame(blockHolding(*saved.attributedText, note).blockFormat());
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->verticalAlignment, FramePlacement::VerticalAlignment::bottom);
        EXPECT_NE(frame->verticalAnchor, FramePlacement::Anchor::text);
        EXPECT_EQ(frame->horizontalAnchor, FramePlacement::Anchor::page);
        EXPECT_EQ(frame->x, 59.8);
        EXPECT_EQ(frame->width, 489.6);
    }
}

// Where the suite's first page shows the word, from its top; none when it
// does not show it.
std::optional<double> topOf(const std::filesystem::path& pdf, const QString& word)
{
    for (const PdfWord& shown : pdfWords(pdf)) {
        if (shown.text == word)
            return shown.top;
    }
    return std::nullopt;
}

TEST(RightToLeftTitlePageFidelity, TheOfficeSuiteReadsTheSavesAsTheOriginal)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    const Bytes original = titlePageDocx();
    TarnoDocument opened = open(original, ContentType::docx());
    SuiteRun suite;
    suite.add("original.docx", original);
    suite.add("odt-save.odt", savedAfterEdit(opened, ContentType::odt()));
    suite.add("rtf-save.rtf", savedAfterEdit(opened, ContentType::rtf()));
    ASSERT_TRUE(suite.convert(*soffice, "pdf"));
    const auto pages = joinedPageTexts(suite, "original.docx");
    if (!pages)
        GTEST_SKIP() << "poppler-utils is not installed";
    ASSERT_NE(pages->find(date), std::string::npos) << *pages;
    // The note at the foot: below the middle of the paper, 792 points tall.
    const std::optional<double> originalNote = topOf(suite.convertedPath("original.docx"), "formal");
    ASSERT_TRUE(originalNote);
    ASSERT_GT(*originalNote, 600);
    for (const char* name : {"odt-save.odt", "rtf-save.rtf"}) {
        SCOPED_TRACE(name);
        const auto saved = joinedPageTexts(suite, name);
        ASSERT_TRUE(saved);
        EXPECT_NE(saved->find(date), std::string::npos) << *saved;
        EXPECT_NE(saved->find(distribution), std::string::npos) << *saved;
        const std::optional<double> savedNote = topOf(suite.convertedPath(name), "formal");
        ASSERT_TRUE(savedNote);
        EXPECT_NEAR(*savedNote, *originalNote, 20);
    }
}

} // namespace
} // namespace tarno
