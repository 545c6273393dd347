#pragma once

// Small packages for tests, built from {path, text} lists. Include it from
// any test folder with a path relative to the including file, e.g.
// #include "../../Shared/FormatKit/PackageBuilder.h".

#include "FormatKit/Bytes.h"
#include "FormatKit/OOXMLArchiveWriter.h"

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <stdlib.h>

namespace tarno::fixture {

struct PackageEntry
{
    std::string path;
    std::string text;
};

inline Bytes toBytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

inline std::string toString(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A package made by libzip in memory: `addEntries` adds to the open archive
// and returns false when libzip refused an entry.
template <typename AddEntries> Bytes makeZipPackage(AddEntries addEntries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        throw std::runtime_error("zip_source_buffer_create failed");
    zip_source_keep(buffer);
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> holder(buffer, &zip_source_free);
    zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!zip)
        throw std::runtime_error("zip_open_from_source failed");
    if (!addEntries(zip)) {
        zip_discard(zip);
        throw std::runtime_error("zip_file_add failed");
    }
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        throw std::runtime_error("zip_close failed");
    }
    zip_stat_t stat;
    if (zip_source_stat(buffer, &stat) != 0 || zip_source_open(buffer) != 0)
        throw std::runtime_error("cannot read the built package");
    Bytes bytes(stat.size);
    const zip_int64_t count = zip_source_read(buffer, bytes.data(), bytes.size());
    zip_source_close(buffer);
    if (count < 0 || static_cast<zip_uint64_t>(count) != stat.size)
        throw std::runtime_error("cannot read the built package");
    return bytes;
}

// A package made by libzip directly, deflating every entry (as most office
// programs do), in the given order. Duplicate paths are refused by libzip.
inline Bytes makeDeflatedPackage(const std::vector<PackageEntry>& entries)
{
    return makeZipPackage([&entries](zip_t* zip) {
        for (const auto& entry : entries) {
            zip_source_t* data = zip_source_buffer(zip, entry.text.data(), entry.text.size(), 0);
            const zip_int64_t index = zip_file_add(zip, entry.path.c_str(), data, ZIP_FL_ENC_UTF_8);
            if (index < 0 ||
                zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9) != 0)
                return false;
        }
        return true;
    });
}

// A package of stored entries in the given order, no XML declaration added:
// tests find, damage and resize entry data at its place in the file. (The
// package writer deflates.) Without entries, the package writer's empty
// archive.
inline Bytes makePackage(const std::vector<PackageEntry>& entries)
{
    if (entries.empty())
        return OOXMLArchiveWriter().writeToData();
    return makeZipPackage([&entries](zip_t* zip) {
        for (const auto& entry : entries) {
            zip_source_t* data = zip_source_buffer(zip, entry.text.data(), entry.text.size(), 0);
            const zip_int64_t index = zip_file_add(zip, entry.path.c_str(), data, ZIP_FL_ENC_UTF_8);
            if (index < 0 ||
                zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0)
                return false;
        }
        return true;
    });
}

// The text of one large entry: a head, `count` copies of a unit and a tail,
// produced while libzip deflates it, so that a part of hundreds of megabytes
// never exists whole.
struct RepeatedText
{
    std::string head;
    std::string unit;
    std::size_t count = 0;
    std::string tail;
    std::uint64_t offset = 0;

    std::uint64_t size() const { return head.size() + unit.size() * count + tail.size(); }

    std::size_t read(char* out, std::size_t length)
    {
        std::size_t written = 0;
        const std::uint64_t bodyEnd = head.size() + unit.size() * count;
        while (written < length && offset < size()) {
            std::string_view piece = tail;
            std::uint64_t within = offset - bodyEnd;
            if (offset < head.size()) {
                piece = head;
                within = offset;
            } else if (offset < bodyEnd) {
                piece = unit;
                within = (offset - head.size()) % unit.size();
            }
            const auto take =
                static_cast<std::size_t>(std::min<std::uint64_t>(piece.size() - within, length - written));
            std::copy_n(piece.data() + within, take, out + written);
            written += take;
            offset += take;
        }
        return written;
    }

    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto& text = *static_cast<RepeatedText*>(state);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            text.offset = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return static_cast<zip_int64_t>(text.read(static_cast<char*>(data), length));
        case ZIP_SOURCE_STAT: {
            auto* stat = static_cast<zip_stat_t*>(data);
            zip_stat_init(stat);
            stat->size = text.size();
            stat->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            return 0;
        }
    }
};

