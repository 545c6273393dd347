// Files from other word processors laid out as their authors laid them out:
// small DOCX fixtures written here, opened as a document and paged.

#include "../../../Core/TarnoEngine/ExternalTool.h"
#include "../../../Shared/FormatKit/PackageBuilder.h"
#include "../PictureBytes.h"
#include "EditorHostSupport.h"
#include "EditorTestSupport.h"
#include "OpenedDocument.h"

#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/NoteMarks.h"
#include "Document/Text/TextAttributes.h"
#include "Editor/HeaderFooterBand.h"
#include "Editor/PagePainter.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"
#include "Platform/ContentType.h"

#include <QFontInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextTable>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <regex>

namespace tarno {
namespace {

using test::paragraph;
using test::prose;

constexpr std::string_view wordNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// A package the office suite opens too: content types and the package
// relationship beside the main part.
Bytes docx(std::string_view body, std::vector<fixture::PackageEntry> more = {})
{
    std::vector<fixture::PackageEntry> entries{
        {"[Content_Types].xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
         R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
         R"(<Default Extension="xml" ContentType="application/xml"/>)"
         R"(<Default Extension="png" ContentType="image/png"/>)"
         R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
         R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
         R"(<Override PartName="/word/theme/theme1.xml" ContentType="application/vnd.openxmlformats-officedocument.theme+xml"/>)"
         R"(<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>)"
         R"(<Override PartName="/word/footer1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml"/>)"
         "</Types>"},
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
         "</Relationships>"},
        {"word/document.xml", R"(<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w=")" +
                                  std::string(wordNamespace) + R"("><w:body>)" + std::string(body) +
                                  "</w:body></w:document>"}};
    for (auto& entry : more)
        entries.push_back(std::move(entry));
    return fixture::makePackage(entries);
}

// An OpenDocument text the office suite opens too, with the body's
// paragraphs and the given shared styles; `bands` goes into the master page
// (its header and footer), whose boxes then have 0.25 cm of spacing; `more`
// are further files (pictures).
Bytes odt(std::string_view body, std::string_view styles = {}, std::string_view bands = {},
          std::vector<fixture::PackageEntry> more = {})
{
    const std::string namespaces =
        R"( xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
        R"( xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0")"
        R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")"
        R"( xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0")"
        R"( xmlns:xlink="http://www.w3.org/1999/xlink")"
        R"( xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0")"
        R"( xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.2")";
    std::string manifest =
        R"(<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">)"
        R"(<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/>)"
        R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)"
        R"(<manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>)";
    for (const auto& entry : more)
        manifest += R"(<manifest:file-entry manifest:full-path=")" + entry.path +
                    R"(" manifest:media-type="image/png"/>)";
    manifest += "</manifest:manifest>";
    std::vector<fixture::PackageEntry> entries{
        {"mimetype", "application/vnd.oasis.opendocument.text"},
        {"META-INF/manifest.xml", manifest},
        {"styles.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><office:document-styles)" + namespaces +
             "><office:styles>" + std::string(styles) +
             R"(</office:styles><office:automatic-styles><style:page-layout style:name="L">)"
             R"(<style:page-layout-properties fo:page-width="8.5in" fo:page-height="11in" fo:margin-top="1in" )"
             R"(fo:margin-bottom="1in" fo:margin-left="1in" fo:margin-right="1in"/>)"
             R"(<style:header-style><style:header-footer-properties fo:min-height="0cm" fo:margin-bottom="0.25cm"/>)"
             R"(</style:header-style><style:footer-style><style:header-footer-properties fo:min-height="0cm" )"
             R"(fo:margin-top="0.25cm"/></style:footer-style></style:page-layout>)"
             R"(</office:automatic-styles><office:master-styles><style:master-page style:name="Standard" )"
             R"(style:page-layout-name="L">)" +
             std::string(bands) + R"(</style:master-page></office:master-styles></office:document-styles>)"},
        {"content.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content)" + namespaces +
             R"(><office:automatic-styles><style:style style:name="P" style:family="paragraph">)"
             R"(<style:text-properties style:font-name="Liberation Serif" fo:font-family="'Liberation Serif'" fo:font-size="12pt"/>)"
             "</style:style></office:automatic-styles><office:body><office:text>" +
             std::string(body) + "</office:text></office:body></office:document-content>"}};
    for (auto& entry : more)
        entries.push_back(std::move(entry));
    return fixture::makePackage(entries);
}

std::string odtProse(int paragraphs)
{
    std::string body;
    for (int n = 0; n < paragraphs; ++n)
        body += R"(<text:p text:style-name="P">)" + test::generatedParagraph(n).toStdString() + "</text:p>";
    return body;
}

// A PNG of as many pixels as the points it is shown at.
std::string pictureFile(int width, int height)
{
    const QByteArray png = test::pngData(width, height);
    return std::string(png.constData(), std::size_t(png.size()));
}

// Prose with a 200 by 150 point picture at the top of every sixth
// paragraph, centred, the text above and below it, and a check mark of the
// symbol font opening every paragraph.
Bytes floatingPictures(int paragraphs)
{
    std::string body;
    for (int n = 0; n < paragraphs; ++n) {
        std::string picture;
        if (n % 6 == 1) {
            const std::string id = std::to_string(n + 1);
            picture =
                R"(<w:r><w:drawing xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
                R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
                R"( xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture")"
                R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                R"(<wp:anchor distT="0" distB="0" distL="0" distR="0" simplePos="0" relativeHeight="1" behindDoc="0")"
                R"( locked="0" layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" y="0"/>)"
                R"(<wp:positionH relativeFrom="column"><wp:align>center</wp:align></wp:positionH>)"
                R"(<wp:positionV relativeFrom="paragraph"><wp:posOffset>0</wp:posOffset></wp:positionV>)"
                R"(<wp:extent cx="2540000" cy="1905000"/><wp:effectExtent l="0" t="0" r="0" b="0"/>)"
                R"(<wp:wrapTopAndBottom/><wp:docPr id=")" +
                id + R"(" name="Picture )" + id +
                R"("/><wp:cNvGraphicFramePr/><a:graphic><a:graphicData)"
                R"( uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic><pic:nvPicPr>)"
                R"(<pic:cNvPr id=")" +
                id +
                R"(" name="picture.png"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed="rPicture"/>)"
                R"(<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/>)"
                R"(<a:ext cx="2540000" cy="1905000"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom>)"
                R"(</pic:spPr></pic:pic></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>)";
        }
        body += R"(<w:p><w:r><w:rPr><w:rFonts w:ascii="Liberation Serif" w:hAnsi="Liberation Serif"/>)"
                R"(<w:sz w:val="24"/></w:rPr><w:sym w:font="Wingdings" w:char="F0FC"/></w:r>)" +
                picture +
                R"(<w:r><w:rPr><w:rFonts w:ascii="Liberation Serif" w:hAnsi="Liberation Serif"/>)"
                R"(<w:sz w:val="24"/></w:rPr><w:t xml:space="preserve"> )" +
                test::generatedParagraph(n).toStdString() + "</w:t></w:r></w:p>";
    }
    return docx(
        body,
        {{"word/_rels/document.xml.rels",
          R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
          R"(<Relationship Id="rPicture" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/picture.png"/>)"
          "</Relationships>"},
         {"word/media/picture.png", pictureFile(200, 150)}});
}

// Prose with a captioned frame anchored to every eighth paragraph: a
// centred frame whose text box holds a 200 by 120 point picture above its
// caption.
Bytes captionedFrames(int paragraphs)
{
    std::string body;
    for (int n = 0; n < paragraphs; ++n) {
        std::string frame;
        if (n % 8 == 1) {
            frame = R"(<draw:frame draw:style-name="Frame" text:anchor-type="paragraph" svg:width="200pt">)"
                    R"(<draw:text-box><text:p text:style-name="P"><draw:frame text:anchor-type="as-char")"
                    R"( svg:width="200pt" svg:height="120pt"><draw:image xlink:href="Pictures/picture.png")"
                    R"( xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/></draw:frame>)"
                    R"(<text:line-break/>Figure )" +
                    std::to_string(n / 8 + 1) + ": a picture</text:p></draw:text-box></draw:frame>";
        }
        body += R"(<text:p text:style-name="P">)" + frame + test::generatedParagraph(n).toStdString() +
                "</text:p>";
    }
    return odt(body,
               R"(<style:style style:name="Frame" style:family="graphic"><style:graphic-properties)"
               R"( style:wrap="none" style:vertical-pos="top" style:vertical-rel="paragraph")"
               R"( style:horizontal-pos="center" style:horizontal-rel="paragraph"/></style:style>)",
               {}, {{"Pictures/picture.png", pictureFile(200, 120)}});
}

// Generated paragraphs of 12-point Liberation Serif on A4 with margins of
// 1.25 inches at the sides and 1 inch above and below.
Bytes rtfOnA4(int paragraphs)
{
    std::string rtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0\froman Liberation Serif;}})"
                      R"(\paperw11906\paperh16838\margl1800\margr1800\margt1440\margb1440\sectd )";
    for (int n = 0; n < paragraphs; ++n)
        rtf += R"(\pard\plain\f0\fs24 )" + test::generatedParagraph(n).toStdString() + "\\par\n";
    rtf += "}";
    return Bytes(rtf.begin(), rtf.end());
}

// The same on A4 with a header, and a footnote after every fifth paragraph.
Bytes rtfWithHeaderAndNotes(int paragraphs)
{
    std::string rtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0\froman Liberation Serif;}})"
                      R"(\paperw11906\paperh16838\margl1800\margr1800\margt1440\margb1440\headery708\sectd )"
                      R"({\header \pard\plain\qc\f0\fs20 Running head of the fixture\par})";
    for (int n = 0; n < paragraphs; ++n) {
        rtf += R"(\pard\plain\f0\fs24 )" + test::generatedParagraph(n).toStdString();
        if (n % 5 == 4)
            rtf += R"({\super\chftn}{\footnote \pard\plain\f0\fs20 {\super\chftn} A note on paragraph )" +
                   std::to_string(n + 1) +
                   ", long enough to take a line of its own at the foot of the page.}";
        rtf += "\\par\n";
    }
    rtf += "}";
    return Bytes(rtf.begin(), rtf.end());
}

// Prose whose paragraphs open with a sign of the Symbol font (alpha, the
// arrow, the bullet) written as w:sym, as older documents write them.
Bytes symbolParagraphs(int paragraphs)
{
    constexpr std::string_view signs[] = {"F061", "F0AE", "F0B7"};
    std::string body;
    for (int n = 0; n < paragraphs; ++n) {
        body += R"(<w:p><w:r><w:rPr><w:rFonts w:ascii="Liberation Serif" w:hAnsi="Liberation Serif"/>)"
                R"(<w:sz w:val="24"/></w:rPr><w:sym w:font="Symbol" w:char=")" +
                std::string(signs[n % 3]) +
                R"("/></w:r><w:r><w:rPr><w:rFonts w:ascii="Liberation Serif" w:hAnsi="Liberation Serif"/>)"
                R"(<w:sz w:val="24"/></w:rPr><w:t xml:space="preserve"> )" +
                test::generatedParagraph(n).toStdString() + "</w:t></w:r></w:p>";
    }
    return docx(body);
}

// A long two-column table whose only lines are 2-point rules between its
// rows: no frame and no line between the columns.
Bytes insideRulesTable(int rows)
{
    std::string body = R"(<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/><w:tblBorders>)"
                       R"(<w:insideH w:val="single" w:sz="16" w:space="0" w:color="C00000"/></w:tblBorders>)"
                       R"(</w:tblPr><w:tblGrid><w:gridCol w:w="1500"/><w:gridCol w:w="7000"/></w:tblGrid>)";
    for (int row = 0; row < rows; ++row) {
        body += R"(<w:tr><w:tc><w:tcPr><w:tcW w:w="1500" w:type="dxa"/></w:tcPr>)" +
                paragraph("Row " + std::to_string(row + 1)) +
                R"(</w:tc><w:tc><w:tcPr><w:tcW w:w="7000" w:type="dxa"/></w:tcPr>)" +
                paragraph(test::generatedParagraph(row).toStdString().substr(0, 300)) + "</w:tc></w:tr>";
    }
    return docx(body + "</w:tbl>" + paragraph("end"));
}

// A styles part and its relationship beside the main part.
std::vector<fixture::PackageEntry> withStyles(std::string_view styles)
{
    return {
        {"word/styles.xml", R"(<?xml version="1.0" encoding="UTF-8"?><w:styles xmlns:w=")" +
                                std::string(wordNamespace) + R"(">)" + std::string(styles) + "</w:styles>"},
        {"word/_rels/document.xml.rels",
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
         "</Relationships>"}};
}

// The body on a letter page of one-inch margins under a header of the
// given paragraphs, half an inch from the top, with a settings part of its
// own when given.
Bytes withHeader(const std::string& body, const std::string& header, std::string_view settings = {})
{
    const std::string w = R"( xmlns:w=")" + std::string(wordNamespace) + R"(")";
    std::vector<fixture::PackageEntry> more{
        {"word/_rels/document.xml.rels",
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rH" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>)"
         "</Relationships>"},
        {"word/header1.xml", "<w:hdr" + w + ">" + header + "</w:hdr>"}};
    if (!settings.empty())
        more.push_back(
            {"word/settings.xml", "<w:settings" + w + ">" + std::string(settings) + "</w:settings>"});
    return docx(
        body + R"(<w:sectPr xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
               R"(<w:headerReference w:type="default" r:id="rH"/><w:pgSz w:w="12240" w:h="15840"/>)"
               R"(<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="720" )"
               R"(w:footer="720"/></w:sectPr>)",
        std::move(more));
}

// Three styles, each based on the one before: the last sets only its
// space before, the others the rest.
constexpr std::string_view basedOnChain =
    R"(<w:style w:type="paragraph" w:styleId="Base"><w:name w:val="Base"/><w:pPr><w:spacing w:after="240" w:line="360" w:lineRule="auto"/></w:pPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Middle"><w:name w:val="Middle"/><w:basedOn w:val="Base"/><w:pPr><w:ind w:left="720"/></w:pPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Leaf"><w:name w:val="Leaf"/><w:basedOn w:val="Middle"/><w:pPr><w:spacing w:before="120"/></w:pPr></w:style>)";

