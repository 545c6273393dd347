// Notes (footnotes and endnotes) and header and footer zones through a save
// and a reopen, in both package formats the engine writes.

#include "CustomMarkDocx.h"
#include "ExternalTool.h"
#include "ODTTestSupport.h"

#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/DocxWriter.h"
#include "TarnoEngine/ODTParser.h"
#include "TarnoEngine/ODTWriter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace tarno;
using namespace tarno::odtfixture;

namespace {

// A writer and the reader that belongs to it, so a test can run the same document through each
// format as format.read(format.write(document)).
struct Format
{
    const char* name;
    std::function<Bytes(const RichDocument&)> write;
    std::function<RichDocument(const Bytes&)> read;
};

// The names appear in failure messages, and one test below also compares against "DOCX" to choose
// which parts to look into, so renaming an entry would change what that test inspects.
const Format formats[] = {
    {"DOCX", [](const RichDocument& d) { return DocxParser::writeToData(d); },
     [](const Bytes& b) { return DocxParser::parse(b); }},
    {"ODT", [](const RichDocument& d) { return ODTWriter::writeToData(d); },
     [](const Bytes& b) { return ODTParser::parse(b); }},
};

Paragraph textParagraph(std::string text)
{
    return Paragraph{{TextRun{std::move(text), {}}}, {}};
}

// Turns a zone or a body into strings that can be compared at once. A paragraph gives its text; a
// table gives "table:" and then, for each cell, a blank and the text of its first paragraph, so
// one row with the cells "logo" and "title" reads "table: logo title". Row ends, later paragraphs
// and nested tables do not show in it.
std::vector<std::string> blockTexts(const std::vector<DocumentBlock>& blocks)
{
    std::vector<std::string> texts;
    for (const DocumentBlock& block : blocks) {
        if (const auto* paragraph = std::get_if<Paragraph>(&block)) {
            texts.push_back(plainText(*paragraph));
            continue;
        }
        std::string cells = "table:";
        // A cell without paragraphs adds just the blank, and the check for it comes before the
        // first paragraph is touched.
        for (const TableRow& row : std::get<DocTable>(block).rows)
            for (const TableCell& cell : row.cells)
                cells += " " + (cell.paragraphs.empty() ? std::string() : plainText(cell.paragraphs[0]));
        texts.push_back(cells);
    }
    return texts;
}

// A reference of the body, in text order, and the note it names (null when
// the document holds none).
struct CitedNote
{
    // A copy, unlike the note below.
    FootnoteReference reference;
    // Points into the document's own notes, so it holds only as long as that document lives and
    // its notes are left alone.
    const std::vector<Paragraph>* note = nullptr;
};

// Walks the body in reading order and looks up the note of each reference. The tests use the
// resulting order to compare notes by their words, without relying on the ids a save has given
// them.
std::vector<CitedNote> citedNotes(const RichDocument& document)
{
    std::vector<CitedNote> cited;
    for (const DocumentBlock& block : document.blocks) {
        // Takes each block as a paragraph, and std::get throws on a table, so this serves only
        // bodies that hold no tables.
        for (const tarno::Run& run : std::get<Paragraph>(block).runs) {
            const auto* reference = std::get_if<FootnoteReference>(&run);
            if (!reference)
                continue;
            // Footnotes and endnotes are kept apart, each with ids of their own, so the id alone
            // does not tell which note is meant.
            const auto& notes = reference->isEndnote ? document.endnotes : document.footnotes;
            const auto note = notes.find(reference->id);
            cited.push_back({*reference, note == notes.end() ? nullptr : &note->second});
        }
    }
    return cited;
}

// What a note's text run must keep; each case is one run in a note.
struct NoteRunCase
{
    // Goes into the failure message next to the format and the kind of note.
    const char* name;
    Run run;
    // Given the run as read back, says whether it is still of the right kind with its formatting.
    std::function<bool(const Run&)> kept;
};

// Each style sets a single property, so a failing case names the one property that was lost.
std::vector<NoteRunCase> noteRunCases()
{
    CharacterStyle link;
    link.hyperlinkURL = "https://example.com/note";
    CharacterStyle underline;
    underline.isUnderline = true;
    CharacterStyle superscript;
    superscript.isSuperscript = true;
    CharacterStyle subscript;
    subscript.isSubscript = true;
    CharacterStyle bold;
    bold.isBold = true;
    // Makes a check that wants the run to be text, to read "word" still, and to pass the given
    // test of its style. The given test is captured by value because the result is used after this
    // call has returned. A run of another kind gives a null pointer and so fails before its text
    // is read.
    const auto textWith = [](std::function<bool(const CharacterStyle&)> check) {
        return [check](const Run& run) {
            const auto* text = std::get_if<TextRun>(&run);
            return text && text->text == "word" && check(text->style);
        };
    };
    return {
        {"link", TextRun{"word", link},
         textWith([](const CharacterStyle& s) { return s.hyperlinkURL == "https://example.com/note"; })},
        {"underline", TextRun{"word", underline},
         textWith([](const CharacterStyle& s) { return s.isUnderline; })},
        {"superscript", TextRun{"word", superscript},
         textWith([](const CharacterStyle& s) { return s.isSuperscript; })},
        {"subscript", TextRun{"word", subscript},
         textWith([](const CharacterStyle& s) { return s.isSubscript; })},
        {"bold", TextRun{"word", bold}, textWith([](const CharacterStyle& s) { return s.isBold; })},
        {"tab", Tab{}, [](const Run& run) { return std::holds_alternative<Tab>(run); }},
        {"line break", LineBreak{}, [](const Run& run) { return std::holds_alternative<LineBreak>(run); }},
    };
}

// Seven kinds of run, in footnotes and endnotes, through two formats, which makes 28 round trips.
TEST(NotesRoundTrip, NoteRunsKeepTheirFormattingInEitherKindAndFormat)
{
    for (const Format& format : formats) {
        for (const bool endnote : {false, true}) {
            for (const NoteRunCase& testCase : noteRunCases()) {
                SCOPED_TRACE(std::string(format.name) + (endnote ? " endnote " : " footnote ") +
                             testCase.name);
                // The body cites the note once. Without the reference the note would belong to no
                // place in the text.
                RichDocument document(
                    {Paragraph{{TextRun{"body", {}}, FootnoteReference{"1", endnote}}, {}}});
                // The run under test stands between two plain ones, so text that is merged, split
                // or moved shows as well as formatting that is lost.
                const Paragraph note{{TextRun{"before ", {}}, testCase.run, TextRun{" after", {}}}, {}};
                (endnote ? document.endnotes : document.footnotes)["1"] = {note};

                const RichDocument read = format.read(format.write(document));
                // The note is taken as the first of its kind and not by the id "1", so the test
                // does not demand that a save keeps ids.
                const auto& notes = endnote ? read.endnotes : read.footnotes;
                ASSERT_EQ(notes.size(), 1u);
                ASSERT_EQ(notes.begin()->second.size(), 1u);
                const std::vector<tarno::Run>& runs = notes.begin()->second[0].runs;
                // Exactly three runs: the note's own mark, or a blank that separates it from the
                // text, must not come back as a run.
                ASSERT_EQ(runs.size(), 3u);
                // The trailing blank counts: the comparison fails if space at the edge of a run is
                // trimmed.
                EXPECT_EQ(std::get<TextRun>(runs[0]).text, "before ");
                EXPECT_TRUE(testCase.kept(runs[1]));
                EXPECT_EQ(std::get<TextRun>(runs[2]).text, " after");
            }
        }
    }
}

// Footnote "1" and endnote "1" exist side by side, so a writer or reader that kept one list for
// both kinds would mix them up or lose one.
TEST(NotesRoundTrip, EndnotesAreASeriesOfTheirOwnBesideFootnotesWithTheSameIds)
{
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        RichDocument document({
            Paragraph{{TextRun{"one", {}}, FootnoteReference{"1"}, TextRun{" two", {}},
                       FootnoteReference{"1", true}},
                      {}},
            Paragraph{{TextRun{"three", {}}, FootnoteReference{"2", true}}, {}},
        });
        document.footnotes["1"] = {textParagraph("a footnote")};
        document.endnotes["1"] = {textParagraph("first endnote")};
        // A note of two paragraphs, to see that the second stays with its note.
        document.endnotes["2"] = {textParagraph("second endnote"), textParagraph("its second paragraph")};

        const Bytes saved = format.write(document);
        const RichDocument read = format.read(saved);
        ASSERT_EQ(read.footnotes.size(), 1u);
        EXPECT_EQ(plainText(read.footnotes.begin()->second.at(0)), "a footnote");
        ASSERT_EQ(read.endnotes.size(), 2u);

        // Every reference still names a note of its own kind, with its words.
        std::vector<std::string> seen;
        for (const CitedNote& cited : citedNotes(read)) {
            // Ends the test before a missing note would be dereferenced.
            ASSERT_TRUE(cited.note);
            std::string words;
            // The bar marks the end of each paragraph, so "second endnote|its second paragraph|"
            // cannot be confused with one long paragraph.
            for (const Paragraph& paragraph : *cited.note)
                words += plainText(paragraph) + "|";
            seen.push_back(words);
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"a footnote|", "first endnote|",
                                                  "second endnote|its second paragraph|"}));

        // Saved again, nothing grows (no separator space becomes text).
        const RichDocument again = format.read(format.write(read));
        // Compares ids, runs and styles and not just words: what has been through one save must
        // come out of a second one unchanged.
        EXPECT_EQ(again.endnotes, read.endnotes);
        EXPECT_EQ(again.footnotes, read.footnotes);
    }
}

