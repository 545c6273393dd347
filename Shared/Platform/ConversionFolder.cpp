#include "Platform/ConversionFolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarno {

namespace {

// A folder is made, then locked: one younger than this may be between the
// two. A leftover is older by the time anyone looks.
constexpr std::chrono::seconds settlingTime{2};
// The environment of a process is read up to this size; a suite's is a few
// kilobytes.
constexpr qint64 environmentLimit = 1 << 20;
// Ending a process can make its parent start another: a few rounds find
// those too.
constexpr int endingRounds = 5;

// The processes of this user, other than this one, whose environment holds
// exactly `variable`.
std::vector<pid_t> processesWith(const QByteArray& variable)
{
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return found;
    const uid_t me = ::geteuid();
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (!end || *end != '\0' || pid <= 0 || pid == self)
            continue;
        struct stat info
        {
        };
        if (::fstatat(::dirfd(proc), entry->d_name, &info, 0) != 0 || info.st_uid != me)
            continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!environment.open(QIODevice::ReadOnly))
            continue;
        const QByteArray values = environment.read(environmentLimit);
        if (values.split('\0').contains(variable))
            found.push_back(pid_t(pid));
    }
    ::closedir(proc);
    return found;
}

// Kills what still works in `folder`: the office suite's processes and
// whatever they started, which all inherited its TMPDIR.
void endProcessesIn(const QString& folder)
{
    const QByteArray variable = "TMPDIR=" + QFile::encodeName(QDir(folder).filePath(QStringLiteral("tmp")));
    for (int round = 0; round < endingRounds; ++round) {
        const std::vector<pid_t> working = processesWith(variable);
        if (working.empty())
            return;
        for (const pid_t pid : working)
            ::kill(pid, SIGKILL);
    }
}

bool settled(const struct stat& info)
{
    const auto changed =
        std::chrono::system_clock::from_time_t(std::max(info.st_mtim.tv_sec, info.st_ctim.tv_sec));
    return changed < std::chrono::system_clock::now() - settlingTime;
}

} // namespace

ConversionFolder::ConversionFolder()
    : m_folder(QDir(QDir::tempPath()).filePath(QLatin1String(namePrefix) + QStringLiteral("XXXXXX")))
{
    if (!m_folder.isValid())
        return;
    QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Kept by this process alone: the suite started later does not inherit
    // it, so the lock goes with this process and never outlives it in the
    // suite.
    m_lock = ::open(QFile::encodeName(m_folder.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_lock >= 0)
        ::flock(m_lock, LOCK_EX | LOCK_NB);
}

ConversionFolder::~ConversionFolder()
{
    // Removed while still locked: a sweep never takes a folder that is
    // still being emptied for one that was left.
    m_folder.remove();
    if (m_lock >= 0)
        ::close(m_lock);
}

void ConversionFolder::removeAbandoned()
{
    removeAbandoned(QDir::tempPath());
}

void ConversionFolder::removeAbandoned(const QString& directory)
{
    const QByteArray encoded = QFile::encodeName(directory);
    const int directoryFd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd < 0)
        return;
    DIR* listing = ::fdopendir(directoryFd);
    if (!listing) {
        ::close(directoryFd);
        return;
    }
    const uid_t me = ::geteuid();
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        if (std::string_view(entry->d_name).starts_with(namePrefix))
            names.emplace_back(entry->d_name);
    }
    for (const std::string& name : names) {
        // Never a link: only a folder of this user's, opened as itself.
        const int fd =
            ::openat(::dirfd(listing), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info
        {
        };
        // Locked here while it is emptied, so that two launches at once do
        // not both take it.
        if (::fstat(fd, &info) == 0 && info.st_uid == me && S_ISDIR(info.st_mode) && settled(info) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            const QString folder = QDir(directory).filePath(QFile::decodeName(name.c_str()));
            endProcessesIn(folder);
            std::error_code ignored;
            // remove_all removes links themselves, never what they point at.
            std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(folder).toStdString()),
                                        ignored);
        }
        ::close(fd);
    }
    ::closedir(listing);
}

} // namespace tarno
