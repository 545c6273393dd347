// Lists keep the numbering their file gave them through a save: labels that
// show the levels above ("3.1"), each level's pattern ("a)", "(i)"), start
// values, continued lists, unnumbered headers and bullets in table cells.
// Each fixture is opened as the application opens it and saved through the
// file wrapper after an edit, so the save converts the editor's text.

#include "../../../Core/TarnoEngine/ExternalTool.h"
#include "../../../Shared/FormatKit/PackageBuilder.h"
#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "FormatKit/OOXMLArchive.h"
#include "ListDocx.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using listdocx::item;
using listdocx::level;
using suitefidelity::open;
using suitefidelity::savedAfterEdit;

// Clauses numbered "1." with sub-clauses "3.1" and "3.1.1.", a lettered
// list "a)", a roman one "(i)", one that starts at 4, and bullets in a cell.
Bytes contractDocx()
{
    const std::string numbering =
        R"(<w:abstractNum w:abstractNumId="0">)" + level(0, "decimal", "%1.") + level(1, "decimal", "%1.%2") +
        level(2, "decimal", "%1.%2.%3.") + R"(</w:abstractNum><w:abstractNum w:abstractNumId="1">)" +
        level(0, "lowerLetter", "%1)") + R"(</w:abstractNum><w:abstractNum w:abstractNumId="2">)" +
        level(0, "lowerRoman", "(%1)") + R"(</w:abstractNum><w:abstractNum w:abstractNumId="3">)" +
        level(0, "bullet", "\xEF\x82\xB7") + "</w:abstractNum>" +
        R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)"
        R"(<w:num w:numId="2"><w:abstractNumId w:val="1"/></w:num>)"
        R"(<w:num w:numId="3"><w:abstractNumId w:val="2"/></w:num>)"
        R"(<w:num w:numId="4"><w:abstractNumId w:val="3"/></w:num>)"
        R"(<w:num w:numId="5"><w:abstractNumId w:val="0"/><w:lvlOverride w:ilvl="0">)"
        R"(<w:startOverride w:val="4"/></w:lvlOverride></w:num>)";
    const std::string body = item("Terms") + item("Scope", 1) + item("Price", 1) + item("Delivery", 1) +
                             item("Place", 1, 1) + item("Dock", 1, 2) + item("Time", 1, 1) + item("Options") +
                             item("First", 2) + item("Second", 2) + item("Notes") + item("One", 3) +
                             item("Two", 3) + item("Later") + item("Fourth", 5) + item("Fifth", 5) +
                             R"(<w:tbl><w:tblGrid><w:gridCol w:w="4000"/></w:tblGrid><w:tr><w:tc>)" +
                             item("Apples", 4) + item("Pears", 4) + "</w:tc></w:tr></w:tbl>" + item("End");
    return listdocx::package(body, numbering);
}

// Articles "ARTICLE I" whose sections number in legal style ("%1.%2" with
// w:isLgl), as contracts do.
Bytes legalDocx()
{
    const std::string legal = level(1, "decimal", "%1.%2");
    const std::string numbering =
        R"(<w:abstractNum w:abstractNumId="0">)" + level(0, "upperRoman", "ARTICLE %1") +
        legal.substr(0, legal.find("<w:lvlText")) + "<w:isLgl/>" + legal.substr(legal.find("<w:lvlText")) +
        R"(</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";
    // Text between the sections, as contracts have.
    return listdocx::package(item("Terms", 1) + item("Scope", 1, 1) + item("As agreed.") +
                                 item("Price", 1, 1) + item("Delivery", 1, 1) + item("Goods", 1) +
                                 item("As listed.") + item("Kinds", 1, 1) + item("End"),
                             numbering);
}

