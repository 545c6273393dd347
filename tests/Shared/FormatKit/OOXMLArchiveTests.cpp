/*
 * Checks reading of ZIP based packages, mostly built in memory, through whole-part reads, streamed
 * reads, relationships and the entry list. An archive can come from a path, from bytes copied to a
 * temporary file, or from shared bytes read in place, and several tests run the last two side by
 * side to hold them to the same results. Tests that look for leftover files first create a scoped
 * temporary directory, because the copies are made there. Failures are caught by one helper, which
 * hands the error back so that its kind and message can be compared.
 */
#include "FormatKit/FormatKitError.h"
#include "FormatKit/OOXMLArchive.h"
#include "PackageBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <thread>

#include <sys/stat.h>

namespace tarno {
namespace {

using fixture::makeDeflatedPackage;
using fixture::makePackage;
using fixture::packageFiles;
using fixture::ScopedTempDirectory;
using fixture::toBytes;
using fixture::toString;

constexpr std::string_view documentXml = "<w:document/>";

// Runs the call and returns a copy of the error it throws. If nothing is thrown, the test is
// marked as failed but goes on with an error of a kind that no test here expects. Exceptions of
// other types pass through to the test framework.
template <typename Call> FormatKitError catchFormatKitError(Call&& call)
{
    try {
        call();
    } catch (const FormatKitError& error) {
        return error;
    }
    ADD_FAILURE() << "no FormatKitError thrown";
    return FormatKitError::xmlParsingFailed("none");
}

// Bytes open two ways: copied to a temporary file, or read where they are.
std::unique_ptr<OOXMLArchive> openBytes(const Bytes& bytes, bool shared)
{
    // The shared pointer picks the constructor that reads in place, the plain bytes the one that
    // writes a temporary file. The shared variant gets its own copy of the bytes, so later changes
    // to the caller's vector do not reach it.
    return shared ? std::make_unique<OOXMLArchive>(std::make_shared<const Bytes>(bytes))
                  : std::make_unique<OOXMLArchive>(bytes);
}

// An entry read through a stream `piece` bytes at a time.
Bytes readInPieces(const OOXMLArchive& archive, std::string_view path, std::size_t piece)
{
    OOXMLArchive::PartStream stream(archive, path);
    Bytes result;
    std::vector<std::uint8_t> buffer(piece);
    // A count of zero ends the loop. A read may return less than was asked for, so only the first
    // `count` bytes of the buffer are appended; the rest may be left over from an earlier round.
    while (const std::size_t count = stream.read(buffer.data(), piece))
        result.insert(result.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
    return result;
}

TEST(OOXMLArchiveTest, OpensFileInPlaceAndListsEntriesInArchiveOrder)
{
    ScopedTempDirectory folder;
    const auto file = folder.path() / "in-place.docx";
    fixture::writeFile(file, makePackage({{"word/document.xml", std::string(documentXml)},
                                          {"[Content_Types].xml", "<Types/>"},
                                          {"docProps/core.xml", "<core/>"},
                                          {"a/first.xml", "<a/>"}}));

    const OOXMLArchive archive(file);
    // Opened from a path, the archive reads that file itself and has no temporary copy to report.
    EXPECT_TRUE(archive.tempPath().empty());
    EXPECT_EQ(archive.listEntries(), (std::vector<std::string>{"word/document.xml", "[Content_Types].xml",
                                                               "docProps/core.xml", "a/first.xml"}));
    EXPECT_EQ(toString(archive.readPart("word/document.xml")), documentXml);
    EXPECT_TRUE(archive.hasPart("docProps/core.xml"));
    EXPECT_FALSE(archive.hasPart("docProps/core"));
    // Part names in a package carry no leading slash, and none is stripped from the name asked
    // for.
    EXPECT_FALSE(archive.hasPart("/word/document.xml"));
    EXPECT_TRUE(archive.relationships().empty());
}

TEST(OOXMLArchiveTest, RelationshipsOfThePackage)
{
    constexpr std::string_view ns =
        R"( xmlns="http://schemas.openxmlformats.org/package/2006/relationships")";
    struct Case
    {
        const char* name;
        std::optional<std::string> rels;                                     // absent: no "_rels/.rels" part
        std::map<std::string, std::pair<std::string, std::string>> expected; // id -> type, target
    };
    const std::vector<Case> cases = {
        {"no relationships part", std::nullopt, {}},
        {"two relationships",
         "<Relationships" + std::string(ns) +
             "><Relationship Id=\"rId1\" Type=\"t/doc\" Target=\"word/document.xml\"/>"
             "<Relationship Id=\"rId2\" Type=\"t/core\" Target=\"docProps/core.xml\" TargetMode=\"x\"/>"
             "</Relationships>",
         {{"rId1", {"t/doc", "word/document.xml"}}, {"rId2", {"t/core", "docProps/core.xml"}}}},
        {"duplicate id: last wins",
         "<Relationships><Relationship Id=\"rId1\" Type=\"a\" Target=\"first\"/>"
         "<Relationship Id=\"rId1\" Type=\"b\" Target=\"second\"/></Relationships>",
         {{"rId1", {"b", "second"}}}},
        {"prefixed element names count, near misses do not",
         "<pr:Relationships xmlns:pr=\"urn:x\"><pr:Relationship Id=\"p\" Type=\"t\" Target=\"x\"/>"
         "<MyRelationship Id=\"m\" Type=\"t\" Target=\"x\"/><Relationships Id=\"r\" Type=\"t\" Target=\"x\"/>"
         "<Relationship2 Id=\"n\" Type=\"t\" Target=\"x\"/></pr:Relationships>",
         {{"p", {"t", "x"}}}},
        {"missing attributes skip the element",
         "<Relationships><Relationship Id=\"noTarget\" Type=\"t\"/><Relationship Type=\"t\" Target=\"x\"/>"
         "<Relationship Id=\"noType\" Target=\"x\"/><Relationship r:Id=\"pre\" Type=\"t\" Target=\"x\"/>"
         "<Relationship Id=\"ok\" Type=\"\" Target=\"\"/></Relationships>",
         {{"ok", {"", ""}}}},
        {"XML error after the first relationship keeps it",
         "<Relationships><Relationship Id=\"rId1\" Type=\"t\" Target=\"kept\"/>"
         "<Relationship Id=\"rId2\" Type=broken Target=\"lost\"/>"
         "<Relationship Id=\"rId3\" Type=\"t\" Target=\"after\"/></Relationships>",
         {{"rId1", {"t", "kept"}}}},
        {"DOCTYPE is refused and no entity is expanded",
         "<!DOCTYPE r [<!ENTITY e \"expanded\">]><Relationships>"
         "<Relationship Id=\"rId1\" Type=\"t\" Target=\"&e;\"/></Relationships>",
         {}},
        {"not XML at all", "\x89PNG garbage", {}},
        {"attribute values as written (entities decoded, no resolution)",
         "<Relationships><Relationship Id=\"rId9\" Type=\"t\" "
         "Target=\"../media/a&amp;b.png\"/></Relationships>",
         {{"rId9", {"t", "../media/a&b.png"}}}},
    };
    // Each case builds its own package, with the relationships part left out when the case has
    // none. The parsed map is copied into pairs of strings, so that one comparison finds missing,
    // extra and wrong entries alike.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::vector<fixture::PackageEntry> entries = {{"word/document.xml", std::string(documentXml)}};
        if (testCase.rels)
            entries.push_back({"_rels/.rels", *testCase.rels});
        const OOXMLArchive archive(makePackage(entries));
        std::map<std::string, std::pair<std::string, std::string>> actual;
        for (const auto& [id, relationship] : archive.relationships()) {
            // The map key must repeat the id stored in the value, or a look-up by id would return
            // a relationship that names another one.
            EXPECT_EQ(id, relationship.id);
            actual[id] = {relationship.type, relationship.target};
        }
        EXPECT_EQ(actual, testCase.expected);
        // Broken relationships do not make the package unusable: opening it and asking for them
        // throws nothing, and the other parts can still be read.
        EXPECT_EQ(toString(archive.readPart("word/document.xml")), documentXml);
    }
}

TEST(OOXMLArchiveTest, PartLookUpIsExactAndCaseSensitive)
{
    const OOXMLArchive archive(
        makePackage({{"word/document.xml", std::string(documentXml)}, {"word/media/image1.png", "PNGDATA"}}));
    // The string of 19 holds the 17 characters of the real name, a NUL and an "x". A look-up that
    // went through a C string would stop at the NUL and wrongly find the part.
    for (const std::string& path : std::vector<std::string>{
             "Word/document.xml", "word/Document.xml", "word/document.xml ", "/word/document.xml",
             "word\\document.xml", "word/document.xm", std::string("word/document.xml\0x", 19), ""}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(archive.hasPart(path));
        const auto error = catchFormatKitError([&] { archive.readPart(path); });
        EXPECT_EQ(error.kind(), FormatKitError::Kind::fileNotFoundInArchive);
        EXPECT_EQ(error.detail(), path);
        // Both sides are C strings, so for the path with the NUL this compares the message only up
        // to it. The check of detail() above covers the path in full.
        EXPECT_STREQ(error.what(), ("File not found in archive: " + path).c_str());
    }

    // Image paths are taken relative to "word/": "media/image1.png" reads "word/media/image1.png",
    // and the error for a missing image names that full path.
    EXPECT_EQ(toString(archive.readImage("media/image1.png")), "PNGDATA");
    const auto error = catchFormatKitError([&] { archive.readImage("media/missing.png"); });
    EXPECT_EQ(std::string(error.what()), "File not found in archive: word/media/missing.png");
}

TEST(OOXMLArchiveTest, ReadsZeroLengthDeflatedAndMultiChunkEntries)
{
    // 3 * 16384 + 123 is 49275 bytes, so a reader that works in blocks of 16384 has to handle a
    // short last one. Random bytes hardly compress, and the fixed seed makes them the same on each
    // run.
    std::string large(3 * 16384 + 123, '\0');
    std::mt19937 random(7);
    for (auto& c : large)
        c = static_cast<char>(random());
    // The opposite extreme: a long run of one character deflates to very little, so a small input
    // has to yield many output blocks.
    const std::string repetitive(200000, 'x');
    for (const auto& package :
         {makePackage({{"empty", ""}, {"large.bin", large}, {"text.xml", repetitive}}),
          makeDeflatedPackage({{"empty", ""}, {"large.bin", large}, {"text.xml", repetitive}})}) {
        for (const bool shared : {false, true}) {
            const auto archive = openBytes(package, shared);
            EXPECT_TRUE(archive->readPart("empty").empty());
            EXPECT_EQ(toString(archive->readPart("large.bin")), large);
            EXPECT_EQ(toString(archive->readPart("text.xml")), repetitive);
            // One byte at a time, a size that does not divide the data evenly, and 49152 bytes,
            // which leaves 123 of the large entry for a later read.
            for (const std::size_t piece : {1, 1000, 3 * 16384}) {
                SCOPED_TRACE(piece);
                EXPECT_TRUE(readInPieces(*archive, "empty", piece).empty());
                EXPECT_EQ(toString(readInPieces(*archive, "large.bin", piece)), large);
                EXPECT_EQ(toString(readInPieces(*archive, "text.xml", piece)), repetitive);
            }
        }
    }
}

TEST(OOXMLArchiveTest, DuplicateEntryNamesResolveToTheFirst)
{
    // libzip refuses to write a name twice, so the second name is renamed
    // in place to equal the first.
    Bytes package = makePackage({{"part.xml", "first"}, {"part.xmm", "second"}});
    // A name stands both in the entry's local header and in the central directory, and both have
    // to change or the two would disagree. The list is complete before the loop body runs, so both
    // offsets are looked up while "part.xmm" still exists.
    for (const std::size_t header : {fixture::localHeaderOffset(package, "part.xmm"),
                                     fixture::centralHeaderOffset(package, "part.xmm")}) {
        // The third signature byte is 3 in a local header, whose name follows 30 fixed bytes;
        // otherwise it is a central header with 46. Index 7 is the last letter of "part.xmm", so
        // writing "l" there gives "part.xml" without changing any length.
        const std::size_t name = header + (package[header + 2] == 0x03 ? 30 : 46);
        package[name + 7] = 'l';
    }
    const OOXMLArchive archive(package);
    EXPECT_EQ(archive.listEntries(), (std::vector<std::string>{"part.xml", "part.xml"}));
    EXPECT_EQ(toString(archive.readPart("part.xml")), "first");
}

TEST(OOXMLArchiveTest, DamagedEntriesThrowWithoutPartialData)
{
    const std::string good = "<good/>";
    const std::string payload(40000, 'p');
    struct Case
    {
        const char* name;
        // Changes the finished package in place, which is why the loop below builds a new one for
        // each case and method.
        std::function<void(Bytes&)> damage;
    };
    // The payload is 40000 bytes long, so the declared sizes 1000 and 50000 lie on either side of
    // the truth. Neither may lead to a cut or padded result. The flipped byte leaves the sizes
    // right and has to be noticed from the content.
    const std::vector<Case> cases = {
        {"flipped byte in stored data",
         [](Bytes& package) { package[fixture::entryDataOffset(package, "payload.bin") + 10] ^= 0x01; }},
        {"declared size beyond the part limit",
         [](Bytes& package) { fixture::setDeclaredSize(package, "payload.bin", 768u * 1024 * 1024); }},
        {"declared size smaller than the data",
         [](Bytes& package) { fixture::setDeclaredSize(package, "payload.bin", 1000); }},
        {"declared size larger than the data",
         [](Bytes& package) { fixture::setDeclaredSize(package, "payload.bin", 50000); }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        for (const bool deflated : {false, true}) {
            SCOPED_TRACE(deflated ? "deflated" : "stored");
            const std::vector<fixture::PackageEntry> entries = {{"good.xml", good}, {"payload.bin", payload}};
            Bytes package = deflated ? makeDeflatedPackage(entries) : makePackage(entries);
            testCase.damage(package);
            for (const bool shared : {false, true}) {
                SCOPED_TRACE(shared ? "shared" : "copied");
                // Opening lies outside the catching helper, so it has to succeed despite the
                // damage. The error is due only when the damaged part is read.
                const auto archive = openBytes(package, shared);
                const auto error = catchFormatKitError([&] { archive->readPart("payload.bin"); });
                EXPECT_EQ(error.kind(), FormatKitError::Kind::invalidArchive);
                // Read in pieces, the damage shows when reached, and stays.
                const auto streamed = catchFormatKitError([&] {
                    OOXMLArchive::PartStream stream(*archive, "payload.bin");
                    std::uint8_t piece[7];
                    try {
                        while (stream.read(piece, sizeof piece)) {
                        }
                    } catch (const FormatKitError&) {
                        // A stream that has failed has to fail again. If it returned zero instead,
                        // a caller that went on reading would take the damage for a normal end of
                        // the part.
                        EXPECT_THROW(stream.read(piece, sizeof piece), FormatKitError);
                        // Passes the first error on to the surrounding helper, which checks its
                        // kind.
                        throw;
                    }
                });
                EXPECT_EQ(streamed.kind(), FormatKitError::Kind::invalidArchive);
                // Read after both failures from the same archive, which shows that a damaged entry
                // does not spoil the others.
                EXPECT_EQ(toString(archive->readPart("good.xml")), good);
            }
        }
    }
}

// A long part streamed on a worker while pictures are read on the main
// thread, as a long document opens.
TEST(OOXMLArchiveTest, APartStreamsWhileOtherPartsAreReadOnAnotherThread)
{
    // 1 << 20 is 1048576 bytes. The letters "a" to "h" in random order carry three bits each, so
    // the part shrinks but stays large enough to keep the inflating worker busy.
    std::string large(1 << 20, '\0');
    std::mt19937 random(11);
    for (auto& c : large)
        c = static_cast<char>('a' + random() % 8);
    const std::string picture(5000, 'p');
    const Bytes package = makeDeflatedPackage({{"word/document.xml", large}, {"word/media/p.png", picture}});
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared" : "copied");
        const auto archive = openBytes(package, shared);
        const auto missing =
            catchFormatKitError([&] { OOXMLArchive::PartStream(*archive, "word/none.xml"); });
        EXPECT_EQ(missing.kind(), FormatKitError::Kind::fileNotFoundInArchive);

        // Atomic because the worker sets it while the main thread polls it. It only ends the loop;
        // the streamed bytes are looked at after the join.
        std::atomic<bool> done = false;
        Bytes streamed;
        std::thread worker([&] {
            try {
                // An exception that left the thread function would end the whole program. When one
                // is caught here, `streamed` stays empty and the comparison after the join fails
                // instead.
                streamed = readInPieces(*archive, "word/document.xml", 100);
            } catch (const FormatKitError&) {
            }
            done = true;
        });
        int readsMeanwhile = 0;
        int failures = 0;
        while (!done) {
            try {
                // The comparison counts as 1 when the bytes differ, so wrong data and thrown
                // errors end up in the same counter. Checking after the loop avoids a report for
                // each failed round.
                failures += toString(archive->readPart("word/media/p.png")) != picture;
            } catch (const FormatKitError&) {
                ++failures;
            }
            ++readsMeanwhile;
        }
        // Has to come before `streamed` is read, since the join makes the worker's writes visible
        // to this thread.
        worker.join();
        EXPECT_TRUE(toString(streamed) == large); // a megabyte: no print of it
        EXPECT_EQ(failures, 0);
        // Shows that the reads did overlap. In pieces of at most 100 bytes, the part takes the
        // worker 10486 reads or more, which leaves room for several picture reads.
        EXPECT_GT(readsMeanwhile, 1);
    }
}

TEST(OOXMLArchiveTest, BytesThatAreNoZipArchiveLeaveNoCopyBehind)
{
    ScopedTempDirectory folder;
    Bytes truncated = makePackage({{"word/document.xml", std::string(documentXml)}});
    // The end record of an archive without a comment is 22 bytes long, so taking away 10 cuts into
    // it, and the directory can no longer be found.
    truncated.resize(truncated.size() - 10);
    for (const Bytes& bytes : {Bytes{}, toBytes("hello, world"), toBytes("PK\x03\x04"), truncated}) {
        for (const bool shared : {false, true}) {
            SCOPED_TRACE(testing::Message() << bytes.size() << (shared ? " shared" : " copied"));
            const auto error = catchFormatKitError([&] { openBytes(bytes, shared); });
            EXPECT_EQ(error.kind(), FormatKitError::Kind::invalidArchive);
            EXPECT_EQ(std::string(error.what()), "The file is not a valid ZIP archive");
            // When a constructor throws, the object's destructor does not run. The copied variant
            // therefore has to remove its temporary file on the way out.
            EXPECT_TRUE(folder.names().empty());
        }
    }
    // A null pointer is refused with the same type of error as bad bytes.
    EXPECT_THROW(OOXMLArchive{std::shared_ptr<const Bytes>()}, FormatKitError);
}

TEST(OOXMLArchiveTest, PathsThatAreNoPackageAreInvalid)
{
    ScopedTempDirectory folder;
    fixture::writeFile(folder.path() / "text.docx", toBytes("just text"));
    fixture::writeFile(folder.path() / "empty.docx", {});
    // The last name is the folder itself: a directory is reported like a missing file or one that
    // is no archive.
    for (const auto& name : {"missing.docx", "text.docx", "empty.docx", "."}) {
        SCOPED_TRACE(name);
        const auto error = catchFormatKitError([&] { OOXMLArchive archive(folder.path() / name); });
        EXPECT_EQ(error.kind(), FormatKitError::Kind::invalidArchive);
    }
}

TEST(OOXMLArchiveTest, TemporaryCopyIsPrivateAndLivesAsLongAsTheArchive)
{
    ScopedTempDirectory folder;
    auto archive =
        std::make_shared<OOXMLArchive>(makePackage({{"word/document.xml", std::string(documentXml)}}));

    const auto files = packageFiles(folder);
    ASSERT_EQ(files.size(), 1u);
    // The name holds a random UUID in capitals: the 4 is its version, and the group after it
    // starts with 8, 9, A or B for the variant.
    EXPECT_TRUE(std::regex_match(
        files[0],
        std::regex("tarno-ooxml-[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\.zip")))
        << files[0];
    EXPECT_EQ(archive->tempPath(), folder.path() / files[0]);
    struct stat info
    {
    };
    // lstat does not follow symbolic links, so a link in place of the copy would fail the check
    // for a regular file.
    ASSERT_EQ(lstat(archive->tempPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // Read and write for the owner and nothing for others, as the copy holds the user's document.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The archive now has two owners. Dropping the first must leave the file and the reads intact,
    // and dropping the last must delete the file.
    auto sharer = archive;
    archive.reset();
    EXPECT_EQ(toString(sharer->readPart("word/document.xml")), documentXml);
    EXPECT_EQ(packageFiles(folder).size(), 1u);
    sharer.reset();
    EXPECT_TRUE(folder.names().empty());
}

TEST(OOXMLArchiveTest, SharedBytesAreReadWhereTheyAreForAsLongAsTheArchiveLives)
{
    ScopedTempDirectory folder;
    auto bytes = std::make_shared<const Bytes>(makeDeflatedPackage(
        {{"_rels/.rels", R"(<Relationships><Relationship Id="r1" Type="t" Target="word/document.xml"/>)"
                         "</Relationships>"},
         {"word/document.xml", std::string(documentXml)}}));
    const OOXMLArchive archive(bytes);
    // Gives up the test's own reference. The archive has to hold one itself, or the reads below
    // would touch freed memory.
    bytes.reset();
    EXPECT_TRUE(archive.tempPath().empty());
    EXPECT_TRUE(folder.names().empty());
    EXPECT_EQ(archive.relationships().at("r1").target, "word/document.xml");
    EXPECT_EQ(toString(archive.readPart("word/document.xml")), documentXml);
}

TEST(OOXMLArchiveTest, UnwritableTemporaryDirectoryIsAFileSystemError)
{
    ScopedTempDirectory folder;
    const Bytes package = makePackage({{"a", "b"}});
    // Points the temporary directory at a folder that does not exist, so the copy cannot be
    // created. The package bytes are valid, which is why the error is one of the file system and
    // not of the archive.
    setenv("TMPDIR", (folder.path() / "absent").c_str(), 1); // restored by the folder's destructor
    // The variable needs its name: "OOXMLArchive(package);" would declare a new variable called
    // package instead of passing the bytes.
    EXPECT_THROW(OOXMLArchive archive(package), std::filesystem::filesystem_error);
}

TEST(OOXMLArchiveTest, TemporaryNamesAreFresh)
{
    ScopedTempDirectory folder;
    const auto first = OOXMLArchive::newTempPath();
    const auto second = OOXMLArchive::newTempPath();
    EXPECT_NE(first, second);
    EXPECT_EQ(first.parent_path(), folder.path());
    // 12 characters for "tarno-ooxml-", 36 for the UUID and 4 for ".zip".
    EXPECT_EQ(first.filename().string().size(), 12u + 36u + 4u);
}

} // namespace
} // namespace tarno