// A numbering part and its relationship beside the main part.
std::vector<fixture::PackageEntry> withNumbering(std::string_view numbering)
{
    return {
        {"word/numbering.xml", R"(<?xml version="1.0" encoding="UTF-8"?><w:numbering xmlns:w=")" +
                                   std::string(wordNamespace) + R"(">)" + std::string(numbering) +
                                   "</w:numbering>"},
        {"word/_rels/document.xml.rels",
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering" Target="numbering.xml"/>)"
         "</Relationships>"}};
}

// A list of three levels, "1.", "a)" and "(i)", each hanging its label 0.3
// inches in front of its text, 0.5 inches deeper than the level above.
constexpr std::string_view hangingLevels =
    R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/>)"
    R"(<w:lvlText w:val="%1."/><w:pPr><w:ind w:left="720" w:hanging="432"/></w:pPr></w:lvl>)"
    R"x(<w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="lowerLetter"/><w:lvlText w:val="%2)"/>)x"
    R"(<w:pPr><w:ind w:left="1440" w:hanging="432"/></w:pPr></w:lvl>)"
    R"x(<w:lvl w:ilvl="2"><w:start w:val="1"/><w:numFmt w:val="lowerRoman"/><w:lvlText w:val="(%3)"/>)x"
    R"(<w:pPr><w:ind w:left="2160" w:hanging="432"/></w:pPr></w:lvl></w:abstractNum>)"
    R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";

// Long items of the three levels in turn.
std::string hangingList(int items)
{
    std::string body;
    for (int n = 0; n < items; ++n)
        body += paragraph(test::generatedParagraph(n).toStdString(),
                          R"(<w:numPr><w:ilvl w:val=")" + std::to_string(n % 3) +
                              R"("/><w:numId w:val="1"/></w:numPr>)");
    return body;
}

// Short items of "List Paragraph", which drops the space between them
// (contextual spacing) and takes 10 points after from the defaults.
constexpr std::string_view contextualListStyles =
    R"(<w:docDefaults><w:pPrDefault><w:pPr><w:spacing w:after="200" w:line="276" w:lineRule="auto"/>)"
    R"(</w:pPr></w:pPrDefault></w:docDefaults>)"
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="ListParagraph"><w:name w:val="List Paragraph"/>)"
    R"(<w:basedOn w:val="Normal"/><w:pPr><w:ind w:left="720"/><w:contextualSpacing/></w:pPr></w:style>)";

std::string shortParagraphs(int count, const std::string& word, std::string_view properties)
{
    std::string body;
    for (int n = 0; n < count; ++n)
        body += paragraph(word + " " + std::to_string(n), properties);
    return body;
}

// The file opened as the application opens it, paged on its own page.
using Opened = test::OpenedDocument;

TEST(OpenedDocumentLayout, ExactAndAtLeastLineRulesSpaceTheLines)
{
    const std::string text = test::generatedParagraph(3).toStdString();
    Opened opened(docx(paragraph(text, R"(<w:spacing w:line="240" w:lineRule="exact"/>)") +
                       paragraph(text, R"(<w:spacing w:line="240" w:lineRule="atLeast"/>)") +
                       paragraph(text, R"(<w:spacing w:line="100" w:lineRule="atLeast"/>)")));
    const auto pitch = [&](int block) {
        const QTextLayout* layout = opened.block(block).layout();
        EXPECT_GE(layout->lineCount(), 2);
        return layout->lineAt(1).y() - layout->lineAt(0).y();
    };
    EXPECT_DOUBLE_EQ(pitch(0), 12);
    // A 12-point face is taller than 12 points, so the minimum does not bind.
    EXPECT_GT(pitch(1), 12);
    EXPECT_DOUBLE_EQ(pitch(2), pitch(1));
}

// Settings asking for lines without the face's gap between them set
// 12-point Liberation Serif at 13.3 points instead of 13.8, single or
// scaled, in a cell and the header too, and a DOCX save keeps asking; the
// pitches are the office suite's.
TEST(OpenedDocumentLayout, SettingsWithoutLeadingSetLinesWithoutTheFontsGap)
{
    std::string body;
    for (int n = 1; n <= 10; ++n)
        body += paragraph("Line" + std::to_string(n));
    body += paragraph("PropOne", R"(<w:spacing w:line="360" w:lineRule="auto"/>)") +
            paragraph("PropTwo", R"(<w:spacing w:line="360" w:lineRule="auto"/>)") +
            R"(<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/></w:tblPr><w:tblGrid><w:gridCol w:w="4000"/>)"
            R"(</w:tblGrid><w:tr><w:tc><w:tcPr><w:tcW w:w="4000" w:type="dxa"/></w:tcPr>)" +
            paragraph("CellOne") + paragraph("CellTwo") + "</w:tc></w:tr></w:tbl>";
    const std::string header = paragraph("HeadOne") + paragraph("HeadTwo") + paragraph("HeadThree");
    const auto expectPitches = [](const Bytes& bytes, qreal single, qreal scaled) {
        const Opened opened(bytes);
        const auto gap = [&](const char* from, const char* to) {
            const auto top = opened.top(QString::fromLatin1(from));
            const auto bottom = opened.top(QString::fromLatin1(to));
            EXPECT_TRUE(top && bottom) << from << " " << to;
            return top && bottom ? *bottom - *top : 0;
        };
        EXPECT_NEAR(gap("Line1", "Line10"), 9 * single, 0.5);
        EXPECT_NEAR(gap("PropOne", "PropTwo"), scaled, 0.3);
        EXPECT_NEAR(gap("CellOne", "CellTwo"), single, 0.3);
        const test::ShownDocument shown(bytes);
        EXPECT_NEAR(shown.host.view->decorations().headerContentHeight, 3 * single, 0.3);
    };
    {
        SCOPED_TRACE("with the gap");
        expectPitches(withHeader(body, header, R"(<w:zoom w:percent="100"/>)"), 13.8, 20.7);
    }
    const Bytes without = withHeader(body, header, "<w:compat><w:noLeading/></w:compat>");
    {
        SCOPED_TRACE("without it");
        expectPitches(without, 13.3, 19.95);
    }
    SCOPED_TRACE("saved");
    Opened opened(without);
    opened.document.changeCount = 1;
    expectPitches(opened.document.fileWrapper(ContentType::docx()), 13.3, 19.95);
}

