#pragma once

// DOCX packages of numbered lists, for the tests of how lists open, renumber
// and save: a body of paragraphs, each an item of a numbering or plain, and
// the numbering part their labels come from.

#include "../../../Shared/FormatKit/PackageBuilder.h"

#include <string>
#include <string_view>

namespace tarno::listdocx {

inline constexpr std::string_view wordNamespace =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// A package the office suite opens too.
inline Bytes package(std::string_view body, std::string_view numbering)
{
    const std::string w = R"(xmlns:w=")" + std::string(wordNamespace) + R"(")";
    return fixture::makePackage(
        {{"[Content_Types].xml",
          R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
          R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
          R"(<Default Extension="xml" ContentType="application/xml"/>)"
          R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
          R"(<Override PartName="/word/numbering.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"/>)"
          "</Types>"},
         {"_rels/.rels",
          R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
          R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
          "</Relationships>"},
         {"word/_rels/document.xml.rels",
          R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
          R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering" Target="numbering.xml"/>)"
          "</Relationships>"},
         {"word/document.xml", R"(<?xml version="1.0" encoding="UTF-8"?><w:document )" + w + "><w:body>" +
                                   std::string(body) + "</w:body></w:document>"},
         {"word/numbering.xml", R"(<?xml version="1.0" encoding="UTF-8"?><w:numbering )" + w + ">" +
                                    std::string(numbering) + "</w:numbering>"}});
}

// A paragraph of `text`, an item at `level` of numbering `numId` (0: none).
inline std::string item(const std::string& text, int numId = 0, int level = 0)
{
    const std::string properties = numId == 0 ? std::string()
                                              : "<w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(level) +
                                                    "\"/><w:numId w:val=\"" + std::to_string(numId) +
                                                    "\"/></w:numPr></w:pPr>";
    return "<w:p>" + properties + "<w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// Level `ilvl` of an abstract numbering, counting from 1 in `format` with the
// label pattern `text`, indented a half inch deeper per level.
inline std::string level(int ilvl, std::string_view format, std::string_view text)
{
    return "<w:lvl w:ilvl=\"" + std::to_string(ilvl) + "\"><w:start w:val=\"1\"/><w:numFmt w:val=\"" +
           std::string(format) + "\"/><w:lvlText w:val=\"" + std::string(text) +
           "\"/><w:pPr><w:ind w:left=\"" + std::to_string(720 * (ilvl + 1)) +
           "\" w:hanging=\"360\"/></w:pPr></w:lvl>";
}

} // namespace tarno::listdocx
