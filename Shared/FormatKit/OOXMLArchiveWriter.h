#pragma once

#include "FormatKit/Bytes.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarno {

// Collects the parts of a package and writes them, in the order added, as a
// ZIP archive. Entries are deflated, except "mimetype" (OpenDocument wants it
// stored, so that its text sits at a fixed offset), pictures that are
// compressed already and any part that deflating would not make smaller,
// which are stored.
class OOXMLArchiveWriter
{
public:
    // Put in front of every XML part: 56 bytes ending in a line feed.
    static constexpr std::string_view xmlDeclaration =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

    void addPart(std::string path, Bytes data);
    void addXMLPart(std::string path, std::string_view xml);
    void addXMLPart(std::string path, const char* xml) { addXMLPart(std::move(path), std::string_view(xml)); }
    // The same, taking the text over instead of copying it: a long
    // document's body is megabytes, and a copy of it on every save is as
    // many megabytes of fresh memory.
    void addXMLPart(std::string path, std::string&& xml);

    // Writes a new archive at `url`. Throws FormatKitError::invalidArchive
    // when a file already exists there (an existing file is never touched)
    // or the location is not writable; std::runtime_error when the ZIP
    // layer refuses a part (a path added twice) and
    // std::filesystem::filesystem_error when the disk fails. The archive is
    // written to a temporary name beside `url` and renamed into place, so a
    // failed write never leaves a truncated package.
    void write(const std::filesystem::path& url) const;
    // The archive's bytes, written through a private temporary file that is
    // removed on every way out. Throws as write() does.
    Bytes writeToData() const;

    // Each part's path and bytes, in the order added (copies).
    std::vector<std::pair<std::string, Bytes>> parts() const;

    // One part: raw bytes, or an XML part's declaration and text.
    struct Part
    {
        std::string path;
        Bytes bytes;
        std::string text;

        std::span<const std::uint8_t> data() const
        {
            if (text.empty())
                return bytes;
            return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
        }
    };

private:
    std::vector<Part> m_parts;
};

} // namespace tarno