// The URW Times face comes as Type 1 and OpenType files; Qt may take the
// Type 1 one, whose metrics set 12-point lines 17 points apart. The office
// suite sets them by the OpenType one's: 14.4 points, 12 without the gap.
TEST(OpenedDocumentLayout, AFaceTakenFromItsType1FileSpacesItsLinesByItsOpenTypeMetrics)
{
    test::ensureApp();
    if (!QFontInfo(QFont(QStringLiteral("Nimbus Roman"))).family().startsWith(QLatin1String("Nimbus Roman")))
        GTEST_SKIP() << "Nimbus Roman is not installed";
    std::string body;
    for (const char* word : {"First", "Second"})
        body +=
            R"(<w:p><w:r><w:rPr><w:rFonts w:ascii="Nimbus Roman" w:hAnsi="Nimbus Roman"/><w:sz w:val="24"/>)"
            R"(</w:rPr><w:t>)" +
            std::string(word) + "</w:t></w:r></w:p>";
    for (const auto& [settings, pitch] : {std::pair{R"(<w:zoom w:percent="100"/>)", 14.4},
                                          std::pair{"<w:compat><w:noLeading/></w:compat>", 12.0}}) {
        SCOPED_TRACE(settings);
        const Opened opened(
            docx(body, {{"word/settings.xml", R"(<w:settings xmlns:w=")" + std::string(wordNamespace) +
                                                  R"(">)" + settings + "</w:settings>"}}));
        const auto first = opened.top(QStringLiteral("First"));
        const auto second = opened.top(QStringLiteral("Second"));
        ASSERT_TRUE(first && second);
        EXPECT_NEAR(*second - *first, pitch, 0.1);
    }
}

TEST(OpenedDocumentLayout, LinesEndedByABreakOrHoldingATabAreAsTallAsTheTextsOwn)
{
    // A face and size other than the interface's, where a break or tab set
    // in the interface's face would make its line taller.
    const std::string run = R"(<w:r><w:rPr><w:rFonts w:ascii="Liberation Serif" w:hAnsi="Liberation Serif"/>)"
                            R"(<w:sz w:val="21"/></w:rPr>)";
    Opened opened(docx("<w:p>" + run + "<w:t>Name</w:t><w:br/><w:t>Street</w:t></w:r></w:p><w:p>" + run +
                       "<w:t>Town</w:t><w:tab/><w:t>12</w:t><w:br/><w:t>Land</w:t></w:r></w:p><w:p>" + run +
                       "<w:t>" + test::generatedParagraph(2).toStdString() + "</w:t></w:r></w:p>"));
    const auto pitch = [&](int block) {
        const QTextLayout* layout = opened.block(block).layout();
        EXPECT_GE(layout->lineCount(), 2);
        return layout->lineAt(1).y() - layout->lineAt(0).y();
    };
    const qreal wrapped = pitch(2);
    EXPECT_LT(wrapped, 13);
    EXPECT_NEAR(pitch(0), wrapped, 0.05);
    EXPECT_NEAR(pitch(1), wrapped, 0.05);
}

// The distance from the first line of one paragraph to that of the next,
// and from one line to the next inside the first.
struct Pitches
{
    qreal line = 0;
    qreal paragraph = 0;
    qreal lastLineToNext = 0;
};

Pitches pitchesOf(const Opened& opened)
{
    const QTextLayout* first = opened.block(0).layout();
    const QTextLayout* second = opened.block(1).layout();
    EXPECT_GE(first->lineCount(), 2);
    const QTextLine last = first->lineAt(first->lineCount() - 1);
    return {first->lineAt(1).y() - first->lineAt(0).y(), second->lineAt(0).y() - first->lineAt(0).y(),
            second->lineAt(0).y() - last.y()};
}

TEST(OpenedDocumentLayout, SpacingTheFileLeavesOpenIsTheFormatsAndStylesPassItDown)
{
    const Pitches bare = pitchesOf(Opened(docx(prose(2))));
    // Single lines: the face's own height with its line gap (13.8 points in
    // the office suite's PDF), and no gap between paragraphs.
    EXPECT_NEAR(bare.line, 13.8, 0.02);
    EXPECT_NEAR(bare.lastLineToNext, bare.line, 0.01);
    EXPECT_NEAR(pitchesOf(Opened(odt(odtProse(2)), ContentType::odt())).lastLineToNext, bare.line, 0.01);

    // The document defaults, then a chain of based-on styles.
    const Pitches defaulted = pitchesOf(Opened(docx(
        prose(2), withStyles(R"(<w:docDefaults><w:pPrDefault><w:pPr><w:spacing w:after="200" w:line="276" )"
                             R"(w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>)"))));
    EXPECT_NEAR(defaulted.line, bare.line * 1.15, 0.05);
    EXPECT_NEAR(defaulted.lastLineToNext, defaulted.line + 10, 0.05);

    const Pitches chained =
        pitchesOf(Opened(docx(prose(2, R"(<w:pStyle w:val="Leaf"/>)"), withStyles(basedOnChain))));
    EXPECT_NEAR(chained.line, bare.line * 1.5, 0.05);
    EXPECT_NEAR(chained.lastLineToNext, chained.line + 12 + 6, 0.05);
    Opened leaf(docx(prose(1, R"(<w:pStyle w:val="Leaf"/>)"), withStyles(basedOnChain)));
    EXPECT_DOUBLE_EQ(leaf.block(0).layout()->lineAt(0).x(), 72 + 36);

    // An explicit 0 after wins over a style's space.
    const Pitches zero = pitchesOf(Opened(
        docx(prose(2, R"(<w:pStyle w:val="Base"/><w:spacing w:after="0"/>)"), withStyles(basedOnChain))));
    EXPECT_NEAR(zero.lastLineToNext, zero.line, 0.05);

    // The ODT default paragraph style.
    const Pitches odtDefaulted = pitchesOf(Opened(
        odt(odtProse(2), R"(<style:default-style style:family="paragraph"><style:paragraph-properties )"
                         R"(fo:margin-bottom="0.25cm" fo:line-height="115%"/></style:default-style>)"),
        ContentType::odt()));
    EXPECT_NEAR(odtDefaulted.line, bare.line * 1.15, 0.05);
    EXPECT_NEAR(odtDefaulted.lastLineToNext, odtDefaulted.line + 7.09, 0.05);
}

TEST(OpenedDocumentLayout, TheFilePageSizeAndMarginsPageTheText)
{
    Opened opened(docx(prose(1) + R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" )"
                                  R"(w:right="1800" w:bottom="1440" w:left="1800"/></w:sectPr>)"));
    EXPECT_NEAR(opened.layout->pageRect(0).width(), 595, 0.5);
    EXPECT_NEAR(opened.layout->pageRect(0).height(), 842, 0.5);
    const QTextLine first = opened.block(0).layout()->lineAt(0);
    EXPECT_DOUBLE_EQ(first.x(), 90);
    EXPECT_DOUBLE_EQ(first.y(), 72);
    EXPECT_LE(first.width(), 595.3 - 180 + 0.01);
}

TEST(OpenedDocumentLayout, AnRtfFileKeepsItsPaperAndMargins)
{
    Opened opened(rtfOnA4(1), ContentType::rtf());
    EXPECT_NEAR(opened.layout->pageRect(0).width(), 595.3, 0.01);
    EXPECT_NEAR(opened.layout->pageRect(0).height(), 841.9, 0.01);
    const QTextLine first = opened.block(0).layout()->lineAt(0);
    EXPECT_DOUBLE_EQ(first.x(), 90);
    EXPECT_DOUBLE_EQ(first.y(), 72);
}

TEST(OpenedDocumentLayout, NewPageSectionBreaksStartPagesAndContinuousOnesDoNot)
{
    const auto withBreak = [](std::string_view secondType) {
        return docx(paragraph("First section", "<w:sectPr/>") + paragraph("Second section") +
                    R"(<w:sectPr><w:type w:val=")" + std::string(secondType) + R"("/></w:sectPr>)");
    };
    EXPECT_EQ(Opened(withBreak("nextPage")).layout->pageCount(), 2);
    EXPECT_EQ(Opened(withBreak("continuous")).layout->pageCount(), 1);
}

TEST(OpenedDocumentLayout, ListItemsHangTheirLabelsAtTheLevelsIndents)
{
    Opened opened(docx(hangingList(3), withNumbering(hangingLevels)));
    const QStringList labels{"1.", "a)", "(i)"};
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        const QTextBlock block = opened.block(level);
        EXPECT_TRUE(block.text().startsWith(labels[level] + QLatin1Char('\t'))) << block.text().toStdString();
        const QTextLayout* layout = block.layout();
        ASSERT_GE(layout->lineCount(), 2);
        // The label stands 0.3 inches left of the text, which starts where
        // the wrapped lines do.
        const qreal textStart = 72 + 36 * (level + 1);
        EXPECT_NEAR(layout->lineAt(0).x(), textStart - 21.6, 0.01);
        EXPECT_NEAR(layout->lineAt(1).x(), textStart, 0.01);
        const QTextLine first = layout->lineAt(0);
        EXPECT_NEAR(first.cursorToX(int(labels[level].size()) + 1), textStart, 0.05);
    }
}

// The x of the first line of each cell of the first table row.
std::vector<qreal> cellStarts(const Opened& opened)
{
    std::vector<qreal> starts;
    for (QTextBlock block = opened.document.attributedText->begin(); block.isValid(); block = block.next()) {
        auto* table = qobject_cast<QTextTable*>(QTextCursor(block).currentTable());
        if (table && table->cellAt(block.position()).row() == 0 && block.layout()->lineCount() > 0)
            starts.push_back(block.layout()->lineAt(0).x());
    }
    return starts;
}

TEST(OpenedDocumentLayout, TableColumnsFollowTheGridAndTheCellWidths)
{
    const auto table = [](std::string_view properties, std::string_view grid, std::string_view width) {
        const std::string cell =
            "<w:tc><w:tcPr>" + std::string(width) + "</w:tcPr>" + paragraph("cell") + "</w:tc>";
        return "<w:tbl><w:tblPr>" + std::string(properties) + "</w:tblPr><w:tblGrid>" + std::string(grid) +
               "</w:tblGrid><w:tr>" + cell + cell + "</w:tr></w:tbl>";
    };
    struct Case
    {
        const char* name;
        std::string table;
        qreal secondColumnOffset;
    };
    for (const Case& c : {
             Case{"grid with auto cells",
                  table("", R"(<w:gridCol w:w="2000"/><w:gridCol w:w="6000"/>)",
                        R"(<w:tcW w:w="0" w:type="auto"/>)"),
                  100},
             Case{"percent of a full-width table",
                  table(R"(<w:tblW w:w="5000" w:type="pct"/>)", "", R"(<w:tcW w:w="2500" w:type="pct"/>)"),
                  234},
             // Columns of a sixth of a point still leave a word room.
             Case{"tiny grid", table("", R"(<w:gridCol w:w="4"/><w:gridCol w:w="4"/>)", ""), 36},
         }) {
        SCOPED_TRACE(c.name);
        Opened opened(docx(c.table + paragraph("after")));
        const std::vector<qreal> starts = cellStarts(opened);
        ASSERT_EQ(starts.size(), 2u);
        EXPECT_NEAR(starts[1] - starts[0], c.secondColumnOffset, 0.01);
    }
}

// A cell's text stands the file's margins in from the cell's edges: the
// format's (a twentieth of an inch and a half to each side, none above or
// below) where the file states none.
TEST(OpenedDocumentLayout, CellTextStandsAtTheFilesCellMargins)
{
    struct Placed
    {
        qreal x, top, pitch;
    };
    const auto placed = [](std::string_view properties) {
        const std::string row = "<w:tr><w:tc>" + paragraph("cell") + "</w:tc></w:tr>";
        Opened opened(docx("<w:tbl><w:tblPr>" + std::string(properties) +
                           R"(</w:tblPr><w:tblGrid><w:gridCol w:w="4000"/></w:tblGrid>)" + row + row +
                           "</w:tbl>" + paragraph("after")));
        std::vector<QTextLine> lines;
        for (QTextBlock block = opened.document.attributedText->begin(); block.isValid();
             block = block.next()) {
            if (QTextCursor(block).currentTable() && block.layout()->lineCount() > 0)
                lines.push_back(block.layout()->lineAt(0));
        }
        EXPECT_EQ(lines.size(), 2u);
        if (lines.size() != 2)
            return Placed{};
        const qreal top = lines[0].y() - opened.layout->contentRect(0).top();
        return Placed{lines[0].x(), top, lines[1].y() - lines[0].y()};
    };
    // A file of the format's earlier versions puts the first cell's text at
    // the table's indent, so the table's edge stands out by the margin.
    const Placed plain = placed("");
    EXPECT_NEAR(plain.x, 72, 0.01);
    const Placed roomy =
        placed(R"(<w:tblCellMar><w:top w:w="200" w:type="dxa"/><w:left w:w="400" w:type="dxa"/>)"
               R"(<w:bottom w:w="120" w:type="dxa"/></w:tblCellMar>)");
    EXPECT_NEAR(roomy.x, 72, 0.01);
    EXPECT_NEAR(roomy.top - plain.top, 10, 0.01);
    EXPECT_NEAR(roomy.pitch - plain.pitch, 10 + 6, 0.01);
}

// A file's table row too tall for the rest of its page starts there and
// goes on on the next, as the office suite breaks it; its cell's paragraphs
// are spaced as the file says.
TEST(OpenedDocumentLayout, AFilesTableRowBreaksAcrossPagesAndKeepsItsSpacing)
{
    std::string filler;
    std::string lines;
    for (int line = 0; line < 40; ++line)
        filler += paragraph("Filler");
    for (int line = 0; line < 12; ++line)
        lines += paragraph("Line " + std::to_string(line + 1), R"(<w:spacing w:after="160"/>)");
    // Forty single lines leave the page room for a few of the cell's twelve.
    Opened opened(docx(filler + R"(<w:tbl><w:tblGrid><w:gridCol w:w="4000"/></w:tblGrid><w:tr><w:tc>)" +
                       lines + "</w:tc></w:tr></w:tbl>" + paragraph("after")));
    std::vector<int> pages;
    for (QTextBlock block = opened.document.attributedText->begin(); block.isValid(); block = block.next()) {
        if (!QTextCursor(block).currentTable())
            continue;
        EXPECT_DOUBLE_EQ(block.blockFormat().bottomMargin(), 8);
        pages.push_back(opened.layout->pageOfPosition(block.position()));
    }
    ASSERT_EQ(pages.size(), 12u);
    EXPECT_EQ(pages.front(), 0);
    EXPECT_EQ(pages.back(), 1);
}

TEST(OpenedDocumentLayout, ThemeFontsThroughTheDefaultsReachEveryRun)
{
    const std::string theme =
        R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:themeElements><a:fontScheme name="f">)"
        R"(<a:majorFont><a:latin typeface="Calibri Light"/></a:majorFont><a:minorFont><a:latin typeface="Cambria"/>)"
        "</a:minorFont></a:fontScheme></a:themeElements></a:theme>";
    const std::string styles =
        R"(<w:styles xmlns:w=")" + std::string(wordNamespace) +
        R"("><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme="minorHAnsi" )"
        R"(w:hAnsiTheme="minorHAnsi"/></w:rPr></w:rPrDefault></w:docDefaults></w:styles>)";
    const std::string rels =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
        R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme" Target="theme/theme1.xml"/>)"
        "</Relationships>";
    Opened opened(docx("<w:p><w:r><w:t>one</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r></w:p>",
                       {{"word/styles.xml", styles},
                        {"word/theme/theme1.xml", theme},
                        {"word/_rels/document.xml.rels", rels}}));
    int runs = 0;
    for (QTextBlock block = opened.document.attributedText->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it, ++runs)
            EXPECT_EQ(it.fragment().charFormat().fontFamilies().toStringList().value(0),
                      QStringLiteral("Cambria"));
    }
    EXPECT_EQ(runs, 2);
}

// The texts of a table's cells row by row ("a|b / c|d"), a table inside a
// cell in brackets where it stands.
QString describeTable(const QTextTable& table)
{
    QStringList rows;
    for (int r = 0; r < table.rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < table.columns(); ++c) {
            QStringList parts;
            const QTextTableCell cell = table.cellAt(r, c);
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                if (auto* inner = qobject_cast<QTextTable*>(it.currentFrame()))
                    parts << QLatin1Char('[') + describeTable(*inner) + QLatin1Char(']');
                else if (!it.currentFrame() && !it.currentBlock().text().isEmpty())
                    parts << it.currentBlock().text();
            }
            cells << parts.join(QLatin1Char(','));
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QStringLiteral(" / "));
}

const QTextTable* firstTable(const QTextDocument& document)
{
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            return table;
    return nullptr;
}

TEST(OpenedDocumentLayout, NestedTablesOpenInsideTheirCellAndSurviveSaves)
{
    const auto cell = [](const std::string& content) { return "<w:tc>" + content + "</w:tc>"; };
    const std::string inner =
        "<w:tbl><w:tblGrid><w:gridCol w:w=\"1000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>"
        "<w:tr>" +
        cell(paragraph("in a")) + cell(paragraph("in b")) + "</w:tr></w:tbl>";
    const std::string body =
        "<w:tbl><w:tblGrid><w:gridCol w:w=\"4000\"/><w:gridCol w:w=\"4000\"/></w:tblGrid>"
        "<w:tr>" +
        cell(paragraph("before") + inner + paragraph("after")) + cell(paragraph("right")) +
        "</w:tr></w:tbl>" + paragraph("end");
    Opened opened(docx(body));
    const QTextTable* outer = firstTable(*opened.document.attributedText);
    ASSERT_NE(outer, nullptr);
    const QString expected = QStringLiteral("before,[in a|in b],after|right");
    EXPECT_EQ(describeTable(*outer), expected);
    // The inner table keeps its own grid: 50 and 100 points.
    const QTextTable* nested = qobject_cast<QTextTable*>(outer->childFrames().value(0));
    ASSERT_NE(nested, nullptr);
    const auto constraints = nested->format().columnWidthConstraints();
    ASSERT_EQ(constraints.size(), 2);
    EXPECT_DOUBLE_EQ(constraints[0].rawValue(), 50);
    EXPECT_DOUBLE_EQ(constraints[1].rawValue(), 100);
    // On the page the inner cells stand side by side, 50 points apart,
    // between "before" and "after".
    const auto lineOf = [&](const QString& text) {
        for (QTextBlock block = opened.document.attributedText->begin(); block.isValid();
             block = block.next())
            if (block.text() == text)
                return block.layout()->lineAt(0);
        ADD_FAILURE() << text.toStdString();
        return QTextLine();
    };
    const QTextLine innerA = lineOf(QStringLiteral("in a"));
    const QTextLine innerB = lineOf(QStringLiteral("in b"));
    EXPECT_NEAR(innerB.x() - innerA.x(), 50, 0.01);
    EXPECT_DOUBLE_EQ(innerA.y(), innerB.y());
    EXPECT_GT(innerA.y(), lineOf(QStringLiteral("before")).y());
    // Below the inner line, which the cells no longer pad: Qt's height of a
    // line is a little over the pitch lines are laid at.
    EXPECT_GT(lineOf(QStringLiteral("after")).y(), innerA.y() + innerA.height() - 0.5);
    EXPECT_DOUBLE_EQ(lineOf(QStringLiteral("right")).y(), lineOf(QStringLiteral("before")).y());

    // Edited, so the text is converted back, then saved in both formats.
    QTextCursor cursor(opened.document.attributedText.get());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" more"));
    ++opened.document.changeCount;
    for (const ContentType& type : {ContentType::docx(), ContentType::odt()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        const TarnoDocument reopened(
            ReadConfiguration{type, opened.document.fileWrapper(type), QStringLiteral("saved")});
        const QTextTable* table = firstTable(*reopened.attributedText);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(describeTable(*table), expected);
    }
}

// An RTF file's header shows in the header zone and its footnotes as
// markers whose notes the pages show at their foot.
TEST(OpenedDocumentLayout, AnRtfFileKeepsItsHeaderAndFootnotes)
{
    Opened opened(rtfWithHeaderAndNotes(10), ContentType::rtf());
    const auto& header = opened.document.zoneText(HeaderFooterZone::header);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->toPlainText(), QStringLiteral("Running head of the fixture"));
    EXPECT_EQ(header->firstBlock().blockFormat().alignment(), Qt::AlignHCenter);
    const std::vector<FootnoteRun> notes = footnoteRuns(*opened.document.attributedText);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].number, 1);
    EXPECT_EQ(notes[1].text,
              QStringLiteral("A note on paragraph 10, long enough to take a line of its own at "
                             "the foot of the page."));
    EXPECT_TRUE(opened.block(4).text().endsWith(QStringLiteral("1")));
}

// A table whose file gives it only the lines between its rows draws those
// alone, in their width and colour: no frame, no lines between columns.
TEST(OpenedDocumentLayout, ATableDrawsOnlyTheEdgesItsFileStates)
{
    const std::string cell =
        R"(<w:tc><w:tcPr><w:tcW w:w="2400" w:type="dxa"/></w:tcPr>)" + paragraph("cell") + "</w:tc>";
    const std::string row = "<w:tr>" + cell + cell + "</w:tr>";
    Opened opened(
        docx(R"(<w:tbl><w:tblPr><w:tblBorders><w:insideH w:val="single" w:sz="16" w:color="FF0000"/>)"
             R"(</w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w="2400"/><w:gridCol w:w="2400"/>)"
             R"(</w:tblGrid>)" +
             row + row + row + "</w:tbl>" + paragraph("after")));
    const QImage page = opened.drawnPage(0, true);
    const auto red = [](QColor c) { return c.red() > 180 && c.green() < 120 && c.blue() < 120; };
    const auto dark = [](QColor c) { return c.lightness() < 230; };
    // Rows of the page that hold a long red stroke, gathered into bands.
    int bands = 0;
    bool inBand = false;
    std::vector<int> redInColumn(std::size_t(page.width()), 0);
    std::vector<int> darkInColumn(std::size_t(page.width()), 0);
    for (int y = 0; y < page.height(); ++y) {
        int count = 0;
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            count += red(c) ? 1 : 0;
            redInColumn[std::size_t(x)] += red(c) ? 1 : 0;
            darkInColumn[std::size_t(x)] += dark(c) && !red(c) ? 1 : 0;
        }
        const bool stroke = count > 150; // two columns of 120 points
        bands += stroke && !inBand ? 1 : 0;
        inBand = stroke;
    }
    EXPECT_EQ(bands, 2);
    // No column of the page is crossed by a vertical line, red or grey: each
    // gathers no more than the two strokes' thickness and the text's ink.
    EXPECT_LE(*std::max_element(redInColumn.begin(), redInColumn.end()), 8);
    EXPECT_LE(*std::max_element(darkInColumn.begin(), darkInColumn.end()), 50);
}

