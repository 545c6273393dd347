// Fields the application shows but does not compute (a table of contents,
// page references, an author field) keep their instructions and last
// results through a DOCX or ODT save, with the bookmarks the page
// references point at, so that other programs can still update them.

#include "SuiteFidelity.h"

#include "FormatKit/OOXMLArchive.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using namespace suitefidelity;

// A run of text. The value goes in unescaped, so it must already be valid XML; xml:space keeps
// outer blanks such as the one after "Written by".
std::string text(const std::string& value)
{
    return R"(<w:r><w:t xml:space="preserve">)" + value + "</w:t></w:r>";
}

std::string fieldChar(const std::string& type)
{
    return R"(<w:r><w:fldChar w:fldCharType=")" + type + R"("/></w:r>)";
}

// A field of this instruction showing `result`; `end` false leaves it open.
std::string field(const std::string& instruction, const std::string& result, bool end = true)
{
    // A field is a sequence of runs: begin, instruction, separate, result, end. The result is
    // itself run markup, so another field can be nested in it. The blanks around the instruction
    // are why expectFields can look for " AUTHOR ".
    return fieldChar("begin") + R"(<w:r><w:instrText xml:space="preserve"> )" + instruction +
           " </w:instrText></w:r>" + fieldChar("separate") + result + (end ? fieldChar("end") : "");
}

// One line of the contents: the title, a tab and the page number as a nested field. It shows as
// "Introduction" and "2" with a tab between.
std::string tocLine(const std::string& title, const std::string& bookmark, const std::string& page)
{
    return text(title) + "<w:r><w:tab/></w:r>" + field("PAGEREF " + bookmark + R"( \h)", text(page));
}

// The bookmark encloses the title, and its name is what a PAGEREF instruction points at.
std::string heading(const std::string& title, const std::string& bookmark)
{
    return R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:bookmarkStart w:id="1" w:name=")" +
           bookmark + R"("/>)" + text(title) + R"(<w:bookmarkEnd w:id="1"/></w:p>)";
}

// Five fields in all: the table of contents, a page reference in each of its two lines, the
// author, and one page reference in the last sentence. The contents field opens in the first
// paragraph, is left open there, and ends in a third paragraph of its own, so it spans paragraphs.
Bytes fieldsDocx()
{
    return wordPackage(
        "<w:p>" + field(R"(TOC \o "1-3" \h \z \u)", tocLine("Introduction", "_Toc1", "2"), false) + "</w:p>" +
            "<w:p>" + tocLine("Method", "_Toc2", "3") + "</w:p><w:p>" + fieldChar("end") + "</w:p>" +
            heading("Introduction", "_Toc1") + "<w:p>" + text("Written by ") + field("AUTHOR", text("Ada")) +
            text(".") + "</w:p>" + R"(<w:p><w:r><w:br w:type="page"/></w:r></w:p>)" +
            heading("Method", "_Toc2") + "<w:p>" + text("See page ") +
            field(R"(PAGEREF _Toc2 \h)", text("3")) + text(" for it.") + "</w:p>",
        headingStyles());
}

// What a reader sees of the fixture. The paragraph that only closes the contents field and the one
// with only a page break show nothing and are absent here.
const QStringList shown{"Introduction\t2", "Method\t3", "Introduction",
                        "Written by Ada.", "Method",    "See page 3 for it."};

// The visible lines of the text, with blank ones dropped, so that empty paragraphs do not count as
// differences.
QStringList paragraphs(const TarnoDocument& document)
{
    QStringList texts;
    for (QTextBlock block = document.attributedText->begin(); block.isValid(); block = block.next()) {
        // Removes form feeds, which stand for page breaks, and then the outer blanks. The tab
        // inside a contents line stays.
        const QString line = block.text().remove(QChar(0x0C)).trimmed();
        if (!line.isEmpty())
            texts << line;
    }
    return texts;
}

int count(const std::string& haystack, const std::string& needle)
{
    return int(QString::fromStdString(haystack).count(QString::fromStdString(needle)));
}

// Checks a document.xml body for the five fields and two bookmarks of the fixture. Exact counts
// catch a field written twice as well as one that is lost.
void expectFields(const std::string& body)
{
    // A quote in XML text may be written raw or as an entity. Both spellings are accepted, but
    // together they must occur once.
    EXPECT_EQ(count(body, R"(TOC \o &quot;1-3&quot; \h \z \u)") + count(body, R"(TOC \o "1-3" \h \z \u)"), 1)
        << body;
    EXPECT_EQ(count(body, R"(PAGEREF _Toc1 \h)"), 1) << body;
    // Once in the second contents line and once in the sentence "See page 3".
    EXPECT_EQ(count(body, R"(PAGEREF _Toc2 \h)"), 2) << body;
    EXPECT_EQ(count(body, " AUTHOR "), 1) << body;
    // Begin, separate and end must each occur five times, or a field would be left open or without
    // its result.
    EXPECT_EQ(count(body, R"(w:fldCharType="begin")"), 5) << body;
    EXPECT_EQ(count(body, R"(w:fldCharType="separate")"), 5) << body;
    EXPECT_EQ(count(body, R"(w:fldCharType="end")"), 5) << body;
    EXPECT_EQ(count(body, R"(w:name="_Toc1")"), 1) << body;
    EXPECT_EQ(count(body, R"(w:name="_Toc2")"), 1) << body;
    // The table of contents spans its two lines, each page reference its
    // number only.
    const auto toc = body.find("TOC ");
    // Finds the first end mark after the title of the second contents line. The second page
    // reference has to open before it, so no field may close between that title and its number.
    const auto tocEnd = body.find("w:fldCharType=\"end\"", body.find("Method", toc));
    const auto secondReference = body.find("PAGEREF _Toc2");
    EXPECT_LT(secondReference, tocEnd);
}

