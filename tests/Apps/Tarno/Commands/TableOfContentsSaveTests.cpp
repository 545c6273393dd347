// A table of contents saved in a file and opened again is still a table:
// Update replaces it rather than adding a second one above it, whether the
// table was made here or by another program; and the office suite reads
// the saves' tables as tables of contents, their entries intact.

#include "../../../Core/TarnoEngine/ODTTestSupport.h"
#include "../Document/SuiteFidelity.h"
#include "CommandTestSupport.h"
#include "Commands/RichTextCommands.h"
#include "Document/Text/TextAttributes.h"
#include "Platform/ContentType.h"

#include <QRegularExpression>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace tarno::test {
namespace {

namespace C = RichTextCommands;

struct Format
{
    const char* name;
    const ContentType& type;
};

const Format savedFormats[] = {
    {"docx", ContentType::docx()}, {"odt", ContentType::odt()}, {"rtf", ContentType::rtf()}};

// A heading as the named style sets it: RTF keeps its looks, not its name.
QTextCharFormat styled(const char* name)
{
    QTextCharFormat format = fontFormat(QStringLiteral("Helvetica"), 20, true);
    setValue(format, TextKeys::paragraphStyleName, QString::fromUtf8(name));
    return format;
}

// What the text shows as tables of contents: the titles of each table's
// entries, the table's own title line and empty lines left out, one list
// per marked stretch.
std::vector<QStringList> tables(const QTextDocument& text)
{
    static const QRegularExpression leader(QStringLiteral("^(.*?)[ \t]*(\\.{2,} *)?\\d+$"));
    std::vector<QStringList> found;
    bool inTable = false;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        bool marked = boolValue(block.charFormat(), TextKeys::tocBlock) && inTable;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            marked = marked || boolValue(it.fragment().charFormat(), TextKeys::tocBlock);
        if (!marked) {
            inTable = false;
            continue;
        }
        if (!inTable || !boolValue(block.charFormat(), TextKeys::tocBlock))
            found.emplace_back();
        inTable = true;
        const QString line = block.text().trimmed();
        if (line.isEmpty() || line == u"Table of Contents")
            continue;
        const QRegularExpressionMatch match = leader.match(line);
        found.back() << (match.hasMatch() ? match.captured(1).trimmed() : line);
    }
    return found;
}

// Opens the saved bytes, types a heading at the end, and runs Update with
// the caret at the start; returns the tables the text then shows and the
// number of title lines in it.
std::pair<std::vector<QStringList>, int> updatedAfterReopening(const Bytes& saved, const ContentType& type)
{
    TarnoDocument reopened = suitefidelity::open(saved, type);
    reopened.finishLoading();
    EditorWindow window(reopened.attributedText);
    QTextCursor end(window.text());
    end.movePosition(QTextCursor::End);
    end.insertBlock(QTextBlockFormat(), styled("Heading 1"));
    end.insertText(QStringLiteral("Appendix"), styled("Heading 1"));
    window.host.setCursor(0);
    C::updateTableOfContents();
    return {tables(*window.text()),
            int(window.text()->toRawText().count(QStringLiteral("Table of Contents")))};
}

// "Chapter" and "Section" with body text between, and a table of contents
// inserted at the start in the editor.
TarnoDocument withTableOfContents()
{
    TarnoDocument document;
    const QTextCharFormat body = fontFormat(QStringLiteral("Helvetica"), 12);
    EditorWindow window(textOfRuns({{QStringLiteral("Chapter"), styled("Heading 1")},
                                    {QStringLiteral("\nSome words."), body},
                                    {QStringLiteral("\nSection"), styled("Heading 2")},
                                    {QStringLiteral("\nMore words."), body}}));
    window.host.setCursor(0);
    C::insertTableOfContents();
    window.handOver(document);
    return document;
}

