#include "FormatKit/OOXMLArchiveWriter.h"

#include "FormatKit/FormatKitError.h"
#include "FormatKit/OOXMLArchive.h"
#include "FormatKit/TempFile.h"

#include <zip.h>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <thread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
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

// The level most programs use. Large parts are deflated in slices side by
// side, each slice primed with the text before it, so a long document costs
// about what storing it did.
constexpr int deflateLevel = 6;
constexpr std::size_t sliceSize = std::size_t(1) << 20;
constexpr std::size_t windowSize = 32768;

// A part deflated ahead of writing, with what the entry's header needs.
struct DeflatedPart
{
    Bytes data;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0; // reading position while libzip copies it
    zip_error_t error{};
};

// One slice as a raw deflate stream; every slice but the last ends on a
// byte boundary (a sync flush), so the slices join into one stream.
Bytes deflateSlice(std::span<const std::uint8_t> input, std::size_t begin, std::size_t end, bool last)
{
    z_stream stream{};
    if (deflateInit2(&stream, deflateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    if (begin > 0) {
        const std::size_t from = begin > windowSize ? begin - windowSize : 0;
        deflateSetDictionary(&stream, input.data() + from, static_cast<uInt>(begin - from));
    }
    Bytes out(deflateBound(&stream, end - begin) + 16);
    stream.next_in = const_cast<Bytef*>(input.data() + begin);
    stream.avail_in = static_cast<uInt>(end - begin);
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        const int result = deflate(&stream, flush);
        if (last ? result == Z_STREAM_END : (result == Z_OK && stream.avail_in == 0 && stream.avail_out > 0))
            break;
        if (result != Z_OK && result != Z_BUF_ERROR) {
            deflateEnd(&stream);
            throw std::runtime_error("Cannot compress a part of the package");
        }
        out.resize(out.size() + out.size() / 2 + 64);
    }
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Deflates every part that is to be deflated, slices of all of them side by
// side. A part that does not get smaller is left out (null) and stored.
std::vector<std::unique_ptr<DeflatedPart>> deflateParts(const std::vector<OOXMLArchiveWriter::Part>& parts,
                                                        const std::vector<bool>& stored)
{
    struct Slice
    {
        std::size_t part;
        std::size_t begin;
        std::size_t end;
        bool last;
        Bytes data;
        uLong crc = 0;
    };
    std::vector<Slice> slices;
    for (std::size_t part = 0; part < parts.size(); ++part) {
        const std::span<const std::uint8_t> data = parts[part].data();
        if (stored[part])
            continue;
        for (std::size_t begin = 0; begin == 0 || begin < data.size(); begin += sliceSize) {
            const std::size_t end = std::min(data.size(), begin + sliceSize);
            slices.push_back({part, begin, end, end == data.size(), {}});
        }
    }
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&] {
        for (std::size_t i = next++; i < slices.size(); i = next++) {
            Slice& slice = slices[i];
            const std::span<const std::uint8_t> input = parts[slice.part].data();
            try {
                slice.data = deflateSlice(input, slice.begin, slice.end, slice.last);
            } catch (...) {
                const std::lock_guard lock(failureLock);
                failure = std::current_exception();
            }
            slice.crc = crc32(0L, input.data() + slice.begin, static_cast<uInt>(slice.end - slice.begin));
        }
    };
    const std::size_t helpers =
        std::min<std::size_t>(slices.size(), std::max(1u, std::thread::hardware_concurrency())) - 1;
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < helpers; ++i) {
            try {
                threads.emplace_back(work);
            } catch (const std::system_error&) {
                break; // no more threads to be had: fewer hands do the work
            }
        }
        work();
    }
    if (failure)
        std::rethrow_exception(failure);

    std::vector<std::unique_ptr<DeflatedPart>> deflated(parts.size());
    for (Slice& slice : slices) {
        auto& part = deflated[slice.part];
        if (!part) {
            part = std::make_unique<DeflatedPart>();
            part->size = parts[slice.part].data().size();
            part->crc = static_cast<std::uint32_t>(crc32(0L, nullptr, 0));
            zip_error_init(&part->error);
        }
        part->data.insert(part->data.end(), slice.data.begin(), slice.data.end());
        part->crc = static_cast<std::uint32_t>(
            crc32_combine(part->crc, slice.crc, static_cast<z_off_t>(slice.end - slice.begin)));
    }
    for (auto& part : deflated) {
        if (part && part->data.size() >= part->size)
            part.reset();
    }
    return deflated;
}

// Hands libzip a part that is deflated already: the stat says so, and
// libzip copies the bytes as they are.
zip_int64_t deflatedSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto& part = *static_cast<DeflatedPart*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        part.offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const zip_uint64_t count = std::min<zip_uint64_t>(length, part.data.size() - part.offset);
        std::memcpy(data, part.data.data() + part.offset, count);
        part.offset += count;
        return static_cast<zip_int64_t>(count);
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
        stat->size = part.size;
        stat->comp_size = part.data.size();
        stat->comp_method = ZIP_CM_DEFLATE;
        stat->crc = part.crc;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&part.error, data, length);
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&part.error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// Pictures in these formats are compressed already; deflating them again
// costs time and gains nothing.
bool isCompressed(std::span<const std::uint8_t> data)
{
    const auto startsWith = [&data](std::string_view signature, std::size_t at = 0) {
        return data.size() >= at + signature.size() &&
               std::equal(signature.begin(), signature.end(), data.begin() + at,
                          [](char a, std::uint8_t b) { return std::uint8_t(a) == b; });
    };
    return data.empty() || startsWith("\x89PNG\r\n\x1A\n") || startsWith("\xFF\xD8\xFF") ||
           startsWith("GIF8") || (startsWith("RIFF") && startsWith("WEBP", 8));
}

