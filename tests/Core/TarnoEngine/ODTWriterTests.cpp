/*
 * Checks the ODT writer by building documents in memory, writing them to package bytes and
 * examining the result in three ways: the raw bytes and XML, the model that ODTParser reads back,
 * and the verdict of outside programs. One shared sample document feeds the layout, round-trip and
 * outside-program tests. Some of these address its blocks by position, so a block inserted there
 * shifts their indices. The parts that need zipinfo, xmllint or soffice first look for the program
 * on the search path and are skipped when it is absent.
 */
#include "ODTTestSupport.h"

#include "TarnoEngine/ODTParser.h"
#include "TarnoEngine/ODTWriter.h"
#include "TarnoEngine/TableBorders.h"
#include "TarnoEngine/XmlReader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <fcntl.h>
#include <limits>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable. Through it the spawned programs get the
// environment of the test itself.
extern char** environ;

using namespace tarno;
using namespace tarno::odtfixture;

namespace {

using ListType = ParagraphStyle::ListType;
using Alignment = ParagraphStyle::TextAlignment;

// The explicit length keeps the embedded NUL bytes, which would otherwise end the string early: 8
// signature bytes, 4 length bytes and the 4 letters of IHDR make 16. What follows is not image
// data, so the tests compare the bytes and do not decode them.
const std::string pngBytes = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + "rest of a picture";

TextRun text(std::string value, CharacterStyle style = {})
{
    return TextRun{std::move(value), std::move(style)};
}

Paragraph paragraph(std::vector<Run> runs, ParagraphStyle style = {})
{
    return Paragraph{std::move(runs), std::move(style)};
}

// Sets only kind and level. The indents stay at their defaults, which is why the round-trip test
// works out the expected ones from the level instead of comparing whole styles.
Paragraph listItem(std::string value, ListType type, int level)
{
    ParagraphStyle style;
    style.listType = type;
    style.listLevel = level;
    return paragraph({text(std::move(value))}, style);
}

// A width of nullopt leaves the width unstated; a span above 1 makes the cell cover that many grid
// columns.
TableCell cell(std::string value, std::optional<double> width, int span = 1)
{
    TableCell result;
    result.paragraphs.push_back(paragraph({text(std::move(value))}));
    result.width = width;
    result.columnSpan = span;
    return result;
}

// Runs a program with an argument list (no shell), its output written to
// `output` or discarded. Returns its exit status, or -1 when it could not
// start or ran past the deadline (its whole process group is then killed).
int runProgram(const std::vector<std::string>& arguments, std::chrono::seconds deadline,
               const std::filesystem::path& output = "/dev/null")
{
    // The pointers refer to the strings in `arguments`, which stay alive until the function
    // returns. The null entry marks the end of the list for posix_spawnp.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 goes to the output file, which is emptied if it exists already. Descriptor 2 is
    // discarded, so a failing program leaves its exit status but no error text.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A new session makes the child the leader of its own process group, whose id equals its pid.
    // The kill below relies on that to reach helper processes which the program has started.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    // Looks the name up in PATH and returns an error number rather than setting errno, so 0 means
    // started. The actions and attributes are no longer needed after the call, whatever its
    // result.
    const int started = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (started != 0)
        return -1;
    const auto end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    // With WNOHANG the call returns 0 while the child still runs, so the loop asks again every 50
    // ms. The steady clock keeps the deadline independent of changes to the system time.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            // The negative pid addresses the whole group. The blocking waitpid after it collects
            // the killed child, which would otherwise remain as a zombie.
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A program ended by a signal has no exit status and also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Tests one PATH directory after the other without running anything. With "/a:/b" the first pass
// tries /a and leaves "/b"; the second finds no colon, tries /b and leaves an empty view, which
// ends the loop. When PATH is unset, two usual directories stand in for it.
bool hasProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string_view directories = path ? path : "/usr/bin:/bin";
    while (!directories.empty()) {
        const auto colon = directories.find(':');
        // Without a colon the length is npos, and substr then yields the whole rest, so the last
        // directory needs no case of its own.
        const std::filesystem::path candidate = std::filesystem::path(directories.substr(0, colon)) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        directories = colon == std::string_view::npos ? std::string_view() : directories.substr(colon + 1);
    }
    return false;
}

// Every part the writer produced, except pictures and "mimetype".
std::vector<std::string> xmlParts(const Bytes& package)
{
    // The size test comes first because entry.size() - 4 would wrap around for a shorter name.
    std::vector<std::string> parts;
    for (const std::string& entry : OOXMLArchive(package).listEntries())
        if (entry.size() > 4 && entry.substr(entry.size() - 4) == ".xml")
            parts.push_back(entry);
    return parts;
}

// Adds nothing to XmlHandler: the reader needs a handler to call, and here only the result of the
// parse matters.
struct CountingHandler : XmlHandler
{
};

// The three expected parts are the manifest, content.xml and styles.xml. A wrong number ends only
// this helper, as ASSERT returns from the function it stands in; the calling test goes on.
void expectWellFormed(const Bytes& package)
{
    const auto parts = xmlParts(package);
    ASSERT_EQ(parts.size(), 3u);
    for (const std::string& path : parts) {
        SCOPED_TRACE(path);
        CountingHandler handler;
        const auto result = XmlReader::parse(part(package, path), handler);
        EXPECT_TRUE(result.ok) << result.errorDescription;
    }
}

// A document that uses everything the writer can keep.
RichDocument richDocument()
{
    // Block positions the tests rely on: 0 and 1 are headings, 2 the formatted paragraph, 3
    // "boxed", 4 "right", 5 to 11 list items, 12 the table without borders, 13 the one with
    // borders, and 14 the paragraph with the picture and notes.
    RichDocument document;
    ParagraphStyle title;
    title.headingLevel = 1;
    title.alignment = Alignment::center;
    document.blocks.emplace_back(paragraph({text("Title <&\"'>")}, title));
    ParagraphStyle sub;
    sub.headingLevel = 3;
    document.blocks.emplace_back(paragraph({text("Section")}, sub));

    CharacterStyle bold;
    bold.isBold = true;
    CharacterStyle italic;
    italic.isItalic = true;
    CharacterStyle underline;
    underline.isUnderline = true;
    CharacterStyle strike;
    strike.isStrikethrough = true;
    CharacterStyle colored;
    colored.color = "FF0000";
    colored.highlightColor = "FFFF00";
    CharacterStyle font;
    font.fontName = "Liberation Serif";
    font.fontSize = 14.5;
    CharacterStyle super;
    super.isSuperscript = true;
    CharacterStyle sub2;
    sub2.isSubscript = true;
    CharacterStyle link;
    // The ampersand and the quotes would break the attribute value if they were written raw.
    link.hyperlinkURL = "https://example.com/?a=1&b=\"2\"";
    link.isBold = true;
    // The last run has leading, doubled and trailing spaces. OpenDocument readers collapse plain
    // white space, so these come back only when the writer marks the extra spaces with elements of
    // their own.
    document.blocks.emplace_back(
        paragraph({text("Plain "), text("bold", bold), text("italic", italic), text("under", underline),
                   text("strike", strike), text("red on yellow", colored), text("serif", font),
                   text("up", super), text("down", sub2), text("a link", link), Tab{}, text("after tab"),
                   LineBreak{}, text("  two  spaces ")}));

    // Three sides have borders that differ in color and size and the right side has none, so a
    // mix-up of sides shows. The negative first-line indent makes the first line hang 9 to the
    // left of the indent of 18.
    ParagraphStyle boxed;
    boxed.alignment = Alignment::justified;
    boxed.spacingBefore = 6;
    boxed.spacingAfter = 12.25;
    boxed.lineSpacing = 1.5;
    boxed.indent = 18;
    boxed.indentRight = 9;
    boxed.firstLineIndent = -9;
    boxed.isPageBreakBefore = true;
    boxed.topBorderColor = "00FF00";
    boxed.topBorderSize = 8;
    boxed.leftBorderColor = "0000FF";
    boxed.leftBorderSize = 16;
    boxed.bottomBorderColor = "999999";
    boxed.bottomBorderSize = 4;
    boxed.backgroundColor = "EEEEEE";
    ParagraphStyle right;
    right.alignment = Alignment::right;
    document.blocks.emplace_back(paragraph({text("boxed")}, boxed));
    document.blocks.emplace_back(paragraph({text("right")}, right));

    // The levels run 0, 1, 2, 0, 0, 1, 0 and the kind changes even between neighbors on one level.
    // The writer therefore has to nest lists, close two levels at once, and begin a new kind with
    // no ordinary paragraph between.
    document.blocks.emplace_back(listItem("bullet", ListType::bullet, 0));
    document.blocks.emplace_back(listItem("alpha", ListType::lowerAlpha, 1));
    document.blocks.emplace_back(listItem("ROMAN", ListType::upperRoman, 2));
    document.blocks.emplace_back(listItem("bullet again", ListType::bullet, 0));
    document.blocks.emplace_back(listItem("number", ListType::numbered, 0));
    document.blocks.emplace_back(listItem("roman", ListType::lowerRoman, 1));
    document.blocks.emplace_back(listItem("ALPHA", ListType::upperAlpha, 0));

    DocTable table;
    table.hasBorders = false;
    TableRow first;
    first.cells.push_back(cell("a", 100));
    first.cells.back().backgroundColor = "ABCDEF";
    // The rows share three grid columns of 100, 50 and 60. A cell that spans the last two is 50 +
    // 60 = 110 wide, and the second row fills the same room with separate cells.
    first.cells.push_back(cell("b", 110, 2));
    TableRow second;
    second.cells.push_back(cell("c", 100));
    // Begins a vertical merge that the first cell of the third row continues.
    second.cells.back().verticalMerge = TableCell::VerticalMerge::restart;
    second.cells.push_back(cell("d", 50));
    second.cells.push_back(cell("e", 60));
    TableRow third;
    third.cells.push_back(TableCell{{}, 100, TableCell::VerticalMerge::continues, std::nullopt, 1});
    third.cells.push_back(cell("g", 110, 2));
    table.rows = {first, second, third};
    document.blocks.emplace_back(table);
    DocTable bordered;
    // States no width and leaves hasBorders at its default, so the second table differs from the
    // first in both respects.
    bordered.rows.push_back(TableRow{{cell("only", std::nullopt)}});
    document.blocks.emplace_back(bordered);

    // One note id looks like a number and the other does not, so ids have to be handled as plain
    // strings.
    document.blocks.emplace_back(
        paragraph({text("picture: "), ImageRun::withData(fixture::toBytes(pngBytes), 120, 80, "A chart"),
                   FootnoteReference{"7"}, text(" and "), FootnoteReference{"x"}}));
    document.footnotes["7"] = {paragraph({text("note "), text("one", bold)}), paragraph({text("second")})};
    document.footnotes["x"] = {paragraph({text("other note")})};
    // The first number is the paragraph index, counted without tables: 2 is the formatted
    // paragraph and 4 the one that reads "right". 99 lies past the end and is expected on the last
    // paragraph. The second comment has no author or date, and the third has a date that is no
    // timestamp but must come back unchanged.
    document.comments = {{"c1", "Ann <Author>", "2026-12-14T06:00:00Z", "first line\nsecond & last", 2, 0, 0},
                         {"c2", "", "", "on the box", 4, 0, 0},
                         {"c3", "Bob", "yesterday", "past the end", 99, 0, 0}};
    return document;
}

// The text of an HTML page: tags removed, the usual entities decoded and
// runs of whitespace made one space.
std::string visibleText(std::string_view html)
{
    // Skips the head, so that the page title and style sheets do not count as text. Without a body
    // tag the whole input is used.
    const auto body = html.find("<body");
    if (body != std::string_view::npos)
        html.remove_prefix(body);
    std::string text;
    bool inTag = false;
    for (const char c : html) {
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag)
            text += c;
    }
    // The ampersand must be decoded last. The text "&amp;lt;" means a literal "&lt;"; with the
    // ampersand first, a later pass would turn it into "<".
    const std::pair<std::string_view, std::string_view> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&amp;", "&"}};
    // The search goes on one character after each replacement, so a decoded "&" is not looked at
    // again.
    for (const auto& [entity, character] : entities)
        for (auto at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, entity.size(), character);
    // White space at the start is dropped, while white space at the end leaves one space.
    std::string collapsed;
    for (const char c : text) {
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (!space)
            collapsed += c;
        else if (!collapsed.empty() && collapsed.back() != ' ')
            collapsed += ' ';
    }
    return collapsed;
}

} // namespace