// Notes belong to the body, and each reference is a note of its own: a
// copied mark cites its note again, and a pasted one may stand in a header,
// a footer or a note. Readers refuse a file whose reference has no place
// for its note, and take two references with one id for one note.
TEST(NotesRoundTrip, EachReferenceIsANoteOfItsOwnAndOnlyTheBodyCitesNotes)
{
    // Tells whether a paragraph among the blocks holds a note reference. It does not look into
    // tables, which is enough here because the notes and zones of this test hold paragraphs only.
    const auto cites = [](const std::vector<DocumentBlock>& blocks) {
        return std::any_of(blocks.begin(), blocks.end(), [](const DocumentBlock& block) {
            const auto* paragraph = std::get_if<Paragraph>(&block);
            return paragraph &&
                   std::any_of(paragraph->runs.begin(), paragraph->runs.end(), [](const tarno::Run& run) {
                       return std::holds_alternative<FootnoteReference>(run);
                   });
        });
    };
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        // Five references to three notes: footnotes 1, 2 and 1 again, then endnote 1 twice.
        RichDocument document({
            Paragraph{{TextRun{"a", {}}, FootnoteReference{"1"}, TextRun{" b", {}}, FootnoteReference{"2"},
                       TextRun{" c", {}}, FootnoteReference{"1"}},
                      {}},
            Paragraph{{TextRun{"d", {}}, FootnoteReference{"1", true}, TextRun{" e", {}},
                       FootnoteReference{"1", true}},
                      {}},
        });
        document.footnotes["1"] = {textParagraph("note A")};
        // From here on references also stand where none may be written: in a footnote, in the
        // header and in the footer. Their words must survive and the references must not.
        document.footnotes["2"] = {Paragraph{{TextRun{"note B", {}}, FootnoteReference{"1"}}, {}}};
        document.endnotes["1"] = {textParagraph("endnote A")};
        document.headerBlocks = {Paragraph{{TextRun{"Head", {}}, FootnoteReference{"1"}}, {}}};
        document.footerBlocks = {Paragraph{{TextRun{"Foot", {}}, FootnoteReference{"1", true}}, {}}};

        const Bytes saved = format.write(document);
        const RichDocument read = format.read(saved);
        std::vector<std::string> seen;
        std::vector<std::pair<bool, std::string>> ids;
        for (const CitedNote& cited : citedNotes(read)) {
            ASSERT_TRUE(cited.note);
            // The note's paragraphs are copied into a list of blocks because that is what the
            // check takes.
            EXPECT_FALSE(cites({cited.note->begin(), cited.note->end()}));
            seen.push_back(plainText(cited.note->at(0)));
            ids.emplace_back(cited.reference.isEndnote, cited.reference.id);
        }
        // A note that is cited twice comes back as two notes with the same words, each at the
        // place of its reference.
        EXPECT_EQ(seen, (std::vector<std::string>{"note A", "note B", "note A", "endnote A", "endnote A"}));
        // Sorting brings equal entries together, so finding no equal neighbours means that no two
        // references share both kind and id. The kind is part of the pair because a footnote and
        // an endnote may have the same id.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
        EXPECT_EQ(blockTexts(read.headerBlocks), std::vector<std::string>{"Head"});
        EXPECT_EQ(blockTexts(read.footerBlocks), std::vector<std::string>{"Foot"});
        EXPECT_FALSE(cites(read.headerBlocks));
        EXPECT_FALSE(cites(read.footerBlocks));
        // Readers may pass over what a zone cites; the suite does not.
        const bool docx = format.name == std::string_view("DOCX");
        // DOCX keeps each zone in a part of its own, while ODT keeps them all in the styles part.
        for (const char* zonePart : docx ? std::vector<const char*>{"word/header1.xml", "word/footer1.xml"}
                                         : std::vector<const char*>{"styles.xml"}) {
            const std::string xml = part(saved, zonePart);
            // An empty string would pass the search below without showing anything.
            EXPECT_FALSE(xml.empty()) << zonePart;
            // For DOCX the word covers footnote and endnote references alike. The blank after the
            // ODT name limits the match to the note element itself.
            EXPECT_EQ(xml.find(docx ? "Reference" : "<text:note "), std::string::npos) << zonePart;
        }
    }
}

