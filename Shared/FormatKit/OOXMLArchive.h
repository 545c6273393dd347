#pragma once

#include "FormatKit/Bytes.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarno {

// One open ZIP-based document package (DOCX, ODT). Parts are handed out by
// exact, case-sensitive path as whole byte buffers; the package itself stays
// on disk. Opened from bytes, the archive owns a private temporary copy that
// is deleted with the object, so hold it through std::shared_ptr for as long
// as images may still be read from it.
//
// Reads are serialised by a lock of the archive's own, so parts may be read
// from several threads at once: a long part streamed on a worker while
// pictures are read for the screen. Opening and destroying are not guarded.
class OOXMLArchive
{
public:
    class PartStream;

    struct Relationship
    {
        std::string id;
        std::string type;
        std::string target;
    };

    // Opens a package file in place. Throws FormatKitError::invalidArchive.
    explicit OOXMLArchive(const std::filesystem::path& url);
    // Copies the bytes to "tarno-ooxml-<uuid>.zip" in the temporary
    // directory and opens that. Throws FormatKitError::invalidArchive (the
    // copy is then removed) or std::filesystem::filesystem_error.
    explicit OOXMLArchive(const Bytes& data);
    // Reads the bytes where they are, keeping them alive for as long as the
    // archive: for a caller that keeps the package's bytes anyway, which
    // then are neither copied nor written to a file. Throws
    // FormatKitError::invalidArchive.
    explicit OOXMLArchive(std::shared_ptr<const Bytes> data);
    ~OOXMLArchive();

    OOXMLArchive(const OOXMLArchive&) = delete;
    OOXMLArchive& operator=(const OOXMLArchive&) = delete;

    // The complete uncompressed bytes of the entry named exactly `path`
    // (a PartStream read to its end).
    // Throws FormatKitError::fileNotFoundInArchive, or a FormatKitError of
    // kind invalidArchive when the entry's data is damaged (CRC mismatch,
    // more or fewer bytes than declared) or larger than 512 MiB.
    Bytes readPart(std::string_view path) const;
    bool hasPart(std::string_view path) const;
    // The uncompressed size the archive declares for the entry, which
    // readPart() never exceeds (it refuses an entry that inflates to more);
    // 512 MiB when the archive declares none; nothing when there is no such
    // entry. Reads nothing of the entry.
    std::optional<std::uint64_t> declaredPartSize(std::string_view path) const;
    // Entry names in the archive's own (central directory) order.
    std::vector<std::string> listEntries() const;
    // readPart("word/" + target).
    Bytes readImage(std::string_view target) const;

    // The package relationships of "_rels/.rels", keyed by Id (last wins).
    const std::map<std::string, Relationship>& relationships() const { return m_relationships; }

    // Where the temporary copy lives; empty when opened in place or from
    // shared bytes.
    const std::filesystem::path& tempPath() const { return m_tempPath; }

    // Removes temporary package copies older than 300 seconds, and at once
    // those whose owner is gone (a process that ended without removing
    // them; see TempFile). Only items of the current user whose names start
    // with "tarno-ooxml-" are removed, links themselves and never what they
    // point at. An item's age counts from its creation time, or from its
    // modification time where the file system keeps no creation time or the
    // modification time is older.
    static void cleanUpStaleTempFiles();
    // The same sweep over any folder, with the age cut-off in seconds.
    static void cleanUpStaleTempFiles(const std::filesystem::path& directory, double maxAgeSeconds);

    // Name of a new temporary package file: "tarno-ooxml-" + UUID + ".zip".
    static std::filesystem::path newTempPath();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::filesystem::path m_tempPath;
    std::map<std::string, Relationship> m_relationships;
};

// One entry inflated a piece at a time, with the checks readPart() makes,
// so that a large part need never be held whole. Each read takes the
// archive's lock, so pictures can be read meanwhile; the stream itself
// belongs to one thread at a time and must not outlive its archive.
class OOXMLArchive::PartStream
{
public:
    // Throws FormatKitError::fileNotFoundInArchive, or of kind
    // invalidArchive when the entry declares more than 512 MiB.
    PartStream(const OOXMLArchive& archive, std::string_view path);
    ~PartStream();
    PartStream(const PartStream&) = delete;
    PartStream& operator=(const PartStream&) = delete;

    // Copies the next at most `capacity` bytes to `into` and returns how
    // many; 0 only at the end, once the entry has proved whole (or when
    // `capacity` is 0). Throws a
    // FormatKitError of kind invalidArchive when the entry is damaged (a CRC
    // mismatch or too few bytes, found at the end; more bytes than declared,
    // found as they come), and again on every later call.
    std::size_t read(std::uint8_t* into, std::size_t capacity);
    // What readPart() never exceeds (see declaredPartSize()).
    std::uint64_t declaredSize() const { return m_declaredSize; }

private:
    struct State;
    const OOXMLArchive& m_archive;
    std::unique_ptr<State> m_state;
    std::uint64_t m_declaredSize = 0;
    std::uint64_t m_read = 0;
    bool m_sizeKnown = false;
    bool m_ended = false;
    bool m_failed = false;
};

} // namespace tarno
