// A note's own mark before its text, as files hold it, taken away: with the
// one tab or space after it, however the runs split it, and only where the
// text starts with it.

#include "ODTTestSupport.h"

#include "TarnoEngine/CustomNoteMarks.h"

#include <gtest/gtest.h>

using namespace tarno;

TEST(CustomNoteMarks, TheMarkBeforeANotesTextGoesWithTheSpaceAfterIt)
{
    CharacterStyle commented;
    commented.commentIds = {"c1"};
    const struct
    {
        const char* name;
        std::string mark;
        std::vector<tarno::Run> runs;
        std::string expected;
        std::size_t runsLeft;
    } cases[] = {
        {"a tab apart", "*", {TextRun{"*", {}}, Tab{}, TextRun{"Reissued.", {}}}, "Reissued.", 1},
        {"a space apart in one run", "*", {TextRun{"* Reissued.", {}}}, "Reissued.", 1},
        {"the space in the next run", "*", {TextRun{"*", {}}, TextRun{" Reissued.", {}}}, "Reissued.", 1},
        {"spread over runs", "\xE2\x80\xA0\xE2\x80\xA0",
         {TextRun{"\xE2\x80\xA0", {}}, TextRun{"\xE2\x80\xA0 Twice.", {}}}, "Twice.", 1},
        {"no space after it", "*", {TextRun{"*Close.", {}}}, "Close.", 1},
        {"a comment's place stays", "*", {TextRun{"", commented}, TextRun{"*", {}}, Tab{}, TextRun{"Kept.", {}}},
         "Kept.", 2},
        {"text that does not start with it", "*", {TextRun{"Reissued *", {}}}, "Reissued *", 1},
        {"only part of it", "**", {TextRun{"*", {}}, Tab{}, TextRun{"Half.", {}}}, "*\tHalf.", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Paragraph> note{Paragraph{c.runs, {}}, Paragraph{{TextRun{"* Second.", {}}}, {}}};
        removeLeadingMark(note, c.mark);
        EXPECT_EQ(odtfixture::plainText(note[0]), c.expected);
        EXPECT_EQ(note[0].runs.size(), c.runsLeft);
        EXPECT_EQ(odtfixture::plainText(note[1]), "* Second.");
    }
}
