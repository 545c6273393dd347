/*
 * Builds WordprocessingML strings, zips them into packages in memory and gives them to
 * DocxParser::parse, so a test can state its input as a short body fragment. The input side nests:
 * readBody calls packageWithBody, which wraps the fragment with documentXml and passes the entries
 * to fixture::makePackage. The output side reduces the parsed RichDocument to something easy to
 * compare, either one block or run by index or a one-line description. The functions share no
 * state apart from the constant namespace declarations.
 */
#pragma once

// Small hand-built packages for the DOCX reader tests.

#include "../../Shared/FormatKit/PackageBuilder.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/RichDocument.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarno::docxtest {

using fixture::PackageEntry;

// Adjacent literals join into one attribute list, so each line but the last must end in a space. A
// prefix used in a test fragment has to be declared here, or the XML is not namespace-correct.
inline constexpr std::string_view namespaces =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" )"
    R"(xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" )"
    R"(xmlns:v="urn:schemas-microsoft-com:vml")";

// The body goes in as it stands, without escaping, so tests can pass markup; a literal & or < in
// text must already be an entity.
inline std::string documentXml(std::string_view body)
{
    return "<w:document " + std::string(namespaces) + "><w:body>" + std::string(body) +
           "</w:body></w:document>";
}

// The root is given without its prefix: "hdr" gives a w:hdr element.
inline std::string partXml(std::string_view root, std::string_view content)
{
    return "<w:" + std::string(root) + " " + std::string(namespaces) + ">" + std::string(content) +
           "</w:" + std::string(root) + ">";
}

inline std::string relationshipsXml(std::string_view content)
{
    return R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
           std::string(content) + "</Relationships>";
}

// The type is just the last segment of the relationship URI, such as "hyperlink". The extra text
// is pasted in as raw attributes, for example TargetMode="External".
inline std::string relationship(std::string_view id, std::string_view type, std::string_view target,
                                std::string_view extra = "")
{
    return R"(<Relationship Id=")" + std::string(id) +
           R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/)" +
           std::string(type) + R"(" Target=")" + std::string(target) + "\" " + std::string(extra) + "/>";
}

// A package of the main part holding `body` plus further entries.
inline Bytes packageWithBody(std::string_view body, std::vector<PackageEntry> more = {})
{
    // The list is taken by value, so the caller's entries stay unchanged while the main part is
    // put in front of them.
    more.insert(more.begin(), {"word/document.xml", documentXml(body)});
    return fixture::makePackage(more);
}

inline RichDocument readBody(std::string_view body, std::vector<PackageEntry> more = {})
{
    return DocxParser::parse(packageWithBody(body, std::move(more)));
}

// The DOCX file at `path`, as the reader reads it.
inline RichDocument readFile(const std::filesystem::path& path)
{
    // A path that cannot be opened raises no error here: the stream yields no characters and the
    // parser gets empty bytes.
    std::ifstream in(path, std::ios::binary);
    return DocxParser::parse(Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

inline const Paragraph& paragraphAt(const RichDocument& document, std::size_t index)
{
    // A wrong index or a block of another kind throws, which fails the test at once. The reference
    // points into the document, which must outlive it.
    return std::get<Paragraph>(document.blocks.at(index));
}

inline const DocTable& tableAt(const RichDocument& document, std::size_t index)
{
    return std::get<DocTable>(document.blocks.at(index));
}

inline const TextRun& textRunAt(const Paragraph& paragraph, std::size_t index)
{
    return std::get<TextRun>(paragraph.runs.at(index));
}

// The runs as one line: text as is, "<br>", "<tab>", "<fn:ID>", "<img:PATH>", "<kept>",
// runs separated by "|".
inline std::string describe(const Paragraph& paragraph)
{
    std::string out;
    for (const auto& run : paragraph.runs) {
        // The separator depends on the text so far, not on the run's position, so an empty text
        // run at the start leaves no bar: "" then "a" gives "a", while "a" then "" gives "a|".
        if (!out.empty())
            out += '|';
        if (const auto* text = std::get_if<TextRun>(&run))
            out += text->text;
        else if (std::holds_alternative<LineBreak>(run))
            out += "<br>";
        else if (std::holds_alternative<Tab>(run))
            out += "<tab>";
        else if (const auto* note = std::get_if<FootnoteReference>(&run))
            out += "<fn:" + note->id + ">";
        else if (const auto* image = std::get_if<ImageRun>(&run))
            out += "<img:" + image->imagePath.value_or("") + ">";
        else if (std::holds_alternative<KeptElement>(run))
            out += "<kept>";
    }
    return out;
}

// Every paragraph block described, joined by " / ".
inline std::string describeBody(const RichDocument& document)
{
    std::string out;
    for (const auto& block : document.blocks) {
        // Comparing addresses finds the first block even when it is described as empty text, so
        // two empty paragraphs still give " / ".
        if (&block != &document.blocks.front())
            out += " / ";
        if (const auto* paragraph = std::get_if<Paragraph>(&block))
            out += describe(*paragraph);
        else
            out += "<table>";
    }
    return out;
}

// The text of all text runs of a paragraph.
inline std::string plainText(const Paragraph& paragraph)
{
    std::string out;
    for (const auto& run : paragraph.runs) {
        if (const auto* text = std::get_if<TextRun>(&run))
            out += text->text;
    }
    return out;
}

// Whether a text run of the body's paragraphs links to `url`.
inline bool linksTo(const RichDocument& document, std::string_view url)
{
    for (const Paragraph& paragraph : document.paragraphs()) {
        for (const auto& run : paragraph.runs) {
            const auto* text = std::get_if<TextRun>(&run);
            if (text && text->style.hyperlinkURL == url)
                return true;
        }
    }
    return false;
}

} // namespace tarno::docxtest
