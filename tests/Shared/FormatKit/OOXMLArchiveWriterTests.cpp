/*
 * Checks the packages the writer produces by reading them back in three ways: through the
 * project's own archive reader, through libzip for compression methods and times, and through the
 * unzip and zipinfo commands where installed. Parts are collected in the writer first and turned
 * into a ZIP by a call that returns bytes or creates a file. Most tests start from the same sample
 * of six parts and add what they need. The others cover refused targets, failed writes and
 * leftover files.
 */
#include "FormatKit/FormatKitError.h"
#include "FormatKit/OOXMLArchive.h"
#include "FormatKit/OOXMLArchiveWriter.h"
#include "PackageBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <random>
#include <sstream>

#include <sys/wait.h>

namespace tarno {
namespace {

namespace fs = std::filesystem;
using fixture::ScopedTempDirectory;
using fixture::toBytes;
using fixture::toString;

struct CommandResult
{
    // Stays -1 when the command could not be started, and is -1 as well when a signal ended it.
    int exitCode = -1;
    std::string output;
};

// Runs a command line built by the test from its own paths only.
CommandResult runCommand(const std::string& commandLine)
{
    CommandResult result;
    // Error output is joined to normal output, so the messages of a failing tool appear in the
    // test report.
    FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer{};
    // The output is read to its end first; pclose then closes the pipe, waits for the command and
    // returns its status.
    while (const std::size_t count = fread(buffer.data(), 1, buffer.size(), pipe))
        result.output.append(buffer.data(), count);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool haveTool(const std::string& name)
{
    // "command -v" is part of the shell and exits with 0 only if the name can be run.
    return runCommand("command -v " + name + " >/dev/null").exitCode == 0;
}

std::string quoted(const fs::path& path)
{
    std::string text = "'";
    // Nothing is special to the shell inside single quotes except the quote itself. It is written
    // by closing the string, adding an escaped quote and opening it again: a'b becomes 'a'\''b'.
    for (const char c : path.string())
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

// Parts as a caller adds them: "mimetype" first and not sorted.
OOXMLArchiveWriter sampleWriter(const std::string& binary)
{
    OOXMLArchiveWriter writer;
    writer.addPart("mimetype", toBytes("application/vnd.oasis.opendocument.text"));
    writer.addXMLPart("[Content_Types].xml", "<Types/>");
    writer.addXMLPart("word/document.xml", "<w:document>\xC3\xA9\xE2\x82\xAC</w:document>");
    writer.addPart("word/media/image1.png", toBytes(binary));
    writer.addPart("docProps/empty", {});
    writer.addXMLPart("_rels/.rels", "<Relationships/>");
    return writer;
}

// What a picture that is compressed already starts with.
const std::string pngSignature = "\x89PNG\r\n\x1A\n";

std::string randomBytes(std::size_t size)
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(11);
    std::string bytes(size, '\0');
    for (auto& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

TEST(OOXMLArchiveWriterTest, RoundTripKeepsOrderAndBytes)
{
    ScopedTempDirectory folder;
    const auto writer = sampleWriter(randomBytes(70000));
    const Bytes package = writer.writeToData();
    EXPECT_TRUE(folder.names().empty()); // no temporary file of its own remains

    const OOXMLArchive archive(package);
    std::vector<std::string> expectedOrder;
    // parts() gives the parts in the order they were added, with the XML declaration already in
    // the data, so it serves as the expected content as well as the expected order.
    for (const auto& [path, data] : writer.parts()) {
        expectedOrder.push_back(path);
        EXPECT_EQ(archive.readPart(path), data) << path;
    }
    EXPECT_EQ(archive.listEntries(), expectedOrder);

    // The first entry's data starts right after its 30-byte header and name,
    // with no extra field, as OpenDocument requires of "mimetype".
    EXPECT_EQ(toString(Bytes(package.begin() + 30, package.begin() + 38)), "mimetype");
    // The name "mimetype" takes bytes 30 to 37, so the 39 characters of its content start at 38.
    // They can be read there as plain text only because the part is stored and not deflated.
    EXPECT_EQ(toString(Bytes(package.begin() + 38, package.begin() + 38 + 39)),
              "application/vnd.oasis.opendocument.text");
}

// Runs the enclosed code in a time zone far from UTC, so that entry times
// written in one zone and read in another show.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* zone)
    {
        // The value is copied before setenv, which may invalidate the pointer that getenv
        // returned.
        if (const char* previous = std::getenv("TZ"))
            m_previous = previous;
        setenv("TZ", zone, 1);
        // Makes the C library take up the changed variable; the destructor does the same after
        // putting the old one back.
        tzset();
    }
    ~ScopedTimeZone()
    {
        // An unset variable is not the same as an empty one, so it is removed again if it was not
        // there before.
        if (m_previous)
            setenv("TZ", m_previous->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_previous;
};

TEST(OOXMLArchiveWriterTest, XmlIsDeflatedMimetypePicturesAndTinyPartsStoredWithTheCurrentTime)
{
    const ScopedTimeZone zone("TEST+7"); // seven hours behind UTC
    const auto before = std::chrono::system_clock::now();
    // Parts of a few bytes hardly shrink, some not at all: those are stored.
    OOXMLArchiveWriter writer = sampleWriter(pngSignature + randomBytes(1000));
    std::string styles;
    for (int i = 0; i < 200; ++i)
        styles += "<w:style w:styleId=\"s" + std::to_string(i) + "\"/>";
    writer.addXMLPart("word/styles.xml", styles);
    const Bytes package = writer.writeToData();
    const auto after = std::chrono::system_clock::now();

    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It still belongs to `package`, which has to
    // outlive the open archive.
    zip_source_t* source = zip_source_buffer_create(package.data(), package.size(), 0, &error);
    ASSERT_NE(source, nullptr);
    // ZIP_CHECKCONS adds stricter checks of the headers against each other. Once opened, the
    // archive owns the source, so closing it releases both.
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(zip, nullptr) << zip_error_strerror(&error);
    ASSERT_EQ(zip_get_num_entries(zip, 0), 7);
    for (zip_uint64_t index = 0; index < 7; ++index) {
        zip_stat_t stat;
        ASSERT_EQ(zip_stat_index(zip, index, 0, &stat), 0);
        SCOPED_TRACE(stat.name);
        const std::string name = stat.name;
        const bool deflated = name == "word/styles.xml" || name == "word/document.xml";
        EXPECT_EQ(stat.comp_method, deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE);
        if (deflated) {
            // The style lines are nearly alike and have to shrink below a quarter. The document
            // part is tiny and repeats little, so any gain is enough.
            EXPECT_LT(stat.comp_size, name == "word/styles.xml" ? stat.size / 4 : stat.size);
        } else {
            EXPECT_EQ(stat.comp_size, stat.size);
        }
        // Entry times are local time with two-second steps.
        const auto time = std::chrono::system_clock::from_time_t(stat.mtime);
        // Two-second steps can move a time back: 10:00:05 is stored as 10:00:04. A mix-up of zones
        // would show as seven hours, far outside this margin.
        EXPECT_GE(time, before - std::chrono::seconds(2));
        EXPECT_LE(time, after + std::chrono::seconds(2));
    }
    zip_close(zip);
}

// A part of several megabytes is deflated in slices that join into one
// stream; parts that would not shrink are stored.
TEST(OOXMLArchiveWriterTest, LargePartsShrinkAndIncompressibleOnesAreStored)
{
    const char* const words[] = {"<w:r>",  "<w:t>",  "text",      "runs",
                                 "</w:t>", "</w:r>", "paragraph", "\xC3\xA9"};
    std::mt19937 random(3);
    std::string xml;
    // The eight words have 41 bytes together, about five each, and picking one at random carries
    // three bits. The text can therefore shrink to well under the quarter checked below.
    while (xml.size() < 3'500'000)
        xml += words[random() % std::size(words)];
    OOXMLArchiveWriter writer;
    writer.addXMLPart("word/document.xml", xml);
    writer.addPart("word/media/image1.bin", toBytes(randomBytes(3'000'000)));
    writer.addPart("word/small.xml", toBytes("<a/>"));
    const Bytes package = writer.writeToData();

    const OOXMLArchive archive(package);
    for (const auto& [path, data] : writer.parts())
        EXPECT_EQ(archive.readPart(path), data) << path;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(package.data(), package.size(), 0, &error);
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(zip, nullptr) << zip_error_strerror(&error);
    zip_stat_t stat;
    // Entries keep the order in which they were added, so index 0 is the document and index 1 the
    // random bytes.
    ASSERT_EQ(zip_stat_index(zip, 0, 0, &stat), 0);
    EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE);
    EXPECT_LT(stat.comp_size, stat.size / 4);
    ASSERT_EQ(zip_stat_index(zip, 1, 0, &stat), 0);
    EXPECT_EQ(stat.comp_method, ZIP_CM_STORE) << "random bytes do not shrink";
    zip_close(zip);
}

TEST(OOXMLArchiveWriterTest, XmlPartsGetExactlyOneDeclaration)
{
    OOXMLArchiveWriter writer;
    writer.addXMLPart("a.xml", "<root/>");
    writer.addXMLPart("b.xml", "<?xml version=\"1.0\"?><root/>");
    ASSERT_EQ(writer.parts().size(), 2u);
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    EXPECT_EQ(declaration.size(), 56u);
    // The declaration is already in the collected part, so it is added by addXMLPart and not while
    // writing.
    EXPECT_EQ(toString(writer.parts()[0].second), declaration + "<root/>");
    EXPECT_EQ(toString(writer.parts()[1].second), declaration + "<?xml version=\"1.0\"?><root/>");
    EXPECT_EQ(toString(OOXMLArchive(writer.writeToData()).readPart("a.xml")), declaration + "<root/>");
}

TEST(OOXMLArchiveWriterTest, EmptyWriterWritesAnEmptyArchive)
{
    ScopedTempDirectory folder;
    const OOXMLArchiveWriter writer;
    const Bytes package = writer.writeToData();
    // An archive without entries consists of the 22-byte end record alone: its signature, then
    // zeros for counts, sizes and offsets.
    EXPECT_EQ(package, (Bytes{0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(OOXMLArchive(package).listEntries().empty());

    writer.write(folder.path() / "empty.zip");
    EXPECT_EQ(fixture::readFile(folder.path() / "empty.zip"), package);
}

TEST(OOXMLArchiveWriterTest, WriteCreatesOnlyTheTargetAndRefusesExistingFiles)
{
    ScopedTempDirectory folder;
    const auto writer = sampleWriter("png");
    const auto target = folder.path() / "out.docx";
    writer.write(target);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"out.docx"});
    EXPECT_EQ(OOXMLArchive(target).readPart("word/media/image1.png"), toBytes("png"));

    fixture::writeFile(folder.path() / "existing.docx", toBytes("keep me"));
    // A link whose target is missing looks absent to a check that follows links. Writing through
    // it would create "nowhere", which the check after the loop rules out.
    fs::create_symlink(folder.path() / "nowhere", folder.path() / "dangling.docx");
    for (const auto& name : {"out.docx", "existing.docx", "dangling.docx"}) {
        SCOPED_TRACE(name);
        const Bytes before = fixture::readFile(folder.path() / name);
        try {
            writer.write(folder.path() / name);
            ADD_FAILURE() << "no error";
        } catch (const FormatKitError& error) {
            EXPECT_EQ(error.kind(), FormatKitError::Kind::invalidArchive);
            EXPECT_STREQ(error.what(), "The file is not a valid ZIP archive");
        }
        EXPECT_EQ(fixture::readFile(folder.path() / name), before);
    }
    EXPECT_FALSE(fs::exists(folder.path() / "nowhere"));
    EXPECT_THROW(writer.write(folder.path() / "no-such-folder" / "x.docx"), FormatKitError);
    // None of the refused writes left a temporary or partial file beside the three that were
    // there.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"dangling.docx", "existing.docx", "out.docx"}));
}

TEST(OOXMLArchiveWriterTest, FailedWriteLeavesNothingBehind)
{
    ScopedTempDirectory folder;
    OOXMLArchiveWriter writer;
    writer.addXMLPart("part.xml", "<a/>");
    // Adding the name again is accepted here; the error comes only when the archive is written.
    writer.addXMLPart("part.xml", "<b/>"); // the ZIP layer refuses a repeated name
    EXPECT_ANY_THROW(writer.write(folder.path() / "out.docx"));
    EXPECT_ANY_THROW(writer.writeToData());
    EXPECT_TRUE(folder.names().empty());
}

TEST(OOXMLArchiveWriterTest, OtherZipToolsAcceptThePackageInOrder)
{
    if (!haveTool("unzip") || !haveTool("zipinfo"))
        GTEST_SKIP() << "unzip or zipinfo is not installed";
    ScopedTempDirectory folder;
    auto writer = sampleWriter(pngSignature + randomBytes(5000));
    // The long run of spaces makes sure that this part shrinks and is deflated.
    writer.addXMLPart("word/styles.xml", std::string(5000, ' ') + "<w:styles/>");
    const auto target = folder.path() / "tools.zip";
    writer.write(target);

    const auto test = runCommand("unzip -t " + quoted(target));
    EXPECT_EQ(test.exitCode, 0) << test.output;
    EXPECT_NE(test.output.find("No errors detected"), std::string::npos) << test.output;

    const auto names = runCommand("zipinfo -1 " + quoted(target));
    EXPECT_EQ(names.exitCode, 0);
    std::string expected;
    // "zipinfo -1" prints one bare name per line in archive order, so its whole output can be
    // compared at once.
    for (const auto& [path, data] : writer.parts())
        expected += path + "\n";
    EXPECT_EQ(names.output, expected);

    // One line per entry, no directory entries; the XML parts that shrink
    // deflated ("def" and a speed letter), the others stored ("stor").
    const auto listing = runCommand("zipinfo -s " + quoted(target));
    std::istringstream lines(listing.output);
    int entries = 0;
    for (std::string line; std::getline(lines, line);) {
        // Lines for plain files begin with "-", the first sign of their permissions. Heading and
        // summary lines are passed over, and a directory would begin with "d" and be missing from
        // the count.
        if (line.starts_with("-")) {
            ++entries;
            const bool deflated = line.ends_with("styles.xml") || line.ends_with("document.xml");
            EXPECT_NE(line.find(deflated ? " def" : " stor "), std::string::npos) << line;
        }
    }
    // The six sample parts and the styles.
    EXPECT_EQ(entries, 7) << listing.output;
}

} // namespace
} // namespace tarno