// A note with a mark of its own keeps the mark, which is text of neither
// the body nor the note; the numbered notes are no different for it. Read
// from a word processor's file, whether whole or in parts, the mark after
// the reference and the one before the note's text are the mark alone.
TEST(NotesRoundTrip, AMarkOfItsOwnIsKeptInEitherFormat)
{
    // The shared expectation for three references, of which the first has the mark "*" and the
    // others are numbered, whose mark is therefore empty. A fatal check in here leaves only this
    // function and not the test that called it.
    const auto expectMarked = [](const RichDocument& document, const std::string& title,
                                 const std::string& markedNote) {
        const std::vector<CitedNote> cited = citedNotes(document);
        ASSERT_EQ(cited.size(), 3u);
        EXPECT_EQ(cited[0].reference.customMark, "*");
        EXPECT_EQ(cited[1].reference.customMark, "");
        EXPECT_EQ(cited[2].reference.customMark, "");
        // All notes are checked for being there before their first paragraphs are read.
        for (const CitedNote& note : cited)
            ASSERT_TRUE(note.note);
        EXPECT_EQ(plainText(cited[0].note->at(0)), markedNote);
        EXPECT_EQ(plainText(cited[1].note->at(0)), "Alpha note.");
        EXPECT_EQ(plainText(cited[2].note->at(0)), "Beta note.");
        // The title stands without its mark: a "*" that had also become text of the body would
        // show here.
        EXPECT_EQ(blockTexts(document.blocks),
                  (std::vector<std::string>{title, "First cited and second in the text."}));
    };

    // Held by a shared pointer because reading in parts is given the pointer itself, while reading
    // whole takes the bytes.
    const auto file = std::make_shared<const Bytes>(docxtest::documentWithACustomMark());
    const std::string title(docxtest::customMarkTitle);
    const std::string markedNote(docxtest::customMarkNoteText);
    {
        SCOPED_TRACE("read whole");
        expectMarked(DocxParser::parse(*file), title, markedNote);
    }
    {
        SCOPED_TRACE("read in parts");
        const auto reading = DocxParser::parseInParts(file);
        ASSERT_TRUE(reading);
        // The loop has no body since the call does the work: each one reads on, and true means the
        // end is reached. The result is taken only after that.
        while (!reading->read(1)) {
        }
        expectMarked(reading->take(), title, markedNote);
    }

    // The same shape as the file read above, built in the model: the marked reference in the title
    // and two numbered ones in the sentence. So one expectation serves both.
    RichDocument model(
        {Paragraph{{TextRun{"Title", {}}, FootnoteReference{"1", false, "*"}}, {}},
         Paragraph{{TextRun{"First cited", {}}, FootnoteReference{"2"}, TextRun{" and second", {}},
                    FootnoteReference{"3"}, TextRun{" in the text.", {}}},
                   {}}});
    model.footnotes["1"] = {textParagraph("Reissued.")};
    model.footnotes["2"] = {textParagraph("Alpha note.")};
    model.footnotes["3"] = {textParagraph("Beta note.")};
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        // Here the mark has to pass through the writer as well, in each format.
        expectMarked(format.read(format.write(model)), "Title", "Reissued.");
    }
}

