// FILENAME fields show the name of the file their document is in, or its
// whole path; every other field keeps what it showed.

#include "TarnoEngine/FileNameFields.h"

#include <gtest/gtest.h>

namespace tarno {
namespace {

TEST(FileNameFields, TheFieldShowsTheNameOrWithPThePath)
{
    const std::string path = "/home/reader/Papers/Kurs.doc";
    struct Case
    {
        const char* instruction;
        std::optional<std::string> shown;
    };
    const Case cases[] = {
        {" FILENAME ", "Kurs.doc"}, {"FILENAME \\* MERGEFORMAT", "Kurs.doc"},
        {" FILENAME \\p ", path},   {"filename \\P", path},
        {" PAGE ", std::nullopt},   {" FILENAMES ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instruction);
        EXPECT_EQ(fileNameFieldText(c.instruction, path), c.shown);
    }
}

// A result read in several runs shows the name in the first, in its look;
// a field of another type around other text is left as it was.
TEST(FileNameFields, EveryStoryShowsTheName)
{
    const FieldSpan name{"1", " FILENAME \\p ", {}};
    const FieldSpan author{"2", " AUTHOR ", {}};
    CharacterStyle bold;
    bold.isBold = true;
    bold.fields = {name};
    CharacterStyle plain;
    plain.fields = {name};
    CharacterStyle other;
    other.fields = {author};
    const Paragraph paragraph{{TextRun{"File: ", {}}, TextRun{"/tmp/lu1/", bold}, TextRun{"Kurs.doc", plain},
                               TextRun{"Anna", other}},
                              {}};
    RichDocument document({paragraph});
    document.footerBlocks = {paragraph};
    document.footnotes["1"] = {paragraph};
    ASSERT_TRUE(showFileName(document, "/home/reader/Kurs.doc"));
    for (const Paragraph* shown :
         {&std::get<Paragraph>(document.blocks.at(0)), &std::get<Paragraph>(document.footerBlocks.at(0)),
          &document.footnotes["1"].at(0)}) {
        std::string text;
        for (const tarno::Run& run : shown->runs)
            text += std::get<TextRun>(run).text + "|";
        EXPECT_EQ(text, "File: |/home/reader/Kurs.doc||Anna|");
        EXPECT_TRUE(std::get<TextRun>(shown->runs.at(1)).style.isBold);
        EXPECT_EQ(std::get<TextRun>(shown->runs.at(1)).style.fields, std::vector<FieldSpan>{name});
    }
    EXPECT_FALSE(showFileName(document, "/home/reader/Kurs.doc"));
}

} // namespace
} // namespace tarno
