// The read budget: small hostile packages that would ask for gigabytes of
// model are refused with an error naming the limit, and nothing partly read
// is returned. Each package is built here, deflated as office programs
// write them; none is stored.

#include "ODTTestSupport.h"

#include "TarnoEngine/DocxError.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/ODTError.h"
#include "TarnoEngine/ODTParser.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace tarno {
namespace {

// One entry made of a head, `count` copies of a unit and a tail, produced
// while libzip deflates it, so a part of hundreds of megabytes never exists
// whole in the test.
struct RepeatedText
{
    std::string head;
    std::string unit;
    std::size_t count = 0;
    std::string tail;
    std::uint64_t offset = 0;

    std::uint64_t size() const { return head.size() + unit.size() * count + tail.size(); }

    std::size_t read(char* out, std::size_t length)
    {
        std::size_t written = 0;
        while (written < length && offset < size()) {
            const auto bodyEnd = head.size() + unit.size() * count;
            std::string_view piece;
            std::uint64_t within = 0;
            if (offset < head.size()) {
                piece = head;
                within = offset;
            } else if (offset < bodyEnd) {
                piece = unit;
                within = (offset - head.size()) % unit.size();
            } else {
                piece = tail;
                within = offset - bodyEnd;
            }
            const auto take = std::min<std::uint64_t>(piece.size() - within, length - written);
            std::memcpy(out + written, piece.data() + within, take);
            written += take;
            offset += take;
        }
        return written;
    }

    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto& text = *static_cast<RepeatedText*>(state);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            text.offset = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return static_cast<zip_int64_t>(text.read(static_cast<char*>(data), length));
        case ZIP_SOURCE_STAT: {
            auto* stat = static_cast<zip_stat_t*>(data);
            zip_stat_init(stat);
            stat->size = text.size();
            stat->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            return 0;
        }
    }
};

Bytes deflatedPackage(const std::string& path, RepeatedText text)
{
    const auto file =
        std::filesystem::temp_directory_path() / ("tarno-budget-test-" + std::to_string(::getpid()) + ".zip");
    std::filesystem::remove(file);
    int error = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!zip)
        throw std::runtime_error("zip_open failed");
    zip_source_t* source = zip_source_function(zip, &RepeatedText::callback, &text);
    const zip_int64_t index = zip_file_add(zip, path.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0 ||
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1) != 0 ||
        zip_close(zip) != 0) {
        zip_discard(zip);
        throw std::runtime_error("zip_file_add failed");
    }
    std::ifstream in(file, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    return bytes;
}

std::string messageOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

constexpr std::string_view wordNamespace =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";

TEST(ReadBudget, HostilePackagesAreRefusedNamingTheLimit)
{
    const std::string documentHead = "<w:document " + std::string(wordNamespace) + "><w:body>";
    const std::string documentTail = "</w:body></w:document>";
    const std::string contentHead = odtfixture::content("<text:p>");
    const std::string odtHead = contentHead.substr(0, contentHead.find("<text:p>") + 8);
    const std::string odtTail = "</text:p></office:text></office:body></office:document-content>";

    struct Case
    {
        const char* name;
        bool docx;
        std::string path;
        RepeatedText text;
        std::string message;
    };
    const std::vector<Case> cases{
        // 256 MB of empty paragraphs in a few hundred kilobytes.
        {"empty-paragraph flood",
         true,
         "word/document.xml",
         {documentHead, "<w:p/>", 256 * 1024 * 1024 / 6, documentTail},
         "This document is too large to open: it holds more than 128 MB of document markup."},
        {"empty-row flood",
         true,
         "word/document.xml",
         {documentHead + "<w:tbl>", "<w:tr/>", 600'000, "</w:tbl>" + documentTail},
         "This document is too large to open: it holds more than 500000 paragraphs, tables, rows and cells."},
        // 70 million spaces from 170 KB of markup (30 KB deflated).
        {"repeated-space element",
         false,
         "content.xml",
         {odtHead, R"(<text:s text:c="10000"/>)", 7'000, odtTail},
         "This document is too large to open: it holds more than 64000000 characters of text."},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const Bytes package = deflatedPackage(entry.path, entry.text);
        EXPECT_LT(package.size(), 2'000'000u);
        if (entry.docx) {
            EXPECT_EQ(messageOf([&] { DocxParser::parse(package); }), entry.message);
            EXPECT_THROW(DocxParser::parse(package), DocxError);
        } else {
            EXPECT_EQ(messageOf([&] { ODTParser::parse(package); }), entry.message);
            EXPECT_THROW(ODTParser::parse(package), ODTError);
        }
    }
}

} // namespace
} // namespace tarno