// Looks at the written parts themselves, since a round trip alone would not show where the note
// was stored.
TEST(NotesRoundTrip, DocxEndnotesLiveInTheirOwnPart)
{
    RichDocument document({Paragraph{{TextRun{"text", {}}, FootnoteReference{"7", true}}, {}}});
    document.endnotes["7"] = {textParagraph("the endnote")};
    const Bytes saved = DocxParser::writeToData(document);
    const std::string endnotes = part(saved, "word/endnotes.xml");
    EXPECT_NE(endnotes.find("the endnote"), std::string::npos);
    // The mark within the note, the counterpart of the reference in the body that the next check
    // looks for.
    EXPECT_NE(endnotes.find("w:endnoteRef"), std::string::npos);
    EXPECT_NE(part(saved, "word/document.xml").find("<w:endnoteReference"), std::string::npos);
    // A part of a package needs a content type and a relationship to be found, so both must name
    // the endnotes.
    EXPECT_NE(part(saved, "[Content_Types].xml").find("/word/endnotes.xml"), std::string::npos);
    EXPECT_NE(part(saved, "word/_rels/document.xml.rels").find("endnotes.xml"), std::string::npos);
    // No trace of the other kind: an endnote written as a footnote would leave this word in the
    // document part.
    EXPECT_EQ(part(saved, "word/document.xml").find("footnote"), std::string::npos);
}