TEST(ODTWriter, PackageLayoutAndManifest)
{
    const Bytes package = ODTWriter::writeToData(richDocument());
    // "mimetype" first, stored, without extra field, so that its text sits at
    // byte 38 where file-type sniffers look for it.
    ASSERT_GT(package.size(), 38u + 39u);
    // A ZIP local header takes 30 bytes, so the name fills bytes 30 to 37 and, with no extra
    // field, the 39 characters of the type fill bytes 38 to 76. Numbers in the header are
    // little-endian, hence the low byte comes first.
    EXPECT_EQ(fixture::toString(Bytes(package.begin() + 30, package.begin() + 38)), "mimetype");
    EXPECT_EQ(package[8] | (package[9] << 8), 0);   // compression method: stored
    EXPECT_EQ(package[28] | (package[29] << 8), 0); // extra field length
    EXPECT_EQ(fixture::toString(Bytes(package.begin() + 38, package.begin() + 77)),
              "application/vnd.oasis.opendocument.text");
    const auto entries = OOXMLArchive(package).listEntries();
    // Compares the order as well as the names. The sample hands over the picture without a file
    // name or type, yet the package must name it .png and declare it as image/png.
    const std::vector<std::string> expected{"mimetype", "META-INF/manifest.xml", "content.xml", "styles.xml",
                                            "Pictures/image1.png"};
    EXPECT_EQ(entries, expected);
    const std::string manifest = part(package, "META-INF/manifest.xml");
    EXPECT_NE(manifest.find("manifest:media-type=\"image/png\" manifest:full-path=\"Pictures/image1.png\""),
              std::string::npos);
    EXPECT_NE(part(package, "content.xml").find("office:version=\"1.2\""), std::string::npos);
    expectWellFormed(package);

    // The checks above read the local header, whereas zipinfo reports the central directory, the
    // second place where a ZIP file describes its entries. Both must agree on the first entry.
    if (hasProgram("zipinfo")) {
        const auto file =
            std::filesystem::temp_directory_path() / ("tarno-odt-test-" + std::to_string(getpid()));
        fixture::writeFile(file, package);
        const auto listing = file.string() + ".txt";
        EXPECT_EQ(runProgram({"zipinfo", "-v", file.string()}, std::chrono::seconds(30), listing), 0);
        std::string report = fixture::toString(fixture::readFile(listing));
        const auto first = report.find("Central directory entry #1:");
        ASSERT_NE(first, std::string::npos) << report;
        // Cuts the report down to the first entry, because later entries print the same labels and
        // could satisfy the searches below.
        report = report.substr(first, report.find("Central directory entry #2:") - first);
        EXPECT_NE(report.find("  mimetype\n"), std::string::npos) << report;
        EXPECT_NE(report.find("none (stored)"), std::string::npos) << report;
        const auto extra = report.find("length of extra field:");
        ASSERT_NE(extra, std::string::npos);
        // 22 is the length of the label "length of extra field:". From there the search skips the
        // padding and takes 7 characters, as many as "0 bytes" has.
        EXPECT_EQ(report.substr(report.find_first_not_of(' ', extra + 22), 7), "0 bytes") << report;
        std::filesystem::remove(file);
        std::filesystem::remove(listing);
    }
}

