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
//
// While the object lives, the file carries its owner's lock (flock), which
// the system drops with the last descriptor of the file, at the latest when
// the process ends however it ends. A sweep can so tell a copy in use, by
// this process or another one of the same user, from one whose owner is
// gone, without trusting a process id that may have been reused.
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
    // For writing; it stays this object's.
    int fd() const { return m_fd; }

    // Writes everything or throws std::filesystem::filesystem_error.
    void write(const void* data, std::size_t size);
    // Flushes the data to the disk; throws on failure (a full disk may only
    // show here).
    void sync();
    // A descriptor of the file (sharing the offset of fd()) that the caller
    // owns and closes; the file keeps its lock while either is open.
    int duplicateDescriptor() const;
    // Another writer replaced the file at path() by a new one (libzip
    // writes beside a file and renames over it): this object takes the new
    // file over, lock and all. Throws std::filesystem::filesystem_error.
    void takeOverReplacement();
    // The caller takes over the file: it is no longer removed, by this
    // object or by removeAllNow().
    std::filesystem::path keep();

    // Whether the entry `name` of the folder open as `folderFd` is a file
    // whose owner is gone: a regular file, not a link, that nobody holds
    // the lock of and that has not been written for a moment (the moment
    // between a file's creation and its lock, or a writer's rename and the
    // owner taking the new file over).
    static bool isAbandoned(int folderFd, const char* name);

    // Removes every temporary file of this process that is still there,
    // for a process about to end without running its destructors. Open
    // descriptors go on working. Safe on any thread.
    static void removeAllNow();

private:
    TempFile(std::filesystem::path path, int fd);

    std::filesystem::path m_path;
    int m_fd = -1;
};

} // namespace tarno