TEST(NotesRoundTrip, HeadingEightPictureDescriptionAndABlankPageSurviveEitherFormat)
{
    // The length is given because the text holds zero bytes, and a plain literal would end at the
    // first of them. The 16 are the eight bytes of the PNG signature, four of the chunk's length
    // and the four letters IHDR. What follows is no picture data, so nothing here may depend on
    // decoding the picture.
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + "rest of a picture";
    ParagraphStyle heading;
    heading.headingLevel = 8;
    // Two paragraphs that each hold just a form feed make two page breaks in a row, with an empty
    // page between them.
    const RichDocument document = RichDocument::fromParagraphs({
        Paragraph{{TextRun{"deep heading", {}}}, heading},
        Paragraph{{ImageRun::withData(Bytes(png.begin(), png.end()), 120, 80, "A chart of sales")}, {}},
        textParagraph("\f"),
        textParagraph("\f"),
        textParagraph("after the blank page"),
    });
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        const RichDocument read = format.read(format.write(document));
        const std::vector<Paragraph> paragraphs = read.paragraphs();
        ASSERT_FALSE(paragraphs.empty());
        EXPECT_EQ(paragraphs[0].style.headingLevel, 8);
        // A break may come back as a flag on a paragraph or as a form feed in its text, and either
        // is accepted. Both are counted into one sum, so a break reported both ways at once would
        // make the total too high.
        int breaks = 0;
        // Stays unset if no picture is read, so the comparison below fails for a lost picture as
        // well as for a lost description.
        std::optional<std::string> description;
        for (const Paragraph& paragraph : paragraphs) {
            breaks += paragraph.style.isPageBreakBefore ? 1 : 0;
            const std::string text = plainText(paragraph);
            breaks += int(std::count(text.begin(), text.end(), '\f'));
            for (const tarno::Run& run : paragraph.runs)
                if (const auto* image = std::get_if<ImageRun>(&run))
                    description = image->altText;
        }
        EXPECT_EQ(breaks, 2);
        EXPECT_EQ(description, "A chart of sales");
        // The text has to be exact, so a form feed left over in the last paragraph would fail as
        // well.
        EXPECT_EQ(plainText(paragraphs.back()), "after the blank page");
    }
}

