// An RTF file of three sections (Letter portrait with footer "One"; Letter
// landscape with footer "Two", its pages numbered from i; portrait again)
// opened with each section's page and zones, saved as RTF and read again
// by Tarno and by the office suite, and opened as the .doc the suite makes
// of it.

#include "../../../Core/TarnoEngine/ExternalTool.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/HeaderFooterZone.h"
#include "Document/Text/SectionBreaks.h"
#include "Platform/ContentType.h"
#include "Platform/WordDocumentConverter.h"
#include "SuiteFidelity.h"

#include <QFile>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using suitefidelity::open;
using suitefidelity::savedAfterTyping;

QByteArray fixture()
{
    QFile file(QStringLiteral(TARNO_FIXTURES_DIR "/fuzz/rtf/sections.rtf"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

Bytes bytesOf(const QByteArray& data)
{
    return Bytes(data.begin(), data.end());
}

// The footer the pages of later section `k` show: its own, or the one of
// the section before it.
QString shownFooter(const std::vector<DocumentSection>& later, std::size_t k)
{
    for (std::size_t at = k + 1; at-- > 0;) {
        if (const auto& blocks = zoneBlocks(later[at], HeaderFooterZone::footer))
            return TarnoDocument::hfAttributedString(*blocks)->toPlainText().trimmed();
    }
    return QStringLiteral("(the first section's)");
}

void expectColumns(const TarnoDocument& document)
{
    const std::vector<DocumentSection> later = laterSectionsOf(*document.attributedText, DocumentSection{});
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[0].columns.count, 2);
    EXPECT_DOUBLE_EQ(later[0].columns.spacing, 36);
    EXPECT_TRUE(later[1].columns.isSingle());
}

void expectThreeSections(const TarnoDocument& document)
{
    EXPECT_DOUBLE_EQ(document.pageWidth, 612);
    EXPECT_DOUBLE_EQ(document.pageHeight, 792);
    const auto& footer = document.zoneText(HeaderFooterZone::footer);
    EXPECT_EQ(footer ? footer->toPlainText().trimmed() : QString(), QStringLiteral("One"));
    EXPECT_EQ(document.pageNumbering, PageNumbering{});

    const std::vector<DocumentSection> later = laterSectionsOf(*document.attributedText, DocumentSection{});
    ASSERT_EQ(later.size(), 2u);
    const DocumentSection& wide = later[0];
    ASSERT_TRUE(wide.page);
    EXPECT_DOUBLE_EQ(wide.page->width, 792);
    EXPECT_DOUBLE_EQ(wide.page->height, 612);
    EXPECT_DOUBLE_EQ(wide.page->marginLeft, 72);
    EXPECT_EQ(wide.pageNumberFormat, PageNumbering::Format::lowerRoman);
    EXPECT_EQ(wide.pageNumberStart, 1);
    EXPECT_EQ(shownFooter(later, 0), QStringLiteral("Two {page}"));
    const DocumentSection& tall = later[1];
    ASSERT_TRUE(tall.page);
    EXPECT_DOUBLE_EQ(tall.page->width, 612);
    EXPECT_DOUBLE_EQ(tall.page->height, 792);
    EXPECT_EQ(tall.pageNumberFormat, PageNumbering::Format::decimal);
    EXPECT_FALSE(tall.pageNumberStart);
    EXPECT_EQ(shownFooter(later, 1), QStringLiteral("Two {page}"));
    EXPECT_TRUE(document.attributedText->toPlainText().startsWith(QStringLiteral("Letter portrait.")));
}

TEST(RtfSectionFidelity, EachSectionKeepsItsPageNumbersAndFooterThroughASave)
{
    TarnoDocument opened = open(bytesOf(fixture()), ContentType::rtf());
    {
        SCOPED_TRACE("as opened");
        expectThreeSections(opened);
        expectColumns(opened);
    }
    // The first section's columns, as a file of another format gives them.
    ASSERT_TRUE(opened.richDocument);
    opened.richDocument->columns.count = 3;
    TarnoDocument again = open(savedAfterTyping(opened, ContentType::rtf()), ContentType::rtf());
    expectThreeSections(again);
    expectColumns(again);
    EXPECT_TRUE(again.attributedText->toPlainText().endsWith(QStringLiteral("More.")));
    ASSERT_TRUE(again.richDocument);
    EXPECT_EQ(again.richDocument->columns.count, 3);
    // Saved again from the reopened file, nothing goes either.
    expectThreeSections(open(savedAfterTyping(again, ContentType::rtf()), ContentType::rtf()));
}

TEST(RtfSectionFidelity, AWordDocumentOpensWithEachSectionsPageFooterAndColumns)
{
    const WordDocumentConverter converter;
    if (!converter.isAvailable())
        GTEST_SKIP() << "LibreOffice is not installed";
    const TarnoDocument opened = open(bytesOf(converter.rtfToDoc(fixture())), ContentType::doc());
    expectThreeSections(opened);
    expectColumns(opened);
}

TEST(RtfSectionFidelity, TheOfficeSuiteLaysTheSavedSectionsOutAsTheOriginal)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    TarnoDocument opened = open(bytesOf(fixture()), ContentType::rtf());
    suitefidelity::SuiteRun suite;
    suite.add("original.rtf", bytesOf(fixture()));
    suite.add("rtf-save.rtf", savedAfterTyping(opened, ContentType::rtf()));
    suite.convert(*soffice, "pdf", std::chrono::seconds(240));
    // Each page's shape and its footer, the last line of its text.
    const auto describe = [](const std::vector<suitefidelity::SuitePage>& pages) {
        QStringList out;
        for (const suitefidelity::SuitePage& page : pages) {
            const QStringList lines = suitefidelity::textLines(page.text.toStdString());
            out << (page.landscape ? QStringLiteral("L ") : QStringLiteral("P ")) +
                       (lines.isEmpty() ? QString() : lines.back());
        }
        return out.join(QStringLiteral(" | ")).toStdString();
    };
    const std::string original = describe(suitefidelity::suitePages(suite.convertedPath("original.rtf")));
    if (original.empty())
        GTEST_SKIP() << "poppler-utils is not installed or the suite wrote nothing";
    EXPECT_EQ(original, "P One | L Two i | P Two 2");
    EXPECT_EQ(describe(suitefidelity::suitePages(suite.convertedPath("rtf-save.rtf"))), original);
}

// A section whose last paragraph is the result of a table of contents
// shows header "Head"; the section after it names no header and shows
// that one.
Bytes sectionEndingInAContentsTable()
{
    const std::string field =
        R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r>)"
        R"(<w:r><w:instrText xml:space="preserve"> TOC \c "Table" </w:instrText></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r>)"
        R"(<w:r><w:t>No entries.</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>)";
    return suitefidelity::wordPackage(
        "<w:p><w:r><w:t>Before.</w:t></w:r></w:p>"
        R"(<w:p><w:pPr><w:sectPr><w:headerReference w:type="default" r:id="rheader"/></w:sectPr></w:pPr>)" +
            field + "</w:p><w:p><w:r><w:t>Last section.</w:t></w:r></w:p><w:sectPr/>",
        {}, {}, {}, "<w:p><w:r><w:t>Head</w:t></w:r></w:p>");
}

TEST(RtfSectionFidelity, TheSectionAfterATableOfContentsStartsItsPageWithTheHeaderItKeeps)
{
    TarnoDocument opened = open(sectionEndingInAContentsTable(), ContentType::docx());
    suitefidelity::SuiteRun suite;
    suite.add("rtf-save.rtf", savedAfterTyping(opened, ContentType::rtf()));
    suitefidelity::expectSuitePageTexts(suite, {"rtf-save.rtf"},
                                        "Head Before. No entries. | Head Last section. More.");
}

} // namespace
} // namespace tarno
