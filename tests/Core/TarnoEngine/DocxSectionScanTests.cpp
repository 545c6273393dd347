// The scan for a body's section properties: the outermost w:sectPr
// elements, found the same wherever the markup is cut into pieces.

#include "TarnoEngine/DocxSectionScan.h"

#include <gtest/gtest.h>

#include <string>

namespace tarno {
namespace {

// Feeds the markup to one fresh scan in slices of piece bytes and returns what finish gives. The
// last slice may be shorter, as substr clamps at the end: 25 bytes in pieces of 10 go in as 10, 10
// and 5. A piece of 0 would never advance the loop, so callers start at 1.
std::string scanInPieces(const std::string& markup, std::size_t piece)
{
    DocxSectionScan scan;
    for (std::size_t at = 0; at < markup.size(); at += piece)
        scan.feed(std::string_view(markup).substr(at, piece));
    return scan.finish();
}

TEST(DocxSectionScan, FindsTheOutermostSectionsWhereverTheMarkupIsCut)
{
    const std::string pad(100, 'x'); // beyond the look back for a prefix
    // The sections field holds the source text byte for byte, odd white space included. A w:sectPr
    // nested in another shows up once, inside the outer one.
    const struct
    {
        const char* name;
        std::string markup;
        std::string sections;
    } cases[] = {
        {"the body's last section, after text",
         "<w:body><w:p><w:r><w:t>" + pad +
             "</w:t></w:r></w:p><w:sectPr w:rsidR=\"1\">"
             "<w:pgSz w:w=\"11906\"/></w:sectPr></w:body>",
         "<w:sectPr w:rsidR=\"1\"><w:pgSz w:w=\"11906\"/></w:sectPr>"},
        {"a paragraph's section holding its earlier form",
         "<w:p><w:pPr><w:sectPr><w:type w:val=\"continuous\"/><w:sectPrChange w:id=\"1\"><w:sectPr>"
         "<w:pgSz/></w:sectPr></w:sectPrChange></w:sectPr></w:pPr></w:p><w:sectPr/>",
         "<w:sectPr><w:type w:val=\"continuous\"/><w:sectPrChange w:id=\"1\"><w:sectPr><w:pgSz/></w:sectPr>"
         "</w:sectPrChange></w:sectPr><w:sectPr/>"},
        {"no prefix, white space before the end of the tag",
         "<p>" + pad + "</p><sectPr\n/><sectPr\t><titlePg/></sectPr >",
         "<sectPr\n/><sectPr\t><titlePg/></sectPr >"},
        {"the name in text, in a longer name and in a value",
         "<w:t>sectPr and sectPr></w:t><w:sectPrX/><w:p w:a=\"sectPr\"/><w:sectPr/>", "<w:sectPr/>"},
        {"a prefix too long to be one", "<" + pad + ":sectPr/><w:sectPr/>", "<w:sectPr/>"},
        {"a tag the markup ends in", "<w:sectPr/><w:sectPr w:a=\"1\"", "<w:sectPr/>"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::string expected = "<sections>" + testCase.sections + "</sections>";
        // Sizes run from single bytes, which cut inside each tag and name, up to the whole markup
        // in one feed. Cutting must not change the result, so one expected string serves for each
        // size, and the two traces name the case and size that failed.
        for (std::size_t piece = 1; piece <= testCase.markup.size(); ++piece) {
            SCOPED_TRACE(piece);
            ASSERT_EQ(scanInPieces(testCase.markup, piece), expected);
        }
    }
}

} // namespace
} // namespace tarno