// All six zones differ in their words, so one that is swapped with another or copied over it is
// noticed.
TEST(ZonesRoundTrip, EveryZoneWithATableAndBothSwitchesSurviveEitherFormat)
{
    // One row of two cells, placed before a paragraph in the default header.
    DocTable logoRow;
    logoRow.rows.push_back(
        TableRow{{TableCell{{textParagraph("logo")}}, TableCell{{textParagraph("title")}}}});
    RichDocument document({textParagraph("body")});
    document.headerBlocks = {logoRow, textParagraph("default head")};
    // The tokens in braces stand for the page number and, in the even footer, the number of pages.
    // Both must come back as the same tokens.
    document.footerBlocks = {textParagraph("default foot {page}")};
    document.firstPageHeaderBlocks = {textParagraph("first head")};
    document.firstPageFooterBlocks = {textParagraph("first foot"), textParagraph("second line")};
    document.evenHeaderBlocks = {textParagraph("even head")};
    document.evenFooterBlocks = {textParagraph("even foot {pages}")};
    // The first-page and even zones go with these two switches, and each switch has to be read
    // back as well as the words.
    document.differentFirstPage = true;
    document.oddEvenHeaders = true;

    using Texts = std::vector<std::string>;
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        const RichDocument read = format.read(format.write(document));
        // A DOCX header part ends with a paragraph after a table.
        Texts header = blockTexts(read.headerBlocks);
        // Only an empty third block is dropped; a further block with words, or a lost one, still
        // fails the comparison.
        if (header.size() == 3 && header.back().empty())
            header.pop_back();
        EXPECT_EQ(header, (Texts{"table: logo title", "default head"}));
        EXPECT_EQ(blockTexts(read.footerBlocks), Texts{"default foot {page}"});
        EXPECT_EQ(blockTexts(read.firstPageHeaderBlocks), Texts{"first head"});
        EXPECT_EQ(blockTexts(read.firstPageFooterBlocks), (Texts{"first foot", "second line"}));
        EXPECT_EQ(blockTexts(read.evenHeaderBlocks), Texts{"even head"});
        EXPECT_EQ(blockTexts(read.evenFooterBlocks), Texts{"even foot {pages}"});
        EXPECT_TRUE(read.differentFirstPage);
        EXPECT_TRUE(read.oddEvenHeaders);
        EXPECT_EQ(blockTexts(read.blocks), Texts{"body"});
    }
}

// The size each run of a zone's paragraphs reads back at; 0 where none.
std::vector<double> runSizes(const std::vector<DocumentBlock>& zone)
{
    // Collects sizes in reading order. Tables and runs that are not text are passed over, and 0
    // marks a text run that states no size.
    std::vector<double> sizes;
    for (const DocumentBlock& block : zone) {
        if (const auto* paragraph = std::get_if<Paragraph>(&block)) {
            for (const Run& run : paragraph->runs) {
                if (const auto* text = std::get_if<TextRun>(&run))
                    sizes.push_back(text->style.fontSize.value_or(0));
            }
        }
    }
    return sizes;
}

// The first header run states no size and the second states 9, so the two cases stand next to each
// other in one paragraph.
TEST(ZonesRoundTrip, ZoneTextReopensAtTheSameSizeFromEitherFormat)
{
    CharacterStyle small;
    small.fontSize = 9;
    RichDocument document({textParagraph("body")});
    document.headerBlocks = {Paragraph{{TextRun{"no size", {}}, TextRun{" nine", small}}, {}}};
    document.footerBlocks = {textParagraph("foot")};
    // Text that states no size takes the model's default, as the body does.
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        const RichDocument read = format.read(format.write(document));
        // The run without a size comes back with 12 stated and not as 0, and the 9 beside it is
        // left as it was.
        EXPECT_EQ(runSizes(read.headerBlocks), (std::vector<double>{12, 9}));
        EXPECT_EQ(runSizes(read.footerBlocks), std::vector<double>{12});
    }
}

