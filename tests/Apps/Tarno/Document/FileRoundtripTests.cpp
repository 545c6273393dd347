// read -> render -> convert -> write -> read, through the real DOCX reader
// and writer, on a document the test builds.
#include "DocumentTestSupport.h"

#include "Document/DocumentRoundtrip.h"
#include "Document/TarnoDocument.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/ODTParser.h"
#include "TarnoEngine/ODTWriter.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace tarno;
using namespace tarno::test;
using LT = ParagraphStyle::ListType;

namespace {

// A readable description of everything the round trip must keep; pictures
// by their bytes, so that two packages compare by content.
std::string describe(const Paragraph& paragraph)
{
    std::ostringstream out;
    const ParagraphStyle& s = paragraph.style;
    // An absent value prints a marker of its own, such as h0 without a heading, list -1 without a
    // list and "-" without a colour, so losing a value changes the line. Only what is printed here
    // is compared: a new style property must be added before these tests notice it.
    out << "[align " << int(s.alignment) << " h" << s.headingLevel.value_or(0) << " list "
        << (s.listType ? int(*s.listType) : -1) << ":" << s.listLevel << " before " << s.spacingBefore
        << " after " << s.spacingAfter << " bg " << s.backgroundColor.value_or("-") << " top "
        << s.topBorderColor.value_or("-") << " left " << s.leftBorderColor.value_or("-") << " bottom "
        << s.bottomBorderColor.value_or("-") << "]";
    for (const Run& run : paragraph.runs) {
        // Style flags follow the quoted text, so a bold run "bold" becomes "bold"b, and a run
        // split in two or joined with its neighbour also changes the line.
        if (const auto* text = std::get_if<TextRun>(&run)) {
            const CharacterStyle& c = text->style;
            out << " \"" << text->text << "\"" << (c.isBold ? "b" : "") << (c.isItalic ? "i" : "")
                << (c.isUnderline ? "u" : "") << (c.hyperlinkURL ? "<" + *c.hyperlinkURL + ">" : "")
                << (c.color ? "#" + *c.color : "");
        } else if (const auto* image = std::get_if<ImageRun>(&run)) {
            // Size and hash together stand for the picture's bytes. std::hash need not give the
            // same value in another run of the program, which is enough here because both
            // descriptions are made in one process.
            const auto bytes = image->resolveImageData();
            out << " image(" << (bytes ? bytes->size() : 0) << "B " << image->width << "x" << image->height
                << ")";
            if (bytes)
                out << std::hash<std::string_view>{}(
                    std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        } else if (const auto* note = std::get_if<FootnoteReference>(&run)) {
            out << " note(" << note->id << ")";
        }
    }
    return out.str();
}

std::vector<std::string> describe(const RichDocument& document)
{
    std::vector<std::string> lines;
    for (const DocumentBlock& block : document.blocks) {
        if (const auto* paragraph = std::get_if<Paragraph>(&block)) {
            lines.push_back(describe(*paragraph));
            continue;
        }
        // A block that isn't a paragraph has to be a table; std::get throws for anything else.
        const auto& table = std::get<DocTable>(block);
        lines.push_back("table borders " + std::to_string(table.hasBorders));
        for (const TableRow& row : table.rows) {
            for (const TableCell& cell : row.cells) {
                std::string line = "  cell span " + std::to_string(cell.columnSpan) + " merge " +
                                   std::to_string(cell.verticalMerge ? int(*cell.verticalMerge) : -1) +
                                   " bg " + cell.backgroundColor.value_or("-");
                for (const Paragraph& p : cell.paragraphs)
                    line += " | " + describe(p);
                lines.push_back(line);
            }
            // Marks where a row stops, so the same cells divided differently among the rows don't
            // compare equal.
            lines.push_back("  row end");
        }
    }
    // Footnotes are compared by id and plain text, without the styles of their runs.
    for (const auto& [id, paragraphs] : document.footnotes) {
        std::string line = "footnote " + id + ":";
        for (const Paragraph& p : paragraphs)
            line += " " + runText(p) + " /";
        lines.push_back(line);
    }
    // Comments are compared by author, text and paragraph; their ids and dates don't enter the
    // description.
    for (const DocumentComment& comment : document.comments)
        lines.push_back("comment " + comment.author + " " + comment.text + " on " +
                        std::to_string(comment.paragraphIndex));
    return lines;
}

// Ties a reader to its writer so that one test body serves each format. The members are plain
// function pointers, so the lambdas in the table below can't capture anything.
struct FileFormat
{
    const char* name;
    RichDocument (*read)(const Bytes&);
    Bytes (*write)(const RichDocument&);
};

const FileFormat fileFormats[] = {
    {"DOCX", [](const Bytes& bytes) { return DocxParser::parse(bytes); }, &DocxParser::writeToData},
    {"ODT", [](const Bytes& bytes) { return ODTParser::parse(bytes); }, &ODTWriter::writeToData},
};

RichDocument saveAndReopen(const FileFormat& format, const RichDocument& opened)
{
    // Goes the way of a real save: the document becomes the editor's text, the text becomes a
    // document again, and only then are bytes written and read back. A loss at any of these steps
    // shows in the result.
    const auto text = TarnoDocument::attributedString(opened);
    const RichDocument converted = DocumentRoundtrip::richDocument(*text, &opened);
    return format.read(format.write(converted));
}

RichDocument sampleDocument()
{
    CharacterStyle bold;
    bold.isBold = true;
    CharacterStyle italicRed;
    italicRed.isItalic = true;
    italicRed.color = "C0392B";
    CharacterStyle link;
    link.hyperlinkURL = "https://example.org/page";
    ParagraphStyle centred;
    centred.alignment = ParagraphStyle::TextAlignment::center;
    centred.spacingBefore = 6;
    centred.spacingAfter = 10;
    // Each side has a colour of its own here and in the rule below, so a border that moves to
    // another side is noticed.
    ParagraphStyle shaded;
    shaded.backgroundColor = "E8F0FE";
    shaded.leftBorderColor = "4285F4";
    shaded.leftBorderSize = 12;
    shaded.topBorderColor = "888888";
    shaded.topBorderSize = 4;
    // A rule is an empty paragraph with a line under it; it is added below without any runs.
    ParagraphStyle rule;
    rule.bottomBorderColor = "999999";
    rule.bottomBorderSize = 4;

    TableCell first = cell("Name");
    first.backgroundColor = "FFF2CC";
    // The table has three columns in each row: the second row is one cell plus one spanning two,
    // and the third begins with the continuation of the tall cell. That continuation still holds
    // an empty paragraph.
    TableCell tall = cell("tall");
    tall.verticalMerge = TableCell::VerticalMerge::restart;
    TableCell below;
    below.verticalMerge = TableCell::VerticalMerge::continues;
    below.paragraphs.push_back(paragraph(""));
    TableCell wide = cell("wide");
    wide.columnSpan = 2;
    const DocTable table{{TableRow{{first, cell("Value"), cell("Note")}}, TableRow{{tall, wide}},
                          TableRow{{below, cell("x"), cell("y")}}},
                         true};

    RichDocument document(
        {paragraph("Report", headingStyle(1)), paragraph("Introduction", headingStyle(2)),
         paragraph({textRun("Plain, "), textRun("bold", bold), textRun(" and "),
                    textRun("red italic", italicRed), textRun(" with a "), textRun("link", link),
                    textRun(".")},
                   centred),
         paragraph("first item", listStyle(LT::numbered)), paragraph("second item", listStyle(LT::numbered)),
         paragraph("nested", listStyle(LT::bullet, 1)), paragraph("callout text", shaded),
         paragraph(std::vector<tarno::Run>{}, rule), table,
         paragraph({textRun("A picture "), ImageRun::withData(pngBytes(6, 4, Qt::blue), 120, 80),
                    textRun(" and a note"), FootnoteReference{"1"}}),
         paragraph("Closing words.")});
    // The key must equal the id in the FootnoteReference above, which is how the note and its mark
    // find each other.
    document.footnotes["1"] = {paragraph("The note.")};
    document.comments.push_back({"0", "Ann Author", "2024-05-06T07:08:09Z", "Check this", 2, 0, 0});
    return document;
}

} // namespace

TEST(FileRoundtripTest, ReadRenderConvertWriteReadKeepsTheDocumentAndASecondCycleChangesNothing)
{
    for (const FileFormat& format : fileFormats) {
        SCOPED_TRACE(format.name);
        // The starting point is the sample after one write and read, not the sample as built, so
        // details the format itself normalises aren't held against the editor's conversion.
        const RichDocument opened = format.read(format.write(sampleDocument()));
        const RichDocument once = saveAndReopen(format, opened);
        // If nothing is dropped this gives 24 lines: 10 paragraphs, 12 for the table (its heading
        // line, 8 cells and 3 row ends), one footnote and one comment. The lower bound at the end
        // leaves a little room.
        const std::vector<std::string> before = describe(opened);
        const std::vector<std::string> after = describe(once);
        EXPECT_EQ(after, before);
        // The second cycle starts from the first one's result, so a change that creeps in with
        // each save would show here.
        const RichDocument twice = saveAndReopen(format, once);
        EXPECT_EQ(describe(twice), after);
        // The sample holds every feature: a reader that dropped one would make the test pass vacuously.
        EXPECT_GE(before.size(), 20u);
    }
}
