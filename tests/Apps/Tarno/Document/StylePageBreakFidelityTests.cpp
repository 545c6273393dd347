// A paragraph style that starts each of its paragraphs on a new page (a
// DOCX chapter heading): its paragraphs start pages when opened, and every
// save after an edit keeps them there, read back by the application and,
// where installed, by the office suite.

#include "../../../Core/TarnoEngine/ExternalTool.h"
#include "Document/TarnoDocument.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/ODTParser.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using suitefidelity::open;
using suitefidelity::savedAfterEdit;

// The text's pages, each page's words joined by spaces.
QStringList pagesOf(const QTextDocument& text)
{
    QStringList pages;
    // Paragraph ends come out of toPlainText as newlines, and simplified() folds them to single
    // spaces, so "One\nFirst words." compares as "One First words.".
    for (const QString& page : text.toPlainText().split(QChar(0x0C)))
        pages << page.simplified();
    // A break before the very first paragraph puts a form feed at the start of the text, and the
    // split then yields an empty first page: "\fOne" gives "" and "One". Only that one is dropped;
    // an empty page further on stays in the list and fails the comparison.
    if (!pages.isEmpty() && pages.front().isEmpty())
        pages.removeFirst();
    return pages;
}

// "Chapter" starts a page, unless a paragraph of it says otherwise; it is
// based on a heading style that keeps it with the next paragraph.
Bytes chapters()
{
    const std::string styles =
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>)"
        R"(<w:pPr><w:keepNext/><w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:b/></w:rPr></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Chapter"><w:name w:val="Chapter"/><w:basedOn w:val="Heading1"/>)"
        R"(<w:pPr><w:pageBreakBefore/></w:pPr></w:style>)";
    // Empty `properties` leave the paragraph without a style of its own, so it falls to the
    // default "Normal", which has no page break.
    const auto paragraph = [](std::string_view properties, std::string_view text) {
        return "<w:p><w:pPr>" + std::string(properties) + "</w:pPr><w:r><w:t>" + std::string(text) +
               "</w:t></w:r></w:p>";
    };
    const std::string chapter = R"(<w:pStyle w:val="Chapter"/>)";
    // "Aside" has the Chapter style but turns the break off directly, and the paragraph's own
    // setting wins over its style's. It therefore stays on the page of "Two": seven paragraphs,
    // three pages.
    return suitefidelity::wordPackage(paragraph(chapter, "One") + paragraph("", "First words.") +
                                          paragraph(chapter, "Two") + paragraph("", "Second words.") +
                                          paragraph(chapter + R"(<w:pageBreakBefore w:val="0"/>)", "Aside") +
                                          paragraph(chapter, "Three") + paragraph("", "Last words."),
                                      styles);
}

const QStringList expected{QStringLiteral("One First words."), QStringLiteral("Two Second words. Aside"),
                           QStringLiteral("Three Last words.")};

TEST(StylePageBreakFidelity, AStylesPageBreakStartsItsParagraphsOnNewPagesThroughEverySave)
{
    TarnoDocument opened = open(chapters(), ContentType::docx());
    EXPECT_EQ(pagesOf(*opened.attributedText), expected);
    // One opened document serves all three saves: savedAfterEdit only sets the change count and
    // types nothing, so the expected pages are the same for each format.
    for (const ContentType& type : {ContentType::docx(), ContentType::odt(), ContentType::rtf()})
        EXPECT_EQ(pagesOf(*open(savedAfterEdit(opened, type), type).attributedText), expected)
            << suitefidelity::extensionOf(type);
}

TEST(StylePageBreakFidelity, TheOfficeSuiteReadsEverySaveOnThreePages)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    suitefidelity::SuiteRun suite;
    TarnoDocument opened = open(chapters(), ContentType::docx());
    // The untouched original goes through the same conversion as a baseline. The stems differ
    // because each PDF is named after its input's stem, and equal ones would overwrite each other.
    suite.add("original.docx", chapters());
    suite.add("docx-save.docx", savedAfterEdit(opened, ContentType::docx()));
    suite.add("odt-save.odt", savedAfterEdit(opened, ContentType::odt()));
    suite.add("rtf-save.rtf", savedAfterEdit(opened, ContentType::rtf()));
    ASSERT_TRUE(suite.convert(*soffice, "pdf"));
    const auto original = suitefidelity::suitePages(suite.convertedPath("original.docx"));
    // Only the original decides whether to skip. Once it has pages the PDF tools are known to
    // work, so a save without pages fails below instead of being skipped.
    if (original.empty())
        GTEST_SKIP() << "poppler-utils is not installed or the suite wrote nothing";
    EXPECT_EQ(original.size(), 3u);
    for (const char* name : {"docx-save.docx", "odt-save.odt", "rtf-save.rtf"}) {
        const auto pages = suitefidelity::suitePages(suite.convertedPath(name));
        // Stops the test on a wrong count, since pages[2] is read next.
        ASSERT_EQ(pages.size(), 3u) << name;
        // The count alone would also pass with a break in the wrong place, so the last page must
        // hold the last chapter's heading.
        EXPECT_TRUE(pages[2].text.contains(QStringLiteral("Three"))) << name;
    }
}

