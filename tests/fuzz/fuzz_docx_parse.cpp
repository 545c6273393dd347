// Feeds arbitrary bytes to the DOCX reader as the application does when it
// opens a file. Refusing the input with an exception is fine; crashing,
// hanging, leaking or any sanitizer report is a bug.
//
// A useful start corpus is a folder of small .docx files; each run also
// tries the bytes as the main part of an otherwise valid package, so that the
// XML readers are reached without the fuzzer having to build ZIP archives.

#include "FormatKit/OOXMLArchiveWriter.h"
#include "TarnoEngine/DocxParser.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

namespace {

void readQuietly(const tarno::Bytes& package)
{
    try {
        const auto document = tarno::DocxParser::parse(package);
        for (const auto& paragraph : document.paragraphs()) {
            for (const auto& run : paragraph.runs) {
                if (const auto* image = std::get_if<tarno::ImageRun>(&run))
                    (void)image->resolveImageData();
            }
        }
    } catch (const std::exception&) {
        // Refused: expected for most inputs.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const tarno::Bytes bytes(data, data + size);
    readQuietly(bytes);

    // The same bytes as the parts of a package: the first half the main part,
    // the second its styles, with relationships to pictures and a header.
    try {
        const std::size_t half = size / 2;
        tarno::OOXMLArchiveWriter writer;
        writer.addPart("word/document.xml", tarno::Bytes(data, data + half));
        writer.addPart("word/styles.xml", tarno::Bytes(data + half, data + size));
        writer.addPart("word/numbering.xml", tarno::Bytes(data + half, data + size));
        writer.addPart("word/footnotes.xml", tarno::Bytes(data + half, data + size));
        writer.addPart("word/comments.xml", tarno::Bytes(data + half, data + size));
        writer.addPart("word/header1.xml", tarno::Bytes(data + half, data + size));
        writer.addXMLPart(
            "word/_rels/document.xml.rels",
            R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
            R"(<Relationship Id="rId1" Type="http://x/image" Target="media/a.png"/>)"
            R"(<Relationship Id="rId2" Type="http://x/header" Target="header1.xml"/>)"
            R"(<Relationship Id="rId3" Type="http://x/hyperlink" Target="http://x" TargetMode="External"/>)"
            R"(</Relationships>)");
        writer.addPart("word/media/a.png", tarno::Bytes{0x89, 'P', 'N', 'G'});
        readQuietly(writer.writeToData());
    } catch (const std::exception&) {
        // The temporary package could not be written; nothing to test.
    }
    return 0;
}
