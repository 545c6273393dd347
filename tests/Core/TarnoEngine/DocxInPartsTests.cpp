// Reading a package with its body in parts: the same document as reading it
// whole, whatever the size of the parts, and a damaged rest that fails.

#include "DocxPartsFixture.h"
#include "DocxTestSupport.h"
#include "FormatKit/FormatKitError.h"
#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/DocxBodyParser.h"
#include "TarnoEngine/DocxError.h"
#include "TarnoEngine/DocxParser.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tarno {
namespace {

using namespace docxtest;

// The image store is the reading's own; everything else must be equal.
void dropStores(std::vector<DocumentBlock>& blocks)
{
    for (DocumentBlock& block : blocks) {
        // Shared by body paragraphs and those in table cells. Only runs that hold an image carry a
        // store; the others are passed over.
        const auto dropInParagraph = [](Paragraph& paragraph) {
            for (Run& run : paragraph.runs)
                if (auto* image = std::get_if<ImageRun>(&run))
                    image->imageStore.reset();
        };
        if (auto* paragraph = std::get_if<Paragraph>(&block)) {
            dropInParagraph(*paragraph);
            continue;
        }
        // A block that isn't a paragraph has to be a table here: std::get throws
        // std::bad_variant_access on any other alternative.
        for (TableRow& row : std::get<DocTable>(block).rows)
            for (TableCell& cell : row.cells)
                for (Paragraph& paragraph : cell.paragraphs)
                    dropInParagraph(paragraph);
    }
}

// Works on a copy, so a test can compare the document of a reading still under way and then go on
// reading it.
RichDocument withoutStores(RichDocument document)
{
    document.imageStore.reset();
    dropStores(document.blocks);
    // Read from its own copy of the package each time.
    document.keptPackage.reset();
    return document;
}

// The body's markup cut at every size of piece, so that a slice ends
// anywhere: inside a table, between a section's paragraph and its break;
// the pieces cut from a buffer or inflated out of the package.
TEST(DocxInPartsTest, SlicesGiveTheBlocksOfOneParse)
{
    const std::string xml = documentXml(partsFixtureBody());
    const auto bytes = std::make_shared<const Bytes>(xml.begin(), xml.end());
    // The same markup deflated into a package, so that both sources of pieces are held to one
    // expected result.
    const auto archive = std::make_shared<const OOXMLArchive>(
        std::make_shared<const Bytes>(fixture::makeDeflatedPackage({{"word/document.xml", xml}})));
    const DocxStyleTable styles;
    const DocxNumberingTable numbering;
    const DocxRelationshipTable relationships;
    const DocxBodyParser::Context context{styles, numbering, relationships, "word/document.xml"};
    const DocxBodyParser::Result whole = DocxBodyParser::parse(*bytes, context);
    // A piece of 1 byte puts a cut between every two bytes of the markup, inside tag names and
    // attributes too. The block count varies separately, since it sets how much one read asks for
    // and not where the markup is cut.
    for (const bool inflated : {false, true})
        for (const std::size_t piece : {1, 13, 200, 100000}) {
            for (const std::size_t count : {1, 4}) {
                SCOPED_TRACE(std::string(inflated ? "inflated, " : "") + std::to_string(piece) + " bytes, " +
                             std::to_string(count) + " blocks");
                DocxBodyParser::Slices slices =
                    inflated ? DocxBodyParser::Slices(
                                   MarkupPieces(archive, "word/document.xml", false, piece), context)
                             : DocxBodyParser::Slices(bytes, context, piece);
                std::vector<DocumentBlock> blocks;
                // The call does all the work, hence the empty body: each read adds to the same
                // vector and returns true once the end is reached.
                while (!slices.read(blocks, count)) {
                }
                EXPECT_EQ(blocks, whole.blocks);
                // Sections are compared only after the last read, when the whole body has gone
                // through.
                EXPECT_EQ(slices.rest().sections, whole.sections);
            }
        }
}

TEST(DocxInPartsTest, PartsOfAnySizeGiveTheWholeRead)
{
    const auto bytes = std::make_shared<const Bytes>(partsFixture());
    const RichDocument whole = withoutStores(DocxParser::parse(*bytes));
    // These keep the comparisons below from passing on empty values. More than 20 blocks also
    // means that the small sizes need several reads.
    ASSERT_GT(whole.blocks.size(), 20u);
    ASSERT_TRUE(whole.pageSetup);
    ASSERT_FALSE(whole.headerBlocks.empty());

    for (const std::size_t size : {1, 2, 3, 7, 1000}) {
        SCOPED_TRACE(size);
        const auto reading = DocxParser::parseInParts(bytes);
        ASSERT_TRUE(reading);
        // What the first page needs is there before the body is read.
        EXPECT_EQ(reading->document().pageSetup, whole.pageSetup);
        EXPECT_EQ(reading->document().pageNumbering, whole.pageNumbering);
        EXPECT_EQ(reading->document().differentFirstPage, whole.differentFirstPage);
        EXPECT_EQ(withoutStores(reading->document()).headerBlocks, whole.headerBlocks);
        EXPECT_EQ(reading->document().footnotes, whole.footnotes);
        // A read that returns false must have added at least the blocks asked for. With size 3 the
        // count is at least 3 after the first such read and at least 3 more after the next. The
        // read that returns true ends the loop unchecked, as the last part may be shorter.
        std::size_t before = 0;
        while (!reading->read(size)) {
            const std::size_t now = reading->document().blocks.size();
            ASSERT_GE(now, before + size);
            before = now;
        }
        EXPECT_TRUE(reading->atEnd());
        // Taken only after the end is reached, when the reading's document has all its blocks.
        EXPECT_EQ(withoutStores(reading->take()), whole);
    }
}

TEST(DocxInPartsTest, ADamagedRestFailsWhenReached)
{
    // The 3000 sound paragraphs put the mismatched tag far behind the first blocks, so that
    // opening the reading and a first small read succeed where the whole parse throws at once.
    std::string body;
    for (int i = 0; i < 3000; ++i)
        body += "<w:p><w:r><w:t>paragraph " + std::to_string(i) + "</w:t></w:r></w:p>";
    body += "<w:p><w:r><w:t>broken</w:r></w:p>";
    const auto bytes = std::make_shared<const Bytes>(packageWithBody(body));
    EXPECT_THROW(DocxParser::parse(*bytes), DocxError);

    const auto reading = DocxParser::parseInParts(bytes);
    ASSERT_TRUE(reading);
    EXPECT_FALSE(reading->read(5));
    // The loop has to end by throwing. Were the broken paragraph skipped and the end reported, the
    // statement would finish normally and the expectation would fail.
    EXPECT_THROW(
        {
            while (!reading->read(50)) {
            }
        },
        DocxError);
    // A failed reading isn't a finished one: atEnd stays false and a further read throws again, so
    // a caller can't take the blocks read so far for the complete document.
    EXPECT_FALSE(reading->atEnd());
    EXPECT_THROW(reading->read(1), DocxError);
}

// The main part is inflated piece by piece, never whole: what the whole
// read removes from it or refuses in it must come out the same.
TEST(DocxInPartsTest, TheMainPartIsCleanedAndCheckedAsTheWholeReadDoes)
{
    // U+0001 and U+FFFF go, split characters on the way stay.
    std::string body;
    for (int i = 0; i < 2000; ++i)
        body +=
            "<w:p><w:r><w:t>a\x01\xEF\xBF\xBF\xC3\xA9\xE2\x82\xAC" + std::to_string(i) + "</w:t></w:r></w:p>";
    const auto cleaned = std::make_shared<const Bytes>(
        fixture::makeDeflatedPackage({{"word/document.xml", documentXml(body)}}));
    const RichDocument whole = withoutStores(DocxParser::parse(*cleaned));
    // Paragraph 1 is the second one, whose text ends in "1". The literal is split because a hex
    // escape takes in every hex digit that follows, and "\xAC1" would be read as one escape.
    ASSERT_EQ(describe(paragraphAt(whole, 1)), "a\xC3\xA9\xE2\x82\xAC"
                                               "1");
    const auto reading = DocxParser::parseInParts(cleaned);
    ASSERT_TRUE(reading);
    while (!reading->read(100)) {
    }
    EXPECT_EQ(withoutStores(reading->take()), whole);

    struct Case
    {
        const char* name;
        // Edits the finished package in place, which is why the loop below builds a new one for
        // each case.
        std::function<void(Bytes&)> damage;
        FormatKitError::Kind kind;
    };
    // The body is about 93,000 bytes (2000 paragraphs of 43 bytes plus their numbers), so 1000 is
    // below the real size and 900000 above it. For the missing part, the name begins 30 bytes into
    // a local header and 46 into a central one; changing its first letter in both keeps the two
    // records in agreement while no entry matches "word/document.xml" any more.
    const std::vector<Case> cases = {
        {"flipped byte",
         [](Bytes& package) { package[fixture::entryDataOffset(package, "word/document.xml") + 300] ^= 1; },
         FormatKitError::Kind::invalidArchive},
        {"declared size too small",
         [](Bytes& package) { fixture::setDeclaredSize(package, "word/document.xml", 1000); },
         FormatKitError::Kind::invalidArchive},
        {"declared size too large",
         [](Bytes& package) { fixture::setDeclaredSize(package, "word/document.xml", 900000); },
         FormatKitError::Kind::invalidArchive},
        {"no main part",
         [](Bytes& package) {
             package[fixture::localHeaderOffset(package, "word/document.xml") + 30] = 'W';
             package[fixture::centralHeaderOffset(package, "word/document.xml") + 46] = 'W';
         },
         FormatKitError::Kind::fileNotFoundInArchive},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Bytes package = packageWithBody(body);
        testCase.damage(package);
        const auto damaged = std::make_shared<const Bytes>(std::move(package));
        // Both ways of reading must refuse the same bytes with the same kind of error.
        for (const bool inParts : {false, true}) {
            SCOPED_TRACE(inParts ? "in parts" : "whole");
            try {
                // No read follows: the call itself must throw, so damage to the main part shows
                // before any block is handed out.
                if (inParts)
                    DocxParser::parseInParts(damaged);
                else
                    DocxParser::parse(*damaged);
                // Reached only when nothing was thrown, which would otherwise let the case pass
                // unnoticed.
                ADD_FAILURE() << "read";
            } catch (const FormatKitError& error) {
                EXPECT_EQ(error.kind(), testCase.kind);
            }
        }
    }
}

TEST(DocxInPartsTest, CommentsAskForAWholeRead)
{
    // The comment's range starts in one paragraph and ends in the next, so it spans two blocks
    // that a read in parts could separate.
    const auto bytes = std::make_shared<const Bytes>(packageWithBody(
        R"(<w:p><w:commentRangeStart w:id="1"/><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r>)"
        R"(<w:commentRangeEnd w:id="1"/></w:p>)",
        {{"word/_rels/document.xml.rels", relationshipsXml(relationship("rC", "comments", "comments.xml"))},
         {"word/comments.xml", partXml("comments", R"(<w:comment w:id="1" w:author="A"><w:p><w:r>)"
                                                   R"(<w:t>note</w:t></w:r></w:p></w:comment>)")}}));
    // Null is an answer here and not a failure: the package is sound, but the caller has to use
    // DocxParser::parse for it. That is why the other tests assert the pointer before reading.
    EXPECT_EQ(DocxParser::parseInParts(bytes), nullptr);
}

} // namespace
} // namespace tarno
