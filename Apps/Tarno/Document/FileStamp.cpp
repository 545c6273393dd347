/*
 * Takes a file's stamp from a single stat() call, which follows symbolic links, so a link is
 * stamped as the file it leads to.
 */
#include "Document/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

namespace tarno {

std::optional<FileStamp> FileStamp::of(const QString& path)
{
    struct stat status = {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileStamp{std::uint64_t(status.st_dev), std::uint64_t(status.st_ino), std::int64_t(status.st_size),
                     std::int64_t(status.st_mtim.tv_sec), std::int64_t(status.st_mtim.tv_nsec)};
}

} // namespace tarno
