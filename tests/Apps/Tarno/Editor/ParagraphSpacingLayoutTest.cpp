// Space between paragraphs that depends on their neighbours, laid out as
// the office suite lays out the same small DOCX files: contextual spacing
// between paragraphs of one style, and automatic spacing.

#include "../../../Shared/FormatKit/PackageBuilder.h"
#include "EditorTestSupport.h"
#include "OpenedDocument.h"

#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/TextAttributes.h"
#include "Editor/PagedLayout.h"
#include "Platform/ContentType.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <optional>

namespace tarno {
namespace {

constexpr std::string_view wordNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// 11-point Liberation Serif, 10 points after and 1.15 lines by default;
// "List Paragraph" indents and sets contextual spacing, "Other" does too
// with 12 points before, "Plain" has the 12 points without it.
constexpr std::string_view styles =
    R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Liberation Serif" w:hAnsi="Liberation Serif"/>)"
    R"(<w:sz w:val="22"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after="200" w:line="276" )"
    R"(w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>)"
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="ListParagraph"><w:name w:val="List Paragraph"/>)"
    R"(<w:basedOn w:val="Normal"/><w:pPr><w:ind w:left="720"/><w:contextualSpacing/></w:pPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Other"><w:name w:val="Other"/><w:basedOn w:val="Normal"/>)"
    R"(<w:pPr><w:spacing w:before="240"/><w:contextualSpacing/></w:pPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Plain"><w:name w:val="Plain"/><w:basedOn w:val="Normal"/>)"
    R"(<w:pPr><w:spacing w:before="240"/></w:pPr></w:style>)";

constexpr std::string_view autoSpaced =
    R"(<w:spacing w:before="100" w:beforeAutospacing="1" w:after="100" w:afterAutospacing="1"/>)";
constexpr std::string_view firstList = R"(<w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr>)";
constexpr std::string_view secondList = R"(<w:numPr><w:ilvl w:val="0"/><w:numId w:val="2"/></w:numPr>)";

// Without `settings` the package has no settings part, as files made by
// tools often have none; a word processor always writes one.
Bytes docx(std::string_view body, std::optional<std::string_view> settings = std::nullopt)
{
    const std::string w = R"(<?xml version="1.0" encoding="UTF-8"?>)";
    const std::string ns = " xmlns:w=\"" + std::string(wordNamespace) + "\"";
    const std::string settingsRelationship =
        settings
            ? R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/>)"
            : "";
    std::vector<fixture::PackageEntry> entries{
        {"[Content_Types].xml",
         w + R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
             R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
             R"(<Default Extension="xml" ContentType="application/xml"/>)"
             R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
             "</Types>"},
        {"_rels/.rels",
         w + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
             R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
             "</Relationships>"},
        {"word/_rels/document.xml.rels",
         w +
             R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
             R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
             R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering" Target="numbering.xml"/>)" +
             settingsRelationship + "</Relationships>"},
        {"word/styles.xml", w + "<w:styles" + ns + ">" + std::string(styles) + "</w:styles>"},
        {"word/numbering.xml",
         w + "<w:numbering" + ns +
             R"(><w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/>)"
             R"(<w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/><w:pPr><w:ind w:left="720" w:hanging="360"/>)"
             R"(</w:pPr></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)"
             R"(<w:num w:numId="2"><w:abstractNumId w:val="0"/></w:num></w:numbering>)"},
        {"word/document.xml",
         w + "<w:document" + ns + "><w:body>" + std::string(body) +
             R"(<w:sectPr><w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1440" )"
             R"(w:bottom="1440" w:left="1440" w:header="720" w:footer="720" w:gutter="0"/></w:sectPr>)"
             "</w:body></w:document>"},
    };
    if (settings)
        entries.push_back(
            {"word/settings.xml", w + "<w:settings" + ns + ">" + std::string(*settings) + "</w:settings>"});
    return fixture::makePackage(entries);
}

std::string paragraph(std::string_view text, std::string_view style = {}, std::string_view properties = {})
{
    std::string out = "<w:p><w:pPr>";
    if (!style.empty())
        out += R"(<w:pStyle w:val=")" + std::string(style) + R"("/>)";
    return out + std::string(properties) + "</w:pPr><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>";
}