// Neighbouring paragraphs with the same borders are framed as one: a line
// above the first and below the last, none between them and no room kept
// for one there.
TEST(OpenedDocumentLayout, ParagraphsWithTheSameBordersAreFramedAsOne)
{
    const std::string borders = R"(<w:pBdr><w:top w:val="single" w:sz="8" w:space="1" w:color="FF0000"/>)"
                                R"(<w:bottom w:val="single" w:sz="8" w:space="1" w:color="FF0000"/></w:pBdr>)"
                                R"(<w:spacing w:after="120"/>)";
    Opened opened(docx(paragraph("Start") + paragraph("one", borders) + paragraph("two", borders) +
                       paragraph("three", borders) + paragraph("End")));
    const auto top = [&](int block) { return opened.block(block).layout()->lineAt(0).y(); };
    const qreal line = opened.block(1).layout()->lineAt(0).height();
    EXPECT_NEAR(top(2) - top(1), line + 6, 0.5);
    EXPECT_NEAR(top(3) - top(2), line + 6, 0.5);

    const QImage page = opened.drawnPage(0);
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < page.height(); ++y) {
        int red = 0;
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            red += c.red() > 180 && c.green() < 120 && c.blue() < 120 ? 1 : 0;
        }
        const bool stroke = red > 200;
        bands += stroke && !inBand ? 1 : 0;
        inBand = stroke;
    }
    EXPECT_EQ(bands, 2);

    // Its borders taken off the middle one, the last starts a frame of its
    // own, with room for its line above it.
    QTextCursor cursor(opened.block(2));
    QTextBlockFormat format = cursor.blockFormat();
    format.clearProperty(TextKeys::tarnoTopBorder.id);
    format.clearProperty(TextKeys::tarnoBottomBorder.id);
    cursor.setBlockFormat(format);
    EXPECT_GT(top(3) - top(2), line + 6 + 1);
}

// Paragraphs whose text and mark are hidden (a form's instructions) take no
// room and are not drawn, and a DOCX or ODT save keeps them hidden.
TEST(OpenedDocumentLayout, HiddenParagraphsTakeNoRoomAndStayHidden)
{
    const auto hidden = [](const std::string& text) {
        return R"(<w:p><w:pPr><w:rPr><w:vanish/></w:rPr></w:pPr><w:r><w:rPr><w:vanish/></w:rPr>)"
               R"(<w:t xml:space="preserve">)" +
               text + "</w:t></w:r></w:p>";
    };
    const Bytes original =
        docx(paragraph("LOA No.") + hidden("Describe the study design here.") + hidden("") +
             R"(<w:p><w:pPr><w:rPr><w:vanish/></w:rPr></w:pPr><w:r><w:t>Shown</w:t></w:r></w:p>)" +
             paragraph("Study Design"));
    const auto check = [](const Bytes& bytes, const ContentType& type) {
        Opened opened(bytes, type);
        const auto top = [&](const QString& text) {
            const QTextBlock block =
                opened.document.attributedText->find(text, 0, QTextDocument::FindCaseSensitively).block();
            EXPECT_TRUE(block.text().startsWith(text));
            return block.layout()->lineAt(0).y();
        };
        const qreal pitch = top("Shown") - top("LOA No.");
        EXPECT_GT(pitch, 10);
        EXPECT_NEAR(top("Study Design") - top("Shown"), pitch, 0.5);

        const QImage page = opened.drawnPage(0);
        // The hidden lines, at the place "Shown" takes, are not drawn over
        // it: nothing right of the short word.
        const int line = int(top("Shown") - opened.layout->pageRect(0).top());
        int ink = 0;
        for (int y = line; y < line + int(pitch); ++y)
            for (int x = int(opened.document.marginLeft) + 60; x < int(opened.document.marginLeft) + 250; ++x)
                ink += page.pixelColor(x, y).lightness() < 200 ? 1 : 0;
        EXPECT_EQ(ink, 0);
        return opened.document.attributedText->toPlainText();
    };
    check(original, ContentType::docx());
    TarnoDocument document(ReadConfiguration{ContentType::docx(), original, QStringLiteral("fixture")});
    document.changeCount = 1;
    for (const ContentType* type : {&ContentType::docx(), &ContentType::odt()}) {
        SCOPED_TRACE(type->identifier().toStdString());
        EXPECT_TRUE(check(document.fileWrapper(*type), *type).contains("Describe the study design here."));
    }
}

// Small capitals, set on a run or through its character style: capitals
// are drawn, so no letter goes below the line where the lower-case "g" of
// the same words does, and every save keeps them.
TEST(OpenedDocumentLayout, SmallCapitalsAreDrawnAsCapitalsAndSavesKeepThem)
{
    const auto line = [](std::string_view properties) {
        return R"(<w:p><w:r><w:rPr>)" + std::string(properties) +
               R"(<w:rFonts w:ascii="Liberation Serif" w:hAnsi="Liberation Serif"/><w:sz w:val="48"/>)"
               R"(</w:rPr><w:t>league of nations</w:t></w:r></w:p>)";
    };
    const Bytes original =
        docx(line("<w:smallCaps/>") + line(R"(<w:rStyle w:val="League"/>)") + line(""),
             withStyles(R"(<w:style w:type="character" w:styleId="League"><w:name w:val="League"/>)"
                        R"(<w:rPr><w:smallCaps/></w:rPr></w:style>)"));
    const auto check = [](const Bytes& bytes, const ContentType& type) {
        SCOPED_TRACE(type.identifier().toStdString());
        Opened opened(bytes, type);
        const QImage page = opened.drawnPage(0);
        const qreal pageTop = opened.layout->pageRect(0).top();
        struct Drawn
        {
            qreal width = 0;
            int inkBelowTheLine = 0;
        };
        const auto drawn = [&](int index) {
            const QTextLine first = opened.block(index).layout()->lineAt(0);
            Drawn result{first.naturalTextWidth()};
            const int baseline = int(std::ceil(first.y() + first.ascent() - pageTop));
            for (int y = baseline + 1; y < int(first.y() + first.height() - pageTop); ++y)
                for (int x = int(first.x()); x < int(first.x() + result.width); ++x)
                    result.inkBelowTheLine += page.pixelColor(x, y).lightness() < 160 ? 1 : 0;
            return result;
        };
        const Drawn lower = drawn(2);
        EXPECT_GT(lower.inkBelowTheLine, 10);
        for (const int index : {0, 1}) {
            SCOPED_TRACE(index);
            const Drawn capitals = drawn(index);
            EXPECT_EQ(capitals.inkBelowTheLine, 0);
            EXPECT_GT(capitals.width, lower.width + 4);
        }
    };
    check(original, ContentType::docx());
    TarnoDocument document(ReadConfiguration{ContentType::docx(), original, QStringLiteral("fixture")});
    document.changeCount = 1;
    for (const ContentType* type : {&ContentType::docx(), &ContentType::odt(), &ContentType::rtf()})
        check(document.fileWrapper(*type), *type);
}

// A page colour the file shows fills every page, in the page view and in
// the exported PDF, and the saves keep it; one the file keeps out of sight
// leaves the pages white.
TEST(OpenedDocumentLayout, APageColourFillsEveryPageOnScreenAndInThePdfAndSavesKeepIt)
{
    const auto colouredPages = [](bool shown) {
        return fixture::makePackage(
            {{"word/document.xml",
              R"(<w:document xmlns:w=")" + std::string(wordNamespace) +
                  R"("><w:background w:color="FFF2CC"/><w:body><w:p><w:r><w:t>First page</w:t></w:r></w:p>)"
                  R"(<w:p><w:r><w:br w:type="page"/><w:t>Second page</w:t></w:r></w:p></w:body></w:document>)"},
             {"word/settings.xml", R"(<w:settings xmlns:w=")" + std::string(wordNamespace) + R"(">)" +
                                       std::string(shown ? "<w:displayBackgroundShape/>" : "") +
                                       "</w:settings>"}});
    };
    const auto near = [](const QColor& seen, const QColor& expected) {
        return std::abs(seen.red() - expected.red()) <= 2 && std::abs(seen.green() - expected.green()) <= 2 &&
               std::abs(seen.blue() - expected.blue()) <= 2;
    };
    const auto pdftoppm = testing::findTool("pdftoppm");
    QTemporaryDir dir;
    const auto check = [&](const Bytes& bytes, const ContentType& type, const QColor& expected) {
        test::ShownDocument shown(bytes, type);
        PagedDocumentView& view = shown.view();
        ASSERT_EQ(view.pageCount(), 2);
        for (int page = 0; page < 2; ++page) {
            // A point of the top margin, as the window shows it.
            const QPointF point = view.pageRect(page).topLeft() + QPointF(30, 20);
            view.centerOn(point);
            QCoreApplication::processEvents();
            const QColor seen = view.viewport()->grab().toImage().pixelColor(view.mapFromScene(point));
            EXPECT_TRUE(near(seen, expected)) << "page " << page << ": " << seen.name().toStdString();
        }
        if (!pdftoppm)
            return;
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        ASSERT_TRUE(view.exportPdf(pdf));
        const QString prefix = dir.filePath(QStringLiteral("page"));
        ASSERT_EQ(testing::runTool(*pdftoppm, {"-r", "36", "-png", pdf.toStdString(), prefix.toStdString()},
                                   dir.path().toStdString())
                      .exitCode,
                  0);
        for (const QString& page : {QStringLiteral("-1.png"), QStringLiteral("-2.png")}) {
            const QImage printed(prefix + page);
            ASSERT_FALSE(printed.isNull());
            const QColor seen = printed.pixelColor(10, 10);
            EXPECT_TRUE(near(seen, expected)) << page.toStdString() << ": " << seen.name().toStdString();
        }
    };
    {
        SCOPED_TRACE("kept out of sight");
        check(colouredPages(false), ContentType::docx(), Qt::white);
    }
    const QColor paleYellow(0xFF, 0xF2, 0xCC);
    const Bytes original = colouredPages(true);
    {
        SCOPED_TRACE("opened");
        check(original, ContentType::docx(), paleYellow);
    }
    test::ShownDocument opened(original);
    for (const ContentType* type : {&ContentType::docx(), &ContentType::odt()}) {
        SCOPED_TRACE(type->identifier().toStdString());
        check(opened.saved(*type), *type, paleYellow);
    }
}

// Rows as tall as their file makes them: one at least 40 points, one of
// exactly 20 that shows only what fits in it.
TEST(OpenedDocumentLayout, RowsTakeTheHeightsTheirFileGivesThem)
{
    const auto row = [](std::string_view height, const std::string& text) {
        return "<w:tr><w:trPr>" + std::string(height) +
               R"(</w:trPr><w:tc><w:tcPr><w:tcW w:w="4800" w:type="dxa"/></w:tcPr>)" + text +
               "</w:tc></w:tr>";
    };
    Opened opened(docx(R"(<w:tbl><w:tblGrid><w:gridCol w:w="4800"/></w:tblGrid>)" +
                       row(R"(<w:trHeight w:val="800"/>)", paragraph("Tall")) +
                       row(R"(<w:trHeight w:val="400" w:hRule="exact"/>)",
                           paragraph("first") + paragraph("second") + paragraph("third")) +
                       "</w:tbl>" + paragraph("after", R"(<w:spacing w:before="2000"/>)")));
    const auto top = [&](const QString& text) {
        const QTextBlock block = opened.document.attributedText->find(text).block();
        EXPECT_EQ(block.text(), text);
        return block.layout()->lineAt(0).y();
    };
    EXPECT_NEAR(top("first") - top("Tall"), 40, 0.01);
    EXPECT_NEAR(top("after") - top("first"), 20 + 100, 0.01);

    const QImage page = opened.drawnPage(0);
    // Between the short row's foot and "after": nothing of its cut-off lines.
    const int from = int(top("first") - opened.layout->pageRect(0).top()) + 22;
    int ink = 0;
    for (int y = from; y < from + 60; ++y)
        for (int x = 0; x < page.width(); ++x)
            ink += page.pixelColor(x, y).lightness() < 200 ? 1 : 0;
    EXPECT_EQ(ink, 0);
}

