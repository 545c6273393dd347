// What a DOCX held that the editor has no form for travels through an
// edited save: the properties of runs, paragraphs, tables, rows, cells and
// sections, the file's styles with its document defaults, its settings and
// the parts a save writes no form of (custom document properties).

#include "../../../Core/TarnoEngine/ExternalTool.h"
#include "../../../Core/TarnoEngine/ODTTestSupport.h"
#include "../../../Shared/FormatKit/PackageBuilder.h"
#include "Document/TarnoDocument.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/DocxRelationshipsParser.h"
#include "TarnoEngine/KeptPackage.h"

#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using odtfixture::part;
using suitefidelity::occurrences;
using suitefidelity::open;
using suitefidelity::savedAfterTyping;
using suitefidelity::wordPackage;

const std::string keptBody =
    R"(<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/><w:tblLayout w:type="fixed"/></w:tblPr>)"
    R"(<w:tblGrid><w:gridCol w:w="3000"/></w:tblGrid><w:tr><w:trPr><w:cantSplit/></w:trPr>)"
    R"(<w:tc><w:tcPr><w:tcW w:w="3000" w:type="dxa"/><w:vAlign w:val="bottom"/></w:tcPr>)"
    R"(<w:p><w:r><w:t>Cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)"
    R"(<w:p><w:pPr><w:keepNext/><w:widowControl w:val="0"/></w:pPr>)"
    R"(<w:r><w:rPr><w:b/><w:kern w:val="28"/><w:lang w:val="de-AT"/></w:rPr><w:t>Bold and kerned</w:t></w:r></w:p>)"
    R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" )"
    R"(w:left="1440" w:header="708" w:footer="708" w:gutter="0"/><w:lnNumType w:countBy="5"/></w:sectPr>)";

TEST(PackageKeepFidelity, UnmodelledPropertiesSurviveAnEditAndAChangedOneIsWrittenOnce)
{
    TarnoDocument opened = open(wordPackage(keptBody), ContentType::docx());
    // The window turns the kerned run's bold off.
    QTextCursor cursor(opened.attributedText.get());
    ASSERT_TRUE(cursor.movePosition(QTextCursor::End));
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    ASSERT_EQ(cursor.selectedText(), QStringLiteral("Bold and kerned"));
    QTextCharFormat notBold;
    notBold.setFontWeight(QFont::Normal);
    cursor.mergeCharFormat(notBold);
    const Bytes saved = savedAfterTyping(opened, ContentType::docx());

    const std::string xml = part(saved, "word/document.xml");
    for (const std::string element :
         {"<w:tblLayout w:type=\"fixed\"/>", "<w:cantSplit/>", "<w:vAlign w:val=\"bottom\"/>",
          "<w:keepNext/>", "<w:widowControl w:val=\"0\"/>", "<w:kern w:val=\"28\"/>",
          "<w:lnNumType w:countBy=\"5\"/>"})
        EXPECT_EQ(occurrences(xml, element), 1u) << element << "\n" << xml;
    // The typed text takes the run's language along, as it takes its font.
    EXPECT_GE(occurrences(xml, "<w:lang w:val=\"de-AT\"/>"), 1u);
    EXPECT_EQ(xml.find("<w:b/>"), std::string::npos) << xml;

    const RichDocument reread = DocxParser::parse(saved);
    const auto& paragraph = std::get<Paragraph>(reread.blocks.at(1));
    const auto& run = std::get<TextRun>(paragraph.runs.at(0));
    EXPECT_FALSE(run.style.isBold);
    ASSERT_EQ(run.style.keptProperties.children().size(), 2u);
    EXPECT_EQ(run.style.keptProperties.children()[0].name, "kern");
}