TEST(ZonesRoundTrip, AnOfficeSuiteOdtHeaderTakesTheSizeItsFileGives)
{
    // The suite's ODT of a DOCX whose default text is 11 points: the header
    // names no style of its own size, so the file's default applies.
    const RichDocument read =
        ODTParser::parse(fixture::readFile(TARNO_FIXTURES_DIR "/headers/header-11pt.odt"));
    // Checked first, so that a wrong size below is not really a header that was misread.
    ASSERT_EQ(blockTexts(read.headerBlocks), std::vector<std::string>{"Header text"});
    // The file's 11 and not the 12 that the round trip above gets, in the header as well as in the
    // body.
    EXPECT_EQ(runSizes(read.headerBlocks), std::vector<double>{11});
    EXPECT_EQ(runSizes(read.blocks), std::vector<double>{11});
}

TEST(ZonesRoundTrip, OdtZoneWithoutAnEvenOneOfItsOwnKeepsTheEvenZoneEmpty)
{
    // Only the even header has words: the default header is written empty so
    // that it stays empty rather than showing on odd pages.
    RichDocument document({textParagraph("body")});
    // The default header is left out of the model altogether, while the switch for odd and even
    // pages is on.
    document.evenHeaderBlocks = {textParagraph("even only")};
    document.oddEvenHeaders = true;
    const RichDocument read = ODTParser::parse(ODTWriter::writeToData(document));
    EXPECT_TRUE(read.oddEvenHeaders);
    // Wholly empty, without even a blank paragraph: the empty header that was written must not
    // come back as content.
    EXPECT_TRUE(read.headerBlocks.empty());
    EXPECT_EQ(blockTexts(read.evenHeaderBlocks), std::vector<std::string>{"even only"});
    // Neither the first page nor the footers were given anything, and a save must not make them
    // up.
    EXPECT_FALSE(read.differentFirstPage);
    EXPECT_TRUE(read.footerBlocks.empty());
}

TEST(ZonesRoundTrip, AnOfficeSuiteKeepsOurOdtZonesAndEndnotes)
{
    // The suite reads the written package and saves it in its own form,
    // which the reader must then understand.
    const auto office = tarno::testing::findTool("soffice");
    // A missing program fails the test rather than skipping it.
    ASSERT_TRUE(office) << "soffice is not installed";
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    const auto directory =
        std::filesystem::temp_directory_path() / ("tarno-zones-lo-" + std::to_string(getpid()));
    // Creates the directory and its subfolder in one call.
    std::filesystem::create_directories(directory / "out");
    DocTable logoRow;
    logoRow.hasBorders = false;
    logoRow.rows.push_back(
        TableRow{{TableCell{{textParagraph("logo")}}, TableCell{{textParagraph("title")}}}});
    RichDocument document({Paragraph{{TextRun{"body", {}}, FootnoteReference{"1", true}}, {}}});
    document.endnotes["1"] = {textParagraph("the endnote")};
    document.headerBlocks = {logoRow, textParagraph("default head")};
    document.evenHeaderBlocks = {textParagraph("even head")};
    document.footerBlocks = {textParagraph("foot")};
    document.oddEvenHeaders = true;
    document.pageSetup = PageSetup{};
    fixture::writeFile(directory / "zones.odt", ODTWriter::writeToData(document));
    // The profile lies in the test's own directory, which keeps the run apart from a user's
    // settings and from an office that is already open. The result goes to "out" because the
    // converted file has the same name as its source and would otherwise overwrite it.
    const auto result = tarno::testing::runTool(
        *office,
        {"--headless", "--norestore", "-env:UserInstallation=file://" + (directory / "profile").string(),
         "--convert-to", "odt", "--outdir", (directory / "out").string(), (directory / "zones.odt").string()},
        directory);
    // The program's own output is added to the message, as the exit code alone says little.
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // The result is read into memory before the directory is removed on the next line.
    const RichDocument back = ODTParser::parse(fixture::readFile(directory / "out" / "zones.odt"));
    std::filesystem::remove_all(directory);

    using Texts = std::vector<std::string>;
    // Nothing is trimmed here, unlike in the round trip above: exactly the table and the one
    // paragraph are expected.
    Texts header = blockTexts(back.headerBlocks);
    EXPECT_EQ(header, (Texts{"table: logo title", "default head"}));
    EXPECT_TRUE(back.oddEvenHeaders);
    EXPECT_EQ(blockTexts(back.evenHeaderBlocks), Texts{"even head"});
    EXPECT_EQ(blockTexts(back.footerBlocks), Texts{"foot"});
    ASSERT_EQ(back.endnotes.size(), 1u);
    // Found as the first and only endnote, because the suite is free to give it another id.
    EXPECT_EQ(plainText(back.endnotes.begin()->second.at(0)), "the endnote");
}