// What the office suite shows of three kinds of cells in one table
// (12-point text, 10 points where none is stated): a nested table ending a
// cell, with the empty paragraph a cell must keep after it; a row 9 points
// high holding an empty paragraph of a style its file names by its name
// alone (written without an id), whose one-point text keeps the row at 9;
// and a cell that starts with a nested table.
TEST(OpenedDocumentLayout, EmptyCellParagraphsTakeTheRoomTheSuiteGivesThem)
{
    const std::string lines = R"(<w:spacing w:after="0" w:line="240" w:lineRule="auto"/>)";
    const auto empty = [&](std::string_view style) {
        return "<w:p><w:pPr>" +
               (style.empty() ? std::string() : R"(<w:pStyle w:val=")" + std::string(style) + R"("/>)") +
               lines + "</w:pPr></w:p>";
    };
    const auto table = [](const std::string& rows) {
        return R"(<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/><w:tblBorders><w:top w:val="single" )"
               R"(w:sz="4"/><w:left w:val="single" w:sz="4"/><w:bottom w:val="single" w:sz="4"/><w:right )"
               R"(w:val="single" w:sz="4"/><w:insideH w:val="single" w:sz="4"/><w:insideV w:val="single" )"
               R"(w:sz="4"/></w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w="4000"/></w:tblGrid>)" +
               rows + "</w:tbl>";
    };
    const auto row = [](const std::string& content, std::string_view height = {}) {
        return "<w:tr>" +
               (height.empty() ? std::string()
                               : R"(<w:trPr><w:trHeight w:val=")" + std::string(height) + R"("/></w:trPr>)") +
               R"(<w:tc><w:tcPr><w:tcW w:w="4000" w:type="dxa"/></w:tcPr>)" + content + "</w:tc></w:tr>";
    };
    const Opened opened(docx(
        paragraph("Top", lines) +
            table(row(table(row(paragraph("Inner", lines))) + empty({})) + row(paragraph("RowB", lines)) +
                  row(empty("Tiny"), "180") + row(paragraph("RowD", lines)) +
                  row(table(row(paragraph("Lead", lines))) + empty({}))) +
            paragraph("End", lines),
        withStyles(R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Liberation Serif" )"
                   R"(w:hAnsi="Liberation Serif"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing )"
                   R"(w:after="200" w:line="276" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>)"
                   R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>)"
                   R"(</w:style><w:style><w:name w:val="Tiny"/><w:basedOn w:val="Normal"/><w:rPr><w:sz )"
                   R"(w:val="2"/></w:rPr></w:style>)")));
    const auto gap = [&](const char* from, const char* to) {
        const auto top = opened.top(QString::fromLatin1(from));
        const auto below = opened.top(QString::fromLatin1(to));
        EXPECT_TRUE(top && below) << from << " " << to;
        return top && below ? *below - *top : 0.0;
    };
    // The nested table's one row, and nothing of the paragraph after it.
    EXPECT_NEAR(gap("Inner", "RowB"), 14.9, 1.5);
    // RowB's row, then the 9-point row.
    EXPECT_NEAR(gap("RowB", "RowD"), 23.3, 1.5);
    // RowD's row, and no line above the nested table.
    EXPECT_NEAR(gap("RowD", "Lead"), 14.8, 1.5);
}

// A page with a header and a footer part. The header holds a title, a
// right tab stop at 6 inches with its word, and a 40-point picture; the
// footer as many lines of 12-point text as asked. `margins` are the
// w:pgMar attributes.
Bytes withBands(const std::string& body, std::string_view margins, int footerLines)
{
    const std::string names =
        R"( xmlns:w=")" + std::string(wordNamespace) +
        R"(" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
        R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
        R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
        R"( xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture")";
    const std::string picture =
        R"(<w:r><w:drawing><wp:inline><wp:extent cx="508000" cy="508000"/><wp:docPr id="1" name="logo"/>)"
        R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>)"
        R"(<pic:nvPicPr><pic:cNvPr id="1" name="logo"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>)"
        R"(<a:blip r:embed="rImg"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm>)"
        R"(<a:off x="0" y="0"/><a:ext cx="508000" cy="508000"/></a:xfrm><a:prstGeom prst="rect"/></pic:spPr>)"
        R"(</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>)";
    const std::string header = "<w:hdr" + names +
                               R"(><w:p><w:pPr><w:tabs><w:tab w:val="right" w:pos="8640"/></w:tabs></w:pPr>)"
                               R"(<w:r><w:t>Title</w:t></w:r><w:r><w:tab/></w:r><w:r><w:t>Right</w:t></w:r>)"
                               "</w:p><w:p>" +
                               picture + "</w:p></w:hdr>";
    std::string footer = "<w:ftr" + names + ">";
    for (int line = 0; line < footerLines; ++line)
        footer += paragraph("Footer line " + std::to_string(line + 1));
    footer += "</w:ftr>";
    const QByteArray png = test::pngData(40, 40, Qt::red);
    const std::string relationships =
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rH" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>)"
        R"(<Relationship Id="rF" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" Target="footer1.xml"/>)"
        "</Relationships>";
    const std::string headerRelationships =
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rImg" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/logo.png"/>)"
        "</Relationships>";
    return docx(
        body +
            R"(<w:sectPr xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
            R"(<w:headerReference w:type="default" r:id="rH"/><w:footerReference w:type="default" r:id="rF"/>)"
            R"(<w:pgSz w:w="12240" w:h="15840"/><w:pgMar )" +
            std::string(margins) + "/></w:sectPr>",
        {{"word/_rels/document.xml.rels", relationships},
         {"word/header1.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + header},
         {"word/footer1.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + footer},
         {"word/_rels/header1.xml.rels", headerRelationships},
         {"word/media/logo.png", std::string(png.constData(), std::size_t(png.size()))}});
}

// One inch all round, the bands half an inch from the edges.
constexpr std::string_view usualMargins =
    R"(w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="720" w:footer="720")";
// A 12-point bottom margin under a footer 18 points from the edge, a
// 18-point top margin under a header 9 points from it.
constexpr std::string_view tightMargins =
    R"(w:top="360" w:right="1440" w:bottom="240" w:left="1440" w:header="180" w:footer="360")";

using Shown = test::ShownDocument;

TEST(OpenedDocumentLayout, ARightTabStopPutsItsWordsEndAtTheStop)
{
    // Stops are measured from the text's left edge, whatever the indent.
    for (const std::string_view indent : {"", R"(<w:ind w:left="720"/>)"}) {
        SCOPED_TRACE(std::string(indent));
        Opened opened(
            docx(R"(<w:p><w:pPr><w:tabs><w:tab w:val="right" w:pos="5760"/>)"
                 R"(<w:tab w:val="center" w:pos="7200"/></w:tabs>)" +
                 std::string(indent) +
                 R"(</w:pPr><w:r><w:t>Name</w:t></w:r><w:r><w:tab/></w:r><w:r><w:t>Value</w:t></w:r>)"
                 R"(<w:r><w:tab/></w:r><w:r><w:t>Mid</w:t></w:r></w:p>)"));
        const QTextBlock block = opened.block(0);
        const QTextLine line = block.layout()->lineAt(0);
        const int value = int(block.text().indexOf(QStringLiteral("Value")));
        const int mid = int(block.text().indexOf(QStringLiteral("Mid")));
        // 72 of margin and 288 to the right stop; the centre stop at 360.
        EXPECT_NEAR(line.cursorToX(value + 5), 72 + 288, 0.5);
        EXPECT_NEAR((line.cursorToX(mid) + line.cursorToX(mid + 3)) / 2, 72 + 360, 0.5);
    }
}

// Where a word stands on its line of a laid-out paragraph: its left or
// right edge, or its middle.
enum class Edge
{
    left,
    middle,
    right
};

qreal wordX(const QTextBlock& block, const QString& word, Edge edge)
{
    const int at = int(block.text().indexOf(word));
    EXPECT_GE(at, 0) << word.toStdString();
    const QTextLine line = block.layout()->lineForTextPosition(at);
    const qreal left = line.cursorToX(at);
    const qreal right = line.cursorToX(at + int(word.size()));
    return edge == Edge::left ? left : edge == Edge::right ? right : (left + right) / 2;
}

// Paragraphs with tabs on indented first lines: each one's properties, its
// text ("|" a tab, "/" a line break), the word measured and the x the
// office suite puts it at on its PDF page of the same file (one-inch
// margins), in the body and in a header alike.
struct IndentedTabCase
{
    std::string_view name;
    std::string_view properties;
    std::string_view text;
    QString word;
    Edge edge;
    qreal x;
};

const std::vector<IndentedTabCase>& indentedTabCases()
{
    static const std::vector<IndentedTabCase> cases{
        {"hanging, no stop", R"(<w:ind w:left="720" w:hanging="360"/>)", "1.|Aaa", "Aaa", Edge::left, 108},
        {"hanging, stop at the indent",
         R"(<w:tabs><w:tab w:val="left" w:pos="720"/></w:tabs><w:ind w:left="720" w:hanging="360"/>)",
         "2.|Bbb", "Bbb", Edge::left, 108},
        {"hanging, stop short of the indent",
         R"(<w:tabs><w:tab w:val="left" w:pos="1080"/></w:tabs><w:ind w:left="1440" w:hanging="720"/>)",
         "3.|Ccc", "Ccc", Edge::left, 126},
        {"first-line indent and a stop",
         R"(<w:tabs><w:tab w:val="left" w:pos="2160"/></w:tabs><w:ind w:firstLine="720"/>)", "D|Ddd", "Ddd",
         Edge::left, 180},
        {"right stop, indented first line",
         R"(<w:tabs><w:tab w:val="right" w:pos="8640"/></w:tabs><w:ind w:left="720" w:firstLine="360"/>)",
         "E|Eee", "Eee", Edge::right, 504},
        {"centre stop after the hanging one",
         R"(<w:tabs><w:tab w:val="center" w:pos="4320"/></w:tabs><w:ind w:left="720" w:hanging="360"/>)",
         "6.|Fff|Mid", "Mid", Edge::middle, 288},
        {"line after a break",
         R"(<w:tabs><w:tab w:val="left" w:pos="2880"/></w:tabs><w:ind w:left="720" w:hanging="360"/>)",
         "Ggg/|Hhh", "Hhh", Edge::left, 216},
        {"label past the hanging indent",
         R"(<w:tabs><w:tab w:val="left" w:pos="3600"/></w:tabs><w:ind w:left="720" w:hanging="360"/>)",
         "Introduction long|Jjj", "Jjj", Edge::left, 252},
    };
    return cases;
}

std::string indentedTabParagraphs()
{
    const auto runs = [](std::string_view text) {
        const std::string look =
            R"(<w:r><w:rPr><w:rFonts w:ascii="Liberation Serif" w:hAnsi="Liberation Serif"/><w:sz w:val="24"/></w:rPr>)";
        std::string xml;
        std::string word;
        const auto flush = [&] {
            if (!word.empty())
                xml += look + R"(<w:t xml:space="preserve">)" + word + "</w:t></w:r>";
            word.clear();
        };
        for (const char c : text) {
            if (c == '|' || c == '/') {
                flush();
                xml += look + (c == '|' ? "<w:tab/>" : "<w:br/>") + "</w:r>";
            } else {
                word += c;
            }
        }
        flush();
        return xml;
    };
    std::string xml;
    for (const IndentedTabCase& c : indentedTabCases())
        xml += "<w:p><w:pPr>" + std::string(c.properties) + "</w:pPr>" + runs(c.text) + "</w:p>";
    return xml;
}

TEST(OpenedDocumentLayout, TabsOnIndentedFirstLinesReachTheStopsTheOfficeSuiteShows)
{
    Opened opened(docx(indentedTabParagraphs()));
    const std::vector<IndentedTabCase>& cases = indentedTabCases();
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(std::string(cases[k].name));
        EXPECT_NEAR(wordX(opened.block(int(k)), cases[k].word, cases[k].edge), cases[k].x, 0.5);
    }
}

TEST(OpenedDocumentLayout, HeaderParagraphsCountTheirTabsAsTheBodyDoes)
{
    const std::string header = R"(<?xml version="1.0" encoding="UTF-8"?><w:hdr xmlns:w=")" +
                               std::string(wordNamespace) + R"(">)" + indentedTabParagraphs() + "</w:hdr>";
    const std::string relationships =
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rH" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>)"
        "</Relationships>";
    Shown shown(docx(
        prose(1) +
            R"(<w:sectPr xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
            R"(<w:headerReference w:type="default" r:id="rH"/><w:pgSz w:w="12240" w:h="15840"/><w:pgMar )" +
            std::string(usualMargins) + "/></w:sectPr>",
        {{"word/_rels/document.xml.rels", relationships}, {"word/header1.xml", header}}));
    const QTextDocument* zone = shown.host.view->zoneText(HeaderFooterZone::header);
    ASSERT_TRUE(zone);
    const QRectF band = HeaderFooterBand::printHeaderRect(
        shown.layout().pageRect(0), shown.layout().geometry(), shown.host.view->decorations());
    ASSERT_NEAR(band.left(), 72, 0.01);
    const auto copy = HeaderFooterBand::bandDocument(*zone, band.width(), PageFields{}, QDateTime());
    const std::vector<IndentedTabCase>& cases = indentedTabCases();
    ASSERT_EQ(copy->blockCount(), int(cases.size()));
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(std::string(cases[k].name));
        EXPECT_NEAR(band.left() + wordX(copy->findBlockByNumber(int(k)), cases[k].word, cases[k].edge),
                    cases[k].x, 0.5);
    }
}

// Three columns against a centre stop and a right stop at the margin, as
// headers set them: the last column ends at the margin on the same line,
// in the body as in the header.
TEST(OpenedDocumentLayout, ColumnsAgainstAStopAtTheMarginStayOnTheirLine)
{
    const std::string run = R"(<w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman"/>)"
                            R"(<w:sz w:val="24"/></w:rPr>)";
    const std::string columns =
        R"(<w:p><w:pPr><w:tabs><w:tab w:val="center" w:pos="4680"/><w:tab w:val="right" w:pos="9360"/>)"
        R"(</w:tabs></w:pPr><w:r>)" +
        run + R"(<w:t>Company Name Ltd</w:t></w:r><w:r>)" + run + R"(<w:tab/></w:r><w:r>)" + run +
        R"(<w:t>Quarterly Report</w:t></w:r><w:r>)" + run + R"(<w:tab/></w:r><w:r>)" + run +
        R"(<w:t>Confidential</w:t></w:r></w:p>)";
    const std::string header = R"(<?xml version="1.0" encoding="UTF-8"?><w:hdr xmlns:w=")" +
                               std::string(wordNamespace) + R"(">)" + columns + "</w:hdr>";
    const std::string relationships =
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rH" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>)"
        "</Relationships>";
    Shown shown(docx(
        columns +
            R"(<w:sectPr xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
            R"(<w:headerReference w:type="default" r:id="rH"/><w:pgSz w:w="12240" w:h="15840"/><w:pgMar )" +
            std::string(usualMargins) + "/></w:sectPr>",
        {{"word/_rels/document.xml.rels", relationships}, {"word/header1.xml", header}}));
    const QTextBlock body = shown.host.storage()->firstBlock();
    EXPECT_EQ(body.layout()->lineCount(), 1);
    EXPECT_NEAR(wordX(body, QStringLiteral("Confidential"), Edge::right), 72 + 468, 2);

    const QTextDocument* zone = shown.host.view->zoneText(HeaderFooterZone::header);
    ASSERT_TRUE(zone);
    const QRectF band = HeaderFooterBand::printHeaderRect(
        shown.layout().pageRect(0), shown.layout().geometry(), shown.host.view->decorations());
    const auto copy = HeaderFooterBand::bandDocument(*zone, band.width(), PageFields{}, QDateTime());
    EXPECT_EQ(copy->firstBlock().layout()->lineCount(), 1);
    EXPECT_NEAR(band.left() + wordX(copy->firstBlock(), QStringLiteral("Confidential"), Edge::right),
                72 + 468, 2);
}

