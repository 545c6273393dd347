// Formatting through a Markdown save and a reopen: what the writer emits is
// what any CommonMark reader (the importer, and pandoc where installed) takes
// it for, and reading, writing and reading again keeps every run.

#include "Document/DocumentFileIO.h"
#include "Document/Markdown/MarkdownImporter.h"
#include "Document/Markdown/MarkdownWriter.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/Attachments.h"
#include "Platform/ContentType.h"
#include "TarnoEngine/DocxParser.h"

#include "../ListDocx.h"
#include "../SuiteFidelity.h"
#include "DocumentTestSupport.h"
#include "MarkdownTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarno;
using namespace tarno::test;

namespace {

// Every run of the text with what a save must keep: emphasis, code, link
// target and title, picture description. One line per block, "|" between runs.
std::string runsOf(const QTextDocument& document)
{
    // A block without runs still gives its newline, so an empty paragraph shows up in the expected
    // text as an empty line. The "|" follows the last run of a block too: a bold "b", a plain
    // space and an italic "i" come out as "b{B}| |i{I}|".
    std::string out;
    for (const QTextBlock& block : blocksOf(document)) {
        for (const Fragment& fragment : fragmentsOf(block)) {
            const QTextCharFormat& f = fragment.format;
            // These three bytes are U+FFFC in UTF-8, the character a QTextDocument keeps in its
            // text where an inline object stands. Spelling it out keeps expectations and failure
            // messages readable.
            out += fragment.text == "\xEF\xBF\xBC" ? std::string("<picture>") : fragment.text;
            std::string flags;
            if (f.fontWeight() >= QFont::DemiBold)
                flags += 'B';
            if (f.fontItalic())
                flags += 'I';
            if (f.fontStrikeOut())
                flags += 'S';
            // The brush's presence marks code here, not its colour or the font. The formats made
            // by code() below set no background, so "C" in an expectation shows that the importer
            // recognised a code span, not that a font name came through.
            if (f.hasProperty(QTextFormat::BackgroundBrush))
                flags += 'C';
            // The test is on the anchor flag and not on the target, so a link with an empty
            // destination still counts: "[e]()" gives "e{ ->}", while plain text gives no arrow.
            if (f.isAnchor())
                flags += " ->" + utf8(f.anchorHref());
            if (!f.toolTip().isEmpty())
                flags += " title=" + utf8(f.toolTip());
            if (const auto source = stringValue(f, TextKeys::imageSource))
                flags += " src=" + utf8(*source);
            // A picture without a description prints "-", which keeps a missing description apart
            // from an empty one.
            if (const auto picture = imageRunOf(f))
                flags += " alt=" + picture->altText.value_or("-");
            if (!flags.empty())
                out += "{" + flags + "}";
            out += "|";
        }
        out += "\n";
    }
    return out;
}

// The common base of the formats below. As they all start from the same family and size, two
// pieces differ only in what a case sets on purpose.
QTextCharFormat plain()
{
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("SF Pro")});
    format.setFontPointSize(14);
    return format;
}

// Weight, italic and strike-out are written into the format even when they are off, so equal
// arguments give equal formats, whether `strike` is passed as false or left out.
QTextCharFormat styled(bool bold, bool italic, bool strike = false)
{
    QTextCharFormat format = plain();
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(italic);
    format.setFontStrikeOut(strike);
    return format;
}

// The colour is there to keep neighbours apart: a red and a blue code run have different formats,
// so the document holds them as two fragments, and the writer has to join them into one span
// itself.
QTextCharFormat code(const QColor& colour)
{
    QTextCharFormat format = plain();
    format.setFontFamilies({QStringLiteral("Courier New")});
    format.setForeground(colour);
    return format;
}

QTextCharFormat link(const QString& href)
{
    QTextCharFormat format = plain();
    format.setAnchor(true);
    format.setAnchorHref(href);
    return format;
}

struct Piece
{
    QString text;
    QTextCharFormat format;
};

// The pieces land in one block as long as none contains a line break, which insertText would turn
// into a new block. Neighbours with equal formats merge into one fragment: "x" and "y", both bold,
// reach the writer as "xy".
std::unique_ptr<QTextDocument> paragraphOf(const std::vector<Piece>& pieces)
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    for (const Piece& piece : pieces)
        cursor.insertText(piece.text, piece.format);
    return document;
}

