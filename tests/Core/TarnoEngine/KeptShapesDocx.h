/*
 * Assembles, in memory, the bytes of a small word-processing package out of string constants and
 * functions that return XML. package() puts together the body, the content types and the
 * relationships, takes the header part from header(), and hands the list of named parts to
 * fixture::makePackage. The fragments are bare runs and paragraphs whose prefixes are declared on
 * the root element, so they are well-formed only within a root that carries rootNamespaces.
 * Relationship ids join the parts: rHeader, rChart and rOutside are resolved beside the document
 * and rLink beside the header, so a fragment moved to another part loses its target.
 */
#pragma once

// A complete word-processing package whose header draws what the model has
// no form for: a double rule drawn as a line shape (with a link), and the
// page number in a circle, as alternate content (a shape with a text box,
// and the same in VML for older readers). The body holds text and, on
// request, a chart with its workbook and a chart whose part lies outside
// the package.

#include "../../Shared/FormatKit/PackageBuilder.h"

#include <string>
#include <vector>

namespace tarno::keptshapes {

// Each XML part of the package starts with this, and nothing may come before it: XML allows a
// declaration only at the very start of a part.
inline const std::string declaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

// Shared by the roots of the document and the header, so that a fragment can stand in either. The
// Ignorable list lets a reader that does not know wp14 pass over the anchorId in doubleRule, and
// it may only name a prefix that is declared here too. The chart part has a root of its own and
// declares the two prefixes it uses itself.
inline const std::string rootNamespaces =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" )"
    R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" )"
    R"(xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" )"
    R"(xmlns:wp14="http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing" )"
    R"(xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" )"
    R"(mc:Ignorable="wp14")";

// A double line across the page's top, as a line shape, its description a link.
inline const std::string doubleRule =
    R"(<w:r><w:drawing><wp:anchor distT="0" distB="0" distL="0" distR="0" simplePos="0" relativeHeight="2" )"
    R"(behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1" wp14:anchorId="1A2B3C4D">)"
    R"(<wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="page"><wp:posOffset>914400</wp:posOffset>)"
    R"(</wp:positionH><wp:positionV relativeFrom="page"><wp:posOffset>685800</wp:posOffset></wp:positionV>)"
    R"(<wp:extent cx="5943600" cy="0"/><wp:effectExtent l="0" t="19050" r="0" b="19050"/><wp:wrapNone/>)"
    R"(<wp:docPr id="1" name="Rule"><a:hlinkClick r:id="rLink"/></wp:docPr><wp:cNvGraphicFramePr/>)"
    R"(<a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape">)"
    R"(<wps:wsp><wps:cNvCnPr/><wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="5943600" cy="0"/></a:xfrm>)"
    R"(<a:prstGeom prst="line"><a:avLst/></a:prstGeom><a:ln w="38100" cmpd="dbl"><a:solidFill>)"
    R"(<a:srgbClr val="C00000"/></a:solidFill></a:ln></wps:spPr><wps:bodyPr/></wps:wsp></a:graphicData>)"
    R"(</a:graphic></wp:anchor></w:drawing></w:r>)";

// Both forms of the circle in numberCircle() call this, so the shape and its VML twin hold the
// same words and cannot drift apart.
inline std::string circleTextBox()
{
    // A field in its long form, whose order matters: begin, the instruction, separate, the stored
    // result, end. A reader that does not work out fields shows the stored 1. The preserved space
    // keeps the blanks around PAGE in the instruction.
    return R"(<w:txbxContent><w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:fldChar w:fldCharType="begin"/>)"
           R"(</w:r><w:r><w:instrText xml:space="preserve"> PAGE </w:instrText></w:r><w:r>)"
           R"(<w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>1</w:t></w:r><w:r>)"
           R"(<w:fldChar w:fldCharType="end"/></w:r></w:p></w:txbxContent>)";
}

