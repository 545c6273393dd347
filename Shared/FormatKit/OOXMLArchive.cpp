#include "FormatKit/OOXMLArchive.h"

#include "FormatKit/FormatKitError.h"
#include "FormatKit/TempFile.h"

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarno {
namespace {

// A part larger than this is refused as damaged before it is extracted: no
// document part comes near it, and a hostile package can declare (or
// inflate to) any size.
constexpr zip_uint64_t maxPartSize = 512ull * 1024 * 1024;
// Extraction slice of readPart(); the vector grows by appending slices.
constexpr std::size_t readChunkSize = 16384;
// Up-front reservation cap, so that a declared size alone never commits
// much memory.
constexpr std::size_t maxReservation = 64ull * 1024 * 1024;

constexpr std::string_view relationshipsPart = "_rels/.rels";

struct ZipDiscard
{
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFileHandle = std::unique_ptr<zip_file_t, ZipFileClose>;

// Takes the descriptor over: libzip owns it once the archive opens, and it
// is closed here when opening fails. An empty file is no ZIP archive, even
// though libzip would treat it as an empty one.
ZipHandle openArchive(int fd)
{
    struct stat info
    {
    };
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) {
        close(fd);
        throw FormatKitError::invalidArchive();
    }
    int error = 0;
    zip_t* zip = zip_fdopen(fd, 0, &error);
    if (!zip) {
        close(fd);
        throw FormatKitError::invalidArchive();
    }
    return ZipHandle(zip);
}

// Parses "_rels/.rels" without namespace processing. A DOCTYPE stops the
// parse (package XML must not declare one, and no entity is ever loaded);
// whatever was collected before an error is kept.
class RelsParser
{
public:
    std::vector<OOXMLArchive::Relationship> parse(const Bytes& xml)
    {
        std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                            &XML_ParserFree);
        if (!parser)
            return {};
        m_parser = parser.get();
        XML_SetUserData(m_parser, this);
        XML_SetStartElementHandler(m_parser, &RelsParser::onStartElement);
        XML_SetStartDoctypeDeclHandler(m_parser, &RelsParser::onDoctype);
        // The outcome is deliberately ignored: a broken part yields what was
        // read before the break.
        XML_Parse(m_parser, reinterpret_cast<const char*>(xml.data()), static_cast<int>(xml.size()),
                  XML_TRUE);
        return std::move(m_relationships);
    }

private:
    static bool isRelationshipElement(std::string_view name)
    {
        constexpr std::string_view local = "Relationship";
        constexpr std::string_view prefixed = ":Relationship";
        return name == local ||
               (name.size() > prefixed.size() && name.substr(name.size() - prefixed.size()) == prefixed);
    }

    static void XMLCALL onStartElement(void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto* self = static_cast<RelsParser*>(userData);
        if (self->m_stopped || !isRelationshipElement(name))
            return;
        const char* id = nullptr;
        const char* type = nullptr;
        const char* target = nullptr;
        for (const XML_Char** attribute = attributes; *attribute; attribute += 2) {
            const std::string_view attributeName = attribute[0];
            if (attributeName == "Id")
                id = attribute[1];
            else if (attributeName == "Type")
                type = attribute[1];
            else if (attributeName == "Target")
                target = attribute[1];
        }
        if (id && type && target)
            self->m_relationships.push_back({id, type, target});
    }

    static void XMLCALL onDoctype(void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        auto* self = static_cast<RelsParser*>(userData);
        self->m_stopped = true;
        XML_StopParser(self->m_parser, XML_FALSE);
    }

    XML_Parser m_parser = nullptr;
    bool m_stopped = false;
    std::vector<OOXMLArchive::Relationship> m_relationships;
};

// Removes one item of a swept folder without following symbolic links: a
// link is unlinked itself, a folder is emptied through descriptors opened
// with O_NOFOLLOW, so a link planted inside never leads the sweep out of
// it. Items of other users are left alone. Failures are ignored.
void removeOwnItem(int parentFd, const char* name, uid_t owner)
{
    struct stat info
    {
    };
    if (fstatat(parentFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || info.st_uid != owner)
        return;
    if (!S_ISDIR(info.st_mode)) {
        unlinkat(parentFd, name, 0);
        return;
    }
    const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return;
    }
    std::vector<std::string> children;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view child = entry->d_name;
        if (child != "." && child != "..")
            children.emplace_back(child);
    }
    for (const auto& child : children)
        removeOwnItem(dirfd(dir), child.c_str(), owner);
    closedir(dir);
    unlinkat(parentFd, name, AT_REMOVEDIR);
}

