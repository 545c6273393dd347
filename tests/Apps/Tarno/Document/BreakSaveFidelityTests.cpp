// Page breaks of an opened DOCX, saved as ODT, DOCX and RTF after an edit:
// a break with text after it in its paragraph, and paragraphs that hold
// only a break ahead of a first page with a header of its own. Every word
// stays, on the page it had; the office suite, where installed, lays the
// saves out page for page as the original.

#include "../../../Core/TarnoEngine/DocxTestSupport.h"
#include "../../../Core/TarnoEngine/ExternalTool.h"
#include "Document/TarnoDocument.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using suitefidelity::open;
using suitefidelity::pagedText;
using suitefidelity::savedAfterEdit;

// The pages a model's body falls on: a page break ends one, and so does a
// paragraph that starts a page, unless nothing stands before it.
std::vector<std::string> pagesOf(const RichDocument& document)
{
    // Starts with one page, so the first text has somewhere to go and an empty body still counts
    // as a page.
    std::vector<std::string> pages(1);
    bool anything = false;
    for (const DocumentBlock& block : document.blocks) {
        const auto* paragraph = std::get_if<Paragraph>(&block);
        if (!paragraph)
            continue;
        if (paragraph->style.isPageBreakBefore && anything)
            pages.emplace_back();
        // An empty paragraph counts as something before the break as well, since this is set
        // whether or not the paragraph has any text.
        anything = true;
        for (const Run& run : paragraph->runs) {
            const auto* text = std::get_if<TextRun>(&run);
            if (!text)
                continue;
            for (const char c : text->text) {
                // Text such as "a\fb" gives the pages "a" and "b". A break at the end of a
                // paragraph opens an empty page, which the next paragraph then fills.
                if (c == '\f') {
                    pages.emplace_back();
                } else {
                    pages.back() += c;
                }
            }
        }
        // One space joins paragraphs on the same page, as in "after break Last words". An empty
        // page gets none, so it stays an empty string.
        if (!pages.back().empty() && pages.back().back() != ' ')
            pages.back() += ' ';
    }
    for (std::string& page : pages) {
        while (!page.empty() && page.back() == ' ')
            page.pop_back();
    }
    return pages;
}

// A package the office suite opens: `body` on Letter pages, the first
// with a header of its own when asked.
Bytes wordDocument(std::string_view body, bool firstPageHeader)
{
    const std::string package = "http://schemas.openxmlformats.org/package/2006/";
    const std::string office = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const std::string main = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    const std::string declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";
    // Several raw strings stop in the middle of an attribute: the quote before the closing bracket
    // belongs to the XML, and the next piece completes the value. The namespace and type prefixes
    // are joined on in this way.
    std::string types =
        declaration + R"(<Types xmlns=")" + package + R"(content-types">)" +
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/word/document.xml" ContentType=")" +
        main + R"(document.main+xml"/>)";
    std::string relationships = declaration + R"(<Relationships xmlns=")" + package + R"(relationships">)";
    std::string sections = "<w:sectPr>";
    std::vector<fixture::PackageEntry> header;
    // A header needs four things that agree: a content type for its part, a relationship with an
    // id, a reference to that id in the section, and the part itself. They are added together
    // here, so a package without a header mentions none of them.
    if (firstPageHeader) {
        types += R"(<Override PartName="/word/header1.xml" ContentType=")" + main + R"(header+xml"/>)";
        relationships += R"(<Relationship Id="rH" Type=")" + office + R"(header" Target="header1.xml"/>)";
        // The titlePg element turns on a separate first page; without it a header of type "first"
        // is not shown.
        sections += R"(<w:headerReference w:type="first" r:id="rH"/><w:titlePg/>)";
        header.push_back(
            {"word/header1.xml",
             declaration + docxtest::partXml("hdr", R"(<w:p><w:r><w:t>Cover head</w:t></w:r></w:p>)")});
    }
    // Sizes are in twentieths of a point, 1440 to the inch: 12240 by 15840 is 8.5 by 11 inches,
    // with margins of one inch.
    sections += R"(<w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" )"
                R"(w:left="1440" w:header="720" w:footer="720" w:gutter="0"/></w:sectPr>)";
    // The section properties follow the paragraphs as the last element of the body, which makes
    // them apply to the whole document.
    std::vector<fixture::PackageEntry> parts = {
        {"[Content_Types].xml", types + "</Types>"},
        {"_rels/.rels", declaration + R"(<Relationships xmlns=")" + package +
                            R"(relationships"><Relationship Id="rId1" Type=")" + office +
                            R"(officeDocument" Target="word/document.xml"/></Relationships>)"},
        {"word/_rels/document.xml.rels", relationships + "</Relationships>"},
        {"word/document.xml", declaration + docxtest::documentXml(std::string(body) + sections)}};
    parts.insert(parts.end(), header.begin(), header.end());
    return fixture::makePackage(parts);
}