// The page number in a filled circle at the page's top right.
inline std::string numberCircle()
{
    // A reader that understands wps takes the Choice, another one the Fallback, so the two must
    // state the same geometry in different units. There are 12700 EMU to a point: the offset
    // 6629400 is 522pt, 228600 is 18pt, the size 457200 is 36pt and the top inset 45720 is 3.6pt.
    // Whoever moves or resizes the circle has to change both halves.
    return R"(<w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing>)"
           R"(<wp:anchor distT="0" distB="0" distL="114300" distR="114300" simplePos="0" relativeHeight="3" )"
           R"(behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" y="0"/>)"
           R"(<wp:positionH relativeFrom="page"><wp:posOffset>6629400</wp:posOffset></wp:positionH>)"
           R"(<wp:positionV relativeFrom="page"><wp:posOffset>228600</wp:posOffset></wp:positionV>)"
           R"(<wp:extent cx="457200" cy="457200"/><wp:effectExtent l="0" t="0" r="0" b="0"/><wp:wrapNone/>)"
           R"(<wp:docPr id="2" name="Circle"/><wp:cNvGraphicFramePr/><a:graphic>)"
           R"(<a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><wps:wsp>)"
           R"(<wps:cNvSpPr/><wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="457200" cy="457200"/></a:xfrm>)"
           R"(<a:prstGeom prst="ellipse"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="FFC000"/>)"
           R"(</a:solidFill></wps:spPr><wps:txbx>)" +
           circleTextBox() +
           R"(</wps:txbx><wps:bodyPr rot="0" vert="horz" wrap="square" lIns="0" tIns="45720" rIns="0" )"
           R"(bIns="0" anchor="ctr"/></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing>)"
           R"(</mc:Choice><mc:Fallback><w:pict><v:oval id="Circle" o:spid="_x0000_s1026" )"
           R"(style="position:absolute;margin-left:522pt;margin-top:18pt;width:36pt;height:36pt;z-index:3;)"
           R"(mso-position-horizontal-relative:page;mso-position-vertical-relative:page" fillcolor="#ffc000">)"
           R"(<v:textbox inset="0,3.6pt,0,0">)" +
           circleTextBox() + R"(</v:textbox></v:oval></w:pict></mc:Fallback></mc:AlternateContent></w:r>)";
}

// A blue line under the body's first paragraph, as a shape in its run.
inline const std::string bodyRule =
    R"(<w:r><w:drawing><wp:anchor distT="0" distB="0" distL="0" distR="0" simplePos="0" relativeHeight="4" )"
    R"(behindDoc="1" locked="0" layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" y="0"/>)"
    R"(<wp:positionH relativeFrom="column"><wp:posOffset>0</wp:posOffset></wp:positionH>)"
    R"(<wp:positionV relativeFrom="paragraph"><wp:posOffset>228600</wp:posOffset></wp:positionV>)"
    R"(<wp:extent cx="5943600" cy="0"/><wp:effectExtent l="0" t="12700" r="0" b="12700"/><wp:wrapNone/>)"
    R"(<wp:docPr id="5" name="Body rule"/><wp:cNvGraphicFramePr/><a:graphic>)"
    R"(<a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><wps:wsp>)"
    R"(<wps:cNvCnPr/><wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="5943600" cy="0"/></a:xfrm>)"
    R"(<a:prstGeom prst="line"><a:avLst/></a:prstGeom><a:ln w="25400"><a:solidFill><a:srgbClr val="2F5597"/>)"
    R"(</a:solidFill></a:ln></wps:spPr><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor>)"
    R"(</w:drawing></w:r>)";

// A chart drawn from the part a relationship names.
inline std::string chart(std::string_view relationshipId, int drawingId)
{
    // The drawing id goes into docPr and should differ from those of the other drawings; 1 and 2
    // are taken by the header's shapes and 5 by the body rule. The relationship id is put in
    // unescaped, so it must be plain attribute text. The extent of 2743200 by 1828800 EMU is 3 by
    // 2 inches.
    return R"(<w:p><w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0">)"
           R"(<wp:extent cx="2743200" cy="1828800"/><wp:docPr id=")" +
           std::to_string(drawingId) +
           R"(" name="Chart"/><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">)"
           R"(<c:chart r:id=")" +
           std::string(relationshipId) +
           R"("/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>)";
}

// One paragraph holds the rule, the circle and the words, in that order. Both drawings are
// anchored to the page, so the right alignment moves the words and leaves the shapes where they
// are.
inline std::string header()
{
    // The namespace text has no blank at its start, so the tag's opening has to end in one.
    return declaration + "<w:hdr " + rootNamespaces + "><w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr>" +
           doubleRule + numberCircle() + "<w:r><w:t>Annual report</w:t></w:r></w:p></w:hdr>";
}

