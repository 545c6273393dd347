// Feeds arbitrary bytes to the ODT reader as the application does when it
// opens a file. Refusing the input with an exception is fine; crashing,
// hanging, leaking or any sanitizer report is a bug.
//
// A useful start corpus is a folder of small .odt files; each run also tries
// the bytes as the content and styles parts of an otherwise valid package,
// so that the XML readers are reached without the fuzzer having to build ZIP
// archives.

#include "FormatKit/OOXMLArchiveWriter.h"
#include "TarnoEngine/ODTParser.h"

#include <cstddef>
#include <cstdint>
#include <exception>

namespace {

void readQuietly(const tarno::Bytes& package)
{
    try {
        const auto document = tarno::ODTParser::parse(package);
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

    // The same bytes as the parts of a package: the first half the content,
    // the second the styles, beside a picture the content may name.
    try {
        const std::size_t half = size / 2;
        tarno::OOXMLArchiveWriter writer;
        writer.addPart("mimetype",
                       tarno::Bytes{'a', 'p', 'p', 'l', 'i', 'c', 'a', 't', 'i', 'o', 'n', '/', 'v',
                                    'n', 'd', '.', 'o', 'a', 's', 'i', 's', '.', 'o', 'p', 'e', 'n',
                                    'd', 'o', 'c', 'u', 'm', 'e', 'n', 't', '.', 't', 'e', 'x', 't'});
        writer.addPart("content.xml", tarno::Bytes(data, data + half));
        writer.addPart("styles.xml", tarno::Bytes(data + half, data + size));
        writer.addPart("Pictures/a.png", tarno::Bytes{0x89, 'P', 'N', 'G'});
        readQuietly(writer.writeToData());
    } catch (const std::exception&) {
        // The temporary package could not be written; nothing to test.
    }
    return 0;
}
