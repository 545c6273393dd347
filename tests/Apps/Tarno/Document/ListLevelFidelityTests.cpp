// Each level of a list keeps the numbering its file gives it through DOCX
// and ODT saves: deep levels in letters and roman numerals, full-width
// numbers, and bullets drawn as a letter in a face of their own. Tarno and
// the office suite read the saves alike.

#include "../../../Core/TarnoEngine/ExternalTool.h"
#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "FormatKit/OOXMLArchive.h"
#include "ListDocx.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using suitefidelity::open;
using suitefidelity::savedAfterEdit;

// One list of six levels: 1. a. i. A. I. and a bullet "o" in Courier New,
// two items at each, then a paragraph after it.
Bytes sixLevelRtf()
{
    const auto level = [](int nfc, const std::string& text, int indent, const std::string& extra = {}) {
        return R"({\listlevel\levelnfc)" + std::to_string(nfc) + R"(\levelstartat1\levelfollow0{\leveltext)" +
               text + R"(;}{\levelnumbers)" + (nfc == 23 ? "" : R"(\'01)") + ";}" + extra + R"(\fi-360\li)" +
               std::to_string(indent) + "}";
    };
    std::string rtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0\froman Times New Roman;}{\f1\fmodern Courier New;}})"
                      R"({\*\listtable{\list\listtemplateid1)";
    rtf += level(0, R"(\'02\'00.)", 720) + level(4, R"(\'02\'01.)", 1440) + level(2, R"(\'02\'02.)", 2160) +
           level(3, R"(\'02\'03.)", 2880) + level(1, R"(\'02\'04.)", 3600) +
           level(23, R"(\'01o)", 4320, R"(\f1)");
    rtf += R"(\listid7}}{\*\listoverridetable{\listoverride\listid7\listoverridecount0\ls1}})";
    const char* const items[][2] = {{"One", "1."},  {"Two", "2."},  {"Three", "a."}, {"Four", "b."},
                                    {"Five", "i."}, {"Six", "ii."}, {"Seven", "A."}, {"Eight", "B."},
                                    {"Nine", "I."}, {"Ten", "II."}, {"Eleven", "o"}, {"Twelve", "o"}};
    for (int i = 0; i < 12; ++i) {
        const int depth = i / 2;
        const std::string font = depth == 5 ? R"(\f1 )" : " ";
        rtf += R"({\listtext\pard\plain)" + font + items[i][1] + R"(\tab}\pard\plain\ls1\ilvl)" +
               std::to_string(depth) + R"(\fi-360\li)" + std::to_string(720 * (depth + 1)) + " " +
               items[i][0] + R"(\par)" + "\n";
    }
    rtf += R"(\pard\plain Out of list.\par})";
    return Bytes(rtf.begin(), rtf.end());
}

// The text of every paragraph as the editor shows it, the TAB after a
// marker read as a space.
std::string shownParagraphs(const TarnoDocument& document)
{
    QStringList paragraphs;
    for (QTextBlock block = document.attributedText->begin(); block.isValid(); block = block.next()) {
        if (!block.text().isEmpty())
            paragraphs << QString(block.text()).replace(QLatin1Char('\t'), QLatin1Char(' '));
    }
    return paragraphs.join(u'|').toStdString();
}