TEST(OpenedDocumentLayout, OdtStopsCountFromTheIndentAndAHangingLineStopsThere)
{
    // margin-left, text-indent and stop (from the indent), in points; the
    // x the office suite shows the word at.
    struct Case
    {
        std::string_view name;
        int marginLeft;
        int textIndent;
        std::optional<int> stop;
        std::string_view text;
        QString word;
        qreal x;
    };
    const std::vector<Case> cases{
        {"hanging, no stop", 36, -18, std::nullopt, "1.<text:tab/>Aaa", "Aaa", 108},
        {"hanging, stop short of the indent", 72, -36, -18, "3.<text:tab/>Ccc", "Ccc", 126},
        {"first-line indent and a stop", 0, 36, 108, "D<text:tab/>Ddd", "Ddd", 180},
        {"line after a break", 36, -18, 144, "Ggg<text:line-break/><text:tab/>Hhh", "Hhh", 252},
    };
    std::string styles;
    std::string body;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        const std::string name = "T" + std::to_string(k);
        styles +=
            R"(<style:style style:name=")" + name +
            R"(" style:family="paragraph"><style:paragraph-properties fo:margin-left=")" +
            std::to_string(c.marginLeft) + R"(pt" fo:text-indent=")" + std::to_string(c.textIndent) +
            R"(pt"><style:tab-stops>)" +
            (c.stop ? R"(<style:tab-stop style:position=")" + std::to_string(*c.stop) + R"(pt"/>)"
                    : std::string()) +
            R"(</style:tab-stops></style:paragraph-properties><style:text-properties )"
            R"(style:font-name="Liberation Serif" fo:font-family="'Liberation Serif'" fo:font-size="12pt"/>)"
            "</style:style>";
        body += R"(<text:p text:style-name=")" + name + R"(">)" + std::string(c.text) + "</text:p>";
    }
    Opened opened(odt(body, styles), ContentType::odt());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(std::string(cases[k].name));
        EXPECT_NEAR(wordX(opened.block(int(k)), cases[k].word, Edge::left), cases[k].x, 0.5);
    }
}

TEST(OpenedDocumentLayout, AHeaderShowsItsPictureAndRightTabAtTheFilesDistance)
{
    Shown shown(withBands(prose(3), usualMargins, 1));
    const QTextDocument* zone = shown.host.view->zoneText(HeaderFooterZone::header);
    ASSERT_TRUE(zone);
    const QRectF band = HeaderFooterBand::printHeaderRect(
        shown.layout().pageRect(0), shown.layout().geometry(), shown.host.view->decorations());
    // Half an inch from the paper's top edge, down to where the text begins.
    EXPECT_DOUBLE_EQ(band.top(), 36);
    EXPECT_DOUBLE_EQ(band.bottom(), shown.layout().contentRect(0).top());
    // The header's title, picture and gap are taller than the margin: the
    // text starts below them.
    const qreal headerHeight = shown.host.view->decorations().headerContentHeight;
    EXPECT_GT(headerHeight, 40);
    EXPECT_NEAR(shown.layout().contentRect(0).top(), 36 + headerHeight, 0.01);

    // The right stop at 6 inches, not at the band's right edge.
    const auto copy = HeaderFooterBand::bandDocument(*zone, band.width(), PageFields{}, QDateTime());
    const QTextBlock first = copy->firstBlock();
    const int right = int(first.text().indexOf(QStringLiteral("Right")));
    EXPECT_NEAR(first.layout()->lineAt(0).cursorToX(right + 5), 432, 0.5);

    // The picture is drawn on screen and on paper: red where it stands.
    const auto redIn = [](const QImage& image, const QRect& area) {
        int red = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                red += image.pixelColor(x, y) == QColor(Qt::red);
        return red;
    };
    const QTextBlock pictureBlock = copy->firstBlock().next();
    const QRectF pictureBox =
        copy->documentLayout()->blockBoundingRect(pictureBlock).translated(band.topLeft());
    QImage paper(612, 792, QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        QPainter painter(&paper);
        PagePainter(shown.layout(), shown.host.view->decorations(), shown.host.view->zoneTexts(), nullptr)
            .paintPrintPage(&painter, 0);
    }
    EXPECT_GT(redIn(paper, pictureBox.toRect().adjusted(2, 2, -2, -2)), 30 * 30);
}

// A header's title after a centre stop, no wider than the line but wider
// than twice the room right of the stop, stays whole on its line centred on
// the stop and runs past the margin, where it is drawn: the header keeps its
// two lines. Positions are the office suite's.
TEST(OpenedDocumentLayout, ATitleCentredOnAStopStaysOnItsLinePastTheMargin)
{
    const std::string title = "</w:t><w:tab/><w:t>Head Alpha bravo charlie delta echo foxtrot golf hotel "
                              "india juliet kilo lima mike";
    const Shown shown(withHeader(
        paragraph("Body"), paragraph(title, R"(<w:tabs><w:tab w:val="center" w:pos="6000"/></w:tabs>)") +
                               paragraph("HeadAfter")));
    EXPECT_NEAR(shown.host.view->decorations().headerContentHeight, 2 * 13.8, 0.3);

    const QTextDocument* zone = shown.host.view->zoneText(HeaderFooterZone::header);
    ASSERT_TRUE(zone);
    const auto copy = HeaderFooterBand::bandDocument(*zone, 468, PageFields{}, QDateTime());
    const QTextBlock first = copy->firstBlock();
    ASSERT_EQ(first.layout()->lineCount(), 1);
    const QTextLine line = first.layout()->lineAt(0);
    const int head = int(first.text().indexOf(QStringLiteral("Head")));
    EXPECT_NEAR(line.cursorToX(head), 178.4 - 72, 1);
    EXPECT_NEAR(line.cursorToX(int(first.text().size())), 565.8 - 72, 1);

    // "mike" is drawn on paper beyond the right margin.
    QImage paper(612, 792, QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        QPainter painter(&paper);
        PagePainter(shown.layout(), shown.host.view->decorations(), shown.host.view->zoneTexts(), nullptr)
            .paintPrintPage(&painter, 0);
    }
    int inked = 0;
    for (int y = 36; y < 50; ++y)
        for (int x = 545; x < 564; ++x)
            inked += qGray(paper.pixel(x, y)) < 220;
    EXPECT_GT(inked, 10);
}

TEST(OpenedDocumentLayout, BandsTallerThanTheirMarginsPushTheTextAway)
{
    Shown shown(withBands(prose(40), tightMargins, 4));
    const PageDecorations& decorations = shown.host.view->decorations();
    const PageGeometry& body = shown.layout().geometry();
    // Four footer lines end 18 points above the bottom edge; the text ends
    // above them, not at the 12-point margin.
    EXPECT_GT(decorations.footerContentHeight, 4 * 13);
    EXPECT_NEAR(body.marginBottom, 18 + decorations.footerContentHeight, 0.01);
    EXPECT_NEAR(body.marginTop, 9 + decorations.headerContentHeight, 0.01);
    // The asked page stays as the file gave it.
    EXPECT_DOUBLE_EQ(shown.host.view->pageGeometry().marginBottom, 12);
    ASSERT_GE(shown.layout().pageCount(), 2);
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        const QRectF pageRect = shown.layout().pageRect(page);
        const QRectF footer = HeaderFooterBand::printFooterRect(pageRect, body, decorations);
        const QRectF header = HeaderFooterBand::printHeaderRect(pageRect, body, decorations);
        EXPECT_NEAR(footer.bottom(), pageRect.bottom() - 18, 0.01);
        int lines = 0;
        for (QTextBlock block = shown.host.storage()->begin(); block.isValid(); block = block.next()) {
            for (int k = 0; k < block.layout()->lineCount(); ++k) {
                const QTextLine line = block.layout()->lineAt(k);
                if (!pageRect.contains(QPointF(line.x(), line.y())))
                    continue;
                ++lines;
                EXPECT_LE(line.y() + line.ascent() + line.descent(), footer.top() + 0.01);
                EXPECT_GE(line.y(), header.bottom() - 0.01);
            }
        }
        EXPECT_GT(lines, 10);
    }
}

TEST(OpenedDocumentLayout, AFirstPagesOwnBandsPushOnlyTheFirstPagesText)
{
    // A one-line header and footer on every page but the first, which has
    // six lines of each of its own: taller than the inch of margin less the
    // half inch the bands stand from the edges.
    const std::string names = R"( xmlns:w=")" + std::string(wordNamespace) + R"(")";
    const auto zone = [&names](const std::string& tag, const std::string& text, int lines) {
        std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?><w:)" + tag + names + ">";
        for (int line = 0; line < lines; ++line)
            xml += paragraph(text + " " + std::to_string(line + 1));
        return xml + "</w:" + tag + ">";
    };
    const std::string relationships =
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rH" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>)"
        R"(<Relationship Id="rF" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header2.xml"/>)"
        R"(<Relationship Id="rG" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" Target="footer1.xml"/>)"
        R"(<Relationship Id="rE" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" Target="footer2.xml"/>)"
        "</Relationships>";
    Shown shown(docx(
        prose(24) +
            R"(<w:sectPr xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
            R"(<w:headerReference w:type="default" r:id="rH"/><w:headerReference w:type="first" r:id="rF"/>)"
            R"(<w:footerReference w:type="default" r:id="rG"/><w:footerReference w:type="first" r:id="rE"/>)"
            R"(<w:pgSz w:w="12240" w:h="15840"/><w:pgMar )" +
            std::string(usualMargins) + "/><w:titlePg/></w:sectPr>",
        {{"word/_rels/document.xml.rels", relationships},
         {"word/header1.xml", zone("hdr", "Running head", 1)},
         {"word/header2.xml", zone("hdr", "Letterhead line", 6)},
         {"word/footer1.xml", zone("ftr", "Running foot", 1)},
         {"word/footer2.xml", zone("ftr", "Address line", 6)}}));
    ASSERT_GE(shown.layout().pageCount(), 2);
    const PageDecorations& decorations = shown.host.view->decorations();
    ASSERT_TRUE(decorations.firstPageHeaderContentHeight.has_value());
    ASSERT_TRUE(decorations.firstPageFooterContentHeight.has_value());
    EXPECT_GT(*decorations.firstPageHeaderContentHeight, 6 * 13);
    EXPECT_GT(*decorations.firstPageFooterContentHeight, 6 * 13);
    // The first page's text lies between its own bands, the others' within
    // the file's margins.
    const auto inset = [&](int page) {
        const QRectF content = shown.layout().contentRect(page);
        const QRectF paper = shown.layout().pageRect(page);
        return std::pair(content.top() - paper.top(), paper.bottom() - content.bottom());
    };
    EXPECT_NEAR(inset(0).first, 36 + *decorations.firstPageHeaderContentHeight, 0.01);
    EXPECT_NEAR(inset(0).second, 36 + *decorations.firstPageFooterContentHeight, 0.01);
    EXPECT_NEAR(inset(1).first, 72, 0.01);
    EXPECT_NEAR(inset(1).second, 72, 0.01);
    // The lines stand there, and each band meets its page's text.
    const qreal firstLine = shown.host.storage()->begin().layout()->lineAt(0).y();
    EXPECT_NEAR(firstLine, shown.layout().contentRect(0).top(), 0.01);
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        const QRectF paper = shown.layout().pageRect(page);
        const PageGeometry geometry = shown.layout().geometry().onPage(page);
        const QRectF content = shown.layout().contentRect(page);
        EXPECT_NEAR(HeaderFooterBand::printHeaderRect(paper, geometry, decorations.onPage(page)).bottom(),
                    content.top(), 0.01);
        EXPECT_NEAR(HeaderFooterBand::printFooterRect(paper, geometry, decorations.onPage(page)).top(),
                    content.bottom(), 0.01);
        for (QTextBlock block = shown.host.storage()->begin(); block.isValid(); block = block.next())
            for (int k = 0; k < block.layout()->lineCount(); ++k) {
                const QTextLine line = block.layout()->lineAt(k);
                if (paper.contains(QPointF(line.x(), line.y())))
                    EXPECT_LE(line.y() + line.ascent() + line.descent(), content.bottom() + 0.01);
            }
    }
}

// A table of two 2-inch columns with the given table properties and `rows`
// rows of a label and a long value, bordered as the office suite draws it.
std::string placedTable(std::string_view properties, int rows = 1)
{
    std::string body =
        "<w:tbl><w:tblPr>" + std::string(properties) +
        R"(<w:tblBorders><w:top w:val="single" w:sz="4"/><w:left w:val="single" w:sz="4"/>)"
        R"(<w:bottom w:val="single" w:sz="4"/><w:right w:val="single" w:sz="4"/>)"
        R"(<w:insideH w:val="single" w:sz="4"/><w:insideV w:val="single" w:sz="4"/></w:tblBorders>)"
        R"(</w:tblPr><w:tblGrid><w:gridCol w:w="2880"/><w:gridCol w:w="2880"/></w:tblGrid>)";
    const std::string width = R"(<w:tcPr><w:tcW w:w="2880" w:type="dxa"/></w:tcPr>)";
    for (int row = 0; row < rows; ++row) {
        body += "<w:tr><w:tc>" + width + paragraph("Label " + std::to_string(row)) + "</w:tc><w:tc>" + width +
                paragraph(test::generatedParagraph(row).toStdString().substr(0, 90)) + "</w:tc></w:tr>";
    }
    return body + "</w:tbl>";
}

