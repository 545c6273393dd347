/*
 * Builds in memory a small DOCX package whose footnotes mix one custom mark with two automatic
 * numbers, for tests that read such a file. The body cites notes by id, the notes part holds their
 * text under the same ids, and the content types and relationships tie the parts together. The two
 * constants give the texts a test can expect back from the title and the custom note.
 */
#pragma once

// A DOCX file as a word processor writes a note with a mark of its own: the
// title "CRC/C/GC/20" cites a note marked "*" (w:customMarkFollows, the mark
// as text after the reference and again before the note's text, a tab
// apart), and a later paragraph cites two numbered notes, which number from
// 1 past it.

#include "DocxTestSupport.h"

#include <string>

namespace tarno::docxtest {

// Both texts are spelled out again inside the XML below, so a change here has to be made there
// too.
inline constexpr std::string_view customMarkTitle = "CRC/C/GC/20";
inline constexpr std::string_view customMarkNoteText = "Reissued for technical reasons.";

inline Bytes documentWithACustomMark()
{
    // The custom reference carries its "*" as text in the same run, and its baseline setting
    // overrides the superscript of the reference style. The later references have no text, as
    // their numbers come from counting.
    const std::string body =
        R"(<w:p><w:r><w:t>CRC/C/GC/20</w:t></w:r>)"
        R"(<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/><w:vertAlign w:val="baseline"/></w:rPr>)"
        R"(<w:footnoteReference w:customMarkFollows="1" w:id="2"/><w:t>*</w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:t>First cited</w:t></w:r>)"
        R"(<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteReference w:id="3"/></w:r>)"
        R"(<w:r><w:t xml:space="preserve"> and second</w:t></w:r>)"
        R"(<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteReference w:id="4"/></w:r>)"
        R"(<w:r><w:t xml:space="preserve"> in the text.</w:t></w:r></w:p>)";
    const std::string styles = partXml(
        "styles",
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
        R"(<w:style w:type="character" w:styleId="FootnoteReference"><w:name w:val="footnote reference"/>)"
        R"(<w:rPr><w:vertAlign w:val="superscript"/></w:rPr></w:style>)");
    // A numbered note opens with w:footnoteRef, where its number is shown, and a space. Note 2 has
    // the literal "*" and a tab there instead.
    const auto numbered = [](std::string_view id, std::string_view text) {
        return R"(<w:footnote w:id=")" + std::string(id) +
               R"("><w:p><w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteRef/></w:r>)"
               R"(<w:r><w:t xml:space="preserve"> )" +
               std::string(text) + "</w:t></w:r></w:p></w:footnote>";
    };
    // The two separators take ids 0 and 1, so the cited notes start at 2. Ids link a reference to
    // its note and are not the numbers shown: ids 3 and 4 show as 1 and 2.
    const std::string notes = partXml(
        "footnotes",
        R"(<w:footnote w:type="separator" w:id="0"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>)"
        R"(<w:footnote w:type="continuationSeparator" w:id="1"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:footnote>)"
        R"(<w:footnote w:id="2"><w:p><w:r><w:t>*</w:t></w:r><w:r><w:tab/></w:r>)"
        R"(<w:r><w:t>Reissued for technical reasons.</w:t></w:r></w:p></w:footnote>)" +
            numbered("3", "Alpha note.") + numbered("4", "Beta note."));
    const std::string types =
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
        R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
        R"(<Override PartName="/word/footnotes.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml"/>)"
        "</Types>";
    // The styles and notes are found through the document's relationships, whose targets are
    // relative to the word folder.
    return packageWithBody(
        body, {{"[Content_Types].xml", types},
               {"_rels/.rels", relationshipsXml(relationship("rId1", "officeDocument", "word/document.xml"))},
               {"word/_rels/document.xml.rels",
                relationshipsXml(relationship("rIdS", "styles", "styles.xml") +
                                 relationship("rIdF", "footnotes", "footnotes.xml"))},
               {"word/styles.xml", styles},
               {"word/footnotes.xml", notes}});
}

} // namespace tarno::docxtest