// A package with a custom style, document defaults, settings the model has
// no field for, and custom document properties.
Bytes packageWithStylesSettingsAndProperties()
{
    const std::string declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";
    const std::string w(suitefidelity::wordNamespaces);
    const std::string relationshipsNamespace = "http://schemas.openxmlformats.org/package/2006/relationships";
    const std::string typeBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const std::string mainType = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    return fixture::makePackage({
        {"[Content_Types].xml",
         declaration +
             R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
             R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
             R"(<Default Extension="xml" ContentType="application/xml"/>)"
             R"(<Override PartName="/word/document.xml" ContentType=")" +
             mainType + R"(document.main+xml"/><Override PartName="/word/styles.xml" ContentType=")" +
             mainType + R"(styles+xml"/><Override PartName="/word/settings.xml" ContentType=")" + mainType +
             R"(settings+xml"/><Override PartName="/docProps/custom.xml" )"
             R"(ContentType="application/vnd.openxmlformats-officedocument.custom-properties+xml"/></Types>)"},
        {"_rels/.rels",
         declaration + "<Relationships xmlns=\"" + relationshipsNamespace +
             "\"><Relationship Id=\"rId1\" Type=\"" + typeBase +
             "officeDocument\" Target=\"word/document.xml\"/><Relationship Id=\"rId2\" Type=\"" + typeBase +
             "custom-properties\" Target=\"docProps/custom.xml\"/></Relationships>"},
        {"word/_rels/document.xml.rels",
         declaration + "<Relationships xmlns=\"" + relationshipsNamespace +
             "\"><Relationship Id=\"rId1\" Type=\"" + typeBase +
             "styles\" Target=\"styles.xml\"/><Relationship Id=\"rId2\" Type=\"" + typeBase +
             "settings\" Target=\"settings.xml\"/></Relationships>"},
        {"word/document.xml",
         declaration + "<w:document " + w +
             R"(><w:body><w:p><w:pPr><w:pStyle w:val="FancyQuote"/></w:pPr><w:r><w:t>Quoted</w:t></w:r></w:p>)"
             R"(<w:p><w:pPr><w:spacing w:after="160" w:line="276" w:lineRule="auto"/><w:ind w:left="0"/>)"
             R"(<w:jc w:val="left"/></w:pPr><w:r><w:t>Plain</w:t></w:r></w:p></w:body></w:document>)"},
        {"word/styles.xml",
         declaration + "<w:styles " + w +
             R"(><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Georgia" w:hAnsi="Georgia"/>)"
             R"(<w:sz w:val="22"/><w:lang w:val="de-AT"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>)"
             R"(<w:spacing w:after="120" w:line="252" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>)"
             R"(<w:style w:type="paragraph" w:default="1" w:styleId="Standard"><w:name w:val="Normal"/>)"
             R"(<w:pPr><w:ind w:left="284"/><w:jc w:val="both"/></w:pPr></w:style>)"
             R"(<w:style w:type="paragraph" w:customStyle="1" w:styleId="FancyQuote"><w:name w:val="Fancy Quote"/>)"
             R"(<w:basedOn w:val="Standard"/><w:pPr><w:ind w:left="567"/></w:pPr><w:rPr><w:i/></w:rPr></w:style>)"
             R"(</w:styles>)"},
        {"word/settings.xml",
         declaration + "<w:settings " + w +
             R"( xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math"><w:zoom w:percent="100"/>)"
             R"(<w:defaultTabStop w:val="708"/><w:footnotePr><w:pos w:val="beneathText"/><w:footnote w:id="0"/>)"
             R"(</w:footnotePr><w:compat><w:compatSetting w:name="overrideTableStyleFontSizeAndJustification" )"
             R"(w:uri="http://schemas.microsoft.com/office/word" w:val="1"/></w:compat>)"
             R"(<m:mathPr><m:mathFont m:val="Cambria Math"/></m:mathPr></w:settings>)"},
        {"docProps/custom.xml",
         declaration +
             R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties" )"
             R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)"
             R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="2" name="Client">)"
             R"(<vt:lpwstr>Linz office</vt:lpwstr></property></Properties>)"},
    });
}

// The part the package's relationship of this type leads to.
std::string packagePartOfType(const Bytes& package, std::string_view type)
{
    const std::string relationships = part(package, "_rels/.rels");
    const auto table = DocxRelationshipsParser::parse(Bytes(relationships.begin(), relationships.end()));
    for (const auto& [id, relationship] : table) {
        if (relationship.type.ends_with(type))
            if (const auto path = DocxRelationshipsParser::resolveTarget("", relationship.target))
                return part(package, *path);
    }
    return {};
}