// A letter-sized section, then a landscape one holding a table as wide as
// its own page (too wide for the first one's), then letter again.
std::string landscapeSection(int rows)
{
    const std::string margins = R"(<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440"/>)";
    const std::string portrait = R"(<w:pgSz w:w="12240" w:h="15840"/>)" + margins;
    std::string body = prose(4) + paragraph("Portrait ends.", "<w:sectPr>" + portrait + "</w:sectPr>");
    body += R"(<w:tbl><w:tblPr><w:tblW w:w="12600" w:type="dxa"/></w:tblPr><w:tblGrid>)";
    for (int column = 0; column < 6; ++column)
        body += R"(<w:gridCol w:w="2100"/>)";
    body += "</w:tblGrid>";
    for (int row = 0; row < rows; ++row) {
        body += "<w:tr>";
        for (int column = 0; column < 6; ++column)
            body += R"(<w:tc><w:tcPr><w:tcW w:w="2100" w:type="dxa"/></w:tcPr>)" +
                    paragraph(test::generatedParagraph(row * 6 + column).toStdString().substr(0, 60)) +
                    "</w:tc>";
        body += "</w:tr>";
    }
    body += "</w:tbl>" + paragraph("Landscape ends.",
                                   R"(<w:sectPr><w:pgSz w:w="15840" w:h="12240" w:orient="landscape"/>)" +
                                       margins + "</w:sectPr>");
    return body + prose(4) + "<w:sectPr>" + portrait + "</w:sectPr>";
}

// Where the first line of a cell's text starts, in points from the paper's
// left edge.
qreal cellTextLeft(const Opened& opened, int row, int column)
{
    for (QTextBlock block = opened.document.attributedText->begin(); block.isValid(); block = block.next()) {
        if (auto* table = qobject_cast<QTextTable*>(QTextCursor(block).currentTable())) {
            const QTextTableCell cell = table->cellAt(row, column);
            return opened.document.attributedText->findBlock(cell.firstPosition()).layout()->lineAt(0).x();
        }
    }
    ADD_FAILURE() << "no table";
    return 0;
}

// Tables stand where the office suite puts them: centred or at the right
// by their w:jc, else at their indent, which a file of the format's earlier
// versions measures to the first cell's text.
TEST(OpenedDocumentLayout, TablesStandWhereTheirFilesPutThem)
{
    const std::string settings15 =
        R"(<w:settings xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:compat>)"
        R"(<w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="15"/>)"
        R"(</w:compat></w:settings>)";
    struct Case
    {
        std::string name;
        std::string properties;
        bool compatibility15;
        qreal textLeft; // the first cell's text, as the office suite's PDF shows it
    };
    for (const Case& c :
         {Case{"centred", R"(<w:jc w:val="center"/>)", false, 72 + 90 + 5.4},
          Case{"right", R"(<w:jc w:val="right"/>)", false, 72 + 180 + 5.4}, Case{"no indent", "", false, 72},
          Case{"indent to the text", R"(<w:tblInd w:w="720" w:type="dxa"/>)", false, 108},
          Case{"indent to the edge", R"(<w:tblInd w:w="720" w:type="dxa"/>)", true, 108 + 5.4}}) {
        SCOPED_TRACE(c.name);
        std::vector<fixture::PackageEntry> more;
        if (c.compatibility15)
            more.push_back({"word/settings.xml", settings15});
        const Opened opened(docx(paragraph("Before") + placedTable(c.properties) + paragraph("After"), more));
        EXPECT_NEAR(cellTextLeft(opened, 0, 0), c.textLeft, 0.6);
        EXPECT_NEAR(cellTextLeft(opened, 0, 1) - cellTextLeft(opened, 0, 0), 144, 0.01);
    }
}

// Text whose styles state no size is the format's 10 points: lines are
// closer than at 12, the face's own pitch at 10.
TEST(OpenedDocumentLayout, TextWithoutAStatedSizeIsTenPoints)
{
    const std::string unsized = "<w:p><w:r><w:t>" + test::generatedParagraph(1).toStdString() +
                                "</w:t></w:r></w:p><w:p><w:r><w:t>next</w:t></w:r></w:p>";
    const Opened opened(docx(unsized, withStyles(R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts )"
                                                 R"(w:ascii="Liberation Serif" w:hAnsi="Liberation Serif"/>)"
                                                 R"(</w:rPr></w:rPrDefault></w:docDefaults>)")));
    const QTextBlock first = opened.block(0);
    EXPECT_DOUBLE_EQ(first.begin().fragment().charFormat().fontPointSize(), 10);
    const QTextLayout* layout = first.layout();
    ASSERT_GE(layout->lineCount(), 2);
    EXPECT_NEAR(layout->lineAt(1).y() - layout->lineAt(0).y(), 11.5, 0.1); // 10-point Liberation Serif
}

// Headings whose styles the file defines itself: "Title" as plain 12-point
// text without space around it, "Heading1" with 6 points before. They look
// as the file says, not as the editor's own styles of those names; a
// heading whose style the file lacks still looks like a heading.
constexpr std::string_view ownHeadingStyles =
    R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Liberation Serif" w:hAnsi="Liberation Serif"/>)"
    R"(<w:sz w:val="24"/></w:rPr></w:rPrDefault></w:docDefaults>)"
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Title"><w:name w:val="Title"/><w:basedOn w:val="Normal"/>)"
    R"(<w:pPr><w:jc w:val="center"/></w:pPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>)"
    R"(<w:pPr><w:spacing w:before="120"/></w:pPr></w:style>)";

std::string styledParagraph(std::string_view style, const std::string& text)
{
    return R"(<w:p><w:pPr><w:pStyle w:val=")" + std::string(style) +
           R"("/></w:pPr><w:r><w:t xml:space="preserve">)" + text + "</w:t></w:r></w:p>";
}

TEST(OpenedDocumentLayout, AFilesOwnHeadingStylesLookAsTheFileDefinesThem)
{
    const Opened opened(
        docx(styledParagraph("Title", "  ") + styledParagraph("Title", "The Report") +
                 styledParagraph("Heading1", "Scope") + styledParagraph("Normal", "Body text") +
                 styledParagraph("Heading2", "Not in the file") + styledParagraph("Normal", "More body text"),
             withStyles(ownHeadingStyles)));
    const auto top = [&](int block) { return opened.block(block).layout()->lineAt(0).y(); };
    const qreal pitch = top(1) - top(0);
    EXPECT_NEAR(top(0), opened.layout->contentRect(0).top(), 0.01);
    EXPECT_NEAR(pitch, 13.8, 0.1); // single 12-point Liberation Serif, nothing around it
    EXPECT_NEAR(top(2) - top(1), pitch + 6, 0.01);
    EXPECT_NEAR(top(3) - top(2), pitch, 0.01);
    for (const int block : {0, 1, 2}) {
        SCOPED_TRACE(block);
        const QTextCharFormat format = opened.block(block).begin().fragment().charFormat();
        EXPECT_EQ(format.fontWeight(), QFont::Normal);
        EXPECT_DOUBLE_EQ(format.fontPointSize(), 12);
    }
    EXPECT_EQ(opened.block(4).begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_GE(top(4) - top(3), pitch + 18);
}

// The same in an OpenDocument text: its "Heading 1" is plain 12-point text
// with 6 points above.
constexpr std::string_view odtOwnHeadingStyle =
    R"(<style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph">)"
    R"(<style:paragraph-properties fo:margin-top="6pt" fo:margin-bottom="0pt"/><style:text-properties )"
    R"(style:font-name="Liberation Serif" fo:font-family="'Liberation Serif'" fo:font-size="12pt"/></style:style>)";

std::string odtUnderOwnHeadings(int sections)
{
    std::string body;
    for (int n = 0; n < sections; ++n) {
        body += R"(<text:h text:style-name="Heading_20_1" text:outline-level="1">Section )" +
                std::to_string(n + 1) + "</text:h>" + odtProse(2);
    }
    return body;
}

TEST(OpenedDocumentLayout, AnOpenDocumentsOwnHeadingStyleLooksAsTheFileDefinesIt)
{
    const Opened opened(odt(odtUnderOwnHeadings(2), odtOwnHeadingStyle), ContentType::odt());
    const QTextBlock heading = opened.block(3);
    ASSERT_EQ(heading.text(), QStringLiteral("Section 2"));
    const QTextCharFormat format = heading.begin().fragment().charFormat();
    EXPECT_EQ(format.fontWeight(), QFont::Normal);
    EXPECT_DOUBLE_EQ(format.fontPointSize(), 12);
    const QTextLayout* before = heading.previous().layout();
    ASSERT_GE(before->lineCount(), 2);
    const qreal pitch = before->lineAt(1).y() - before->lineAt(0).y();
    EXPECT_NEAR(heading.layout()->lineAt(0).y() - before->lineAt(before->lineCount() - 1).y(), pitch + 6,
                0.01);
}

// Paragraphs whose runs state no face or size.
std::string unsizedProse(int paragraphs)
{
    std::string body;
    for (int n = 0; n < paragraphs; ++n)
        body += "<w:p><w:r><w:t>" + test::generatedParagraph(n).toStdString() + "</w:t></w:r></w:p>";
    return body;
}

// Paragraphs of no style: what they look like is the default style's.
std::string odtUnstyledProse(int paragraphs)
{
    std::string body;
    for (int n = 0; n < paragraphs; ++n)
        body += "<text:p>" + test::generatedParagraph(n).toStdString() + "</text:p>";
    return body;
}

// Sections of prose under headings in the file's own heading style.
std::string underOwnHeadings(int sections)
{
    std::string body = styledParagraph("Title", "  ") + styledParagraph("Title", "The Report");
    for (int n = 0; n < sections; ++n)
        body += styledParagraph("Heading1", "Section " + std::to_string(n + 1)) + prose(2);
    return body;
}

// Document defaults of 12-point text with 10 points after each paragraph
// and a table style of single-spaced 10-point text with no space after.
constexpr std::string_view gridTableStyles =
    R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Liberation Serif" w:hAnsi="Liberation Serif"/>)"
    R"(<w:sz w:val="24"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after="200" w:line="276" )"
    R"(w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>)"
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
    R"(<w:style w:type="table" w:styleId="Grid"><w:name w:val="Grid"/><w:pPr><w:spacing w:after="0" )"
    R"(w:line="240" w:lineRule="auto"/></w:pPr><w:rPr><w:sz w:val="20"/></w:rPr><w:tblPr><w:tblBorders>)"
    R"(<w:insideH w:val="single" w:sz="4"/></w:tblBorders></w:tblPr></w:style>)";

// A table of the style above whose cells' text states no size of its own.
std::string gridTable(int rows)
{
    std::string body = R"(<w:tbl><w:tblPr><w:tblStyle w:val="Grid"/></w:tblPr><w:tblGrid><w:gridCol )"
                       R"(w:w="2400"/><w:gridCol w:w="6000"/></w:tblGrid>)";
    for (int row = 0; row < rows; ++row)
        body += "<w:tr><w:tc><w:p><w:r><w:t>Item " + std::to_string(row) +
                "</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>value</w:t></w:r></w:p></w:tc></w:tr>";
    return body + "</w:tbl><w:p/>";
}

// A form's table: `rows` rows of a label of `lines` lines and a value, each
// row of the given height.
std::string rowsOfHeight(std::string_view height, int rows, int lines)
{
    std::string body = R"(<w:tbl><w:tblGrid><w:gridCol w:w="2400"/><w:gridCol w:w="6000"/></w:tblGrid>)";
    const std::string width = R"(<w:tcPr><w:tcW w:w="2400" w:type="dxa"/></w:tcPr>)";
    for (int row = 0; row < rows; ++row) {
        body += "<w:tr><w:trPr>" + std::string(height) + "</w:trPr><w:tc>" + width;
        for (int line = 0; line < lines; ++line)
            body += paragraph("Field " + std::to_string(row) + "." + std::to_string(line));
        body += "</w:tc><w:tc>" + width + paragraph("value") + "</w:tc></w:tr>";
    }
    return body + "</w:tbl>" + paragraph("");
}