// The age of an item is taken from its creation time. Where the file system
// records none, and where the modification time is older still (a copy
// whose times were restored), the modification time counts.
std::optional<std::chrono::system_clock::time_point> itemTime(int dirFd, const char* name, uid_t& owner)
{
    struct statx info
    {
    };
    if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BTIME | STATX_MTIME | STATX_UID,
              &info) != 0)
        return std::nullopt;
    if (!(info.stx_mask & STATX_UID))
        return std::nullopt;
    owner = info.stx_uid;
    const auto toTimePoint = [](const statx_timestamp& stamp) {
        return std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec)));
    };
    std::optional<std::chrono::system_clock::time_point> result;
    if (info.stx_mask & STATX_MTIME)
        result = toTimePoint(info.stx_mtime);
    if (info.stx_mask & STATX_BTIME) {
        const auto created = toTimePoint(info.stx_btime);
        if (!result || created < *result)
            result = created;
    }
    return result;
}

std::map<std::string, OOXMLArchive::Relationship> readRelationships(const OOXMLArchive& archive)
{
    std::map<std::string, OOXMLArchive::Relationship> result;
    Bytes xml;
    try {
        xml = archive.readPart(relationshipsPart);
    } catch (const FormatKitError&) {
        return result; // a package without readable relationships still opens
    }
    for (auto& relationship : RelsParser().parse(xml))
        result.insert_or_assign(relationship.id, std::move(relationship)); // last wins
    return result;
}

} // namespace

struct OOXMLArchive::Impl
{
    // Declared first, so that they outlive the archive reading them.
    std::shared_ptr<const Bytes> data;
    std::optional<TempFile> copy;
    ZipHandle zip;
    // libzip allows one thread per archive at a time; every call that
    // touches it after opening takes this.
    std::mutex lock;

    // The index of the entry named exactly `name`; nothing when there is none.
    std::optional<zip_uint64_t> locate(const std::string& name) const
    {
        // An embedded NUL would make libzip compare a shorter name.
        if (name.find('\0') != std::string::npos)
            return std::nullopt;
        const zip_int64_t index = zip_name_locate(zip.get(), name.c_str(), 0);
        if (index < 0)
            return std::nullopt;
        return static_cast<zip_uint64_t>(index);
    }
};

OOXMLArchive::OOXMLArchive(const std::filesystem::path& url) : m_impl(std::make_unique<Impl>())
{
    // O_NONBLOCK keeps a FIFO at the path from blocking the open; it has no
    // effect on the regular file that openArchive insists on.
    const int fd = open(url.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw FormatKitError::invalidArchive();
    m_impl->zip = openArchive(fd);
    m_relationships = readRelationships(*this);
}

OOXMLArchive::OOXMLArchive(const Bytes& data) : m_impl(std::make_unique<Impl>())
{
    // On failure the copy's destructor removes the file; otherwise it does
    // so once the archive has closed.
    TempFile& copy = m_impl->copy.emplace(TempFile::createExclusive());
    copy.write(data.data(), data.size());
    if (lseek(copy.fd(), 0, SEEK_SET) != 0)
        throw std::filesystem::filesystem_error("Cannot rewind the temporary package copy", copy.path(),
                                                std::error_code(errno, std::system_category()));
    m_impl->zip = openArchive(copy.duplicateDescriptor());
    m_tempPath = copy.path();
    m_relationships = readRelationships(*this);
}

OOXMLArchive::OOXMLArchive(std::shared_ptr<const Bytes> data) : m_impl(std::make_unique<Impl>())
{
    // No bytes are no ZIP archive, as with an empty file.
    if (!data || data->empty())
        throw FormatKitError::invalidArchive();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(data->data(), data->size(), 0, &error);
    zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!zip) {
        if (source)
            zip_source_free(source);
        throw FormatKitError::invalidArchive();
    }
    m_impl->data = std::move(data);
    m_impl->zip = ZipHandle(zip);
    m_relationships = readRelationships(*this);
}

OOXMLArchive::~OOXMLArchive()
{
    m_impl->zip.reset();
    m_impl->copy.reset();
}

struct OOXMLArchive::PartStream::State
{
    ZipFileHandle file;
};

