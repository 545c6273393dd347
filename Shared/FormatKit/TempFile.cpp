/*
 * Creates randomly named files, locks each one and unlinks it when its object dies, unless keep()
 * gave the path away. The paths sit in one registry for the whole process, guarded by a mutex:
 * createExclusive() enrols, keep() and the destructor withdraw, removeAllNow() unlinks what is
 * still listed. The usual course is create, write(), sync(), then keep() or destruction, with
 * takeOverReplacement() in between when another writer has renamed a new file over the path.
 */
#include "FormatKit/TempFile.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <random>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarno {
namespace {

// A name clash needs a repeated random UUID; a few retries cover a name
// taken on purpose by someone else.
constexpr int maxCreateAttempts = 16;
// A file written this recently may still be on its way to its owner's lock
// (just created, or just renamed into place by libzip): it is never taken
// for abandoned. A leftover is older than that by the time anyone looks.
constexpr std::chrono::seconds settlingTime{2};

// The paths of this process's temporary files, for removeAllNow().
struct Registry
{
    std::mutex lock;
    std::set<std::filesystem::path> paths;
};

Registry& registry()
{
    static Registry shared;
    return shared;
}

void enrol(const std::filesystem::path& path)
{
    const std::lock_guard guard(registry().lock);
    registry().paths.insert(path);
}

void withdraw(const std::filesystem::path& path)
{
    const std::lock_guard guard(registry().lock);
    registry().paths.erase(path);
}

std::filesystem::filesystem_error fileError(const char* what, const std::filesystem::path& path, int error)
{
    return std::filesystem::filesystem_error(what, path, std::error_code(error, std::system_category()));
}

std::string newUUID()
{
    std::random_device device;
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t word = device();
        for (std::size_t j = 0; j < 4; ++j)
            bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
    }
    // The masks keep the random bits and set the fixed ones: 0xAB becomes 0x4B here, and 0xFF
    // becomes 0xBF in byte 8.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += hex[bytes[i] >> 4];
        text += hex[bytes[i] & 0x0F];
    }
    return text;
}

} // namespace

std::string TempFile::newName()
{
    std::string name(namePrefix);
    name += newUUID();
    name += ".zip";
    return name;
}

TempFile TempFile::createExclusive(const std::filesystem::path& directory, unsigned permissions)
{
    int lastError = EEXIST;
    for (int attempt = 0; attempt < maxCreateAttempts; ++attempt) {
        auto path = directory / newName();
        // O_EXCL makes a taken name fail with EEXIST, even a dangling link. O_CLOEXEC keeps the
        // descriptor, and the lock that lives with it, out of programs this process starts.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              static_cast<mode_t>(permissions));
        if (fd >= 0) {
            // A new file nobody else has open: the lock is free.
            ::flock(fd, LOCK_EX | LOCK_NB);
            enrol(path);
            return TempFile(std::move(path), fd);
        }
        lastError = errno;
        // Only a name clash is worth another name; a missing folder or a refused permission would
        // fail the same way again.
        if (lastError != EEXIST)
            throw fileError("Cannot create a temporary package file", path, lastError);
    }
    throw fileError("Cannot create a temporary package file", directory, lastError);
}

TempFile TempFile::createExclusive()
{
    return createExclusive(std::filesystem::temp_directory_path());
}

TempFile::TempFile(std::filesystem::path path, int fd) : m_path(std::move(path)), m_fd(fd) {}

TempFile::TempFile(TempFile&& other) noexcept : m_path(std::move(other.m_path)), m_fd(other.m_fd)
{
    // A moved-from path may hold anything, so it is cleared: the empty path and -1 stop the
    // source's destructor from removing or closing what this object now owns.
    other.m_path.clear();
    other.m_fd = -1;
}

TempFile::~TempFile()
{
    // The name goes before the descriptor is closed, so that a sweep does not meet the file
    // unlocked. After keep() the path is empty and only the closing is left.
    if (!m_path.empty()) {
        withdraw(m_path);
        ::unlink(m_path.c_str()); // nothing more to do if it fails: the sweep takes it later
    }
    if (m_fd >= 0)
        ::close(m_fd);
}

void TempFile::write(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        // A write may take just a part: of 100 bytes it may accept 60, and the next round offers
        // the other 40.
        const ssize_t written = ::write(m_fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw fileError("Cannot write the temporary package file", m_path, errno);
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

void TempFile::sync()
{
    if (::fsync(m_fd) != 0)
        throw fileError("Cannot write the temporary package file", m_path, errno);
}

int TempFile::duplicateDescriptor() const
{
    const int fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        throw fileError("Cannot open the temporary package file", m_path, errno);
    return fd;
}

void TempFile::takeOverReplacement()
{
    // Opened before the old descriptor is closed, so a failure here leaves the object as it was.
    // The new descriptor is read-only: all writing has to be done by now.
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw fileError("Cannot open the temporary package file", m_path, errno);
    ::flock(fd, LOCK_EX | LOCK_NB);
    ::close(m_fd);
    m_fd = fd;
}

std::filesystem::path TempFile::keep()
{
    // The descriptor stays open, with its lock, until the object is destroyed.
    withdraw(m_path);
    auto path = std::move(m_path);
    m_path.clear();
    return path;
}

bool TempFile::isAbandoned(int folderFd, const char* name)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO of that name. What cannot be opened counts
    // as not abandoned.
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info
    {
    };
    const auto settled = std::chrono::system_clock::now() - settlingTime;
    // The lock is tried last, so a file written too recently is not locked even for a moment.
    // flock tells separate opens apart within one process too, so this process's own locked files
    // fail the test; closing drops a lock won here.
    const bool abandoned = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                           std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec) < settled &&
                           ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return abandoned;
}

void TempFile::removeAllNow()
{
    const std::lock_guard guard(registry().lock);
    for (const std::filesystem::path& path : registry().paths)
        ::unlink(path.c_str());
    registry().paths.clear();
}

} // namespace tarno