TEST(ODTWriter, RoundTripKeepsContentAndFormatting)
{
    const RichDocument original = richDocument();
    const RichDocument back = ODTParser::parse(ODTWriter::writeToData(original));
    // Ends the test on a wrong number of blocks, since the checks below go by position.
    ASSERT_EQ(back.blocks.size(), original.blocks.size());

    // Headings.
    EXPECT_EQ(plainText(paragraphAt(back, 0)), "Title <&\"'>");
    EXPECT_EQ(paragraphAt(back, 0).style.headingLevel, 1);
    EXPECT_EQ(paragraphAt(back, 0).style.alignment, Alignment::center);
    EXPECT_EQ(paragraphAt(back, 1).style.headingLevel, 3);

    // Character formatting: a plain paragraph reads back run for run, each
    // run inside the comment written over the whole paragraph.
    // A run without a size has the size the written default states.
    const auto withDefaultSize = [](std::vector<tarno::Run> runs) {
        // Only runs without a size get 12; the run at 14.5 keeps its own. The list comes in by
        // value, so the original document is not changed.
        for (tarno::Run& run : runs) {
            if (auto* text = std::get_if<TextRun>(&run))
                text->style.fontSize = text->style.fontSize.value_or(12);
        }
        return runs;
    };
    const Paragraph& formatted = paragraphAt(original, 2);
    std::vector<tarno::Run> backRuns = paragraphAt(back, 2).runs;
    for (tarno::Run& run : backRuns) {
        if (auto* text = std::get_if<TextRun>(&run)) {
            // The expected id is taken from the comments as read back, so the test does not demand
            // that "c1" itself survives. The ids are then cleared, because the original runs have
            // none.
            EXPECT_EQ(text->style.commentIds, std::vector<std::string>{back.comments.at(0).id}) << text->text;
            text->style.commentIds.clear();
        }
    }
    EXPECT_EQ(backRuns, withDefaultSize(formatted.runs));
    EXPECT_EQ(paragraphAt(back, 2).style, formatted.style);

    // Paragraph properties, borders and shading.
    EXPECT_EQ(paragraphAt(back, 3).style, paragraphAt(original, 3).style);
    EXPECT_EQ(paragraphAt(back, 4).style.alignment, Alignment::right);

    // Lists with their kinds and levels.
    for (std::size_t i = 5; i <= 11; ++i) {
        SCOPED_TRACE(plainText(paragraphAt(original, i)));
        EXPECT_EQ(plainText(paragraphAt(back, i)), plainText(paragraphAt(original, i)));
        EXPECT_EQ(paragraphAt(back, i).style.listType, paragraphAt(original, i).style.listType);
        EXPECT_EQ(paragraphAt(back, i).style.listLevel, paragraphAt(original, i).style.listLevel);
        // The level's indents: half an inch a level, the label hanging
        // a quarter inch.
        EXPECT_EQ(paragraphAt(back, i).style.indent, 36.0 * (paragraphAt(original, i).style.listLevel + 1));
        // Together this gives indents of 36, 72 and 108 for levels 0, 1 and 2, with the first line
        // starting at 18, 54 and 90.
        EXPECT_EQ(paragraphAt(back, i).style.firstLineIndent, -18);
    }

    // Tables: widths, spans, merges, backgrounds, borders flag.
    const DocTable& table = tableAt(back, 12);
    EXPECT_FALSE(table.hasBorders);
    const DocTable& expected = tableAt(original, 12);
    // The counts are asserted because the loops use the same indices on both tables.
    ASSERT_EQ(table.rows.size(), expected.rows.size());
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        ASSERT_EQ(table.rows[r].cells.size(), expected.rows[r].cells.size()) << r;
        for (std::size_t c = 0; c < table.rows[r].cells.size(); ++c) {
            SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
            const TableCell& got = table.rows[r].cells[c];
            const TableCell& want = expected.rows[r].cells[c];
            EXPECT_EQ(got.columnSpan, want.columnSpan);
            // A missing width becomes -1 and fails. Each cell of the original table states a
            // width, so that side needs no fallback.
            EXPECT_NEAR(got.width.value_or(-1), *want.width, 1e-3);
            EXPECT_EQ(got.verticalMerge, want.verticalMerge);
            EXPECT_EQ(got.backgroundColor, want.backgroundColor);
            // Leaves out the cell that continues the vertical merge, the only one built without
            // paragraphs.
            if (!want.paragraphs.empty()) {
                EXPECT_EQ(plainText(got.paragraphs.at(0)), plainText(want.paragraphs[0]));
            }
        }
    }
    EXPECT_TRUE(tableAt(back, 13).hasBorders);
    EXPECT_EQ(plainText(tableAt(back, 13).rows.at(0).cells.at(0).paragraphs.at(0)), "only");

    // Image bytes, size and alternative text; footnote texts in order.
    const Paragraph& last = paragraphAt(back, 14);
    ASSERT_EQ(last.runs.size(), 5u);
    const auto& image = std::get<ImageRun>(last.runs[1]);
    EXPECT_EQ(fixture::toString(*image.resolveImageData()), pngBytes);
    EXPECT_DOUBLE_EQ(image.width, 120);
    EXPECT_DOUBLE_EQ(image.height, 80);
    EXPECT_EQ(image.altText, "A chart");
    // Ids may change on the way, so each note is found through its reference. Runs 2 and 4 are the
    // references, with the text " and " between them.
    const std::string firstNote = std::get<FootnoteReference>(last.runs[2]).id;
    const std::string secondNote = std::get<FootnoteReference>(last.runs[4]).id;
    ASSERT_EQ(back.footnotes.at(firstNote).size(), 2u);
    EXPECT_EQ(back.footnotes.at(firstNote)[0].runs, withDefaultSize(original.footnotes.at("7")[0].runs));
    EXPECT_EQ(plainText(back.footnotes.at(firstNote)[1]), "second");
    EXPECT_EQ(plainText(back.footnotes.at(secondNote).at(0)), "other note");

    // Comments on their paragraphs (among paragraph blocks; tables skipped).
    ASSERT_EQ(back.comments.size(), 3u);
    // Index 12 is block 14, because the tables at blocks 12 and 13 are not counted. The third
    // comment asked for 99 and has to land there.
    const int paragraphIndices[] = {2, 4, 12};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.comments[i].text, original.comments[i].text);
        EXPECT_EQ(back.comments[i].author, original.comments[i].author);
        EXPECT_EQ(back.comments[i].date, original.comments[i].date);
        EXPECT_EQ(back.comments[i].paragraphIndex, paragraphIndices[i]);
    }
}