std::string cell(const std::string& paragraphs)
{
    return R"(<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/></w:tblPr><w:tblGrid><w:gridCol w:w="4000"/>)"
           R"(</w:tblGrid><w:tr><w:tc><w:tcPr><w:tcW w:w="4000" w:type="dxa"/></w:tcPr>)" +
           paragraphs + "</w:tc></w:tr></w:tbl>";
}

using Opened = test::OpenedDocument;

struct Gap
{
    const char* from;
    const char* to;
    qreal points; // between the tops of their first lines in the suite's PDF
};

void expectGaps(const Opened& opened, std::initializer_list<Gap> gaps)
{
    for (const Gap& gap : gaps) {
        SCOPED_TRACE(std::string(gap.from) + " to " + gap.to);
        const auto from = opened.top(QString::fromLatin1(gap.from));
        const auto to = opened.top(QString::fromLatin1(gap.to));
        ASSERT_TRUE(from && to);
        EXPECT_NEAR(*to - *from, gap.points, 0.3);
    }
}

// A line of 11-point Liberation Serif at 1.15 lines is 14.5 points high;
// every gap below is that and the space the suite leaves.
TEST(ParagraphSpacingLayout, ListParagraphItemsStandAsCloseAsTheSuiteSetsThem)
{
    const Opened opened(docx(paragraph("Intro") + paragraph("One", "ListParagraph") +
                             paragraph("Two", "ListParagraph") + paragraph("Three", "ListParagraph") +
                             paragraph("After")));
    expectGaps(
        opened,
        {{"Intro", "One", 24.5}, {"One", "Two", 14.5}, {"Two", "Three", 14.5}, {"Three", "After", 24.5}});
}

TEST(ParagraphSpacingLayout, ContextualSpacingDropsOnlyTheFlaggedParagraphsOwnSpaceBesideItsStyle)
{
    const Opened opened(docx(paragraph("Start") + paragraph("ListA", "ListParagraph") +
                             paragraph("ListOff", "ListParagraph", R"(<w:contextualSpacing w:val="0"/>)") +
                             paragraph("ListB", "ListParagraph") + paragraph("OtherA", "Other") +
                             paragraph("OtherB", "Other") + paragraph("PlainA", "Plain") +
                             paragraph("OtherC", "Other") +
                             paragraph("NormalFlagged", {}, "<w:contextualSpacing/>") + paragraph("NormalA") +
                             paragraph("NormalB")));
    expectGaps(opened, {
                           {"ListA", "ListOff", 14.5},         // the item's own space after goes
                           {"ListOff", "ListB", 24.5},         // the unflagged one keeps its own
                           {"ListB", "OtherA", 36.5},          // other styles keep both
                           {"OtherA", "OtherB", 14.5},         // before and after both go
                           {"OtherB", "PlainA", 36.5},         //
                           {"PlainA", "OtherC", 36.5},         //
                           {"OtherC", "NormalFlagged", 24.5},  //
                           {"NormalFlagged", "NormalA", 14.5}, // the default style is a style too
                           {"NormalA", "NormalB", 24.5},
                       });
}

TEST(ParagraphSpacingLayout, AutomaticSpacingLeavesFourteenPointsWhereTheSuiteDoes)
{
    const Opened opened(docx(paragraph("AutoFirst", {}, autoSpaced) +
                             paragraph("AutoSecond", {}, autoSpaced) + paragraph("PlainOne") +
                             paragraph("AutoThird", {}, autoSpaced) + paragraph("PlainTwo") +
                             paragraph("ItemOne", {}, std::string(firstList) + std::string(autoSpaced)) +
                             paragraph("ItemTwo", {}, std::string(firstList) + std::string(autoSpaced)) +
                             paragraph("OtherList", {}, std::string(secondList) + std::string(autoSpaced)) +
                             paragraph("PlainEnd")));
    // The first paragraph of the text has none before: it starts at the
    // top margin of the first page.
    const auto first = opened.top(QStringLiteral("AutoFirst"));
    ASSERT_TRUE(first);
    EXPECT_NEAR(*first, opened.document.marginTop, 0.3);
    expectGaps(opened, {
                           {"AutoFirst", "AutoSecond", 42.5}, // 14 after and 14 before
                           {"AutoSecond", "PlainOne", 28.5},
                           {"PlainOne", "AutoThird", 38.5}, // the stated 5 points give way
                           {"AutoThird", "PlainTwo", 28.5},
                           {"PlainTwo", "ItemOne", 38.5},
                           {"ItemOne", "ItemTwo", 14.5}, // none between items of a list
                           {"OtherList", "PlainEnd", 28.5},
                       });
}

