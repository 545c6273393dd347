// A section that starts on a new page and whose first paragraph would start
// a page anyway (its style's page break, as chapter headings have): the
// paragraph opens the section's first page, under that page's own header.

#include "../../../Core/TarnoEngine/DocxTestSupport.h"
#include "../Document/SuiteFidelity.h"
#include "OpenedDocument.h"

#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"

#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using docxtest::partXml;
using docxtest::relationship;
using docxtest::relationshipsXml;

constexpr std::string_view chapterStyles =
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Chapter"><w:name w:val="Chapter"/><w:basedOn w:val="Normal"/>)"
    R"(<w:pPr><w:pageBreakBefore/></w:pPr></w:style>)";

// A front page under "Front header", then a section starting as `start`
// says whose first paragraph is a chapter heading; its first page has the
// header "Chapter opening", the others "Running head".
Bytes chapterAfterSection(std::string_view start)
{
    const auto header = [](std::string_view text) {
        return partXml("hdr", "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>");
    };
    const std::string page = R"(<w:pgSz w:w="12240" w:h="15840"/>)"
                             R"(<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" )"
                             R"(w:header="720" w:footer="720"/>)";
    const std::string body =
        R"(<w:p><w:pPr><w:sectPr><w:headerReference w:type="default" r:id="rFront"/>)" + page +
        R"(</w:sectPr></w:pPr><w:r><w:t>Front matter</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:pStyle w:val="Chapter"/></w:pPr><w:r><w:t>Chapter one</w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:t>Body words.</w:t></w:r></w:p>)"
        R"(<w:sectPr><w:headerReference w:type="default" r:id="rRun"/>)"
        R"(<w:headerReference w:type="first" r:id="rOpen"/><w:type w:val=")" +
        std::string(start) + R"("/>)" + page + "<w:titlePg/></w:sectPr>";
    return docxtest::packageWithBody(
        body,
        {{"word/styles.xml", partXml("styles", chapterStyles)},
         {"word/_rels/document.xml.rels", relationshipsXml(relationship("rFront", "header", "header1.xml") +
                                                           relationship("rRun", "header", "header2.xml") +
                                                           relationship("rOpen", "header", "header3.xml"))},
         {"word/header1.xml", header("Front header")},
         {"word/header2.xml", header("Running head")},
         {"word/header3.xml", header("Chapter opening")}});
}

TEST(SectionStartPages, AChapterHeadingThatStartsASectionTakesItsFirstPage)
{
    struct Case
    {
        std::string_view start;
        int pages;
        int chapterPage; // from 0
        bool openingHeader;
    };
    // An odd-page section leaves page 2 empty, and its text's first page
    // is the next one; an even-page one starts on page 2; a continuous one
    // goes on on the front page, so the heading's own break starts the next.
    for (const Case& sectionCase : {Case{"nextPage", 2, 1, true}, Case{"oddPage", 3, 2, true},
                                    Case{"evenPage", 2, 1, true}, Case{"continuous", 2, 1, false}}) {
        SCOPED_TRACE(std::string(sectionCase.start));
        test::ShownDocument shown(chapterAfterSection(sectionCase.start));
        PagedLayout& layout = shown.layout();
        layout.complete();
        const int chapter =
            shown.document.attributedText->find(QStringLiteral("Chapter one")).selectionStart();
        EXPECT_EQ(layout.pageCount(), sectionCase.pages);
        EXPECT_EQ(layout.pageOfPosition(chapter), sectionCase.chapterPage);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chapter.pdf"));
        ASSERT_TRUE(shown.view().exportPdf(path));
        const auto text = test::runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        if (!text)
            GTEST_SKIP() << "poppler-utils is not installed";
        const QStringList printed = text->split(QChar(0x0C));
        ASSERT_GT(printed.size(), sectionCase.chapterPage);
        const QString& chapterPage = printed[sectionCase.chapterPage];
        EXPECT_TRUE(chapterPage.contains(QStringLiteral("Chapter one"))) << chapterPage.toStdString();
        if (sectionCase.openingHeader) {
            EXPECT_TRUE(chapterPage.contains(QStringLiteral("Chapter opening"))) << chapterPage.toStdString();
            EXPECT_FALSE(chapterPage.contains(QStringLiteral("Running head"))) << chapterPage.toStdString();
        }
        // A page left blank before the section shows neither section's
        // header, as the office suite prints it.
        for (int page = 1; page < sectionCase.chapterPage; ++page)
            EXPECT_TRUE(printed[page].trimmed().isEmpty()) << printed[page].toStdString();
    }
}

// Each page's text as a PDF export prints it; none without poppler-utils.
std::optional<QStringList> printedPages(test::ShownDocument& shown)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.pdf"));
    if (!shown.view().exportPdf(path))
        return QStringList();
    const auto text = test::runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!text)
        return std::nullopt;
    return text->split(QChar(0x0C));
}

TEST(SectionStartPages, TheChapterKeepsToTheSectionsFirstPageThroughASave)
{
    test::ShownDocument shown(chapterAfterSection("nextPage"));
    for (const ContentType& type : {ContentType::docx(), ContentType::odt(), ContentType::rtf()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        test::ShownDocument reopened(shown.saved(type), type);
        PagedLayout& layout = reopened.layout();
        layout.complete();
        const int chapter =
            reopened.document.attributedText->find(QStringLiteral("Chapter one")).selectionStart();
        EXPECT_EQ(layout.pageCount(), 2);
        EXPECT_EQ(layout.pageOfPosition(chapter), 1);
        // Each section keeps its own headers.
        const std::optional<QStringList> printed = printedPages(reopened);
        if (!printed)
            GTEST_SKIP() << "poppler-utils is not installed";
        ASSERT_GE(printed->size(), 2);
        EXPECT_TRUE((*printed)[0].contains(QStringLiteral("Front header"))) << (*printed)[0].toStdString();
        EXPECT_TRUE((*printed)[1].contains(QStringLiteral("Chapter opening"))) << (*printed)[1].toStdString();
        EXPECT_FALSE((*printed)[1].contains(QStringLiteral("Front header"))) << (*printed)[1].toStdString();
    }
}

// The office suite reads the ODT save as the original shows: the chapter on
// the second page, under the header of its section's first page.
TEST(SectionStartPages, TheOfficeSuiteReadsTheOdtSavesSectionsAsTheOriginals)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice || !testing::findTool("pdfinfo") || !testing::findTool("pdftotext"))
        GTEST_SKIP() << "soffice or poppler-utils is not installed";
    test::ShownDocument shown(chapterAfterSection("nextPage"));
    suitefidelity::SuiteRun suite;
    suite.add("odt-save.odt", shown.saved(ContentType::odt()));
    ASSERT_TRUE(suite.convert(*soffice, "pdf"));
    const auto saved = suitefidelity::suitePages(suite.convertedPath("odt-save.odt"));
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_TRUE(saved[0].text.contains(QStringLiteral("Front header")));
    EXPECT_TRUE(saved[1].text.contains(QStringLiteral("Chapter one")));
    EXPECT_TRUE(saved[1].text.contains(QStringLiteral("Chapter opening")));
    EXPECT_FALSE(saved[1].text.contains(QStringLiteral("Front header")));
}

} // namespace
} // namespace tarno