// Saves, reopens and saves again, since fields that survive one save could still be lost when the
// file just written is read.
TEST(FieldFidelity, FieldsAndTheirBookmarksSurviveADocxSave)
{
    TarnoDocument opened = open(fieldsDocx(), ContentType::docx());
    EXPECT_EQ(paragraphs(opened), shown);
    const Bytes docx = savedAfterEdit(opened, ContentType::docx());
    expectFields(fixture::toString(OOXMLArchive(docx).readPart("word/document.xml")));
    TarnoDocument reopened = open(docx, ContentType::docx());
    EXPECT_EQ(paragraphs(reopened), shown);
    // The second save, made from the reopened file, must meet the same counts.
    expectFields(fixture::toString(
        OOXMLArchive(savedAfterEdit(reopened, ContentType::docx())).readPart("word/document.xml")));
}

// ODT has its own element for a table of contents, so the field is translated on saving and back
// again when the ODT is saved as DOCX.
TEST(FieldFidelity, ATableOfContentsAndPageReferencesSurviveAnOdtSave)
{
    TarnoDocument opened = open(fieldsDocx(), ContentType::docx());
    const Bytes odt = savedAfterEdit(opened, ContentType::odt());
    const std::string content = fixture::toString(OOXMLArchive(odt).readPart("content.xml"));
    EXPECT_EQ(count(content, "<text:table-of-content "), 1) << content;
    // The depth comes from the instruction's range "1-3".
    EXPECT_EQ(count(content, R"(text:outline-level="3")"), 1) << content;
    // The index's lines show their pages as text, as the suite's own do.
    EXPECT_EQ(count(content, R"(<text:bookmark-ref text:reference-format="page" text:ref-name="_Toc2">3<)"),
              1)
        << content;
    // Only a contents line refers to _Toc1, and those lines hold plain text here, so no reference
    // to it remains.
    EXPECT_EQ(count(content, R"(text:ref-name="_Toc1")"), 0) << content;
    EXPECT_EQ(count(content, R"(<text:bookmark-start text:name="_Toc2"/>)"), 1) << content;
    // The index holds its two lines, not the headings after it.
    const auto indexEnd = content.find("</text:table-of-content>");
    // The first "Method" is the contents line and must lie inside the index; "Written by" is body
    // text and must come after it.
    EXPECT_LT(content.find("Method"), indexEnd);
    EXPECT_GT(content.find("Written by"), indexEnd);

    TarnoDocument reopened = open(odt, ContentType::odt());
    EXPECT_EQ(paragraphs(reopened), shown);
    const std::string body = fixture::toString(
        OOXMLArchive(savedAfterEdit(reopened, ContentType::docx())).readPart("word/document.xml"));
    EXPECT_EQ(count(body, R"(TOC \o &quot;1-3&quot; \h \z \u)") + count(body, R"(TOC \o "1-3" \h \z \u)"), 1)
        << body;
    // One reference, where a direct DOCX save keeps two: the one in the contents line became plain
    // text in the ODT.
    EXPECT_EQ(count(body, R"(PAGEREF _Toc2 \h)"), 1) << body;
    EXPECT_EQ(count(body, R"(w:name="_Toc2")"), 1) << body;
}

// What the office suite's own save of a file shows of its fields: whether it
// has a table of contents, and its references to bookmarked pages.
std::string suiteFields(const std::string& flat)
{
    // Bookmarks are counted both as ranges and as single points. The blank after "<text:bookmark"
    // keeps that search from also matching the start, end and reference elements.
    return "index " + std::to_string(count(flat, "<text:table-of-content ")) + ", page references " +
           std::to_string(count(flat, R"(text:reference-format="page")")) + ", bookmarks " +
           std::to_string(count(flat, "<text:bookmark-start ") + count(flat, "<text:bookmark "));
}

// Lets the office suite convert the original and both saves to flat ODT and compares what it finds
// in each. It is skipped where soffice is not installed.
TEST(FieldFidelity, TheOfficeSuiteReadsTheSameFieldsFromTheSaves)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    SuiteRun suite;
    suite.addOriginalAndSaves(fieldsDocx());
    ASSERT_TRUE(suite.convert(*soffice, "fodt"));
    const std::string original = suiteFields(suite.converted("original.docx"));
    // Pins the original's own result first, so the saves are not compared with a file in which the
    // suite found no fields. The single page reference is the one in the sentence, and the two
    // bookmarks are the headings'.
    EXPECT_EQ(original, "index 1, page references 1, bookmarks 2");
    for (const char* name : {"docx-save.docx", "odt-save.odt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(suiteFields(suite.converted(name)), original);
    }
}

} // namespace
} // namespace tarno