std::string paragraphOf(std::string_view runs)
{
    return "<w:p>" + std::string(runs) + "</w:p>";
}

const std::string pageBreak = R"(<w:r><w:br w:type="page"/></w:r>)";

// The preserve attribute keeps spaces at either end of the text. The text goes in unescaped, so
// callers must not pass characters that mean something in XML, such as & or <.
std::string textRun(std::string_view text)
{
    return R"(<w:r><w:t xml:space="preserve">)" + std::string(text) + "</w:t></w:r>";
}

// A break inside a paragraph, then two paragraphs of a break each (the
// cover's own page and a blank one) before the text.
Bytes midParagraphBreak()
{
    return wordDocument(paragraphOf(textRun("Before break") + pageBreak + textRun("after break")) +
                            paragraphOf(textRun("Last words")),
                        false);
}

Bytes breaksAheadOfTheText()
{
    // Each break ends the page it stands on, so the two paragraphs leave pages 1 and 2 empty and
    // the body starts on page 3.
    return wordDocument(paragraphOf(pageBreak) + paragraphOf(pageBreak) + paragraphOf(textRun("Body starts")),
                        true);
}

TEST(BreakSaveFidelity, ABreakInsideAParagraphKeepsTheWordsOnBothSides)
{
    TarnoDocument opened = open(midParagraphBreak(), ContentType::docx());
    ASSERT_TRUE(opened.richDocument);
    const std::vector<std::string> pages = {"Before break", "after break Last words"};
    // The pages are checked on the opened document first, so a mismatch in the loop below points
    // to saving or reopening and not to the first import.
    ASSERT_EQ(pagesOf(*opened.richDocument), pages);
    // Each format is saved from the same opened document, not from the previous save, so a loss in
    // one cannot carry over to the next.
    for (const ContentType& type : {ContentType::odt(), ContentType::docx(), ContentType::rtf()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        TarnoDocument reopened = open(savedAfterEdit(opened, type), type);
        ASSERT_TRUE(reopened.richDocument);
        EXPECT_EQ(pagesOf(*reopened.richDocument), pages) << pagedText(*reopened.richDocument);
    }
    // The ODT save writes the text after the break as a paragraph of its
    // own that starts the page.
    TarnoDocument reopened = open(savedAfterEdit(opened, ContentType::odt()), ContentType::odt());
    ASSERT_TRUE(reopened.richDocument);
    // The comparison by pages cannot tell a break character from a paragraph that starts a page.
    // This form shows each paragraph in brackets, with ^ on the one that opens a page.
    EXPECT_EQ(pagedText(*reopened.richDocument), "[Before break][^after break][Last words]");
}

TEST(BreakSaveFidelity, BreaksAheadOfTheTextKeepTheirPagesAndTheFirstPageHeader)
{
    TarnoDocument opened = open(breaksAheadOfTheText(), ContentType::docx());
    ASSERT_TRUE(opened.richDocument);
    // The two empty strings are the pages that hold nothing but a break. They must survive each
    // save, though no text marks them.
    const std::vector<std::string> pages = {"", "", "Body starts"};
    ASSERT_EQ(pagesOf(*opened.richDocument), pages);
    ASSERT_TRUE(opened.richDocument->differentFirstPage);
    for (const ContentType& type : {ContentType::odt(), ContentType::docx(), ContentType::rtf()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        TarnoDocument reopened = open(savedAfterEdit(opened, type), type);
        ASSERT_TRUE(reopened.richDocument);
        EXPECT_EQ(pagesOf(*reopened.richDocument), pages) << pagedText(*reopened.richDocument);
        EXPECT_TRUE(reopened.richDocument->differentFirstPage);
        // The header's single paragraph must come back as one block, neither lost nor doubled.
        EXPECT_EQ(reopened.richDocument->firstPageHeaderBlocks.size(), 1u);
    }
}

// A paragraph that starts a page by its own property, one whose style
// starts it, and one whose text begins with a break, each after a line of
// text; and a last paragraph of the style whose break the user keeps.
Bytes startedPages()
{
    // "Normal" is the default style and has no break; "Chapter" builds on it and adds one, so a
    // paragraph of that style starts a page without saying so itself.
    const std::string styles =
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Chapter"><w:name w:val="Chapter"/><w:basedOn w:val="Normal"/>)"
        R"(<w:pPr><w:pageBreakBefore/></w:pPr></w:style>)";
    const auto styled = [](std::string_view properties, std::string_view runs) {
        return "<w:p><w:pPr>" + std::string(properties) + "</w:pPr>" + std::string(runs) + "</w:p>";
    };
    const std::string chapter = R"(<w:pStyle w:val="Chapter"/>)";
    // Four breaks make five pages: one from a paragraph's own property, one from the style, one
    // from a break character, and a last one from the style again.
    return suitefidelity::wordPackage(
        paragraphOf(textRun("Opening words.")) + styled("<w:pageBreakBefore/>", textRun("Own break.")) +
            paragraphOf(textRun("Text on.")) + styled(chapter, textRun("Style break.")) +
            paragraphOf(textRun("More text.")) + paragraphOf(pageBreak + textRun("Hard break.")) +
            styled(chapter, textRun("Kept chapter.")),
        styles);
}

// The text's pages, each page's words joined by spaces.
std::vector<std::string> pagesOf(const QTextDocument& text)
{
    // In the editor's text each of these breaks is a form feed, whatever it was in the file, so
    // splitting there gives the pages. Line ends inside a page become single spaces, and an empty
    // page stays as an empty string.
    std::vector<std::string> pages;
    for (const QString& page : text.toPlainText().split(QChar(0x0C)))
        pages.push_back(page.simplified().toStdString());
    return pages;
}

// Backspace after each break but the last, as the window does it.
void deleteAllButTheLastBreak(QTextDocument& text)
{
    // The count is taken once and falls with each removal. With four breaks the loop runs for 4, 3
    // and 2 and leaves the last; with one break or none it does nothing.
    for (qsizetype left = text.toPlainText().count(QChar(0x0C)); left > 1; --left) {
        // The first break is looked up again on each pass, because a removal shifts the positions
        // behind it.
        const int at = int(text.toPlainText().indexOf(QChar(0x0C)));
        QTextCursor cursor(&text);
        cursor.setPosition(at);
        cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

TEST(BreakSaveFidelity, ABreakDeletedInTheWindowStaysGoneInEverySave)
{
    TarnoDocument opened = open(startedPages(), ContentType::docx());
    // This also confirms that breaks from a property and from a style arrive as characters the
    // user can delete.
    ASSERT_EQ(pagesOf(*opened.attributedText),
              (std::vector<std::string>{"Opening words.", "Own break. Text on.", "Style break. More text.",
                                        "Hard break.", "Kept chapter."}));
    deleteAllButTheLastBreak(*opened.attributedText);
    // Three of the four breaks are gone, so the first four pages run together and only "Kept
    // chapter." still starts a page.
    const std::vector<std::string> edited{
        "Opening words. Own break. Text on. Style break. More text. Hard break.", "Kept chapter."};
    ASSERT_EQ(pagesOf(*opened.attributedText), edited);
    // The style in the opened file still asks for a break before "Style break.", and a property
    // does so before "Own break.". A save that went by these instead of the edited text would
    // bring the deleted breaks back.
    for (const ContentType& type : {ContentType::docx(), ContentType::odt(), ContentType::rtf()}) {
        SCOPED_TRACE(suitefidelity::extensionOf(type));
        const Bytes saved = savedAfterEdit(opened, type);
        EXPECT_EQ(pagesOf(*open(saved, type).attributedText), edited);
    }
}

TEST(BreakSaveFidelity, TheOfficeSuiteShowsNoBreakTheUserDeleted)
{
    // The suite is an optional tool, so the test is skipped, not failed, on a machine without it.
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    TarnoDocument opened = open(startedPages(), ContentType::docx());
    deleteAllButTheLastBreak(*opened.attributedText);
    suitefidelity::SuiteRun suite;
    suite.add("deleted-docx.docx", savedAfterEdit(opened, ContentType::docx()));
    suite.add("deleted-odt.odt", savedAfterEdit(opened, ContentType::odt()));
    suite.add("deleted-rtf.rtf", savedAfterEdit(opened, ContentType::rtf()));
    ASSERT_TRUE(suite.convert(*soffice, "pdf"));
    for (const char* name : {"deleted-docx.docx", "deleted-odt.odt", "deleted-rtf.rtf"}) {
        SCOPED_TRACE(name);
        const auto pages = suitefidelity::suitePages(suite.convertedPath(name));
        // No pages means that the PDF's text could not be read, which says nothing about the
        // breaks, so this skips too.
        if (pages.empty())
            GTEST_SKIP() << "poppler-utils is not installed or the suite wrote nothing";
        // The one break left gives two pages. A deleted break that came back would add a page and
        // shift the last chapter away from index 1.
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ(pages[1].text.simplified(), QStringLiteral("Kept chapter."));
    }
}

TEST(BreakSaveFidelity, TheOfficeSuiteShowsTheSavedBreaksAsTheOriginals)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    // One run converts all eight files: each of the two originals and its three saves.
    suitefidelity::SuiteRun suite;
    TarnoDocument inside = open(midParagraphBreak(), ContentType::docx());
    suite.add("inside.docx", midParagraphBreak());
    suite.add("inside-odt.odt", savedAfterEdit(inside, ContentType::odt()));
    suite.add("inside-docx.docx", savedAfterEdit(inside, ContentType::docx()));
    suite.add("inside-rtf.rtf", savedAfterEdit(inside, ContentType::rtf()));
    TarnoDocument ahead = open(breaksAheadOfTheText(), ContentType::docx());
    suite.add("ahead.docx", breaksAheadOfTheText());
    suite.add("ahead-odt.odt", savedAfterEdit(ahead, ContentType::odt()));
    suite.add("ahead-docx.docx", savedAfterEdit(ahead, ContentType::docx()));
    suite.add("ahead-rtf.rtf", savedAfterEdit(ahead, ContentType::rtf()));
    suite.convert(*soffice, "pdf", std::chrono::seconds(240));
    // Puts a file's pages on one line with bars between them, so a single comparison covers both
    // their number and their words. A blank page shows as nothing between two bars.
    const auto describe = [&](const std::string& name) {
        QStringList out;
        for (const suitefidelity::SuitePage& page : suitefidelity::suitePages(suite.convertedPath(name)))
            out << page.text.simplified();
        return out.join(QStringLiteral(" | ")).toStdString();
    };
    // The suite's own rendering of the original is the measure for the saves. It is compared with
    // fixed text first, so that a wrong original cannot pass by matching equally wrong saves.
    const std::string inside0 = describe("inside.docx");
    if (inside0.empty())
        GTEST_SKIP() << "poppler-utils is not installed or the suite wrote nothing";
    EXPECT_EQ(inside0, "Before break | after break Last words");
    EXPECT_EQ(describe("inside-odt.odt"), inside0);
    EXPECT_EQ(describe("inside-docx.docx"), inside0);
    EXPECT_EQ(describe("inside-rtf.rtf"), inside0);
    const std::string ahead0 = describe("ahead.docx");
    // The header's words appear on page 1 alone, although that page has no body text. Page 2 is
    // blank and leaves two spaces between the bars.
    EXPECT_EQ(ahead0, "Cover head |  | Body starts");
    EXPECT_EQ(describe("ahead-odt.odt"), ahead0);
    EXPECT_EQ(describe("ahead-docx.docx"), ahead0);
    EXPECT_EQ(describe("ahead-rtf.rtf"), ahead0);
}

} // namespace
} // namespace tarno