// A package of one deflated entry made of repeated text (a hostile
// document: a small file that inflates to a huge part).
inline Bytes makeRepeatedTextPackage(const std::string& path, RepeatedText text)
{
    return makeZipPackage([&](zip_t* zip) {
        zip_source_t* source = zip_source_function(zip, &RepeatedText::callback, &text);
        const zip_int64_t index = zip_file_add(zip, path.c_str(), source, ZIP_FL_ENC_UTF_8);
        // The fastest level: the repeated text deflates a thousandfold anyway.
        return index >= 0 &&
               zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1) == 0;
    });
}

inline void writeFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

inline Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Offsets into a package's bytes, for tests that damage a package on
// purpose. The first local header (or central directory header) of `path`.
inline std::size_t findHeader(const Bytes& package, std::string_view path, std::uint32_t signature,
                              std::size_t nameOffset)
{
    const auto le16 = [&](std::size_t at) { return package[at] | (package[at + 1] << 8); };
    for (std::size_t at = 0; at + nameOffset <= package.size(); ++at) {
        const std::uint32_t word = package[at] | (package[at + 1] << 8) | (package[at + 2] << 16) |
                                   (static_cast<std::uint32_t>(package[at + 3]) << 24);
        if (word != signature)
            continue;
        // The name length sits at 26 in a local header, at 28 in a central one.
        const std::size_t length = le16(at + (nameOffset == 30 ? 26 : 28));
        if (at + nameOffset + length <= package.size() &&
            std::string_view(reinterpret_cast<const char*>(package.data()) + at + nameOffset, length) == path)
            return at;
    }
    throw std::runtime_error("no header for " + std::string(path));
}

inline std::size_t localHeaderOffset(const Bytes& package, std::string_view path)
{
    return findHeader(package, path, 0x04034b50, 30);
}

inline std::size_t centralHeaderOffset(const Bytes& package, std::string_view path)
{
    return findHeader(package, path, 0x02014b50, 46);
}

// Where the entry's (stored or compressed) data starts.
inline std::size_t entryDataOffset(const Bytes& package, std::string_view path)
{
    const std::size_t header = localHeaderOffset(package, path);
    const std::size_t nameLength = package[header + 26] | (package[header + 27] << 8);
    const std::size_t extraLength = package[header + 28] | (package[header + 29] << 8);
    return header + 30 + nameLength + extraLength;
}

inline void putLE32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Declares a different uncompressed size for `path` in both headers.
inline void setDeclaredSize(Bytes& package, std::string_view path, std::uint32_t size)
{
    putLE32(package, localHeaderOffset(package, path) + 22, size);
    putLE32(package, centralHeaderOffset(package, path) + 24, size);
}

// A fresh private folder that is the process's temporary directory (TMPDIR)
// while the object lives, so that tests of temporary package files see
// only their own files. Removed with its contents afterwards.
class ScopedTempDirectory
{
public:
    ScopedTempDirectory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarno-test-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
        if (const char* previous = std::getenv("TMPDIR"))
            m_previous = previous;
        setenv("TMPDIR", m_path.c_str(), 1);
    }
    ~ScopedTempDirectory()
    {
        if (m_previous)
            setenv("TMPDIR", m_previous->c_str(), 1);
        else
            unsetenv("TMPDIR");
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScopedTempDirectory(const ScopedTempDirectory&) = delete;
    ScopedTempDirectory& operator=(const ScopedTempDirectory&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // Names of the items directly inside, sorted.
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const auto& entry : std::filesystem::directory_iterator(m_path))
            result.push_back(entry.path().filename().string());
        std::sort(result.begin(), result.end());
        return result;
    }

private:
    std::filesystem::path m_path;
    std::optional<std::string> m_previous;
};

// The package layer's temporary copies in `folder`, sorted.
inline std::vector<std::string> packageFiles(const ScopedTempDirectory& folder)
{
    std::vector<std::string> result;
    for (const auto& name : folder.names()) {
        if (name.starts_with("tarno-ooxml-"))
            result.push_back(name);
    }
    return result;
}

} // namespace tarno::fixture