TEST(ODTWriter, HostileTextAndValuesStillGiveWellFormedParts)
{
    // The two color strings are not six hex digits and must not reach the file. The font name and
    // the link may hold any text, so they have to come back intact through escaping.
    CharacterStyle hostile;
    hostile.color = "\"/><evil";
    hostile.highlightColor = "12345G";
    hostile.fontName = "Bad\"Font'<&>";
    hostile.hyperlinkURL = "http://x/\"><evil a='b'&c";
    ParagraphStyle style;
    style.backgroundColor = "red\"";
    style.topBorderColor = "#00FF00";
    // The heading level is expected back as 10 and the list level as 9, the tenth level counted
    // from 0. For the NaN and 1e300 below, the test asks only that the parts stay well-formed and
    // readable.
    style.headingLevel = 99;
    style.listType = ListType::bullet;
    style.listLevel = 1000;
    style.lineSpacing = std::numeric_limits<double>::quiet_NaN();
    style.spacingAfter = 1e300;
    // Mixes markup characters with control characters that XML 1.0 forbids, the noncharacter
    // U+FFFE (EF BF BE) and the bytes C0 BC, an overlong UTF-8 form of "<". With the forbidden
    // ones dropped, the text expected below is what remains.
    const std::string nasty = "<&\"'>\x01\x02\x0B\x1F ok\xEF\xBF\xBE\xC0\xBC end";
    RichDocument document;
    document.blocks.emplace_back(paragraph({text(nasty, hostile), FootnoteReference{"loop"}}, style));
    DocTable table;
    // 1 << 30 is 1,073,741,824 columns. A writer that made one element for each of them would run
    // out of time or memory.
    TableCell wide = cell("w", -5, 1 << 30);
    wide.backgroundColor = "javascript:";
    table.rows.push_back(TableRow{{wide}});
    document.blocks.emplace_back(table);
    // A note that refers to itself must not recurse.
    document.footnotes["loop"] = {paragraph({text("in note"), FootnoteReference{"loop"}})};

    const Bytes package = ODTWriter::writeToData(document);
    expectWellFormed(package);
    const std::string contentXml = part(package, "content.xml");
    // The same words may appear in escaped form; these searches are for the raw characters that
    // would open or close an element.
    EXPECT_EQ(contentXml.find("<evil"), std::string::npos);
    EXPECT_EQ(contentXml.find("evil\"/>"), std::string::npos);
    EXPECT_EQ(contentXml.find("javascript"), std::string::npos);
    EXPECT_EQ(contentXml.find("12345G"), std::string::npos);

    const RichDocument back = ODTParser::parse(package);
    EXPECT_EQ(plainText(paragraphAt(back, 0)), "<&\"'> ok end");
    const auto runs = textRuns(paragraphAt(back, 0));
    EXPECT_EQ(runs.at(0).style.fontName, "Bad\"Font'<&>");
    EXPECT_EQ(runs.at(0).style.hyperlinkURL, hostile.hyperlinkURL);
    EXPECT_FALSE(runs.at(0).style.color);
    EXPECT_EQ(paragraphAt(back, 0).style.headingLevel, 10);
    EXPECT_EQ(paragraphAt(back, 0).style.listLevel, 9);
    // The reference inside the note must not produce a second note.
    ASSERT_EQ(back.footnotes.size(), 1u);
    EXPECT_EQ(plainText(back.footnotes.begin()->second.at(0)), "in note");
}

