#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tarno {

// A package file of our own in a shared folder: created exclusively (never
// opening an existing file or following a planted link) under a fresh
// "tarno-ooxml-<uuid>.zip" name, and removed again when the object goes
// unless keep() hands the path over to a new owner.
class TempFile
{
public:
    // Every temporary package file starts with this; the launch sweep
    // matches nothing else.
    static constexpr std::string_view namePrefix = "tarno-ooxml-";

    // "tarno-ooxml-" + a random (version 4) UUID + ".zip".
    static std::string newName();

    // Throws std::filesystem::filesystem_error when the file cannot be made.
    // `permissions` is filtered by the umask as usual.
    static TempFile createExclusive(const std::filesystem::path& directory, unsigned permissions = 0600);
    static TempFile createExclusive();

    TempFile(TempFile&& other) noexcept;
    TempFile& operator=(TempFile&&) = delete;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();

    const std::filesystem::path& path() const { return m_path; }
    int fd() const { return m_fd; }

    // Writes everything or throws std::filesystem::filesystem_error.
    void write(const void* data, std::size_t size);
    // Flushes the data to the disk, then closes the descriptor; throws on
    // failure (a full disk may only show here).
    void syncAndClose();
    // The caller takes over the descriptor (the file is still removed).
    int releaseDescriptor();
    // The caller takes over the file: it is no longer removed.
    std::filesystem::path keep();

private:
    TempFile(std::filesystem::path path, int fd);

    std::filesystem::path m_path;
    int m_fd = -1;
};

} // namespace tarno