TEST(PackageKeepFidelity, StylesDefaultsSettingsAndCustomPropertiesAreKept)
{
    TarnoDocument opened = open(packageWithStylesSettingsAndProperties(), ContentType::docx());
    const Bytes saved = savedAfterTyping(opened, ContentType::docx());
    // Saved twice: what the first save kept, the second keeps too.
    TarnoDocument reopened = open(saved, ContentType::docx());
    const Bytes savedAgain = savedAfterTyping(reopened, ContentType::docx());

    for (const Bytes* package : {&saved, &savedAgain}) {
        const std::string styles = part(*package, "word/styles.xml");
        EXPECT_EQ(occurrences(styles, "<w:name w:val=\"Fancy Quote\"/>"), 1u) << styles;
        EXPECT_EQ(occurrences(styles, "<w:docDefaults>"), 1u) << styles;
        EXPECT_NE(styles.find("<w:sz w:val=\"22\"/><w:lang w:val=\"de-AT\"/>"), std::string::npos) << styles;
        // The file's default paragraph style stays the one default.
        EXPECT_EQ(occurrences(styles, "w:default=\"1\""), 1u) << styles;

        const std::string settings = part(*package, "word/settings.xml");
        EXPECT_NE(settings.find("<w:defaultTabStop w:val=\"708\"/>"), std::string::npos) << settings;
        EXPECT_NE(settings.find("<w:pos w:val=\"beneathText\"/>"), std::string::npos) << settings;
        EXPECT_EQ(settings.find("<w:footnote w:id=\"0\"/>"), std::string::npos) << settings;
        EXPECT_NE(settings.find("overrideTableStyleFontSizeAndJustification"), std::string::npos) << settings;
        EXPECT_NE(settings.find("Cambria Math"), std::string::npos) << settings;
        // In the schema's order: the zoom first, the compatibility options
        // after the note properties.
        EXPECT_LT(settings.find("<w:zoom"), settings.find("<w:defaultTabStop"));
        EXPECT_LT(settings.find("<w:footnotePr"), settings.find("<w:compat>"));

        EXPECT_NE(packagePartOfType(*package, "/custom-properties").find("Linz office"), std::string::npos);
        const std::string types = part(*package, "[Content_Types].xml");
        EXPECT_NE(types.find("custom-properties+xml"), std::string::npos) << types;
    }
    // The save's paragraphs state all the editor showed over the file's
    // default style: a paragraph that set back what that style sets (and
    // what a save of its own would leave unstated) reads as it did.
    const RichDocument reread = DocxParser::parse(saved);
    const ParagraphStyle& plain = std::get<Paragraph>(reread.blocks.at(1)).style;
    EXPECT_EQ(plain.alignment, ParagraphStyle::TextAlignment::left);
    EXPECT_DOUBLE_EQ(plain.indent, 0);
    EXPECT_DOUBLE_EQ(plain.spacingAfter, 8);
    EXPECT_NEAR(plain.lineSpacing, 1.15, 1e-9);
    const ParagraphStyle& quote = std::get<Paragraph>(reread.blocks.at(0)).style;
    EXPECT_DOUBLE_EQ(quote.indent, 567 / 20.0);
    EXPECT_DOUBLE_EQ(quote.spacingAfter, 6);
}

// A file whose default paragraph style, list paragraphs and note text go
// by the word processor's names under ids of their own, and a text box just
// high enough for its four lines as that default style sets them.
Bytes fileWithStylesOfItsOwnIds()
{
    const std::string line =
        R"(<w:p><w:r><w:rPr><w:rFonts w:ascii="Verdana" w:hAnsi="Verdana"/><w:sz w:val="20"/>)"
        R"(</w:rPr><w:t>)";
    const std::string box =
        R"(<w:p><w:r><w:pict><v:shape xmlns:v="urn:schemas-microsoft-com:vml" id="box" )"
        R"(style="position:absolute;margin-left:0;margin-top:0;width:200pt;height:58pt;z-index:1" )"
        R"(filled="f" stroked="f"><v:textbox><w:txbxContent>)" +
        line + "Box line one</w:t></w:r></w:p>" + line + "Box line two</w:t></w:r></w:p>" + line +
        "Box line three</w:t></w:r></w:p>" + line + "Box line four</w:t></w:r></w:p>" +
        R"(</w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>)";
    const std::string numbering =
        R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="bullet"/>)"
        R"(<w:lvlText w:val="-"/></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";
    return wordPackage(
        box +
            R"(<w:p><w:pPr><w:pStyle w:val="Listenabsatz"/><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/>)"
            R"(</w:numPr></w:pPr><w:r><w:t>Item</w:t></w:r></w:p><w:p><w:r><w:t>Body</w:t></w:r></w:p>)",
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Standard"><w:name w:val="Normal"/></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Listenabsatz"><w:name w:val="List Paragraph"/>)"
        R"(<w:basedOn w:val="Standard"/><w:pPr><w:ind w:left="720"/></w:pPr></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Funotentext"><w:name w:val="Footnote Text"/>)"
        R"(<w:basedOn w:val="Standard"/><w:rPr><w:sz w:val="16"/></w:rPr></w:style>)",
        numbering, R"(<w:zoom w:percent="100"/>)");
}