// The HTML a second CommonMark reader makes of `markdown`, or nothing when
// none is installed.
std::optional<QString> pandocHtml(const QString& markdown)
{
    const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
    if (pandoc.isEmpty())
        return std::nullopt;
    QProcess process;
    // Plain CommonMark has neither tables nor strike-through, so text passed to this helper should
    // keep to emphasis, code, links and lists.
    process.start(pandoc, {QStringLiteral("-f"), QStringLiteral("commonmark"), QStringLiteral("-t"),
                           QStringLiteral("html")});
    process.write(markdown.toUtf8());
    // pandoc reads its input to the end before it converts. Without this end of input it would go
    // on waiting, and the wait below would run out its 30 seconds.
    process.closeWriteChannel();
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one.
    EXPECT_TRUE(process.waitForFinished(30000));
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

TEST(MarkdownFormattingRoundTrip, ReadWriteReadKeepsEveryRun)
{
    const struct
    {
        const char* markdown;
        // A "|" may also belong to the text: the cell holding `c\|d` reads as "c|d{C}|", where the
        // first bar is the cell's own and the second ends the run.
        const char* runs; // of the first reading
    } cases[] = {
        // Cells read inline formatting as paragraphs do; a "\|" is a pipe, also in code.
        {"| h | **H** |\n|---|---|\n| **b** *i* | `c\\|d` [l](u) ~~s~~ |",
         "\nh{B}|\nH{B}|\nb{B}| |i{I}|\nc|d{C}| |l{ ->u}| |s{S}|\n"},
        // Destinations with balanced parentheses or in "<...>" are read whole; titles are kept.
        {"[wiki](https://host/Foo_(bar)) [sp](<a b.html> \"T\") [q](u 'a \\' b') [e]() [n](<>)",
         "wiki{ ->https://host/Foo_(bar)}| |sp{ ->a b.html title=T}| |q{ ->u title=a ' b}| |e{ ->}| |n{ "
         "->}|\n"},
        {"[x](a\\)b) [y](<c\\>d>) [u](a(b)c \"t (1)\") [not](a(b)", //
         "x{ ->a)b}| |y{ ->c>d}| |u{ ->a(b)c title=t (1)}| [not](a(b)|\n"},
        // Picture placeholders keep their description and their source as written.
        {"![alt text](p.png) ![](q.png)![](q.png) ![a \\] b](<r s.png> \"t\")",
         "[Image: alt text]{ src=p.png}| |[Image][Image]{ src=q.png}| |[Image: a ] b]{ src=<r s.png> "
         "\"t\"}|\n"},
        // Numbers longer than nine digits, or letters past what an int counts, are no list labels.
        {"99999999999. not a list\n\n1234567890) neither\n\nzzzzzzzzzz. nor this\n\n123456789. yes",
         "99999999999. not a list|\n1234567890) neither|\nzzzzzzzzzz. nor this|\n123456789.  yes|\n"},
        {"**a** *b* ***c*** ~~d~~ `e` un*believ*able x**y**z",
         "a{B}| |b{I}| |c{BI}| |d{S}| |e{C}| un|believ{I}|able x|y{B}|z|\n"},
    };
    // The written Markdown may spell things differently from the source, so the two are not
    // compared. What has to hold is that the first reading, once written, reads back as the same
    // document, and that writing this second reading gives the same text again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markdown);
        const auto first = MarkdownImporter::parse(QString::fromUtf8(c.markdown));
        EXPECT_EQ(runsOf(*first), c.runs);
        const QString written = MarkdownWriter::write(*first);
        SCOPED_TRACE(written.toStdString());
        const auto second = MarkdownImporter::parse(written);
        EXPECT_EQ(runsOf(*second), runsOf(*first));
        EXPECT_EQ(dumpDocument(*second), dumpDocument(*first));
        EXPECT_EQ(MarkdownWriter::write(*second), written);
    }
}