// Three lists of one look, as office programs write lists restarted: they
// share one definition, and the later two state where they start (the
// last, right after the second, from 4). The second holds a nested item.
Bytes sharedDefinitionDocx()
{
    const std::string restart = R"(<w:lvlOverride w:ilvl="0"><w:startOverride w:val="1"/></w:lvlOverride>)";
    const std::string fromFour = R"(<w:lvlOverride w:ilvl="0"><w:startOverride w:val="4"/></w:lvlOverride>)";
    const std::string numbering = R"(<w:abstractNum w:abstractNumId="0">)" + level(0, "decimal", "%1.") +
                                  level(1, "decimal", "%1.%2.") +
                                  R"(</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)"
                                  R"(<w:num w:numId="2"><w:abstractNumId w:val="0"/>)" +
                                  restart + R"(</w:num><w:num w:numId="3"><w:abstractNumId w:val="0"/>)" +
                                  fromFour + "</w:num>";
    return listdocx::package(item("Plan") + item("Site", 1) + item("Tools", 1) + item("Then") +
                                 item("Dig", 2) + item("Deep", 2, 1) + item("Pour", 2) + item("Later", 3) +
                                 item("Paint", 3) + item("End"),
                             numbering);
}

// Clauses "%1.%2" of a list used at its second level alone, whose first
// level starts at 3: they read "3.1", "3.2" past the text between them, and
// do not join the list "2." before them.
Bytes clausesDocx()
{
    const std::string fromThree = level(0, "decimal", "%1");
    const std::string numbering =
        R"(<w:abstractNum w:abstractNumId="0">)" + level(0, "decimal", "%1.") +
        R"(</w:abstractNum><w:abstractNum w:abstractNumId="1">)" +
        fromThree.substr(0, fromThree.find("<w:start")) + R"(<w:start w:val="3"/>)" +
        fromThree.substr(fromThree.find("<w:numFmt")) + level(1, "decimal", "%1.%2") +
        R"(</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/><w:lvlOverride w:ilvl="0">)"
        R"(<w:startOverride w:val="2"/></w:lvlOverride></w:num>)"
        R"(<w:num w:numId="2"><w:abstractNumId w:val="1"/></w:num>)";
    return listdocx::package(item("Duties", 1) + item("Standard") + item("Scope", 2, 1) + item("As agreed.") +
                                 item("Price", 2, 1) + item("End"),
                             numbering);
}

const std::string odtNamespaces =
    R"( xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
    R"( xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0")"
    R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")"
    R"( xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0")"
    R"( xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.2")";

Bytes odt(std::string_view automaticStyles, std::string_view body)
{
    return fixture::makePackage(
        {{"mimetype", "application/vnd.oasis.opendocument.text"},
         {"META-INF/manifest.xml",
          R"(<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">)"
          R"(<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/>)"
          R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>)"},
         {"content.xml", R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content)" + odtNamespaces +
                             "><office:automatic-styles>" + std::string(automaticStyles) +
                             "</office:automatic-styles><office:body><office:text>" + std::string(body) +
                             "</office:text></office:body></office:document-content>"}});
}

std::string odtItem(const std::string& text, std::string_view attributes = {})
{
    return "<text:list-item" + std::string(attributes) + "><text:p>" + text + "</text:p></text:list-item>";
}

