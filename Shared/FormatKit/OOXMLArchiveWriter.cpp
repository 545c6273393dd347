#include "FormatKit/OOXMLArchiveWriter.h"

#include "FormatKit/FormatKitError.h"
#include "FormatKit/OOXMLArchive.h"
#include "FormatKit/TempFile.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarno {
namespace {

// An archive without entries is its end-of-central-directory record alone.
// libzip would delete the file instead of writing one.
constexpr std::uint8_t emptyArchive[22] = {0x50, 0x4B, 0x05, 0x06};

struct ZipDiscard
{
    void operator()(zip_t* zip) const { zip_discard(zip); }
};

std::runtime_error zipError(const std::string& what, zip_error_t* error)
{
    return std::runtime_error(what + ": " + zip_error_strerror(error));
}

// ZIP entry times are local wall-clock time with two-second resolution,
// years 1980 to 2107.
std::pair<zip_uint16_t, zip_uint16_t> dosTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int year = std::clamp(local.tm_year + 1900, 1980, 2107);
    const auto time =
        static_cast<zip_uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    const auto date =
        static_cast<zip_uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    return {time, date};
}

void writeEntries(const std::filesystem::path& file, const std::vector<std::pair<std::string, Bytes>>& parts)
{
    int openError = 0;
    std::unique_ptr<zip_t, ZipDiscard> zip(zip_open(file.c_str(), ZIP_TRUNCATE, &openError));
    if (!zip)
        throw FormatKitError::invalidArchive();
    for (const auto& [path, data] : parts) {
        if (path.find('\0') != std::string::npos)
            throw std::runtime_error("Cannot add a part whose name holds a NUL character to the package");
        // The source only points at the data, which outlives zip_close.
        zip_source_t* source = zip_source_buffer(zip.get(), data.data(), data.size(), 0);
        if (!source)
            throw zipError("Cannot add \"" + path + "\" to the package", zip_get_error(zip.get()));
        const zip_int64_t index = zip_file_add(zip.get(), path.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            throw zipError("Cannot add \"" + path + "\" to the package", zip_get_error(zip.get()));
        }
        const auto [dosTime, dosDate] = dosTimeNow();
        const auto entry = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(zip.get(), entry, ZIP_CM_STORE, 0) != 0 ||
            zip_file_set_dostime(zip.get(), entry, dosTime, dosDate, 0) != 0)
            throw zipError("Cannot add \"" + path + "\" to the package", zip_get_error(zip.get()));
    }
    // zip_close writes beside the file and renames over it; on failure it
    // removes its own temporary file and leaves ours as it was.
    if (zip_close(zip.get()) != 0)
        throw zipError("Cannot write the package", zip_get_error(zip.get()));
    zip.release();
}

void syncFile(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        throw std::filesystem::filesystem_error("Cannot write the package", file,
                                                std::error_code(error, std::system_category()));
    }
    ::close(fd);
}

// Moves the finished file into place unless something appeared at the target
// meanwhile; an existing file is never replaced.
void moveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return;
    if (errno == EEXIST)
        throw FormatKitError::invalidArchive();
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        throw std::filesystem::filesystem_error("Cannot write the package", to,
                                                std::error_code(errno, std::system_category()));
    // A file system without RENAME_NOREPLACE: a hard link fails on an
    // existing target just the same.
    if (::link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST)
            throw FormatKitError::invalidArchive();
        throw std::filesystem::filesystem_error("Cannot write the package", to,
                                                std::error_code(errno, std::system_category()));
    }
    ::unlink(from.c_str());
}

// Writes the whole package under a temporary name in the target's folder
// and renames it into place, so a failed write leaves neither a truncated
// package nor a changed target.
void writePackage(const std::filesystem::path& url, const std::vector<std::pair<std::string, Bytes>>& parts,
                  unsigned permissions, bool durable)
{
    std::error_code error;
    if (url.empty() ||
        std::filesystem::symlink_status(url, error).type() != std::filesystem::file_type::not_found)
        throw FormatKitError::invalidArchive();
    const auto folder = url.has_parent_path() ? url.parent_path() : std::filesystem::path(".");
    std::optional<TempFile> staging;
    try {
        staging.emplace(TempFile::createExclusive(folder, permissions));
    } catch (const std::filesystem::filesystem_error&) {
        throw FormatKitError::invalidArchive(); // the location is not writable
    }
    if (parts.empty()) {
        staging->write(emptyArchive, sizeof emptyArchive);
        if (durable)
            staging->syncAndClose();
    } else {
        ::close(staging->releaseDescriptor());
        writeEntries(staging->path(), parts);
        if (durable)
            syncFile(staging->path());
    }
    moveIntoPlace(staging->path(), url);
    staging->keep();
}

Bytes readWholeFile(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::filesystem::filesystem_error("Cannot read the package", file,
                                                std::error_code(errno, std::system_category()));
    Bytes bytes;
    struct stat info
    {
    };
    if (fstat(fd, &info) == 0 && info.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            const int error = errno;
            ::close(fd);
            throw std::filesystem::filesystem_error("Cannot read the package", file,
                                                    std::error_code(error, std::system_category()));
        }
        if (count == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
    ::close(fd);
    return bytes;
}

} // namespace

void OOXMLArchiveWriter::addPart(std::string path, Bytes data)
{
    m_parts.emplace_back(std::move(path), std::move(data));
}

void OOXMLArchiveWriter::addXMLPart(std::string path, std::string_view xml)
{
    Bytes data;
    data.reserve(xmlDeclaration.size() + xml.size());
    data.insert(data.end(), xmlDeclaration.begin(), xmlDeclaration.end());
    data.insert(data.end(), xml.begin(), xml.end());
    m_parts.emplace_back(std::move(path), std::move(data));
}

void OOXMLArchiveWriter::write(const std::filesystem::path& url) const
{
    writePackage(url, m_parts, 0666, true);
}

Bytes OOXMLArchiveWriter::writeToData() const
{
    const auto path = OOXMLArchive::newTempPath();
    // The package is the user's document in a shared folder: private mode.
    // A failed write has cleaned up after itself.
    writePackage(path, m_parts, 0600, false);
    struct RemoveOnExit
    {
        const std::filesystem::path& path;
        ~RemoveOnExit()
        {
            std::error_code ignored; // a leftover is swept at a later launch
            std::filesystem::remove(path, ignored);
        }
    } file{path};
    return readWholeFile(file.path);
}

} // namespace tarno