// A word processor knows a style by its name too: a save adds no second
// style of a name the file's styles have, whose definition would replace
// theirs, and its list items take the file's list paragraph style.
TEST(PackageKeepFidelity, ASaveAddsNoStyleOfANameTheFilesStylesHave)
{
    TarnoDocument opened = open(fileWithStylesOfItsOwnIds(), ContentType::docx());
    const Bytes saved = savedAfterTyping(opened, ContentType::docx());
    const std::string styles = QString::fromStdString(part(saved, "word/styles.xml")).toLower().toStdString();
    for (const char* name : {"normal", "list paragraph", "footnote text"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(occurrences(styles, "<w:name w:val=\"" + std::string(name) + "\"/>"), 1u);
    }
    // The styles it still adds build on the file's default one.
    EXPECT_EQ(styles.find("<w:basedon w:val=\"normal\"/>"), std::string::npos) << styles;
    const std::string document = part(saved, "word/document.xml");
    EXPECT_NE(document.find("<w:pStyle w:val=\"Listenabsatz\"/>"), std::string::npos) << document;
    EXPECT_EQ(document.find("<w:pStyle w:val=\"ListParagraph\"/>"), std::string::npos) << document;
}

// The office suite shows every line of the text box in the save as in the
// original.
TEST(PackageKeepFidelity, TheOfficeSuiteShowsATextBoxOfASaveAsTheOriginal)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    const Bytes original = fileWithStylesOfItsOwnIds();
    TarnoDocument opened = open(original, ContentType::docx());
    suitefidelity::SuiteRun suite;
    suite.add("original.docx", original);
    suite.add("docx-save.docx", savedAfterTyping(opened, ContentType::docx()));
    ASSERT_TRUE(suite.convert(*soffice, "pdf"));
    const auto originalPages = suitefidelity::suitePages(suite.convertedPath("original.docx"));
    if (originalPages.empty())
        GTEST_SKIP() << "pdfinfo is not installed";
    ASSERT_TRUE(originalPages.front().text.contains(QStringLiteral("Box line four")));
    const auto savedPages = suitefidelity::suitePages(suite.convertedPath("docx-save.docx"));
    ASSERT_FALSE(savedPages.empty());
    EXPECT_TRUE(savedPages.front().text.contains(QStringLiteral("Box line four")))
        << savedPages.front().text.toStdString();
}

// A paragraph of the file's own style, an italic one at the third outline
// level, with a word set upright in it.
Bytes fileWithAStyleOfItsOwn()
{
    return wordPackage(
        R"(<w:p><w:r><w:t>Introduction words.</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:pStyle w:val="Remark"/></w:pPr><w:r><w:t xml:space="preserve">A </w:t></w:r>)"
        R"(<w:r><w:rPr><w:i w:val="0"/></w:rPr><w:t>plain</w:t></w:r>)"
        R"(<w:r><w:t xml:space="preserve"> remark.</w:t></w:r></w:p>)",
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Remark"><w:name w:val="Remark"/><w:basedOn w:val="Normal"/>)"
        R"(<w:pPr><w:outlineLvl w:val="2"/></w:pPr><w:rPr><w:i/></w:rPr></w:style>)");
}

// The paragraph still names its style after an edited save, and the word
// set upright in it stays upright beneath the style's italic; the office
// suite shows it in that style at its outline level.
TEST(PackageKeepFidelity, AParagraphKeepsTheFilesOwnStyleThroughAnEditedSave)
{
    TarnoDocument opened = open(fileWithAStyleOfItsOwn(), ContentType::docx());
    const Bytes saved = savedAfterTyping(opened, ContentType::docx());
    const RichDocument reread = DocxParser::parse(saved);
    const Paragraph& remark = std::get<Paragraph>(reread.blocks.at(1));
    EXPECT_EQ(remark.style.styleName, "Remark");
    std::string upright;
    for (const tarno::Run& run : remark.runs) {
        if (const auto* text = std::get_if<TextRun>(&run); text && !text->style.isItalic)
            upright += text->text;
    }
    EXPECT_EQ(upright, "plain");

    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    suitefidelity::SuiteRun suite;
    suite.add("docx-save.docx", saved);
    ASSERT_TRUE(suite.convert(*soffice, "fodt"));
    const std::string flat = suite.converted("docx-save.docx");
    ASSERT_FALSE(flat.empty());
    EXPECT_NE(flat.find(R"(style:parent-style-name="Remark")"), std::string::npos);
    EXPECT_NE(flat.find(R"(text:outline-level="3")"), std::string::npos);
}

} // namespace
} // namespace tarno
