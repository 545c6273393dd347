/*
 * Builds small ODT packages in memory from XML fragments and gives tests a compact view of what
 * came back. The markup helpers wrap a fragment into a whole part and the package helper zips the
 * parts together. The others go the opposite way: they take one part's text out of a package, or a
 * paragraph, a table or plain text out of a parsed document.
 */
#pragma once

// Small OpenDocument packages and helpers shared by the ODT tests.

#include "../../Shared/FormatKit/PackageBuilder.h"

#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/RichDocument.h"

#include <string>
#include <string_view>
#include <variant>

namespace tarno::odtfixture {

// Starts with a space so that it can follow an element name directly.
inline constexpr std::string_view namespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\"";

// A "content.xml" with the given automatic styles and body text content.
inline std::string content(std::string_view body, std::string_view automaticStyles = {})
{
    // Both arguments go in as raw markup, so a caller must escape literal text itself.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content" + std::string(namespaces) +
           "><office:automatic-styles>" + std::string(automaticStyles) +
           "</office:automatic-styles><office:body><office:text>" + std::string(body) +
           "</office:text></office:body></office:document-content>";
}

inline std::string stylesPart(std::string_view styles)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles" + std::string(namespaces) +
           "><office:styles>" + std::string(styles) + "</office:styles></office:document-styles>";
}

inline Bytes odt(const std::string& contentXml, const std::string& stylesXml = {},
                 std::vector<fixture::PackageEntry> extra = {})
{
    // The type entry is listed first and the caller's extra entries last; styles.xml is added only
    // when its markup is not empty.
    std::vector<fixture::PackageEntry> entries{{"mimetype", "application/vnd.oasis.opendocument.text"},
                                               {"content.xml", contentXml}};
    if (!stylesXml.empty())
        entries.push_back({"styles.xml", stylesXml});
    for (auto& entry : extra)
        entries.push_back(std::move(entry));
    return fixture::makePackage(entries);
}

inline std::string part(const Bytes& package, std::string_view path)
{
    return fixture::toString(OOXMLArchive(package).readPart(path));
}

// The paragraph's text with a tab as "\t" and a line break as "\n".
inline std::string plainText(const Paragraph& paragraph)
{
    // Images, footnote references and other kinds of run add nothing to the text.
    std::string text;
    for (const Run& run : paragraph.runs) {
        if (const auto* textRun = std::get_if<TextRun>(&run))
            text += textRun->text;
        else if (std::holds_alternative<Tab>(run))
            text += '\t';
        else if (std::holds_alternative<LineBreak>(run))
            text += '\n';
    }
    return text;
}

// Throws when the index is past the end or the block is a table. The reference points into the
// document, which must outlive it.
inline const Paragraph& paragraphAt(const RichDocument& document, std::size_t index)
{
    return std::get<Paragraph>(document.blocks.at(index));
}

inline const DocTable& tableAt(const RichDocument& document, std::size_t index)
{
    return std::get<DocTable>(document.blocks.at(index));
}

inline std::vector<TextRun> textRuns(const Paragraph& paragraph)
{
    // Holds copies, so the result stays valid after the paragraph is gone.
    std::vector<TextRun> runs;
    for (const Run& run : paragraph.runs)
        if (const auto* text = std::get_if<TextRun>(&run))
            runs.push_back(*text);
    return runs;
}

} // namespace tarno::odtfixture