// A word processor's settings part, even an empty one, leaves web-style
// paragraph spacing on: between two paragraphs only the larger of the space
// after and the space before shows, automatic or stated, in a cell too.
TEST(ParagraphSpacingLayout, WithSettingsOnlyTheLargerOfTheSpacesBetweenParagraphsShows)
{
    const std::string table =
        R"(<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/></w:tblPr><w:tblGrid><w:gridCol w:w="4000"/>)"
        R"(</w:tblGrid><w:tr><w:tc><w:tcPr><w:tcW w:w="4000" w:type="dxa"/></w:tcPr>)" +
        paragraph("CellA") + paragraph("CellB", "Plain") + "</w:tc></w:tr></w:tbl>";
    const Opened opened(
        docx(paragraph("AutoFirst", {}, autoSpaced) + paragraph("AutoSecond", {}, autoSpaced) +
                 paragraph("PlainOne") + paragraph("AutoThird", {}, autoSpaced) + paragraph("PlainTwo") +
                 paragraph("PlainA", "Plain") + paragraph("Big", {}, R"(<w:spacing w:after="600"/>)") +
                 paragraph("AutoFour", {}, autoSpaced) + paragraph("PlainEnd") + table + paragraph("After"),
             R"(<w:zoom w:percent="100"/>)"));
    expectGaps(opened, {
                           {"AutoFirst", "AutoSecond", 28.5}, // 14 after, 14 before
                           {"AutoSecond", "PlainOne", 28.5},
                           {"PlainOne", "AutoThird", 28.5}, // 10 after, 14 before
                           {"AutoThird", "PlainTwo", 28.5},
                           {"PlainTwo", "PlainA", 26.5}, // 10 after, 12 before
                           {"Big", "AutoFour", 44.5},    // 30 after, 14 before
                           {"PlainEnd", "CellA", 24.5},  // a table keeps the space after
                           {"CellA", "CellB", 26.5},
                           {"CellB", "After", 24.5},
                       });

    // Settings that turn web-style spacing off add the spaces up again.
    const Opened added(docx(paragraph("PlainTwo") + paragraph("PlainA", "Plain"),
                            "<w:compat><w:doNotUseHTMLParagraphAutoSpacing/></w:compat>"));
    expectGaps(added, {{"PlainTwo", "PlainA", 36.5}});
}

TEST(ParagraphSpacingLayout, CellsStartAndEndWithoutAutomaticSpacingAndKeepContextualSpacing)
{
    const Opened opened(
        docx(paragraph("Before") +
             cell(paragraph("CellAutoA", {}, autoSpaced) + paragraph("CellAutoB", {}, autoSpaced)) +
             paragraph("Between") +
             cell(paragraph("CellListA", "ListParagraph") + paragraph("CellListB", "ListParagraph") +
                  paragraph("CellNormal")) +
             paragraph("End")));
    expectGaps(opened, {
                           {"Before", "CellAutoA", 24.5},
                           {"CellAutoA", "CellAutoB", 42.5},
                           {"CellAutoB", "Between", 14.5},
                           {"Between", "CellListA", 24.5},
                           {"CellListA", "CellListB", 14.5},
                           {"CellListB", "CellNormal", 24.5},
                           {"CellNormal", "End", 24.5},
                       });
}

TEST(ParagraphSpacingLayout, AParagraphTypedBetweenListItemsTakesTheirSpacing)
{
    Opened opened(docx(paragraph("Intro") + paragraph("One", "ListParagraph") +
                       paragraph("Two", "ListParagraph") + paragraph("After")));
    // Enter at the end of the first item makes a new item of its style.
    QTextCursor cursor(opened.blockStarting(QStringLiteral("One")));
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Typed"));
    opened.layout->complete();
    expectGaps(opened, {{"One", "Typed", 14.5}, {"Typed", "Two", 14.5}, {"Two", "After", 24.5}});

    // A different style there parts them again, on both sides.
    QTextBlockFormat format = cursor.blockFormat();
    setValue(format, TextKeys::fileParagraphStyle, QStringLiteral("Normal"));
    cursor.setBlockFormat(format);
    opened.layout->complete();
    expectGaps(opened, {{"One", "Typed", 24.5}});
}

} // namespace
} // namespace tarno
