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

#include <algorithm>
#include <functional>
#include <string>

namespace tarno {
namespace {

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
        fixture::RepeatedText text;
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
        const Bytes package = fixture::makeRepeatedTextPackage(entry.path, entry.text);
        EXPECT_LT(package.size(), 2'000'000u);
        if (entry.docx) {
            EXPECT_EQ(messageOf([&] { DocxParser::parse(package); }), entry.message);
            EXPECT_THROW(DocxParser::parse(package), DocxError);
            // Read in parts, the same refusal when the limit is reached.
            const auto shared = std::make_shared<const Bytes>(package);
            const auto readInParts = [&] {
                const auto reading = DocxParser::parseInParts(shared);
                while (!reading->read(10'000)) {
                }
            };
            EXPECT_EQ(messageOf(readInParts), entry.message);
            EXPECT_THROW(readInParts(), DocxError);
        } else {
            EXPECT_EQ(messageOf([&] { ODTParser::parse(package); }), entry.message);
            EXPECT_THROW(ODTParser::parse(package), ODTError);
        }
    }
}

} // namespace
} // namespace tarno
