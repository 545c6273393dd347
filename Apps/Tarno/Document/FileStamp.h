#pragma once

// What a file on disk was when a document was opened from it or last saved
// to it: enough to tell that another program has written it since, without
// reading it again. Writing in place changes its time of modification (and
// mostly its size); replacing it, as atomic saves do, changes its inode.

#include <QString>

#include <cstdint>
#include <optional>

namespace tarno {

struct FileStamp
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    // The stamp of the file at `path` as it is now; none when there is no
    // such file (or it cannot be looked at).
    static std::optional<FileStamp> of(const QString& path);

    bool operator==(const FileStamp&) const = default;
};

} // namespace tarno