// An outline "1." holding "1.1)", a lettered list "a)" whose header shows no
// label, a list that starts at 4 and one that goes on after a paragraph,
// and bullets in a cell.
Bytes outlineOdt()
{
    const std::string styles =
        R"(<text:list-style style:name="Tiers"><text:list-level-style-number text:level="1" )"
        R"(style:num-suffix="." style:num-format="1"/><text:list-level-style-number text:level="2" )"
        R"x(style:num-suffix=")" style:num-format="1" text:display-levels="2"/></text:list-style>)x"
        R"(<text:list-style style:name="Letters"><text:list-level-style-number text:level="1" )"
        R"x(style:num-suffix=")" style:num-format="a"/></text:list-style>)x"
        R"(<text:list-style style:name="Numbers"><text:list-level-style-number text:level="1" )"
        R"(style:num-suffix="." style:num-format="1"/></text:list-style>)"
        R"(<text:list-style style:name="Bullets"><text:list-level-style-bullet text:level="1" )"
        R"(text:bullet-char="•"/></text:list-style>)";
    const std::string body =
        R"(<text:p>Plan</text:p><text:list text:style-name="Tiers"><text:list-item><text:p>Start</text:p>)"
        R"(<text:list>)" +
        odtItem("Site") + odtItem("Tools") + "</text:list></text:list-item>" + odtItem("Build") +
        R"(</text:list><text:list text:style-name="Letters"><text:list-header><text:p>Choices</text:p>)"
        R"(</text:list-header>)" +
        odtItem("Oak") + odtItem("Ash") + R"(</text:list><text:list text:style-name="Numbers">)" +
        odtItem("Four", R"( text:start-value="4")") + odtItem("Five") +
        R"(</text:list><text:p>Aside</text:p><text:list text:style-name="Numbers" text:continue-numbering="true">)" +
        odtItem("Six") +
        R"(</text:list><table:table><table:table-column/><table:table-row><table:table-cell>)"
        R"(<text:list text:style-name="Bullets">)" +
        odtItem("Salt") + odtItem("Pepper") +
        "</text:list></table:table-cell></table:table-row></table:table>" + "<text:p>End</text:p>";
    return odt(styles, body);
}

// The text of every paragraph as the editor shows it, cells included: list
// items with their markers, the TAB after a marker read as a space.
QStringList shownParagraphs(const TarnoDocument& document)
{
    QStringList paragraphs;
    for (QTextBlock block = document.attributedText->begin(); block.isValid(); block = block.next()) {
        if (!block.text().isEmpty())
            paragraphs << QString(block.text()).replace(QLatin1Char('\t'), QLatin1Char(' '));
    }
    return paragraphs;
}

struct Fixture
{
    const char* name;
    Bytes bytes;
    const ContentType& type;
    QStringList shown;
};

std::vector<Fixture> fixtures()
{
    return {
        {"contract", contractDocx(), ContentType::docx(),
         QStringList{"Terms", "1. Scope", "2. Price", "3. Delivery", "3.1 Place", "3.1.1. Dock", "3.2 Time",
                     "Options", "a) First", "b) Second", "Notes", "(i) One", "(ii) Two", "Later", "4. Fourth",
                     "5. Fifth", "• Apples", "• Pears", "End"}},
        {"legal", legalDocx(), ContentType::docx(),
         QStringList{"ARTICLE I Terms", "I.1 Scope", "As agreed.", "I.2 Price", "I.3 Delivery",
                     "ARTICLE II Goods", "As listed.", "II.1 Kinds", "End"}},
        {"shared", sharedDefinitionDocx(), ContentType::docx(),
         QStringList{"Plan", "1. Site", "2. Tools", "Then", "1. Dig", "1.1. Deep", "2. Pour", "4. Later",
                     "5. Paint", "End"}},
        {"clauses", clausesDocx(), ContentType::docx(),
         QStringList{"2. Duties", "Standard", "3.1 Scope", "As agreed.", "3.2 Price", "End"}},
        {"outline", outlineOdt(), ContentType::odt(),
         QStringList{"Plan", "1. Start", "1.1) Site", "1.2) Tools", "2. Build", "Choices", "a) Oak", "b) Ash",
                     "4. Four", "5. Five", "Aside", "6. Six", "• Salt", "• Pepper", "End"}},
    };
}

TEST(ListFidelity, OpenedListsShowTheirFilesLabelsAndASaveKeepsThem)
{
    for (const Fixture& fixture : fixtures()) {
        SCOPED_TRACE(fixture.name);
        TarnoDocument opened = open(fixture.bytes, fixture.type);
        EXPECT_EQ(shownParagraphs(opened), fixture.shown);
        // Unchanged, the file is written as it was read.
        EXPECT_EQ(opened.fileWrapper(fixture.type), fixture.bytes);
        for (const ContentType& type : {ContentType::docx(), ContentType::odt(), ContentType::rtf()}) {
            SCOPED_TRACE(type.identifier().toStdString());
            TarnoDocument saved = open(savedAfterEdit(opened, type), type);
            EXPECT_EQ(shownParagraphs(saved), fixture.shown);
            // And a second save changes nothing more.
            EXPECT_EQ(shownParagraphs(open(savedAfterEdit(saved, type), type)), fixture.shown);
        }
    }
}