void writeEntries(const std::filesystem::path& file, const std::vector<OOXMLArchiveWriter::Part>& parts)
{
    int openError = 0;
    std::unique_ptr<zip_t, ZipDiscard> zip(zip_open(file.c_str(), ZIP_TRUNCATE, &openError));
    if (!zip)
        throw FormatKitError::invalidArchive();
    std::vector<bool> stored;
    for (const auto& part : parts)
        stored.push_back(part.path == "mimetype" || isCompressed(part.data()));
    // The deflated copies live until zip_close has written them.
    const auto deflated = deflateParts(parts, stored);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& path = parts[i].path;
        const std::span<const std::uint8_t> data = parts[i].data();
        if (path.find('\0') != std::string::npos)
            throw std::runtime_error("Cannot add a part whose name holds a NUL character to the package");
        const bool store = !deflated[i];
        // The source only points at the data, which outlives zip_close.
        zip_source_t* source = store ? zip_source_buffer(zip.get(), data.data(), data.size(), 0)
                                     : zip_source_function(zip.get(), deflatedSource, deflated[i].get());
        if (!source)
            throw zipError("Cannot add \"" + path + "\" to the package", zip_get_error(zip.get()));
        const zip_int64_t index = zip_file_add(zip.get(), path.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            throw zipError("Cannot add \"" + path + "\" to the package", zip_get_error(zip.get()));
        }
        const auto [dosTime, dosDate] = dosTimeNow();
        const auto entry = static_cast<zip_uint64_t>(index);
        if ((store && zip_set_file_compression(zip.get(), entry, ZIP_CM_STORE, 0) != 0) ||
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

// Writes the whole package into a new temporary file in `folder`.
TempFile assemble(const std::filesystem::path& folder, const std::vector<OOXMLArchiveWriter::Part>& parts,
                  unsigned permissions, bool durable)
{
    std::optional<TempFile> staging;
    try {
        staging.emplace(TempFile::createExclusive(folder, permissions));
    } catch (const std::filesystem::filesystem_error&) {
        throw FormatKitError::invalidArchive(); // the location is not writable
    }
    if (parts.empty()) {
        staging->write(emptyArchive, sizeof emptyArchive);
        if (durable)
            staging->sync();
    } else {
        writeEntries(staging->path(), parts);
        staging->takeOverReplacement();
        if (durable)
            syncFile(staging->path());
    }
    return std::move(*staging);
}

// Writes the whole package under a temporary name in the target's folder
// and renames it into place, so a failed write leaves neither a truncated
// package nor a changed target.
void writePackage(const std::filesystem::path& url, const std::vector<OOXMLArchiveWriter::Part>& parts,
                  unsigned permissions, bool durable)
{
    std::error_code error;
    if (url.empty() ||
        std::filesystem::symlink_status(url, error).type() != std::filesystem::file_type::not_found)
        throw FormatKitError::invalidArchive();
    TempFile staging = assemble(url.has_parent_path() ? url.parent_path() : std::filesystem::path("."), parts,
                                permissions, durable);
    moveIntoPlace(staging.path(), url);
    staging.keep();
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
    m_parts.push_back(Part{std::move(path), std::move(data), {}});
}

void OOXMLArchiveWriter::addXMLPart(std::string path, std::string_view xml)
{
    std::string text;
    text.reserve(xmlDeclaration.size() + xml.size());
    text += xmlDeclaration;
    text += xml;
    m_parts.push_back(Part{std::move(path), {}, std::move(text)});
}

void OOXMLArchiveWriter::addXMLPart(std::string path, std::string&& xml)
{
    // Moved along inside its own buffer, which has room to spare more often
    // than not.
    xml.insert(0, xmlDeclaration);
    m_parts.push_back(Part{std::move(path), {}, std::move(xml)});
}

std::vector<std::pair<std::string, Bytes>> OOXMLArchiveWriter::parts() const
{
    std::vector<std::pair<std::string, Bytes>> copies;
    for (const Part& part : m_parts) {
        const auto data = part.data();
        copies.emplace_back(part.path, Bytes(data.begin(), data.end()));
    }
    return copies;
}

void OOXMLArchiveWriter::write(const std::filesystem::path& url) const
{
    writePackage(url, m_parts, 0666, true);
}

Bytes OOXMLArchiveWriter::writeToData() const
{
    // The package is the user's document in a shared folder: private mode.
    // The file goes with `package`; a failed write has cleaned up after
    // itself.
    const TempFile package = assemble(std::filesystem::temp_directory_path(), m_parts, 0600, false);
    return readWholeFile(package.path());
}

} // namespace tarno
