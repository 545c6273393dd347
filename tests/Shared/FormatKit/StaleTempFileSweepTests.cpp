#include "FormatKit/OOXMLArchive.h"
#include "FormatKit/TempFile.h"
#include "PackageBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarno {
namespace {

namespace fs = std::filesystem;
using fixture::ScopedTempDirectory;

// Moves an item's modification time into the past without following a
// link. Where the file system records a creation time the sweep cannot be
// fooled into keeping the item by it, since the older of the two counts.
void makeOlder(const fs::path& path, int seconds)
{
    timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void touch(const fs::path& path)
{
    fixture::writeFile(path, fixture::toBytes("x"));
}

TEST(StaleTempFileSweepTest, RemovesOnlyOwnPrefixedItemsOlderThanTheCutOff)
{
    ScopedTempDirectory folder;
    const auto dir = folder.path() / "swept";
    const auto outside = folder.path() / "outside"; // holds what links point at
    fs::create_directory(dir);
    fs::create_directory(outside);

    touch(dir / "tarno-ooxml-old.zip");
    makeOlder(dir / "tarno-ooxml-old.zip", 301);
    // Young copies in use by this process.
    TempFile young = TempFile::createExclusive(dir);
    young.write("x", 1);
    makeOlder(young.path(), 299);
    const TempFile created = TempFile::createExclusive(dir);
    touch(dir / "tarno-ooxml-without-ending");
    makeOlder(dir / "tarno-ooxml-without-ending", 301);
    touch(dir / "unrelated-old.zip");
    makeOlder(dir / "unrelated-old.zip", 100000);
    touch(dir / "tarno-ooxmlold.zip");
    makeOlder(dir / "tarno-ooxmlold.zip", 100000);

    // An old folder goes with its contents, but a link inside it does not
    // take the sweep outside.
    touch(outside / "target-in-folder");
    fs::create_directories(dir / "tarno-ooxml-folder" / "nested");
    touch(dir / "tarno-ooxml-folder" / "nested" / "file");
    fs::create_symlink(outside, dir / "tarno-ooxml-folder" / "link-to-outside");
    makeOlder(dir / "tarno-ooxml-folder", 301);

    // An old link is removed itself; what it points at stays.
    touch(outside / "target-of-link");
    makeOlder(outside / "target-of-link", 100000);
    fs::create_symlink(outside / "target-of-link", dir / "tarno-ooxml-link");
    makeOlder(dir / "tarno-ooxml-link", 301);
    fs::create_directory_symlink(outside, dir / "tarno-ooxml-dirlink");
    makeOlder(dir / "tarno-ooxml-dirlink", 301);

    OOXMLArchive::cleanUpStaleTempFiles(dir, 300);

    std::vector<std::string> kept{young.path().filename().string(), created.path().filename().string(),
                                  "tarno-ooxmlold.zip", "unrelated-old.zip"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(namesIn(dir), kept);
    EXPECT_EQ(namesIn(outside), (std::vector<std::string>{"target-in-folder", "target-of-link"}));
}

TEST(StaleTempFileSweepTest, LeavesItemsOfOtherUsers)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    ScopedTempDirectory folder;
    const auto path = folder.path() / "tarno-ooxml-foreign.zip";
    touch(path);
    ASSERT_EQ(lchown(path.c_str(), 65534, 65534), 0);
    makeOlder(path, 1000);
    OOXMLArchive::cleanUpStaleTempFiles(folder.path(), 300);
    EXPECT_TRUE(fs::exists(path));
}

TEST(StaleTempFileSweepTest, LaunchSweepWorksInTheTemporaryDirectoryAndSparesOpenCopies)
{
    ScopedTempDirectory folder;
    const OOXMLArchive open(fixture::makePackage({{"word/document.xml", "<w:document/>"}}));
    touch(folder.path() / "tarno-ooxml-leftover.zip");
    makeOlder(folder.path() / "tarno-ooxml-leftover.zip", 3600);

    OOXMLArchive::cleanUpStaleTempFiles();

    EXPECT_EQ(folder.names(), (std::vector<std::string>{open.tempPath().filename().string()}));
    EXPECT_EQ(fixture::toString(open.readPart("word/document.xml")), "<w:document/>");
}

// A copy whose process ended without removing it (killed, say) goes at the
// next sweep, however young; one whose owner still runs, this process or
// another, stays.
TEST(StaleTempFileSweepTest, RemovesAtOnceTheCopiesWhoseOwnerIsGone)
{
    ScopedTempDirectory folder;
    // Another process holds a copy, writes to the pipe once it is there, and
    // waits to be killed.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        TempFile held = TempFile::createExclusive(folder.path());
        held.write("PK", 2);
        [[maybe_unused]] const ssize_t written = ::write(ready[1], "1", 1);
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    const std::vector<std::string> othersCopy = folder.names();
    ASSERT_EQ(othersCopy.size(), 1u);
    TempFile mine = TempFile::createExclusive(folder.path());
    mine.write("PK", 2);
    // Not written for a while: the settling moment after a write is past.
    for (const std::string& name : folder.names())
        makeOlder(folder.path() / name, 10);
    // Empty, written just now: on its way to its owner's lock.
    fixture::writeFile(folder.path() / "tarno-ooxml-coming.zip", {});

    OOXMLArchive::cleanUpStaleTempFiles(folder.path(), 300);
    std::vector<std::string> all{othersCopy.front(), mine.path().filename().string(),
                                 "tarno-ooxml-coming.zip"};
    std::sort(all.begin(), all.end());
    EXPECT_EQ(folder.names(), all);

    ::kill(other, SIGKILL);
    ASSERT_EQ(waitpid(other, nullptr, 0), other);
    OOXMLArchive::cleanUpStaleTempFiles(folder.path(), 300);
    std::vector<std::string> left{mine.path().filename().string(), "tarno-ooxml-coming.zip"};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(folder.names(), left);
    ::close(ready[0]);
    ::close(ready[1]);
}

// A process that ends without its destructors takes its copies away first.
TEST(StaleTempFileSweepTest, RemoveAllNowTakesEveryCopyOfThisProcess)
{
    ScopedTempDirectory folder;
    const OOXMLArchive open(fixture::makePackage({{"word/document.xml", "<w:document/>"}}));
    const TempFile copy = TempFile::createExclusive();
    TempFile handedOver = TempFile::createExclusive();
    const fs::path kept = handedOver.keep();

    TempFile::removeAllNow();

    EXPECT_EQ(folder.names(), (std::vector<std::string>{kept.filename().string()}));
    // The open archive goes on reading its copy.
    EXPECT_EQ(fixture::toString(open.readPart("word/document.xml")), "<w:document/>");
    fs::remove(kept);
}

TEST(StaleTempFileSweepTest, MissingFolderIsIgnored)
{
    ScopedTempDirectory folder;
    EXPECT_NO_THROW(OOXMLArchive::cleanUpStaleTempFiles(folder.path() / "absent", 300));
}

} // namespace
} // namespace tarno