TEST(ListFidelity, ALegalStyleLevelStaysLegalInADocxSave)
{
    TarnoDocument opened = open(legalDocx(), ContentType::docx());
    const Bytes saved = savedAfterEdit(opened, ContentType::docx());
    const std::string numbering = fixture::toString(OOXMLArchive(saved).readPart("word/numbering.xml"));
    const std::string sections = "%1.%2";
    const auto level = numbering.find(sections);
    ASSERT_NE(level, std::string::npos) << numbering;
    const auto start = numbering.rfind("<w:lvl ", level);
    EXPECT_NE(numbering.substr(start, level - start).find("<w:isLgl/>"), std::string::npos) << numbering;
    EXPECT_EQ(numbering.find("<w:isLgl/>"), numbering.rfind("<w:isLgl/>"));
}

TEST(ListFidelity, AnUnnumberedHeaderAndAnItemsSecondParagraphTakeNoNumber)
{
    const Bytes file = odt(R"(<text:list-style style:name="N"><text:list-level-style-number text:level="1" )"
                           R"(style:num-suffix="." style:num-format="1"/></text:list-style>)",
                           R"(<text:list text:style-name="N"><text:list-header><text:p>Head</text:p>)"
                           R"(</text:list-header><text:list-item><text:p>One</text:p><text:p>More</text:p>)"
                           R"(</text:list-item>)" +
                               odtItem("Two") + "</text:list>");
    TarnoDocument opened = open(file, ContentType::odt());
    const QStringList shown{"Head", "1. One", "More", "2. Two"};
    EXPECT_EQ(shownParagraphs(opened), shown);
    // Without a label they start where the items' text does.
    const QTextDocument& text = *opened.attributedText;
    const QTextBlockFormat item = text.findBlockByNumber(1).blockFormat();
    for (const int unlabelled : {0, 2}) {
        const QTextBlockFormat format = text.findBlockByNumber(unlabelled).blockFormat();
        EXPECT_EQ(format.leftMargin(), item.leftMargin());
        EXPECT_EQ(format.textIndent(), 0);
    }
    const Bytes saved = savedAfterEdit(opened, ContentType::odt());
    EXPECT_EQ(shownParagraphs(open(saved, ContentType::odt())), shown);
    const std::string content = fixture::toString(OOXMLArchive(saved).readPart("content.xml"));
    EXPECT_NE(content.find("<text:list-header>"), std::string::npos) << content;
}

TEST(ListFidelity, MarkdownWritesTheItemsWithoutTheirFileLabels)
{
    TarnoDocument opened = open(contractDocx(), ContentType::docx());
    const Bytes saved = savedAfterEdit(opened, ContentType::markdown());
    const QString markdown =
        QString::fromUtf8(reinterpret_cast<const char*>(saved.data()), qsizetype(saved.size()));
    for (const char* item : {"Place", "Dock", "First", "One", "Two"}) {
        SCOPED_TRACE(item);
        const QRegularExpression line(QStringLiteral("^ *[0-9a-z]+\\. ") + QLatin1String(item) +
                                          QLatin1Char('$'),
                                      QRegularExpression::MultilineOption);
        EXPECT_TRUE(line.match(markdown).hasMatch()) << markdown.toStdString();
    }
}