// The page counts of the office suite's PDF export, against ours.
TEST(OpenedDocumentLayout, PageCountsAgreeWithTheOfficeSuite)
{
    const auto soffice = testing::findTool("soffice");
    const auto pdfinfo = testing::findTool("pdfinfo");
    if (!soffice || !pdfinfo)
        GTEST_SKIP() << "soffice or pdfinfo is not installed";

    std::string table;
    for (int row = 0; row < 30; ++row) {
        table += "<w:tr><w:tc>" + paragraph("Row " + std::to_string(row)) + "</w:tc><w:tc>" +
                 paragraph(test::generatedParagraph(row).toStdString().substr(0, 200)) + "</w:tc></w:tr>";
    }
    struct Fixture
    {
        std::string name;
        Bytes bytes;
        const ContentType& type = ContentType::docx();
        // Laid out in the page view, with the file's header and footer.
        bool bands = false;
    };
    const std::vector<Fixture> fixtures{
        {"text", docx(prose(40))},
        {"single-spaced", docx(prose(90))},
        {"based-on", docx(prose(60, R"(<w:pStyle w:val="Leaf"/>)"), withStyles(basedOnChain))},
        {"odt-single-spaced", odt(odtProse(90)), ContentType::odt()},
        {"odt-default-style",
         odt(odtProse(70), R"(<style:default-style style:family="paragraph"><style:paragraph-properties )"
                           R"(fo:margin-bottom="0.25cm" fo:line-height="115%"/></style:default-style>)"),
         ContentType::odt()},
        {"rtf-a4", rtfOnA4(60), ContentType::rtf()},
        {"rtf-header-footnotes", rtfWithHeaderAndNotes(60), ContentType::rtf(), true},
        {"table", docx("<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid>"
                       "<w:gridCol w:w=\"1500\"/><w:gridCol w:w=\"7000\"/></w:tblGrid>" +
                       table + "</w:tbl>" + paragraph("end"))},
        {"exact", docx(prose(30, R"(<w:spacing w:after="0" w:line="300" w:lineRule="exact"/>)"))},
        {"floating-pictures", floatingPictures(36)},
        {"symbols", symbolParagraphs(60)},
        {"inside-rules-table", insideRulesTable(40)},
        {"odt-captioned-frames", captionedFrames(40), ContentType::odt()},
        {"hanging-list", docx(hangingList(24), withNumbering(hangingLevels))},
        {"line-grid",
         docx(prose(50) + R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" )"
                          R"(w:right="1440" w:bottom="1440" w:left="1440"/><w:docGrid )"
                          R"(w:type="linesAndChars" w:linePitch="400" w:charSpace="0"/></w:sectPr>)")},
        {"a4", docx(prose(40) + R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" )"
                                R"(w:right="1800" w:bottom="1440" w:left="1800"/></w:sectPr>)")},
        {"header-picture", withBands(prose(40), usualMargins, 1), ContentType::docx(), true},
        {"tall-footer",
         withBands(prose(40, R"(<w:spacing w:line="280" w:lineRule="exact"/>)"), tightMargins, 4),
         ContentType::docx(), true},
        {"unstated-size",
         docx(unsizedProse(70), withStyles(R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts )"
                                           R"(w:ascii="Liberation Serif" w:hAnsi="Liberation Serif"/>)"
                                           R"(</w:rPr></w:rPrDefault></w:docDefaults>)"))},
        {"odt-default-serif",
         odt(odtUnstyledProse(70),
             R"(<style:default-style style:family="paragraph"><style:text-properties )"
             R"(style:font-name="Liberation Serif" fo:font-family="'Liberation Serif'" fo:font-size="11pt"/>)"
             R"(</style:default-style>)"),
         ContentType::odt()},
        {"centred-tables", docx(prose(6) + placedTable(R"(<w:jc w:val="center"/>)", 40) + prose(6) +
                                placedTable(R"(<w:tblInd w:w="1440" w:type="dxa"/>)", 40))},
        {"landscape-section", docx(landscapeSection(40))},
        {"odt-bands",
         odt(odtProse(60),
             R"(<style:default-style style:family="paragraph"><style:paragraph-properties )"
             R"(fo:line-height="14pt"/></style:default-style>)",
             R"(<style:header><text:p text:style-name="P">Header one</text:p><text:p text:style-name="P">)"
             R"(Header two</text:p><text:p text:style-name="P">Header three</text:p></style:header>)"
             R"(<style:footer><text:p text:style-name="P">Footer</text:p></style:footer>)"),
         ContentType::odt(), true},
        {"own-headings", docx(underOwnHeadings(24), withStyles(ownHeadingStyles))},
        {"table-style", docx(gridTable(100), withStyles(gridTableStyles))},
        {"row-heights", docx(paragraph("Form") + rowsOfHeight(R"(<w:trHeight w:val="1000"/>)", 50, 1) +
                             rowsOfHeight(R"(<w:trHeight w:val="300" w:hRule="exact"/>)", 40, 3))},
        {"odt-own-headings", odt(odtUnderOwnHeadings(24), odtOwnHeadingStyle), ContentType::odt()},
        {"contextual-list", docx(shortParagraphs(100, "Item", R"(<w:pStyle w:val="ListParagraph"/>)"),
                                 withStyles(contextualListStyles))},
        {"auto-spacing",
         docx(shortParagraphs(40, "Spaced",
                              R"(<w:spacing w:before="100" w:beforeAutospacing="1" w:after="100" )"
                              R"(w:afterAutospacing="1"/>)"))},
    };
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const std::filesystem::path folder = directory.path().toStdString();
    std::vector<std::string> arguments{
        "--headless",   "--norestore", "-env:UserInstallation=file://" + (folder / "profile").string(),
        "--convert-to", "pdf",         "--outdir",
        folder.string()};
    for (const auto& [name, bytes, type, bands] : fixtures) {
        const std::string file = name + (type == ContentType::odt()   ? ".odt"
                                         : type == ContentType::rtf() ? ".rtf"
                                                                      : ".docx");
        std::ofstream(folder / file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        arguments.push_back((folder / file).string());
    }
    testing::runTool(*soffice, arguments, folder);
    for (const auto& [name, bytes, type, bands] : fixtures) {
        SCOPED_TRACE(name);
        const auto info = testing::runTool(*pdfinfo, {(folder / (name + ".pdf")).string()}, folder);
        std::smatch pages;
        ASSERT_TRUE(std::regex_search(info.output, pages, std::regex(R"(Pages:\s+(\d+))"))) << info.output;
        const int reference = std::stoi(pages[1].str());
        const int ours =
            bands ? Shown(bytes, type).layout().pageCount() : Opened(bytes, type).layout->pageCount();
        // The figures themselves, for comparing runs.
        std::cout << name << ": " << ours << " pages, the office suite " << reference << '\n';
        EXPECT_EQ(ours, reference);
    }
}

TEST(OpenedDocumentLayout, CellTextSitsInItsLineAsTheOfficeSuiteSetsIt)
{
    // Label and value side by side, the label under another line rule: a
    // minimum's extra height goes above the text, an exact height's mostly
    // too, so that the label stands as far below (or above) its value as
    // the office suite draws it; proportional spacing adds below and keeps
    // them level.
    struct Row
    {
        const char* name;
        const char* spacing;
        qreal labelBelowValue; // points, as the office suite's PDF shows it
    };
    const Row rows[] = {{"Exact", R"(<w:spacing w:line="360" w:lineRule="exact"/>)", 3.2},
                        {"Least", R"(<w:spacing w:line="480" w:lineRule="atLeast"/>)", 10.2},
                        {"Double", R"(<w:spacing w:line="480" w:lineRule="auto"/>)", 0},
                        {"Small", R"(<w:spacing w:line="200" w:lineRule="exact"/>)", -3.2}};
    std::string body =
        R"(<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w="3000"/><w:gridCol w:w="3000"/></w:tblGrid>)";
    for (const Row& row : rows) {
        body += "<w:tr><w:tc>" + paragraph(std::string(row.name) + "Label", row.spacing) + "</w:tc><w:tc>" +
                paragraph(std::string(row.name) + "Value") + "</w:tc></w:tr>";
    }
    Opened opened(docx(body + "</w:tbl>" + paragraph("after")));
    const auto baseline = [&](const QString& text) {
        for (QTextBlock block = opened.document.attributedText->begin(); block.isValid();
             block = block.next()) {
            if (block.text() == text && block.layout()->lineCount() > 0) {
                const QTextLine line = block.layout()->lineAt(0);
                return line.y() + line.ascent();
            }
        }
        ADD_FAILURE() << text.toStdString() << " not found";
        return qreal(0);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromLatin1(row.name);
        EXPECT_NEAR(baseline(name + QStringLiteral("Label")) - baseline(name + QStringLiteral("Value")),
                    row.labelBelowValue, 0.6);
    }
}

} // namespace
} // namespace tarno

namespace tarno {
namespace {

// An A4 page whose body text is set on a line grid of 18 points, in 10.5
// points of Liberation Serif, its paragraphs under every line rule, one
// off the grid by itself and one by its style, a table, and a footnote
// when asked.
Bytes lineGridFixture(bool footnote)
{
    const auto line = [](std::string_view name, std::string_view properties = {},
                         std::string_view runProperties = {}) {
        return "<w:p><w:pPr>" + std::string(properties) + "</w:pPr><w:r><w:rPr>" +
               std::string(runProperties) + "</w:rPr><w:t>" + std::string(name) + "</w:t></w:r></w:p>";
    };
    std::string body =
        line("Plain") + line("Large", {}, R"(<w:sz w:val="40"/>)") +
        line("Exact", R"(<w:spacing w:line="240" w:lineRule="exact"/>)") +
        line("Least", R"(<w:spacing w:line="400" w:lineRule="atLeast"/>)") +
        line("Own", R"(<w:snapToGrid w:val="0"/>)") + line("Styled", R"(<w:pStyle w:val="Free"/>)") +
        line("HalfOne HalfTwo HalfLast", // narrow enough for a word a line
             R"(<w:spacing w:line="360" w:lineRule="auto"/><w:ind w:right="7800"/>)") +
        line("Before", R"(<w:spacing w:before="100"/>)") +
        R"(<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/></w:tblPr><w:tblGrid><w:gridCol w:w="4000"/>)"
        R"(</w:tblGrid><w:tr><w:tc>)" +
        line("CellOne") + line("CellTwo") + "</w:tc></w:tr></w:tbl>";
    body += footnote ? R"(<w:p><w:r><w:t>End</w:t></w:r><w:r><w:footnoteReference w:id="1"/></w:r></w:p>)"
                     : line("End");
    body += R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" )"
            R"(w:bottom="1440" w:left="1440" w:header="720" w:footer="720" w:gutter="0"/>)"
            R"(<w:docGrid w:type="lines" w:linePitch="360"/></w:sectPr>)";
    std::vector<fixture::PackageEntry> parts{
        {"word/styles.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><w:styles xmlns:w=")" + std::string(wordNamespace) +
             R"("><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Liberation Serif" )"
             R"(w:hAnsi="Liberation Serif"/><w:sz w:val="21"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>)"
             R"(<w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>)"
             R"(<w:style w:type="paragraph" w:styleId="Free"><w:name w:val="Free"/><w:pPr>)"
             R"(<w:snapToGrid w:val="0"/></w:pPr></w:style></w:styles>)"},
        {"word/_rels/document.xml.rels",
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
         R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes" Target="footnotes.xml"/>)"
         "</Relationships>"}};
    if (footnote) {
        parts.push_back({"word/footnotes.xml",
                         R"(<?xml version="1.0" encoding="UTF-8"?><w:footnotes xmlns:w=")" +
                             std::string(wordNamespace) +
                             R"("><w:footnote w:id="1"><w:p><w:r><w:t>A note.</w:t></w:r></w:p></w:footnote>)"
                             "</w:footnotes>"});
    }
    return docx(body, parts);
}

TEST(OpenedDocumentLayout, LinesKeepToTheSectionsLineGridAsTheOfficeSuiteSetsThem)
{
    // Where the office suite's PDF puts the top of each line's word box: a
    // line takes whole pitches (two for 20 points), its text in their
    // middle; exact and minimum heights give way to the grid, 1.5 spacing
    // widens the lines by half a pitch and the last one by half its text's
    // height; spacing before stays as it is; the paragraph off the grid by
    // its own mark or by its style keeps its single height; table cells keep
    // to the grid. The grid's 38 lines stand in the middle of the text area,
    // or at its top when the text has a footnote.
    struct Line
    {
        const char* text;
        qreal size;      // points
        qreal top;       // without a footnote
        qreal topByNote; // with one
    };
    const Line lines[] = {
        {"Plain", 10.5, 81.726, 74.826},      {"Large", 20, 103.201, 96.201},
        {"Exact", 10.5, 135.726, 128.826},    {"Least", 10.5, 153.726, 146.826},
        {"Own", 10.5, 168.826, 161.826},      {"Styled", 10.5, 180.926, 173.926},
        {"HalfOne", 10.5, 195.926, 189.026},  {"HalfTwo", 10.5, 222.926, 216.026},
        {"HalfLast", 10.5, 249.926, 243.026}, {"Before", 10.5, 279.026, 272.026},
        {"CellOne", 10.5, 297.026, 290.026},  {"CellTwo", 10.5, 315.026, 308.026},
        {"End", 10.5, 333.026, 326.026},
    };
    for (const bool footnote : {false, true}) {
        SCOPED_TRACE(footnote ? "with a footnote" : "without notes");
        Opened opened(lineGridFixture(footnote));
        EXPECT_EQ(opened.layout->pageCount(), 1);
        const QTextDocument& text = *opened.document.attributedText;
        for (const Line& expected : lines) {
            SCOPED_TRACE(expected.text);
            const QString name = QString::fromLatin1(expected.text);
            std::optional<qreal> baseline;
            for (QTextBlock block = text.begin(); block.isValid() && !baseline; block = block.next()) {
                const qsizetype at = block.text().indexOf(name);
                if (at < 0)
                    continue;
                const QTextLine line = block.layout()->lineForTextPosition(int(at));
                if (line.isValid())
                    baseline = line.y() + line.ascent() - opened.layout->pageRect(0).top();
            }
            ASSERT_TRUE(baseline);
            // The word box of Liberation Serif stands this far above its
            // baseline in the suite's PDF.
            const qreal boxAboveBaseline = 0.9076 * expected.size;
            EXPECT_NEAR(*baseline, (footnote ? expected.topByNote : expected.top) + boxAboveBaseline, 0.6);
        }
    }
}

} // namespace
} // namespace tarno

namespace tarno {
namespace {

TEST(OpenedDocumentLayout, EachSectionSetsItsLinesOnItsOwnGrid)
{
    // Three paragraphs a section: the first section on no grid, the second
    // on one of 20 points, the third on one of 30 that starts on the same
    // page of the same paper.
    const auto section = [](std::string_view type, std::string_view grid) {
        return R"(<w:sectPr><w:type w:val=")" + std::string(type) +
               R"("/><w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" )"
               R"(w:left="1440"/>)" +
               std::string(grid) + "</w:sectPr>";
    };
    const std::string body =
        paragraph("One") + paragraph("Two") + R"(<w:p><w:pPr>)" + section("nextPage", "") +
        R"(</w:pPr><w:r><w:t>Three</w:t></w:r></w:p>)" + paragraph("Four") + paragraph("Five") +
        R"(<w:p><w:pPr>)" + section("nextPage", R"(<w:docGrid w:type="lines" w:linePitch="400"/>)") +
        R"(</w:pPr><w:r><w:t>Six</w:t></w:r></w:p>)" + paragraph("Seven") + paragraph("Eight") +
        paragraph("Nine") + section("continuous", R"(<w:docGrid w:type="lines" w:linePitch="600"/>)");
    Opened opened(docx(body));
    const auto top = [&](const char* text) {
        for (QTextBlock block = opened.document.attributedText->begin(); block.isValid();
             block = block.next()) {
            if (block.text().startsWith(QString::fromLatin1(text)))
                return block.layout()->lineAt(0).y();
        }
        ADD_FAILURE() << text << " not found";
        return qreal(0);
    };
    EXPECT_NEAR(top("Two") - top("One"), 13.8, 0.05); // 12-point Liberation Serif, single
    // The hidden section break on a line moves its text a little in its
    // pitches.
    EXPECT_NEAR(top("Five") - top("Four"), 20, 0.15);
    EXPECT_NEAR(top("Six") - top("Five"), 20, 0.15);
    EXPECT_NEAR(top("Eight") - top("Seven"), 30, 0.15);
    EXPECT_NEAR(top("Nine") - top("Eight"), 30, 0.15);
    EXPECT_EQ(opened.layout->pageCount(), 2);
}

} // namespace
} // namespace tarno
