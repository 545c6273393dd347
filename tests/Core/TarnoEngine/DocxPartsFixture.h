/*
 * Builds a word-processing package in memory from string literals, so tests need no document on
 * disk. One function writes the body XML, a second the parts that body points to, and the last
 * joins them through packageWithBody. The halves meet only through literal ids: relationship ids
 * such as rPic, list numIds and note ids must be changed in both together. Repeating the body
 * enlarges the document without adding parts, since each repeat uses the same ids.
 */
#pragma once

// A small package holding what a reader carries from one part of a body to
// the next: lists running on and restarting, foot- and endnotes, tables next
// to paragraphs, a picture, sections with their breaks, headers and footers.
// Shared by the engine's and the renderer's tests of reading in parts.

#include "DocxTestSupport.h"

#include <string>

namespace tarno::docxtest {

// `copies` repeats all but the last section's properties.
inline std::string partsFixtureBody(int copies = 1)
{
    // Text and properties go into the XML as given, with no escaping, so callers pass text free of
    // markup characters and properties that are already well-formed elements.
    const auto paragraph = [](const std::string& text, const std::string& properties = {}) {
        return "<w:p><w:pPr>" + properties + "</w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
    };
    const auto item = [&](const std::string& text, int numId, int level) {
        return paragraph(text, "<w:numPr><w:ilvl w:val=\"" + std::to_string(level) + "\"/><w:numId w:val=\"" +
                                   std::to_string(numId) + "\"/></w:numPr>");
    };
    const std::string table =
        "<w:tbl><w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>"
        "<w:tr><w:tc><w:p><w:r><w:t>a1</w:t></w:r></w:p></w:tc>"
        "<w:tc><w:p><w:r><w:t>b1</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
    std::string body = paragraph("Title", "<w:pStyle w:val=\"Heading1\"/>");
    body += paragraph("on a page of its own", "<w:pageBreakBefore/>");
    // Levels alternate 0, 1, 0, 1. The level 0 items count 1. and 2., so "list goes on" below must
    // come out as 3. although a plain paragraph stands between.
    for (int i = 0; i < 4; ++i)
        body += item("first list " + std::to_string(i), 1, i % 2);
    body += paragraph("between");
    body += item("list goes on", 1, 0);
    body += item("restarted", 2, 0);
    body += item("restarted two", 2, 0);
    // Two tables in a row, with no paragraph between them to separate one from the next.
    body += table;
    body += table;
    // Both references use id 1 but resolve in different parts, so footnote and endnote ids must be
    // kept apart. Text follows the first reference within the same paragraph.
    body += "<w:p><w:r><w:t>note here</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r>"
            "<w:r><w:t> and at the end</w:t></w:r><w:r><w:endnoteReference w:id=\"1\"/></w:r></w:p>";
    // The extent is in EMU, 12700 to a point, so the picture is 100 by 50 points whatever its
    // pixel size.
    body += "<w:p><w:r><w:t>picture </w:t></w:r><w:r><w:drawing><wp:inline>"
            "<wp:extent cx=\"1270000\" cy=\"635000\"/><a:graphic><a:graphicData><pic:pic xmlns:pic=\"p\">"
            "<pic:blipFill><a:blip r:embed=\"rPic\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic>"
            "</wp:inline></w:drawing></w:r></w:p>";
    // The first section ends in a paragraph and names the zones.
    body += "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rHead\"/>"
            "<w:footerReference w:type=\"default\" r:id=\"rFoot\"/><w:titlePg/>"
            "<w:pgNumType w:fmt=\"lowerRoman\" w:start=\"3\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
            "</w:sectPr></w:pPr><w:r><w:t>end of section one</w:t></w:r></w:p>";
    body += table;
    body += paragraph("second note");
    body += "<w:p><w:r><w:t>again</w:t></w:r><w:r><w:footnoteReference w:id=\"2\"/></w:r></w:p>";
    // A section's properties sit in its last paragraph, and the type tells how that same section
    // begins: section two follows section one without a page break. It names no header or footer
    // and so inherits those of section one.
    body += "<w:p><w:pPr><w:sectPr><w:type w:val=\"continuous\"/></w:sectPr></w:pPr>"
            "<w:r><w:t>end of section two</w:t></w:r></w:p>";
    // Back to numId 1 after another list, tables and two section ends, so its list state has to
    // outlive all of them.
    for (int i = 0; i < 3; ++i)
        body += item("third list " + std::to_string(i), 1, 0);
    body += paragraph("last");
    // Each copy closes two sections and leaves its tail open, which joins the next copy's first
    // section. One copy gives 3 sections, two give 5; zero leaves only the final properties.
    std::string copied;
    for (int copy = 0; copy < copies; ++copy)
        copied += body;
    body = std::move(copied);
    // The last section's properties stand directly in the body, after all content, and so are
    // added once, outside the repeat.
    body += "<w:sectPr><w:type w:val=\"nextPage\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
            "<w:pgMar w:top=\"1440\" w:bottom=\"1440\" w:left=\"1800\" w:right=\"1800\"/></w:sectPr>";
    return body;
}

inline std::vector<PackageEntry> partsFixtureParts()
{
    // Both numIds point to the same abstract definition without overrides, so they share formats
    // and differ only by id.
    const std::string numbering =
        partXml("numbering", "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
                             "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl>"
                             "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"lowerLetter\"/>"
                             "<w:lvlText w:val=\"%1.%2)\"/></w:lvl></w:abstractNum>"
                             "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
                             "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/></w:num>");
    // The kind names both root and elements: "footnote" gives "footnotes" around "footnote". Ids 1
    // and 2 are referenced by the body; the separator and id 9 are not, so their content should
    // not turn up as notes.
    const std::string notes = [](const char* kind) {
        const std::string k = kind;
        return partXml(k + "s",
                       "<w:" + k + " w:type=\"separator\" w:id=\"-1\"><w:p/></w:" + k + ">" + "<w:" + k +
                           " w:id=\"1\"><w:p><w:r><w:t>" + k + " one</w:t></w:r></w:p></w:" + k + ">" +
                           "<w:" + k + " w:id=\"2\"><w:p><w:r><w:t>" + k + " two</w:t></w:r></w:p></w:" + k +
                           ">" + "<w:" + k +
                           " w:id=\"9\"><w:p><w:r><w:t>never referred to</w:t></w:r></w:p></w:" + k + ">");
    }("footnote");
    const std::string endnotes = partXml("endnotes", "<w:endnote w:id=\"1\"><w:p><w:r><w:t>endnote one</w:t>"
                                                     "</w:r></w:p></w:endnote>");
    // The body cites rHead, rFoot and rPic by id; numbering and notes are reached through their
    // relationship type instead. Targets are relative to word/, so each needs an entry below under
    // that folder.
    return {
        {"word/_rels/document.xml.rels", relationshipsXml(relationship("rNum", "numbering", "numbering.xml") +
                                                          relationship("rFn", "footnotes", "footnotes.xml") +
                                                          relationship("rEn", "endnotes", "endnotes.xml") +
                                                          relationship("rHead", "header", "header1.xml") +
                                                          relationship("rFoot", "footer", "footer1.xml") +
                                                          relationship("rPic", "image", "media/pic.png"))},
        {"word/numbering.xml", numbering},
        {"word/footnotes.xml", notes},
        {"word/endnotes.xml", endnotes},
        {"word/header1.xml", partXml("hdr", "<w:p><w:r><w:t>The header</w:t></w:r></w:p>")},
        {"word/footer1.xml", partXml("ftr", "<w:p><w:r><w:t>The footer</w:t></w:r></w:p>")},
        {"word/media/pic.png",
         std::string(
             "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00"
             "\x00\x01\x08\x02\x00\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63"
             "\xf8\xcf\xc0\x00\x00\x03\x01\x01\x00\xc9\xfe\x92\xef\x00\x00\x00\x00\x49\x45\x4e\x44\xae"
             "\x42\x60\x82",
             67)},
    };
}

inline Bytes partsFixture(int copies = 1)
{
    return packageWithBody(partsFixtureBody(copies), partsFixtureParts());
}

} // namespace tarno::docxtest