// The suite reads the same labels from the saved file, and from its saves as
// RTF, ODT and Word 97, as from the original: a list that goes on after
// other text keeps the numbers of the levels above its items, and lists of
// one look each count from their own start.
TEST(ListFidelity, TheOfficeSuiteReadsTheSameLabelsFromTheSavedFile)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    suitefidelity::SuiteRun suite;
    for (const Fixture& fixture : fixtures()) {
        const std::string extension = suitefidelity::extensionOf(fixture.type);
        TarnoDocument opened = open(fixture.bytes, fixture.type);
        suite.add(std::string(fixture.name) + "-original" + extension, fixture.bytes);
        suite.add(std::string(fixture.name) + "-saved" + extension, savedAfterEdit(opened, fixture.type));
        suite.add(std::string(fixture.name) + "-rtf.rtf", savedAfterEdit(opened, ContentType::rtf()));
        if (fixture.type != ContentType::odt()) {
            suite.add(std::string(fixture.name) + "-odt.odt", savedAfterEdit(opened, ContentType::odt()));
            suite.add(std::string(fixture.name) + "-word97.doc", savedAfterEdit(opened, ContentType::doc()));
        }
    }
    ASSERT_TRUE(suite.convert(*soffice, "txt:Text"));
    for (const Fixture& fixture : fixtures()) {
        SCOPED_TRACE(fixture.name);
        const std::string extension = suitefidelity::extensionOf(fixture.type);
        const QStringList original =
            suitefidelity::textLines(suite.converted(std::string(fixture.name) + "-original" + extension));
        ASSERT_FALSE(original.isEmpty());
        std::vector<std::string> saves{"-saved" + extension, "-rtf.rtf"};
        if (fixture.type != ContentType::odt()) {
            saves.push_back("-odt.odt");
            saves.push_back("-word97.doc");
        }
        for (const std::string& saved : saves) {
            SCOPED_TRACE(saved);
            EXPECT_EQ(suitefidelity::textLines(suite.converted(std::string(fixture.name) + saved))
                          .join(u'|')
                          .toStdString(),
                      original.join(u'|').toStdString());
        }
    }
}

// A word typed at the very start of a numbered list goes in ahead of the
// first item's marker, which then no longer reads as a number. That item is
// still the list's first: the items after it keep 2 and 3 in every save, in
// Tarno and in the suite alike, where a DOCX save started the list at 2 (the
// first number a marker showed).
TEST(ListFidelity, AWordTypedAheadOfTheFirstMarkerKeepsTheListsNumbers)
{
    const std::string numbering =
        R"(<w:abstractNum w:abstractNumId="0">)" + level(0, "decimal", "%1.") +
        R"(</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";
    TarnoDocument opened = open(
        listdocx::package(item("Alpha", 1) + item("Beta", 1) + item("Gamma", 1) + item("After"), numbering),
        ContentType::docx());
    ASSERT_EQ(shownParagraphs(opened), (QStringList{"1. Alpha", "2. Beta", "3. Gamma", "After"}));
    QTextCursor(opened.attributedText.get()).insertText(QStringLiteral("Word "));

    // The item gets a marker of its own back; the word and the old marker
    // stay as the text typed.
    const QStringList shown{"1. Word 1. Alpha", "2. Beta", "3. Gamma", "After"};
    suitefidelity::SuiteRun suite;
    std::vector<std::string> names;
    for (const ContentType& type : {ContentType::docx(), ContentType::odt(), ContentType::rtf()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        const Bytes saved = savedAfterEdit(opened, type);
        EXPECT_EQ(shownParagraphs(open(saved, type)), shown);
        const std::string extension = suitefidelity::extensionOf(type);
        names.push_back("saved-" + extension.substr(1) + extension);
        suite.add(names.back(), saved);
    }
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    ASSERT_TRUE(suite.convert(*soffice, "txt:Text"));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const QStringList lines = suitefidelity::textLines(suite.converted(name));
        ASSERT_EQ(lines.size(), 4) << lines.join(u'|').toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("1. Word"))) << lines[0].toStdString();
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2. Beta"))) << lines[1].toStdString();
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("3. Gamma"))) << lines[2].toStdString();
    }
}

} // namespace
} // namespace tarno