TEST(TableOfContentsSave, UpdateAfterAReopenReplacesTheSavedTable)
{
    ensureApp();
    installFontSubstitutions();
    TarnoDocument document = withTableOfContents();
    ASSERT_EQ(tables(*document.attributedText), (std::vector<QStringList>{{"Chapter", "Section"}}));
    for (const Format& format : savedFormats) {
        SCOPED_TRACE(format.name);
        const Bytes saved = document.fileWrapper(format.type);
        EXPECT_EQ(tables(*suitefidelity::open(saved, format.type).attributedText),
                  (std::vector<QStringList>{{"Chapter", "Section"}}));
        const auto [updated, titles] = updatedAfterReopening(saved, format.type);
        EXPECT_EQ(updated, (std::vector<QStringList>{{"Chapter", "Section", "Appendix"}}));
        EXPECT_EQ(titles, 1);
    }
}

// The suite's own save of each file, as flat XML: the entries of its
// tables of contents, each table's as one string.
QStringList suiteTables(const std::string& flat)
{
    QStringList found;
    static const QRegularExpression table(QStringLiteral("<text:index-body>(.*?)</text:index-body>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    for (auto it = table.globalMatch(QString::fromStdString(flat)); it.hasNext();)
        found << it.next().captured(1).replace(tags, QStringLiteral(" ")).simplified();
    return found;
}

TEST(TableOfContentsSave, TheOfficeSuiteReadsTheSavedTableAsATableOfContents)
{
    ensureApp();
    installFontSubstitutions();
    const auto soffice = ::tarno::testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    TarnoDocument document = withTableOfContents();
    suitefidelity::SuiteRun suite;
    for (const Format& format : savedFormats)
        suite.add(std::string("saved-") + format.name + suitefidelity::extensionOf(format.type),
                  document.fileWrapper(format.type));
    ASSERT_TRUE(suite.convert(*soffice, "fodt"));
    static const QRegularExpression entry(
        QStringLiteral("^Table of Contents Chapter \\.+ 1 Section \\.+ 1$"));
    for (const Format& format : savedFormats) {
        SCOPED_TRACE(format.name);
        const QStringList read = suiteTables(
            suite.converted(std::string("saved-") + format.name + suitefidelity::extensionOf(format.type)));
        ASSERT_EQ(read.size(), 1) << read.join(u'|').toStdString();
        EXPECT_TRUE(entry.match(read.front()).hasMatch()) << read.front().toStdString();
    }
}

// Tables of contents as other programs write them: a TOC field around
// hyperlinked lines with page references, ending in a paragraph of its
// own; the same in the table of contents document part of a program that
// names the field in its own language; the OpenDocument index with its
// title; and the field in RTF.
struct ForeignTable
{
    const char* name;
    const ContentType& type;
    Bytes bytes;
};

std::string docxText(const std::string& value)
{
    return R"(<w:r><w:t xml:space="preserve">)" + value + "</w:t></w:r>";
}

std::string docxFieldChar(const char* type)
{
    return std::string(R"(<w:r><w:fldChar w:fldCharType=")") + type + R"("/></w:r>)";
}

std::string docxLine(const std::string& title, const std::string& bookmark, const std::string& page)
{
    return R"(<w:p><w:hyperlink w:anchor=")" + bookmark + R"(">)" + docxText(title) + "<w:r><w:tab/></w:r>" +
           docxFieldChar("begin") + R"(<w:r><w:instrText xml:space="preserve"> PAGEREF )" + bookmark +
           R"( \h </w:instrText></w:r>)" + docxFieldChar("separate") + docxText(page) + docxFieldChar("end") +
           "</w:hyperlink></w:p>";
}

std::string docxHeading(const std::string& title, const std::string& bookmark)
{
    return R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:bookmarkStart w:id="1" w:name=")" +
           bookmark + R"("/>)" + docxText(title) + R"(<w:bookmarkEnd w:id="1"/></w:p>)";
}

Bytes foreignDocx(const std::string& instruction, bool documentPart)
{
    std::string table = R"(<w:p><w:pPr><w:pStyle w:val="TOC1"/></w:pPr>)" + docxFieldChar("begin") +
                        R"(<w:r><w:instrText xml:space="preserve"> )" + instruction +
                        " </w:instrText></w:r>" + docxFieldChar("separate") + "</w:p>" +
                        docxLine("Old chapter", "_Toc1", "1") + docxLine("Old section", "_Toc2", "2") +
                        "<w:p>" + docxFieldChar("end") + "</w:p>";
    if (documentPart)
        table = R"(<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val="Table of Contents"/>)"
                R"(<w:docPartUnique/></w:docPartObj></w:sdtPr><w:sdtContent>)" +
                table + "</w:sdtContent></w:sdt>";
    return suitefidelity::wordPackage(table + docxHeading("Chapter", "_Toc1") + "<w:p>" +
                                          docxText("Some words.") + "</w:p>" +
                                          docxHeading("Section", "_Toc2"),
                                      suitefidelity::headingStyles());
}

Bytes foreignOdt()
{
    return odtfixture::odt(odtfixture::content(
        R"(<text:table-of-content text:name="Table of Contents1">)"
        R"(<text:table-of-content-source text:outline-level="3"><text:index-title-template>Contents)"
        R"(</text:index-title-template></text:table-of-content-source><text:index-body>)"
        R"(<text:index-title text:name="Table of Contents1_Head"><text:p>Contents</text:p></text:index-title>)"
        R"(<text:p><text:a xlink:href="#Chapter">Old chapter<text:tab/>1</text:a></text:p>)"
        R"(<text:p><text:a xlink:href="#Section">Old section<text:tab/>2</text:a></text:p>)"
        R"(</text:index-body></text:table-of-content>)"
        R"(<text:h text:outline-level="1">Chapter</text:h><text:p>Some words.</text:p>)"
        R"(<text:h text:outline-level="1">Section</text:h>)"));
}

Bytes foreignRtf()
{
    const std::string rtf =
        R"({\rtf1\ansi{\fonttbl{\f0 Liberation Serif;}}{\stylesheet{\s0 Normal;}{\s1\b\fs32 heading 1;}})"
        R"({\field{\*\fldinst TOC \\o "1-3" \\h \\z \\u}{\fldrslt \pard\plain Old chapter\tab 1\par)"
        R"(\pard\plain Old section\tab 2\par}}\pard\plain\s1\b\fs32 Chapter\par\pard\plain Some words.\par)"
        R"(\pard\plain\s1\b\fs32 Section\par})";
    return Bytes(rtf.begin(), rtf.end());
}

TEST(TableOfContentsSave, UpdateReplacesATableReadFromAnotherProgramsFile)
{
    ensureApp();
    installFontSubstitutions();
    const ForeignTable cases[] = {
        {"DOCX field", ContentType::docx(), foreignDocx(R"(TOC \o "1-3" \h \z \u)", false)},
        {"DOCX document part, field named in French", ContentType::docx(),
         foreignDocx(R"(TM \o "1-3")", true)},
        {"ODT index", ContentType::odt(), foreignOdt()},
        {"RTF field", ContentType::rtf(), foreignRtf()},
    };
    for (const ForeignTable& c : cases) {
        SCOPED_TRACE(c.name);
        const TarnoDocument opened = suitefidelity::open(c.bytes, c.type);
        const std::vector<QStringList> read = tables(*opened.attributedText);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_TRUE(read.front().contains(QStringLiteral("Old chapter")))
            << read.front().join(u'|').toStdString();
        const auto [updated, titles] = updatedAfterReopening(c.bytes, c.type);
        ASSERT_EQ(updated.size(), 1u);
        // Headings the file set in its own styles are listed by their
        // looks; the one typed here by its name.
        EXPECT_TRUE(updated.front().endsWith(QStringLiteral("Appendix")))
            << updated.front().join(u'|').toStdString();
        EXPECT_FALSE(updated.front().contains(QStringLiteral("Old chapter")));
        EXPECT_EQ(titles, 1);
    }
}

} // namespace
} // namespace tarno::test