// The package; `charts` adds to the body a chart with its workbook and one
// whose relationship leads out of the package, `rule` a line shape in the
// body's first paragraph.
inline Bytes package(bool charts, bool rule = false)
{
    // Prefixes that the literals below complete, which is why this one ends in a dot and the next
    // in a slash: with "wordprocessingml.header+xml" added, it gives the header part's content
    // type.
    const std::string officeTypes = "application/vnd.openxmlformats-officedocument.";
    const std::string relationshipTypes =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // With `rule` the shape's run comes before the text run of the same paragraph; without it the
    // empty string leaves the paragraph with its text alone.
    std::string body =
        "<w:p>" + (rule ? bodyRule : std::string()) + R"(<w:r><w:t>The year in brief.</w:t></w:r></w:p>)";
    // The two ids must match the relationships added under the same flag further down, or the
    // charts would name nothing.
    if (charts)
        body += chart("rChart", 7) + chart("rOutside", 8);
    // The section properties have to be the body's last child, so this is added after the charts.
    // Sizes are in twentieths of a point: 12240 by 15840 is 612 by 792 points, and each 1440
    // margin is an inch. That leaves 9360, or 468 points, between the side margins, which is the
    // 5943600 EMU width of both rules.
    body +=
        R"(<w:p><w:r><w:t>End of the report.</w:t></w:r></w:p>)"
        R"(<w:sectPr><w:headerReference w:type="default" r:id="rHeader"/><w:pgSz w:w="12240" w:h="15840"/>)"
        R"(<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="720" w:footer="720" )"
        R"(w:gutter="0"/></w:sectPr>)";
    // A Default goes by file extension and an Override by part name. The document, the header and
    // the chart need an Override because their extension would otherwise make them plain
    // application/xml.
    std::string types =
        declaration +
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Default Extension="xlsx" ContentType=")" +
        officeTypes + R"(spreadsheetml.sheet"/><Override PartName="/word/document.xml" ContentType=")" +
        officeTypes +
        R"(wordprocessingml.document.main+xml"/><Override PartName="/word/header1.xml" ContentType=")" +
        officeTypes +
        R"(wordprocessingml.header+xml"/><Override PartName="/word/charts/chart1.xml" ContentType=")" +
        officeTypes + R"(drawingml.chart+xml"/></Types>)";
    std::string documentRelationships =
        declaration +
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rHeader" Type=")" +
        relationshipTypes + R"(header" Target="header1.xml"/>)";
    // From word/, the first ".." reaches the package root and the second leads above it, so
    // rOutside names a place that no part can have. It states no external mode, so a reader meets
    // it as an ordinary internal target. The rChart target resolves to the chart part added below.
    if (charts)
        documentRelationships += R"(<Relationship Id="rChart" Type=")" + relationshipTypes +
                                 R"(chart" Target="charts/chart1.xml"/><Relationship Id="rOutside" Type=")" +
                                 relationshipTypes + R"(chart" Target="../../outside/chart9.xml"/>)";
    documentRelationships += "</Relationships>";
    // The header's link is escaped in the XML, so a reader must give back its query as a=1&b=2.
    // Its External mode marks the target as an address rather than a part.
    std::vector<fixture::PackageEntry> parts{
        {"[Content_Types].xml", types},
        {"_rels/.rels",
         declaration +
             R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
             R"(<Relationship Id="rId1" Type=")" +
             relationshipTypes + R"(officeDocument" Target="word/document.xml"/></Relationships>)"},
        {"word/document.xml",
         declaration + "<w:document " + rootNamespaces + "><w:body>" + body + "</w:body></w:document>"},
        {"word/_rels/document.xml.rels", documentRelationships},
        {"word/header1.xml", header()},
        {"word/_rels/header1.xml.rels",
         declaration +
             R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
             R"(<Relationship Id="rLink" Type=")" +
             relationshipTypes +
             R"(hyperlink" Target="https://example.com/?a=1&amp;b=2" TargetMode="External"/>)"
             "</Relationships>"}};
    // These three parts form one chain: the chart's externalData names rId1, the chart's own
    // relationships turn that into ../embeddings/Book1.xlsx, and from word/charts/ this is the
    // workbook's path. Renaming one of them breaks the chain.
    if (charts) {
        parts.push_back(
            {"word/charts/chart1.xml",
             declaration +
                 R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" )"
                 R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                 R"(<c:chart><c:plotArea><c:layout/></c:plotArea></c:chart>)"
                 R"(<c:externalData r:id="rId1"/></c:chartSpace>)"});
        parts.push_back(
            {"word/charts/_rels/chart1.xml.rels",
             declaration +
                 R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                 R"(<Relationship Id="rId1" Type=")" +
                 relationshipTypes + R"(package" Target="../embeddings/Book1.xlsx"/></Relationships>)"});
        // The bytes begin as a ZIP file does but are no workbook that could be opened; they can
        // only be carried along and compared.
        parts.push_back({"word/embeddings/Book1.xlsx", "PK workbook bytes"});
    }
    return fixture::makePackage(parts);
}

} // namespace tarno::keptshapes
