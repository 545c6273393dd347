// The comment ranges open while a body is read: which comments each run
// takes, and what many ranges cost both readers.

#include "DocxTestSupport.h"
#include "ODTTestSupport.h"

#include "TarnoEngine/ODTParser.h"
#include "TarnoEngine/OpenCommentRanges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarno {
namespace {

using Ids = std::vector<std::string>;

Ids numbered(int from, int to)
{
    Ids ids;
    for (int i = from; i < to; ++i)
        ids.push_back(std::to_string(i));
    return ids;
}

TEST(OpenCommentRanges, RunsTakeTheEarliestOpenedStillOpen)
{
    struct Step
    {
        bool open;
        std::string id;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        Ids expected;
    };
    std::vector<Step> many;
    for (const std::string& id : numbered(0, 40))
        many.push_back({true, id});
    std::vector<Step> manyThenClosed = many;
    manyThenClosed.push_back({false, "3"});
    const Case cases[] = {
        {"none open", {}, {}},
        {"in opening order", {{true, "b"}, {true, "a"}}, {"b", "a"}},
        {"a range opened twice keeps its place", {{true, "b"}, {true, "a"}, {true, "b"}}, {"b", "a"}},
        {"a closed range is left out", {{true, "a"}, {true, "b"}, {false, "a"}}, {"b"}},
        {"closing a range not open changes nothing", {{true, "a"}, {false, "z"}}, {"a"}},
        {"a range reopened after closing goes last",
         {{true, "a"}, {true, "b"}, {false, "a"}, {true, "a"}},
         {"b", "a"}},
        {"at most the cap, oldest first", many, numbered(0, int(OpenCommentRanges::maxPerRun))},
        {"a closed one makes room for the next", manyThenClosed,
         [] {
             Ids ids = numbered(0, int(OpenCommentRanges::maxPerRun) + 1);
             ids.erase(ids.begin() + 3);
             return ids;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenCommentRanges ranges;
        for (const Step& step : c.steps)
            step.open ? ranges.open(step.id) : ranges.close(step.id);
        EXPECT_EQ(ranges.runIds(), c.expected);
        EXPECT_EQ(ranges.isEmpty(), c.expected.empty());
    }
}

// Opening and closing look at a few entries each, however many ranges are
// open: a file that opens 20,000 before closing any costs 20,000 small
// steps each way, not 200 million.
TEST(OpenCommentRanges, EachLookupLooksAtFewEntries)
{
    constexpr int count = 20'000;
    const Ids ids = numbered(0, count);
    struct Order
    {
        const char* name;
        bool reverse;
    };
    for (const Order order :
         {Order{"closed innermost first", true}, Order{"closed outermost first", false}}) {
        SCOPED_TRACE(order.name);
        OpenCommentRanges ranges;
        for (const std::string& id : ids)
            ranges.open(id);
        for (int i = 0; i < count; ++i)
            ranges.close(ids[std::size_t(order.reverse ? count - 1 - i : i)]);
        EXPECT_TRUE(ranges.isEmpty());
        EXPECT_LE(ranges.entriesExamined(), std::size_t(8 * count));
    }
}

// Ranges opened one inside the other, each before a run of its own, and
// closed at the end: every run of a file takes at most the cap, so the ids
// held grow with the runs, not with runs times ranges.
constexpr int nestedCount = 2'000;

void expectCappedRuns(const Paragraph& paragraph)
{
    ASSERT_EQ(paragraph.runs.size(), std::size_t(nestedCount));
    std::size_t held = 0;
    for (std::size_t i = 0; i < paragraph.runs.size(); ++i) {
        const auto& ids = std::get<TextRun>(paragraph.runs[i]).style.commentIds;
        held += ids.size();
        const std::size_t expected = std::min(i + 1, OpenCommentRanges::maxPerRun);
        ASSERT_EQ(ids.size(), expected) << "run " << i;
        EXPECT_EQ(ids.front(), "0");
        EXPECT_EQ(ids.back(), std::to_string(expected - 1));
    }
    EXPECT_LE(held, OpenCommentRanges::maxPerRun * std::size_t(nestedCount));
}

TEST(OpenCommentRanges, DocxRunsUnderThousandsOfRangesTakeTheCap)
{
    std::string body = "<w:p>";
    std::string comments;
    for (int i = 0; i < nestedCount; ++i) {
        const std::string id = std::to_string(i);
        body += R"(<w:commentRangeStart w:id=")" + id + R"("/><w:r><w:t>w</w:t></w:r>)";
        comments += R"(<w:comment w:id=")" + id + R"("><w:p><w:r><w:t>c</w:t></w:r></w:p></w:comment>)";
    }
    for (int i = nestedCount - 1; i >= 0; --i)
        body += R"(<w:commentRangeEnd w:id=")" + std::to_string(i) + R"("/>)";
    body += "</w:p>";
    const RichDocument document =
        docxtest::readBody(body, {{"word/comments.xml", docxtest::partXml("comments", comments)}});
    ASSERT_EQ(document.blocks.size(), 1u);
    expectCappedRuns(docxtest::paragraphAt(document, 0));
    // The comments left off the runs still stand, at their paragraph.
    ASSERT_EQ(document.comments.size(), std::size_t(nestedCount));
    EXPECT_EQ(document.comments.back().paragraphIndex, 0);
}

TEST(OpenCommentRanges, OdtRunsUnderThousandsOfRangesTakeTheCap)
{
    std::string body = "<text:p>";
    for (int i = 0; i < nestedCount; ++i) {
        body += R"(<office:annotation office:name=")" + std::to_string(i) +
                R"("><text:p>c</text:p></office:annotation>w)";
    }
    for (int i = nestedCount - 1; i >= 0; --i)
        body += R"(<office:annotation-end office:name=")" + std::to_string(i) + R"("/>)";
    body += "</text:p>";
    const RichDocument document = ODTParser::parse(odtfixture::odt(odtfixture::content(body)));
    ASSERT_EQ(document.blocks.size(), 1u);
    expectCappedRuns(std::get<Paragraph>(document.blocks[0]));
    EXPECT_EQ(document.comments.size(), std::size_t(nestedCount));
}

} // namespace
} // namespace tarno
