#include "FormatKit/TempFile.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace tarno {
namespace {

// A name clash needs a repeated random UUID; a few retries cover a name
// taken on purpose by someone else.
constexpr int maxCreateAttempts = 16;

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
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              static_cast<mode_t>(permissions));
        if (fd >= 0)
            return TempFile(std::move(path), fd);
        lastError = errno;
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
    other.m_path.clear();
    other.m_fd = -1;
}

TempFile::~TempFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_path.empty())
        ::unlink(m_path.c_str()); // nothing more to do if it fails: the sweep takes it later
}

void TempFile::write(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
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

void TempFile::syncAndClose()
{
    const int fd = m_fd;
    m_fd = -1;
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        throw fileError("Cannot write the temporary package file", m_path, error);
    }
    if (::close(fd) != 0)
        throw fileError("Cannot write the temporary package file", m_path, errno);
}

int TempFile::releaseDescriptor()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

std::filesystem::path TempFile::keep()
{
    auto path = std::move(m_path);
    m_path.clear();
    return path;
}

} // namespace tarno