TEST(ODTWriter, PageBreakCharactersBecomeBreaksBeforeTheNextParagraph)
{
    // A form feed becomes a break before the text that follows it. The paragraph holding nothing
    // but "\f" disappears, so five paragraphs give four blocks; "two\f" passes its break on to
    // "three", and "\ffour" gets the break itself.
    RichDocument document = RichDocument::fromParagraphs(
        {paragraph({text("one")}), paragraph({text("\f")}), paragraph({text("two\f")}),
         paragraph({text("three")}), paragraph({text("\ffour")})});
    const RichDocument back = ODTParser::parse(ODTWriter::writeToData(document));
    ASSERT_EQ(back.blocks.size(), 4u);
    const char* texts[] = {"one", "two", "three", "four"};
    const bool breaks[] = {false, true, true, true};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(plainText(paragraphAt(back, i)), texts[i]);
        EXPECT_EQ(paragraphAt(back, i).style.isPageBreakBefore, breaks[i]);
    }
}

TEST(ODTWriter, BreaksInARowKeepTheirBlankPages)
{
    // Two breaks in a row leave a blank page between the texts, so most cases keep the default of
    // 2 below.
    ParagraphStyle breaking;
    breaking.isPageBreakBefore = true;
    struct Case
    {
        const char* name;
        std::vector<Paragraph> paragraphs;
        int breaks = 2;
    };
    // In the case with "\ftwo", the lone "\f" starts one page and the one inside the run starts
    // another. The paragraph's own flag shares that second break, which makes 2 and not 3.
    const std::vector<Case> cases{
        {"two break paragraphs",
         {paragraph({text("one")}), paragraph({text("\f")}), paragraph({text("\f")}),
          paragraph({text("two")})}},
        {"two breaks in one run", {paragraph({text("one\f\f")}), paragraph({text("two")})}},
        // The paragraph starts the page the break has started: no page is
        // left blank.
        {"a break before a breaking paragraph",
         {paragraph({text("one")}), paragraph({text("\f")}), Paragraph{{text("two")}, breaking}},
         1},
        {"a break, then a breaking paragraph after a break",
         {paragraph({text("one")}), paragraph({text("\f")}), Paragraph{{text("\ftwo")}, breaking}}},
        {"two breaks at the end", {paragraph({text("one")}), paragraph({text("\f\f")})}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const RichDocument back =
            ODTParser::parse(ODTWriter::writeToData(RichDocument::fromParagraphs(entry.paragraphs)));
        // A break can come back as a paragraph flag or as a form feed left in the text, so both
        // are counted. The test fixes their number, not their form.
        int breaks = 0;
        for (const auto& read : back.paragraphs()) {
            breaks += read.style.isPageBreakBefore ? 1 : 0;
            const auto content = plainText(read);
            breaks += static_cast<int>(std::count(content.begin(), content.end(), '\f'));
        }
        EXPECT_EQ(breaks, entry.breaks);
        EXPECT_EQ(plainText(paragraphAt(back, 0)), "one");
    }
}

TEST(ODTWriter, TableWidthPercentIndentAndGridSurviveASave)
{
    // The cells state no width, so the 200 expected for the second one has to come from the grid,
    // whose columns add up to the stated width: 100 + 200 = 300.
    DocTable stated;
    stated.rows = {TableRow{{cell("a", std::nullopt), cell("b", std::nullopt)}}};
    stated.gridColumns = {100, 200};
    stated.width = 300;
    stated.indent = 36;
    // Takes a share of the available width instead of a length, and sets no indent, which must
    // read back as 0.
    DocTable half;
    half.rows = stated.rows;
    half.widthPercent = 50;
    const RichDocument read = ODTParser::parse(ODTWriter::writeToData(RichDocument({stated, half})));
    // Two tables in direct succession must not be joined into one.
    ASSERT_EQ(read.blocks.size(), 2u);
    const DocTable& statedBack = std::get<DocTable>(read.blocks[0]);
    EXPECT_EQ(statedBack.width, 300.0);
    EXPECT_EQ(statedBack.indent, 36.0);
    EXPECT_EQ(statedBack.gridColumns, stated.gridColumns);
    EXPECT_EQ(statedBack.rows[0].cells[1].width, 200.0);
    const DocTable& halfBack = std::get<DocTable>(read.blocks[1]);
    EXPECT_EQ(halfBack.widthPercent, 50.0);
    EXPECT_EQ(halfBack.indent, 0.0);
}

// Each cell keeps the room it was drawn with: its own sides over its table's.
TEST(ODTWriter, CellPaddingSurvivesASave)
{
    DocTable table;
    table.rows = {TableRow{{cell("a", std::nullopt), cell("b", std::nullopt)}}};
    // The four sides differ and the second cell replaces one of them, so a swapped side or a lost
    // replacement changes the result.
    table.cellMargins = CellMargins{1, 6, 2.5, 7.2};
    table.rows[0].cells[1].margins.top = 9;
    // The copy also takes over the second cell's own margin, which is therefore reset below. This
    // leaves a table with 3 on each side and nothing set on its cells.
    DocTable even = table;
    even.cellMargins = CellMargins{3, 3, 3, 3};
    even.rows[0].cells[1].margins = {};
    const RichDocument read = ODTParser::parse(ODTWriter::writeToData(RichDocument({table, even})));
    for (std::size_t k : {0u, 1u}) {
        SCOPED_TRACE(k);
        const DocTable& written = k == 0 ? table : even;
        const DocTable& back = tableAt(read, k);
        // Compares what cellRoom works out from table and cell together, so the writer is free to
        // store the padding on either.
        for (std::size_t c : {0u, 1u})
            EXPECT_EQ(cellRoom(back, back.rows.at(0).cells.at(c)),
                      cellRoom(written, written.rows[0].cells[c]));
    }
}

TEST(ODTWriter, EmptyDocumentAndEmptyCells)
{
    // Even without content the package must have its three XML parts and an empty but present text
    // body.
    const Bytes empty = ODTWriter::writeToData(RichDocument());
    expectWellFormed(empty);
    EXPECT_NE(part(empty, "content.xml").find("<office:text></office:text>"), std::string::npos);
    EXPECT_TRUE(ODTParser::parse(empty).blocks.empty());

    DocTable table;
    // This cell has no paragraphs at all, yet it must read back with one.
    table.rows.push_back(TableRow{{TableCell{}}});
    const RichDocument back = ODTParser::parse(ODTWriter::writeToData(RichDocument({table})));
    ASSERT_EQ(tableAt(back, 0).rows.at(0).cells.at(0).paragraphs.size(), 1u);
}

TEST(ODTWriter, PartsPassXmllint)
{
    if (!hasProgram("xmllint"))
        GTEST_SKIP() << "xmllint is not installed";
    const Bytes package = ODTWriter::writeToData(richDocument());
    const auto directory =
        std::filesystem::temp_directory_path() / ("tarno-odt-xml-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    for (const std::string& path : xmlParts(package)) {
        SCOPED_TRACE(path);
        // Part names can hold directories, as in META-INF/manifest.xml. Keeping just the file name
        // works because the three names differ.
        const auto file = directory / std::filesystem::path(path).filename();
        fixture::writeFile(file, OOXMLArchive(package).readPart(path));
        // --noout suppresses the reprinted document; the exit status alone says whether the part
        // is well-formed.
        EXPECT_EQ(runProgram({"xmllint", "--noout", file.string()}, std::chrono::seconds(30)), 0);
    }
    std::filesystem::remove_all(directory);
}

TEST(ODTWriter, OfficeSuiteConvertsTheDocumentToText)
{
    if (!hasProgram("soffice"))
        GTEST_SKIP() << "soffice is not installed";
    // Also holds the profile given to soffice, which keeps the run apart from the user's settings
    // and from an instance that is already open.
    const auto directory =
        std::filesystem::temp_directory_path() / ("tarno-odt-lo-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    // soffice names its output after the input, so this file becomes document.html in the same
    // directory.
    const auto input = directory / "document.odt";
    fixture::writeFile(input, ODTWriter::writeToData(richDocument()));
    // HTML rather than plain text: the text filter leaves footnotes out.
    const int status = runProgram({"soffice", "--headless", "--norestore",
                                   "-env:UserInstallation=file://" + (directory / "profile").string(),
                                   "--convert-to", "html", "--outdir", directory.string(), input.string()},
                                  std::chrono::seconds(120));
    EXPECT_EQ(status, 0);
    const std::string converted =
        visibleText(fixture::toString(fixture::readFile(directory / "document.html")));
    // Tags are removed without leaving a space, so runs with different formatting join up: "Plain
    // " and the bold run must read "Plain bold", and the two runs of the first note "note one".
    for (const char* expected :
         {"Title <&\"'>", "Section", "Plain bold", "red on yellow", "a link", "after tab", "boxed", "bullet",
          "alpha", "ROMAN", "number", "ALPHA", "only", "picture:", "note one", "second", "other note"})
        EXPECT_NE(converted.find(expected), std::string::npos) << expected << "\n" << converted;
    std::filesystem::remove_all(directory);
}

TEST(ODTWriter, OfficeSuiteKeepsListsTablesAndNotesOfTheWrittenFile)
{
    if (!hasProgram("soffice"))
        GTEST_SKIP() << "soffice is not installed";
    const auto directory =
        std::filesystem::temp_directory_path() / ("tarno-odt-lo2-" + std::to_string(getpid()));
    // The converted file has the same name as the input, so it needs a directory of its own.
    std::filesystem::create_directories(directory / "out");
    const auto input = directory / "document.odt";
    const RichDocument original = richDocument();
    fixture::writeFile(input, ODTWriter::writeToData(original));
    // The suite reads our package and saves it in its own form, which our
    // reader then has to understand.
    const int status =
        runProgram({"soffice", "--headless", "--norestore",
                    "-env:UserInstallation=file://" + (directory / "profile").string(), "--convert-to", "odt",
                    "--outdir", (directory / "out").string(), input.string()},
                   std::chrono::seconds(120));
    ASSERT_EQ(status, 0);
    const RichDocument back = ODTParser::parse(fixture::readFile(directory / "out" / "document.odt"));
    // The result is already in memory, so the files can go before the checks, and a failing check
    // below leaves nothing behind.
    std::filesystem::remove_all(directory);

    // These pointers lead into `back`, which must stay unchanged while they are in use.
    std::vector<const Paragraph*> paragraphs;
    std::vector<const DocTable*> tables;
    for (const DocumentBlock& block : back.blocks) {
        if (const auto* paragraph = std::get_if<Paragraph>(&block))
            paragraphs.push_back(paragraph);
        else
            tables.push_back(&std::get<DocTable>(block));
    }
    // Searches by text rather than position, since the suite may add or move blocks. The whole
    // text must match, so "bullet" does not find "bullet again". Null means that no paragraph has
    // this text.
    const auto find = [&](std::string_view text) -> const Paragraph* {
        for (const Paragraph* paragraph : paragraphs)
            if (plainText(*paragraph) == text)
                return paragraph;
        return nullptr;
    };
    const Paragraph* title = find("Title <&\"'>");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->style.headingLevel, 1);
    EXPECT_EQ(title->style.alignment, Alignment::center);
    for (std::size_t i = 5; i <= 11; ++i) {
        const Paragraph& want = paragraphAt(original, i);
        SCOPED_TRACE(plainText(want));
        const Paragraph* got = find(plainText(want));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->style.listType, want.style.listType);
        EXPECT_EQ(got->style.listLevel, want.style.listLevel);
    }
    const Paragraph* boxed = find("boxed");
    ASSERT_TRUE(boxed);
    EXPECT_EQ(boxed->style.backgroundColor, "EEEEEE");
    EXPECT_EQ(boxed->style.leftBorderColor, "0000FF");
    // The suite saves lengths in its own form, so they get a tolerance here, whereas the direct
    // round trip compares them exactly.
    EXPECT_NEAR(boxed->style.indent, 18, 0.01);
    EXPECT_NEAR(boxed->style.spacingAfter, 12.25, 0.01);
    EXPECT_TRUE(boxed->style.isPageBreakBefore);

    ASSERT_EQ(tables.size(), 2u);
    EXPECT_FALSE(tables[0]->hasBorders);
    EXPECT_TRUE(tables[1]->hasBorders);
    ASSERT_EQ(tables[0]->rows.size(), 3u);
    EXPECT_EQ(tables[0]->rows[0].cells.at(1).columnSpan, 2);
    // 110 is the room of the two narrow columns under the spanning cell; a missing width becomes 0
    // and fails.
    EXPECT_NEAR(tables[0]->rows[0].cells.at(1).width.value_or(0), 110, 0.1);
    EXPECT_EQ(tables[0]->rows[0].cells.at(0).backgroundColor, "ABCDEF");
    EXPECT_EQ(tables[0]->rows[2].cells.at(0).verticalMerge, TableCell::VerticalMerge::continues);

    // Sorted because the suite may choose other ids and so another order. Only the first paragraph
    // of each note is taken, which is why "second" does not appear.
    std::vector<std::string> notes;
    for (const auto& [id, body] : back.footnotes)
        notes.push_back(plainText(body.at(0)));
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(notes, (std::vector<std::string>{"note one", "other note"}));

    ASSERT_EQ(back.comments.size(), 3u);
    EXPECT_EQ(back.comments[0].text, "first line\nsecond & last");
    EXPECT_EQ(back.comments[0].author, "Ann <Author>");
    // The index counts paragraphs without tables, so it fits this list and not back.blocks.
    EXPECT_EQ(plainText(*paragraphs.at(static_cast<std::size_t>(back.comments[1].paragraphIndex))), "right");
}