TEST(MarkdownFormattingRoundTrip, WrittenEmphasisIsEmphasisToEveryReader)
{
    const QColor red(Qt::red);
    const QColor blue(Qt::blue);
    // CommonMark opens no emphasis before a space and closes none after one, so blanks at a run's
    // edges must move outside the delimiters. " bold " between "a" and "b " becomes "a **bold** b
    // ", and the blank that starts " it " follows the one ending "b ", which gives the two spaces
    // before "*it*".
    const struct
    {
        const char* name;
        std::vector<Piece> pieces;
        // Compared whole, with the newline that ends the paragraph.
        const char* markdown;
        const char* runs;              // read back by the importer
        std::vector<const char*> html; // what a CommonMark reader makes of it, in part
    } cases[] = {
        {"spaces at the edges go outside the delimiters",
         {{"a", plain()},
          {" bold ", styled(true, false)},
          {"b ", plain()},
          {" it ", styled(false, true)},
          {".", plain()}},
         "a **bold** b  *it* .\n",
         "a |bold{B}| b  |it{I}| .|\n",
         {"<strong>bold</strong>", "<em>it</em>"}},
        {"a styled run of spaces is a run of spaces",
         {{"x", plain()},
          {"  ", styled(false, true)},
          {"y", plain()},
          {" ", styled(true, false)},
          {"z", plain()}},
         "x  y z\n",
         "x  y z|\n",
         {"y z</p>"}},
        {"emphasis inside a word, and neighbours sharing emphasis",
         {{"un", plain()},
          {"believ", styled(false, true)},
          {"able ", plain()},
          {"x", styled(true, false)},
          {"y", styled(true, false, false)},
          {"z", styled(true, true)},
          {" w", styled(false, true)}},
         "un*believ*able **xy*****z*** *w*\n",
         "un|believ{I}|able |xy{B}|z{BI}| |w{I}|\n",
         {"un<em>believ</em>able", "<strong>xy</strong>", "<em>w</em>"}},
        {"neighbouring code runs are one span",
         {{"Use ", plain()}, {"s", code(red)}, {"mart", code(blue)}, {" and ", plain()}, {"a``b", code(red)}},
         "Use `smart` and ```a``b```\n",
         "Use |smart{C}| and |a``b{C}|\n",
         {"<code>smart</code>", "<code>a``b</code>"}},
        {"link destinations are read whole",
         {{"wiki", link(QStringLiteral("https://host/Foo_(bar)"))},
          {" ", plain()},
          {"odd", link(QStringLiteral("a b)"))}},
         "[wiki](https://host/Foo_(bar)) [odd](<a b)>)\n",
         "wiki{ ->https://host/Foo_(bar)}| |odd{ ->a b)}|\n",
         {"href=\"https://host/Foo_(bar)\"", "href=\"a b)\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = paragraphOf(c.pieces);
        const QString written = MarkdownWriter::write(*document);
        EXPECT_EQ(written.toStdString(), c.markdown);
        EXPECT_EQ(runsOf(*MarkdownImporter::parse(written)), c.runs);
        // Where pandoc is missing, the two checks above still stand. The search for a stray "*"
        // works because no piece has an asterisk in its own text; a new case with a literal one
        // would fail here.
        if (const auto html = pandocHtml(written)) {
            SCOPED_TRACE(html->toStdString());
            // No delimiter is left over as text.
            EXPECT_FALSE(html->contains(u'*'));
            for (const char* part : c.html)
                EXPECT_TRUE(html->contains(QString::fromUtf8(part))) << part;
        }
    }
}

TEST(MarkdownFormattingRoundTrip, DocxSavedAsMarkdownAndReopenedWritesTheSameMarkdown)
{
    // The Markdown save puts its pictures in a folder beside the file, so the test needs a
    // directory of its own, which is removed with everything in it when this object goes out of
    // scope.
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QDir root(directory.path());

    CharacterStyle bold;
    bold.isBold = true;
    CharacterStyle italic;
    italic.isItalic = true;
    CharacterStyle mono;
    // The face is all that sets this run apart as code; the save is expected to turn it into
    // backticks.
    mono.fontName = "Courier New";
    TableRow header;
    header.cells = {cell("Name"), cell("Amount")};
    TableRow row;
    row.cells = {cell("Apples"), cell("")};
    // The cell is replaced to hold two runs, the bold one ending in a space. In the save that
    // space must stand after the delimiters, as "**12** kg".
    row.cells[1].paragraphs = {paragraph(std::vector<tarno::Run>{textRun("12 ", bold), textRun("kg")})};
    DocTable table;
    table.rows = {header, row};
    RichDocument model({
        paragraph(std::vector<tarno::Run>{textRun("Some "), textRun("bold ", bold), textRun("and "),
                                          textRun("italic", italic), textRun(" words, "),
                                          textRun("code()", mono), textRun(" too.")}),
        table,
        paragraph(std::vector<tarno::Run>{textRun("A picture: "),
                                          ImageRun::withData(pngBytes(8, 6, Qt::red), 8, 6, "A red dot")}),
    });
    const QString docx = root.filePath(QStringLiteral("source.docx"));
    {
        // The inner scope closes the file, which flushes it to disk before saveAsMarkdown opens it
        // by path.
        QFile file(docx);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const Bytes bytes = DocxParser::writeToData(model);
        file.write(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    }
    // Both calls write to the same notes.md, so the second one overwrites the file it was opened
    // from. The picture must get the same name again, as its link is part of the text compared at
    // the end.
    const auto saveAsMarkdown = [&](const QString& from) {
        const TarnoDocument opened(ReadConfiguration::fromFile(from));
        const QString path = root.filePath(QStringLiteral("notes.md"));
        opened.snapshot().writeFile(path, ContentType::markdown());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    };

    const QString first = saveAsMarkdown(docx);
    for (const char* expected : {"Some **bold** and *italic* words, `code()` too.", "| Apples | **12** kg |",
                                 "![A red dot](notes.assets/image1.png)"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(expected))) << expected << "\n" << first.toStdString();
    // Has to come after the first call, which makes the file opened here.
    const QString second = saveAsMarkdown(root.filePath(QStringLiteral("notes.md")));
    EXPECT_EQ(second.toStdString(), first.toStdString());
}

// Code marked with a character style of a fixed-pitch face, over a body
// whose defaults and paragraph style name a proportional one: the style's
// face is the run's, on screen and in the Markdown save.
TEST(MarkdownFormattingRoundTrip, DocxCodeCharacterStyleIsWrittenAsACodeSpan)
{
    for (const std::string face : {"Consolas", "DejaVu Sans Mono"}) {
        SCOPED_TRACE(face);
        // The face is named at three levels: Calibri in the defaults, Cambria in the paragraph
        // style and the fixed-pitch one in the character style. The run itself names no font, just
        // the style, so a reader that stops at the paragraph's face would write no code span.
        const std::string styles =
            R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri"/>)"
            R"(</w:rPr></w:rPrDefault></w:docDefaults>)"
            R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>)"
            R"(<w:rPr><w:rFonts w:ascii="Cambria" w:hAnsi="Cambria"/></w:rPr></w:style>)"
            R"(<w:style w:type="character" w:styleId="VerbatimChar"><w:name w:val="Verbatim Char"/>)"
            R"(<w:rPr><w:rFonts w:ascii=")" +
            face + R"(" w:hAnsi=")" + face + R"("/></w:rPr></w:style>)";
        // xml:space="preserve" keeps the blanks at the end of "Call " and the start of " now.",
        // without which the words could close up against the code span.
        const std::string body =
            R"(<w:p><w:pPr><w:pStyle w:val="Normal"/></w:pPr><w:r><w:t xml:space="preserve">Call </w:t></w:r>)"
            R"(<w:r><w:rPr><w:rStyle w:val="VerbatimChar"/></w:rPr><w:t>run()</w:t></w:r>)"
            R"(<w:r><w:t xml:space="preserve"> now.</w:t></w:r></w:p>)";
        TarnoDocument opened =
            suitefidelity::open(suitefidelity::wordPackage(body, styles), ContentType::docx());
        const Bytes saved = suitefidelity::savedAfterEdit(opened, ContentType::markdown());
        EXPECT_EQ(std::string(saved.begin(), saved.end()), "Call `run()` now.\n");
    }
}