TEST(ZonesRoundTrip, OdtMasterPageZonesAsOtherProgramsWriteThem)
{
    // The header's own automatic style lives in the style part under a name
    // the content part also uses for something else; the left header is
    // hidden; the first master page is the one read.
    const std::string styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles" + std::string(namespaces) +
        "><office:automatic-styles><style:style style:name=\"P1\" style:family=\"paragraph\">"
        "<style:text-properties fo:font-weight=\"bold\"/></style:style></office:automatic-styles>"
        "<office:master-styles><style:master-page style:name=\"Standard\">"
        "<style:header><text:p text:style-name=\"P1\">Head "
        "<text:span>line</text:span></text:p></style:header>"
        "<style:header-left style:display=\"false\"><text:p>hidden</text:p></style:header-left>"
        "<style:footer><text:p>Page <text:page-number>1</text:page-number> of "
        "<text:page-count>3</text:page-count></text:p></style:footer>"
        "</style:master-page><style:master-page style:name=\"Other\">"
        "<style:header><text:p>other page</text:p></style:header></style:master-page>"
        "</office:master-styles></office:document-styles>";
    // The content part's P1 is italic while the style part's P1 is bold. A reader with one table
    // for both would give the header or the body the wrong one.
    const std::string contentXml = content("<text:p text:style-name=\"P1\">body</text:p>",
                                           "<style:style style:name=\"P1\" style:family=\"paragraph\">"
                                           "<style:text-properties fo:font-style=\"italic\"/></style:style>");
    const RichDocument read = ODTParser::parse(odt(contentXml, styles));

    // One block only: the second master page's header must not be added to the first's or replace
    // it.
    ASSERT_EQ(read.headerBlocks.size(), 1u);
    const Paragraph& header = std::get<Paragraph>(read.headerBlocks[0]);
    // The text runs on across the span, which has no style of its own.
    EXPECT_EQ(plainText(header), "Head line");
    const auto& headRun = std::get<TextRun>(header.runs.at(0));
    // Bold and not italic shows that the header took the style part's P1. The body's check further
    // down shows the reverse for the content part.
    EXPECT_TRUE(headRun.style.isBold);
    EXPECT_FALSE(headRun.style.isItalic);
    EXPECT_TRUE(std::get<TextRun>(paragraphAt(read, 0).runs.at(0)).style.isItalic);
    // A left header that is not displayed counts as none: the switch stays off and its word
    // "hidden" does not show up in the even zone.
    EXPECT_FALSE(read.oddEvenHeaders);
    EXPECT_TRUE(read.evenHeaderBlocks.empty());
    ASSERT_EQ(read.footerBlocks.size(), 1u);
    // Page fields become the tokens the bands fill in.
    EXPECT_EQ(plainText(std::get<Paragraph>(read.footerBlocks[0])), "Page {page} of {pages}");
}

} // namespace