TEST(ListLevelFidelity, EveryLevelKeepsItsNumberingThroughDocxAndOdtSaves)
{
    TarnoDocument opened = open(sixLevelRtf(), ContentType::rtf());
    const std::string shown =
        "1. One|2. Two|a. Three|b. Four|i. Five|ii. Six|A. Seven|B. Eight|I. Nine|II. Ten|"
        "o Eleven|o Twelve|Out of list.";
    ASSERT_EQ(shownParagraphs(opened), shown);
    suitefidelity::SuiteRun suite;
    for (const ContentType& type : {ContentType::docx(), ContentType::odt()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        const Bytes saved = savedAfterEdit(opened, type);
        TarnoDocument reopened = open(saved, type);
        EXPECT_EQ(shownParagraphs(reopened), shown);
        // Saved again from what it read, it still numbers each level so.
        EXPECT_EQ(shownParagraphs(open(savedAfterEdit(reopened, type), type)), shown);
        suite.add("saved" + suitefidelity::extensionOf(type), saved);
    }
    suite.add("original.rtf", sixLevelRtf());
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    ASSERT_TRUE(suite.convert(*soffice, "txt:Text"));
    const auto lines = [&](const std::string& name) {
        QStringList simplified;
        for (const QString& line : suitefidelity::textLines(suite.converted(name)))
            simplified << line.simplified();
        return simplified.join(u'|').toStdString();
    };
    const std::string original = lines("original.rtf");
    EXPECT_NE(original.find("A. Seven|B. Eight|I. Nine|II. Ten"), std::string::npos) << original;
    for (const std::string name : {"saved.docx", "saved.odt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(lines(name), original);
    }
}

// Chapters numbered in full-width digits, as East Asian documents number
// them: "第１章".
TEST(ListLevelFidelity, FullWidthNumbersStayFullWidth)
{
    const std::string numbering =
        R"(<w:abstractNum w:abstractNumId="0">)" + listdocx::level(0, "decimalFullWidth", "第%1章") +
        R"(</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";
    using listdocx::item;
    // The suite draws the digits full-width before Japanese text only.
    const Bytes file = listdocx::package(item("こんにちは", 1) + item("世界", 1) + item("End"), numbering);
    TarnoDocument opened = open(file, ContentType::docx());
    const std::string shown = "第１章 こんにちは|第２章 世界|End";
    ASSERT_EQ(shownParagraphs(opened), shown);
    suitefidelity::SuiteRun suite;
    for (const ContentType& type : {ContentType::docx(), ContentType::odt()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        const Bytes saved = savedAfterEdit(opened, type);
        EXPECT_EQ(shownParagraphs(open(saved, type)), shown);
        suite.add("saved" + suitefidelity::extensionOf(type), saved);
    }
    suite.add("original.docx", file);
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    ASSERT_TRUE(suite.convert(*soffice, "txt:Text"));
    for (const std::string name : {"original.docx", "saved.docx", "saved.odt"}) {
        SCOPED_TRACE(name);
        QStringList lines;
        for (const QString& line : suitefidelity::textLines(suite.converted(name)))
            lines << line.simplified();
        EXPECT_EQ(lines.join(u'|').toStdString(), shown);
    }
}

// A bullet "o" in Courier New, as office programs give the second level of
// their bullet lists: a letter, a hollow circle only in its face.
TEST(ListLevelFidelity, ABulletOKeepsItsLetterAndItsFace)
{
    const std::string bullet =
        R"(<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="bullet"/><w:lvlText w:val="o"/>)"
        R"(<w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr><w:rPr><w:rFonts w:ascii="Courier New" )"
        R"(w:hAnsi="Courier New" w:cs="Courier New" w:hint="default"/></w:rPr></w:lvl>)";
    const std::string numbering =
        R"(<w:abstractNum w:abstractNumId="0">)" + bullet +
        R"(</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";
    using listdocx::item;
    TarnoDocument opened =
        open(listdocx::package(item("Apples", 1) + item("Pears", 1) + item("End"), numbering),
             ContentType::docx());
    const std::string shown = "o Apples|o Pears|End";
    ASSERT_EQ(shownParagraphs(opened), shown);

    const Bytes docx = savedAfterEdit(opened, ContentType::docx());
    const std::string levels = fixture::toString(OOXMLArchive(docx).readPart("word/numbering.xml"));
    EXPECT_NE(levels.find(R"(<w:lvlText w:val="o"/>)"), std::string::npos) << levels;
    EXPECT_NE(levels.find(R"(w:ascii="Courier New")"), std::string::npos) << levels;
    const Bytes odt = savedAfterEdit(opened, ContentType::odt());
    const std::string content = fixture::toString(OOXMLArchive(odt).readPart("content.xml"));
    EXPECT_NE(content.find(R"(text:bullet-char="o")"), std::string::npos) << content;
    EXPECT_NE(content.find(R"(fo:font-family="Courier New")"), std::string::npos) << content;
    const Bytes rtf = savedAfterEdit(opened, ContentType::rtf());
    suitefidelity::SuiteRun suite;
    for (const auto& [type, saved] :
         {std::pair{&ContentType::docx(), docx}, std::pair{&ContentType::odt(), odt},
          std::pair{&ContentType::rtf(), rtf}}) {
        SCOPED_TRACE(type->identifier().toStdString());
        EXPECT_EQ(shownParagraphs(open(saved, *type)), shown);
        suite.add("saved" + suitefidelity::extensionOf(*type), saved);
    }
    suitefidelity::expectSuitePageTexts(suite, {"saved.docx", "saved.odt", "saved.rtf"},
                                        "o Apples o Pears End");
}

// Two bullet lists side by side, as documents converted from Word 97 have
// them: "•" holding "o" at its second level, then a list of "o" at its
// first. Each level keeps its own bullet and face through every save.
TEST(ListLevelFidelity, NeighbouringBulletListsKeepTheirOwnBullets)
{
    const auto bulletLevel = [](int ilvl, const std::string& glyph, const std::string& face) {
        return "<w:lvl w:ilvl=\"" + std::to_string(ilvl) +
               R"("><w:start w:val="1"/><w:numFmt w:val="bullet"/><w:lvlText w:val=")" + glyph +
               R"("/><w:pPr><w:ind w:left=")" + std::to_string(720 * (ilvl + 1)) +
               R"(" w:hanging="360"/></w:pPr><w:rPr><w:rFonts w:ascii=")" + face + R"(" w:hAnsi=")" + face +
               R"(" w:hint="default"/></w:rPr></w:lvl>)";
    };
    const std::string numbering =
        R"(<w:abstractNum w:abstractNumId="0">)" + bulletLevel(0, "\xEF\x82\xB7", "Symbol") +
        bulletLevel(1, "o", "Courier New") + R"(</w:abstractNum><w:abstractNum w:abstractNumId="1">)" +
        bulletLevel(0, "o", "Courier New") +
        R"(</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)"
        R"(<w:num w:numId="2"><w:abstractNumId w:val="1"/></w:num>)";
    using listdocx::item;
    TarnoDocument opened =
        open(listdocx::package(item("Means", 1) + item("Detail", 1, 1) + item("Includes", 1) +
                                   item("Employs", 2) + item("Involves", 2) + item("After"),
                               numbering),
             ContentType::docx());
    const std::string shown = "• Means|o Detail|• Includes|o Employs|o Involves|After";
    ASSERT_EQ(shownParagraphs(opened), shown);
    suitefidelity::SuiteRun suite;
    std::vector<std::string> names;
    for (const ContentType& type : {ContentType::docx(), ContentType::odt(), ContentType::rtf()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        const Bytes saved = savedAfterEdit(opened, type);
        EXPECT_EQ(shownParagraphs(open(saved, type)), shown);
        names.push_back("saved" + suitefidelity::extensionOf(type));
        suite.add(names.back(), saved);
    }
    suitefidelity::expectSuitePageTexts(suite, names,
                                        "• Means o Detail • Includes o Employs o Involves After");
}

// An item that states its own indent, nearer the margin than its level's
// (left 21.3 points, the level's 18-point hanging kept): its ODT save puts
// the label and the text where the original has them, the text a quarter
// inch after the label rather than at the level's own tab stop.
TEST(ListLevelFidelity, AnItemsOwnIndentPlacesItsLabelAndTextInAnOdtSave)
{
    const std::string numbering =
        R"(<w:abstractNum w:abstractNumId="0">)" + listdocx::level(0, "upperRoman", "%1.") +
        listdocx::level(1, "decimal", "%2.") +
        R"(</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";
    const std::string indented = R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="1"/><w:numId w:val="1"/></w:numPr>)"
                                 R"(<w:ind w:left="426"/></w:pPr><w:r><w:t>Altos grados</w:t></w:r></w:p>)";
    const Bytes file =
        listdocx::package(listdocx::item("Intro") + indented + listdocx::item("End"), numbering);
    TarnoDocument opened = open(file, ContentType::docx());
    ASSERT_EQ(shownParagraphs(opened), "Intro|1. Altos grados|End");
    suitefidelity::SuiteRun suite;
    suite.add("original.docx", file);
    suite.add("saved.odt", savedAfterEdit(opened, ContentType::odt()));
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    ASSERT_TRUE(suite.convert(*soffice, "pdf"));
    const auto place = [&](const std::string& name) {
        std::optional<double> label;
        std::optional<double> text;
        for (const suitefidelity::PdfWord& word : suitefidelity::pdfWords(suite.convertedPath(name))) {
            if (word.text == QLatin1String("1."))
                label = word.left;
            else if (word.text == QLatin1String("Altos"))
                text = word.left;
        }
        return std::pair{label, text};
    };
    const auto [originalLabel, originalText] = place("original.docx");
    const auto [savedLabel, savedText] = place("saved.odt");
    if (!originalLabel || !originalText)
        GTEST_SKIP() << "poppler-utils is not installed or the suite wrote nothing";
    ASSERT_TRUE(savedLabel && savedText);
    EXPECT_NEAR(*savedLabel, *originalLabel, 1.0);
    EXPECT_NEAR(*savedText, *originalText, 1.0);
}

} // namespace
} // namespace tarno