OOXMLArchive::PartStream::PartStream(const OOXMLArchive& archive, std::string_view path)
    : m_archive(archive), m_state(std::make_unique<State>())
{
    const std::string name(path);
    const std::lock_guard guard(archive.m_impl->lock);
    const auto index = archive.m_impl->locate(name);
    if (!index)
        throw FormatKitError::fileNotFoundInArchive(name);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.m_impl->zip.get(), *index, 0, &stat) != 0)
        throw FormatKitError::invalidArchive();
    m_sizeKnown = (stat.valid & ZIP_STAT_SIZE) != 0;
    m_declaredSize = m_sizeKnown ? stat.size : maxPartSize;
    if (m_declaredSize > maxPartSize)
        throw FormatKitError::invalidArchive();
    m_state->file.reset(zip_fopen_index(archive.m_impl->zip.get(), *index, 0));
    if (!m_state->file)
        throw FormatKitError::invalidArchive();
}

OOXMLArchive::PartStream::~PartStream()
{
    const std::lock_guard guard(m_archive.m_impl->lock);
    m_state->file.reset();
}

std::size_t OOXMLArchive::PartStream::read(std::uint8_t* into, std::size_t capacity)
{
    if (m_failed)
        throw FormatKitError::invalidArchive();
    if (m_ended || capacity == 0)
        return 0; // libzip would say 0 for no capacity too, which is no end
    zip_int64_t count = 0;
    {
        const std::lock_guard guard(m_archive.m_impl->lock);
        count = zip_fread(m_state->file.get(), into, capacity);
    }
    // Read until libzip reports the end: the CRC is only checked after the
    // last byte, so stopping at the declared size would miss damage. More
    // bytes than declared are damage too (a crafted deflate stream).
    if (count < 0 || m_read + static_cast<zip_uint64_t>(count) > m_declaredSize ||
        (count == 0 && m_sizeKnown && m_read != m_declaredSize)) {
        m_failed = true;
        throw FormatKitError::invalidArchive();
    }
    m_read += static_cast<zip_uint64_t>(count);
    m_ended = count == 0;
    return static_cast<std::size_t>(count);
}

Bytes OOXMLArchive::readPart(std::string_view path) const
{
    PartStream stream(*this, path);
    Bytes result;
    result.reserve(static_cast<std::size_t>(std::min<zip_uint64_t>(stream.declaredSize(), maxReservation)));
    // Through a slice, so the vector never grows past the declared size.
    std::uint8_t chunk[readChunkSize];
    while (const std::size_t count = stream.read(chunk, sizeof chunk))
        result.insert(result.end(), chunk, chunk + count);
    return result;
}

std::optional<std::uint64_t> OOXMLArchive::declaredPartSize(std::string_view path) const
{
    const std::lock_guard guard(m_impl->lock);
    const auto index = m_impl->locate(std::string(path));
    if (!index)
        return std::nullopt;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_impl->zip.get(), *index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return maxPartSize;
    return stat.size;
}

bool OOXMLArchive::hasPart(std::string_view path) const
{
    const std::lock_guard guard(m_impl->lock);
    return m_impl->locate(std::string(path)).has_value();
}

std::vector<std::string> OOXMLArchive::listEntries() const
{
    const std::lock_guard guard(m_impl->lock);
    const zip_int64_t count = zip_get_num_entries(m_impl->zip.get(), 0);
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(std::max<zip_int64_t>(count, 0)));
    for (zip_int64_t index = 0; index < count; ++index) {
        if (const char* name = zip_get_name(m_impl->zip.get(), static_cast<zip_uint64_t>(index), 0))
            names.emplace_back(name);
    }
    return names;
}

Bytes OOXMLArchive::readImage(std::string_view target) const
{
    std::string path = "word/";
    path += target;
    return readPart(path);
}

void OOXMLArchive::cleanUpStaleTempFiles()
{
    std::error_code error;
    const auto directory = std::filesystem::temp_directory_path(error);
    if (!error)
        cleanUpStaleTempFiles(directory, 300.0);
}

void OOXMLArchive::cleanUpStaleTempFiles(const std::filesystem::path& directory, double maxAgeSeconds)
{
    const int dirFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        close(dirFd);
        return;
    }
    const auto cutOff =
        std::chrono::system_clock::now() - std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                               std::chrono::duration<double>(maxAgeSeconds));
    const uid_t me = geteuid();
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(TempFile::namePrefix))
            continue;
        uid_t owner = 0;
        const auto time = itemTime(dirfd(dir), entry->d_name, owner);
        if (time && owner == me && (*time < cutOff || TempFile::isAbandoned(dirfd(dir), entry->d_name)))
            stale.emplace_back(name);
    }
    // Removing while listing could make readdir skip or repeat entries.
    for (const auto& name : stale)
        removeOwnItem(dirfd(dir), name.c_str(), me);
    closedir(dir);
}

std::filesystem::path OOXMLArchive::newTempPath()
{
    return std::filesystem::temp_directory_path() / TempFile::newName();
}

} // namespace tarno