// Numbered chapters: the heading style starts each on a new page and
// numbers it ("1." to "3."), one list across the text between them.
Bytes numberedChapters()
{
    // The level text "%1." with a decimal count from 1 gives "1.", "2." and "3.". The heading
    // style refers to this list by numId 1.
    const std::string numbering =
        R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/>)"
        R"(<w:lvlText w:val="%1."/><w:lvlJc w:val="left"/><w:pPr><w:ind w:left="432" w:hanging="432"/></w:pPr>)"
        R"(</w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";
    std::string body;
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        body += std::string(R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>)") + name +
                " chapter</w:t></w:r></w:p><w:p><w:r><w:t>Text of " + name + ".</w:t></w:r></w:p>";
    // Both the break and the list reference sit in the Heading1 style; no paragraph of the body
    // states either, so a save can only get them by resolving the style.
    return suitefidelity::wordPackage(
        body, suitefidelity::headingStyles(R"(<w:pageBreakBefore/><w:numPr><w:numId w:val="1"/></w:numPr>)"),
        numbering);
}

// The numbers are part of the expected text, so a save that wrote the number both as list
// numbering and as typed text would read back as "1. 1. Alpha chapter" and fail.
const QStringList chapterPages{QStringLiteral("1. Alpha chapter Text of Alpha."),
                               QStringLiteral("2. Beta chapter Text of Beta."),
                               QStringLiteral("3. Gamma chapter Text of Gamma.")};

TEST(StylePageBreakFidelity, NumberedChaptersKeepTheirBreaksAndNumbersThroughEverySave)
{
    TarnoDocument opened = open(numberedChapters(), ContentType::docx());
    ASSERT_EQ(pagesOf(*opened.attributedText), chapterPages);
    for (const ContentType& type : {ContentType::docx(), ContentType::odt(), ContentType::rtf()}) {
        SCOPED_TRACE(suitefidelity::extensionOf(type));
        const Bytes saved = savedAfterEdit(opened, type);
        // Numbered once, each on its own page, when read back.
        EXPECT_EQ(pagesOf(*open(saved, type).attributedText), chapterPages);
        // The break is the paragraph's, never a character between its
        // number and its text; the number is no text of it.
        if (type == ContentType::rtf()) {
            const std::string rtf(saved.begin(), saved.end());
            // Three chapters need two breaks: the first one opens the document and is at the top
            // of a page already.
            EXPECT_EQ(suitefidelity::occurrences(rtf, "\\pagebb"), 2u);
            // The trailing space in the pattern matters: without it, "\page" would also match the
            // start of each "\pagebb" counted above.
            EXPECT_EQ(suitefidelity::occurrences(rtf, "\\page "), 0u);
            continue;
        }
        // The saved file is parsed directly, without the editor's text, where a number or a form
        // feed could look right on the page and still be stored as characters.
        const RichDocument model =
            type == ContentType::docx() ? DocxParser::parse(saved) : ODTParser::parse(saved);
        // "^" comes from the paragraph's own page break property. A break stored as a character
        // would show as "|", and a number stored as text would stand before "Alpha".
        EXPECT_EQ(
            suitefidelity::pagedText(model),
            "[^Alpha chapter][Text of Alpha.][^Beta chapter][Text of Beta.][^Gamma chapter][Text of Gamma.]");
    }
}

TEST(StylePageBreakFidelity, TheOfficeSuiteShowsEachNumberedChapterOnceAtTheTopOfItsPage)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    suitefidelity::SuiteRun suite;
    TarnoDocument opened = open(numberedChapters(), ContentType::docx());
    suite.add("original.docx", numberedChapters());
    suite.add("docx-save.docx", savedAfterEdit(opened, ContentType::docx()));
    suite.add("odt-save.odt", savedAfterEdit(opened, ContentType::odt()));
    suite.add("rtf-save.rtf", savedAfterEdit(opened, ContentType::rtf()));
    ASSERT_TRUE(suite.convert(*soffice, "pdf"));
    if (suitefidelity::suitePages(suite.convertedPath("original.docx")).empty())
        GTEST_SKIP() << "poppler-utils is not installed or the suite wrote nothing";
    // The original is held to the same pages as the saves, which shows that the suite itself reads
    // the fixture as expected.
    for (const char* name : {"original.docx", "docx-save.docx", "odt-save.odt", "rtf-save.rtf"}) {
        SCOPED_TRACE(name);
        const auto pages = suitefidelity::suitePages(suite.convertedPath(name));
        // Also keeps the index into the three entries of chapterPages within range below.
        ASSERT_EQ(pages.size(), 3u);
        // The whole page is compared, so a doubled or lost number, or text that slipped to a
        // neighbouring page, fails here.
        for (std::size_t k = 0; k < pages.size(); ++k)
            EXPECT_EQ(pages[k].text.simplified(), chapterPages[qsizetype(k)]);
    }
}

} // namespace
} // namespace tarno