// Items nested under a numbered item stand at its content's column, three
// spaces in under "2. ", four under "10. ", so that any CommonMark reader
// nests them; reopened, the Markdown holds the same levels and writes the
// same again.
TEST(MarkdownFormattingRoundTrip, NestedItemsOfADocxListStandAtTheirParentsContent)
{
    const std::string numbering =
        R"(<w:abstractNum w:abstractNumId="0">)" + listdocx::level(0, "decimal", "%1.") +
        listdocx::level(1, "decimal", "%2.") + listdocx::level(2, "bullet", "o") +
        R"(</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";
    std::string body;
    // Nine items bring the next one to number 10, the first label with two digits and so the first
    // whose content starts at column four instead of three.
    for (int k = 1; k <= 9; ++k)
        body += listdocx::item("item " + std::to_string(k), 1);
    body += listdocx::item("two digits", 1) + listdocx::item("under ten", 1, 1) +
            listdocx::item("deeper", 1, 2) + listdocx::item("eleven", 1);
    TarnoDocument opened = suitefidelity::open(listdocx::package(body, numbering), ContentType::docx());
    const Bytes saved = suitefidelity::savedAfterEdit(opened, ContentType::markdown());
    const std::string written(saved.begin(), saved.end());
    // The indents add up: "10. " is four wide, so "1. under ten" stands four in; its own "1. " is
    // three wide, so "- deeper" stands seven in. "eleven" then carries on the outer count.
    EXPECT_NE(written.find("9. item 9\n10. two digits\n    1. under ten\n       - deeper\n11. eleven\n"),
              std::string::npos)
        << written;
    TarnoDocument reopened = suitefidelity::open(saved, ContentType::markdown());
    const Bytes again = suitefidelity::savedAfterEdit(reopened, ContentType::markdown());
    EXPECT_EQ(std::string(again.begin(), again.end()), written);
    // The "<ul>" directly inside the item shows that the second reader nests the bullet under
    // "under ten" and does not take it for a list beside it.
    if (const auto html = pandocHtml(QString::fromStdString(written)))
        EXPECT_TRUE(html->contains(QStringLiteral("<li>under ten\n<ul>"))) << html->toStdString();
}
