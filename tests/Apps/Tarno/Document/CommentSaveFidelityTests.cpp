// Comments survive a save through the application: a DOCX or ODT with
// overlapping and nested ranges, a reply, a comment with no range and a
// comment of two paragraphs is opened as a document, edited (so the save
// converts the text), saved as either format and read again.

#include "../../../Core/TarnoEngine/DocxTestSupport.h"
#include "../../../Core/TarnoEngine/ExternalTool.h"
#include "../../../Core/TarnoEngine/ODTTestSupport.h"
#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/NoteMarks.h"
#include "Document/Text/TextAttributes.h"
#include "FormatKit/OOXMLArchive.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/ODTParser.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace tarno {
namespace {

using suitefidelity::open;

// Saved as the application saves: from a copy taken on the text's thread.
Bytes savedAfterEdit(TarnoDocument& document, const ContentType& type)
{
    // A nonzero change count marks the document as edited, so the save converts the text. Left
    // unchanged, the document gives back the bytes it was opened from, as the byte-for-byte test
    // below shows, and a comparison would prove nothing about the conversion.
    document.changeCount = 1;
    return document.snapshot().fileWrapper(type);
}

// Knows only the two formats used here: whatever is not DOCX goes to the ODT parser.
RichDocument readBack(const Bytes& bytes, const ContentType& type)
{
    return type == ContentType::docx() ? DocxParser::parse(bytes) : ODTParser::parse(bytes);
}

// Alpha Beta Gamma Delta: "first" over "Beta Gamma", its reply over the
// same words, "second" over "Gamma Delta" overlapping it, "inner" over
// " Delta" nested in "second". "point" stands between "Point " and "here"
// with no range; "two paras" covers only "Title" of "Document Title".
const std::string docxBody =
    R"(<w:p><w:r><w:t xml:space="preserve">Alpha </w:t></w:r>)"
    R"(<w:commentRangeStart w:id="1"/><w:commentRangeStart w:id="3"/>)"
    R"(<w:r><w:t xml:space="preserve">Beta </w:t></w:r><w:commentRangeStart w:id="2"/>)"
    R"(<w:r><w:t>Gamma</w:t></w:r><w:commentRangeEnd w:id="1"/><w:commentRangeEnd w:id="3"/>)"
    R"(<w:r><w:commentReference w:id="1"/></w:r><w:r><w:commentReference w:id="3"/></w:r>)"
    R"(<w:commentRangeStart w:id="6"/><w:r><w:t xml:space="preserve"> Delta</w:t></w:r>)"
    R"(<w:commentRangeEnd w:id="6"/><w:r><w:commentReference w:id="6"/></w:r>)"
    R"(<w:commentRangeEnd w:id="2"/><w:r><w:commentReference w:id="2"/></w:r></w:p>)"
    R"(<w:p><w:r><w:t xml:space="preserve">Point </w:t></w:r><w:r><w:commentReference w:id="4"/></w:r>)"
    R"(<w:r><w:t>here</w:t></w:r></w:p>)"
    R"(<w:p><w:r><w:t xml:space="preserve">Document </w:t></w:r><w:commentRangeStart w:id="5"/>)"
    R"(<w:r><w:t>Title</w:t></w:r><w:commentRangeEnd w:id="5"/><w:r><w:commentReference w:id="5"/></w:r></w:p>)";

// The arguments go into the markup as they are, with no XML escaping, so initials must be plain
// text and paragraphs must already be whole w:p elements.
std::string docxComment(std::string_view id, std::string_view initials, std::string_view paragraphs)
{
    return R"(<w:comment w:id=")" + std::string(id) +
           R"(" w:author="Ann Bell" w:date="2024-05-01T09:30:00Z")" + R"( w:initials=")" +
           std::string(initials) + R"(">)" + std::string(paragraphs) + "</w:comment>";
}

std::string docxParagraph(std::string_view text)
{
    return "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>";
}

// The comments part lists ids 1, 3, 2, 6, 4, 5, the order in which the expected list names their
// texts. The relationship is what ties comments.xml to the main part.
Bytes commentedDocx()
{
    const std::string comments =
        docxComment("1", "AB", docxParagraph("first")) + docxComment("3", "CD", docxParagraph("reply")) +
        docxComment("2", "AB", docxParagraph("second")) + docxComment("6", "AB", docxParagraph("inner")) +
        docxComment("4", "EF", docxParagraph("point")) +
        docxComment("5", "AB", docxParagraph("two") + docxParagraph("paras"));
    return docxtest::packageWithBody(
        docxBody, {{"word/_rels/document.xml.rels",
                    docxtest::relationshipsXml(docxtest::relationship("rIdC", "comments", "comments.xml"))},
                   {"word/comments.xml", docxtest::partXml("comments", comments)}});
}

// An empty name leaves out the office:name attribute. No annotation-end can then refer to the
// annotation, so it marks a point and not a range. The two extra namespaces are declared on the
// element itself, so it can stand in a body that does not declare them.
std::string annotation(std::string_view name, std::string_view initials, std::string_view paragraphs)
{
    std::string out = "<office:annotation";
    if (!name.empty())
        out += " office:name=\"" + std::string(name) + "\"";
    out += R"( xmlns:dc="http://purl.org/dc/elements/1.1/")"
           R"( xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0">)"
           "<dc:creator>Ann Bell</dc:creator><dc:date>2024-05-01T09:30:00Z</dc:date>"
           "<meta:creator-initials>" +
           std::string(initials) + "</meta:creator-initials>" + std::string(paragraphs) +
           "</office:annotation>";
    return out;
}

std::string annotationEnd(std::string_view name)
{
    return "<office:annotation-end office:name=\"" + std::string(name) + "\"/>";
}

// Builds the same text and the same six comments as the DOCX fixture, so one expected list serves
// both. An ODT annotation stands where its range starts: c1 and c3 both come before "Beta ", c2
// before "Gamma", and c6 before " Delta", ending ahead of c2. The point comment has no name and so
// no end.
Bytes commentedOdt()
{
    const std::string body =
        "<text:p>Alpha " + annotation("c1", "AB", "<text:p>first</text:p>") +
        annotation("c3", "CD", "<text:p>reply</text:p>") + "Beta " +
        annotation("c2", "AB", "<text:p>second</text:p>") + "Gamma" + annotationEnd("c1") +
        annotationEnd("c3") + annotation("c6", "AB", "<text:p>inner</text:p>") + " Delta" +
        annotationEnd("c6") + annotationEnd("c2") + "</text:p><text:p>Point " +
        annotation("", "EF", "<text:p>point</text:p>") + "here</text:p>" + "<text:p>Document " +
        annotation("c5", "AB", "<text:p>two</text:p><text:p>paras</text:p>") + "Title" + annotationEnd("c5") +
        "</text:p>";
    return odtfixture::odt(odtfixture::content(body));
}

// A comment as the saved file has it: its text and initials, the text its
// range covers, and for a comment with no range the text before its place.
struct SavedComment
{
    std::string text;
    std::string initials;
    std::string covered;
    std::optional<std::string> pointAfter;

    bool operator==(const SavedComment&) const = default;
};

// Lets a failed comparison print the fields of each comment. A comment with no point prints "-" in
// its place.
std::ostream& operator<<(std::ostream& out, const SavedComment& comment)
{
    return out << "{" << comment.text << ", " << comment.initials << ", covers \"" << comment.covered
               << "\", point after \"" << comment.pointAfter.value_or("-") << "\"}";
}

// Walks all paragraphs once for each comment and gathers the runs that carry its id. For "first"
// the runs "Beta " and "Gamma" join to "Beta Gamma". For "point" an empty run carries the id after
// "Point ", so nothing is covered and that text becomes pointAfter. The result keeps the order of
// the document's comment list, which the tests rely on when they compare whole vectors.
std::vector<SavedComment> savedComments(const RichDocument& document)
{
    std::vector<SavedComment> result;
    for (const DocumentComment& comment : document.comments) {
        SavedComment saved{comment.text, comment.initials, {}, std::nullopt};
        for (const Paragraph& paragraph : document.paragraphs()) {
            // Starts afresh in each paragraph, so a point is described by the text of its own
            // paragraph alone.
            std::string before;
            for (const Run& run : paragraph.runs) {
                const auto* text = std::get_if<TextRun>(&run);
                if (!text)
                    continue;
                const auto& ids = text->style.commentIds;
                if (std::find(ids.begin(), ids.end(), comment.id) != ids.end()) {
                    // A run with no text that still carries the id is how the model holds a
                    // comment without a range.
                    if (text->text.empty())
                        saved.pointAfter = before;
                    saved.covered += text->text;
                }
                // Added after the check, so a point's text never includes the run being looked at.
                // Runs without the id count too, since they also stand before the point.
                before += text->text;
            }
        }
        result.push_back(std::move(saved));
    }
    return result;
}

// One list for both formats, since both fixtures say the same thing. The comment of two paragraphs
// reads as one text with a line feed between them.
const std::vector<SavedComment> expectedComments = {
    {"first", "AB", "Beta Gamma", std::nullopt},
    {"reply", "CD", "Beta Gamma", std::nullopt},
    {"second", "AB", "Gamma Delta", std::nullopt},
    {"inner", "AB", " Delta", std::nullopt},
    {"point", "EF", "", "Point "},
    {"two\nparas", "AB", "Title", std::nullopt},
};

// Holds a function and not the bytes, so a fixture is built anew at each call.
struct Source
{
    const char* name;
    Bytes (*bytes)();
    ContentType type;
};

const Source sources[] = {{"docx", commentedDocx, ContentType::docx()},
                          {"odt", commentedOdt, ContentType::odt()}};

TEST(CommentSaveFidelity, EveryCommentKeepsItsRangeTextAndInitialsThroughASave)
{
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        // Checks the fixture and the parser before any save, so a mistake in the markup above is
        // not taken for a loss in saving.
        ASSERT_EQ(savedComments(readBack(source.bytes(), source.type)), expectedComments)
            << "the fixture reads as meant";
        // One opened document is saved as both types in turn, so the first save must leave the
        // comments in the text as they were. With two sources this covers all four pairs, DOCX to
        // ODT and back included.
        TarnoDocument opened = open(source.bytes(), source.type);
        for (const ContentType& type : {ContentType::docx(), ContentType::odt()}) {
            SCOPED_TRACE(type.identifier().toStdString());
            const Bytes saved = savedAfterEdit(opened, type);
            EXPECT_EQ(savedComments(readBack(saved, type)), expectedComments);
            // A second save of what the first wrote changes nothing more.
            TarnoDocument reopened = open(saved, type);
            EXPECT_EQ(savedComments(readBack(savedAfterEdit(reopened, type), type)), expectedComments);
        }
    }
}

TEST(CommentSaveFidelity, TextTypedBesideACommentWithNoRangeLeavesItAtItsPlace)
{
    TarnoDocument opened = open(commentedDocx(), ContentType::docx());
    QTextCursor cursor(opened.attributedText.get());
    // One past the start of "here" puts the cursor between "h" and "e".
    cursor.setPosition(opened.attributedText->toPlainText().indexOf(QStringLiteral("here")) + 1);
    cursor.insertText(QStringLiteral("X")); // in the format of the "h" that holds the comment
    const std::vector<SavedComment> saved =
        savedComments(readBack(savedAfterEdit(opened, ContentType::docx()), ContentType::docx()));
    // Stops here if a comment was lost or added, since the next line reads index 4, the comment
    // named "point".
    ASSERT_EQ(saved.size(), expectedComments.size());
    EXPECT_EQ(saved[4], expectedComments[4]);
}

TEST(CommentSaveFidelity, AnOpenedCommentCoversOnlyItsRangeInTheText)
{
    const TarnoDocument opened = open(commentedDocx(), ContentType::docx());
    const QTextDocument& text = *opened.attributedText;
    // A missing text gives -1, which the check below catches before it is used as a cursor
    // position.
    const int document = text.toPlainText().indexOf(QStringLiteral("Document "));
    ASSERT_GE(document, 0);
    // The cursor's constructor takes a non-const document. It is used here only to read formats.
    QTextCursor cursor(const_cast<QTextDocument*>(&text));
    // A cursor reports the format of the character before it, so position + 1 asks about the "D"
    // of "Document ".
    cursor.setPosition(document + 1);
    EXPECT_FALSE(stringValue(cursor.charFormat(), TextKeys::comment)) << "\"Document \" is not commented";
    // "Document T" is ten characters long, so the cursor stands just after the "T", the first
    // character the comment covers.
    cursor.setPosition(document + int(QStringLiteral("Document T").size()));
    EXPECT_EQ(stringValue(cursor.charFormat(), TextKeys::comment), QStringLiteral("two\nparas"));
}

TEST(CommentSaveFidelity, AnUnchangedDocumentSavesByteForByte)
{
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        const Bytes original = source.bytes();
        TarnoDocument opened = open(original, source.type);
        // Saved directly, without the helper that marks the document as changed. Equal bytes mean
        // the file was passed through and not written anew from the model.
        EXPECT_EQ(opened.fileWrapper(source.type), original);
    }
}

// A made-up file: a thousand comments whose ranges nest over one word.
// The word shows the earliest few, the text keeps a handful of formats
// (not one per comment laid, each holding all the comments before it), and
// a save still writes every comment at its paragraph.
TEST(CommentSaveFidelity, AThousandCommentsOverOneWordOpenCheaplyAndAllSave)
{
    constexpr int count = 1'000;
    std::string body = "<w:p>";
    std::string comments;
    for (int i = 0; i < count; ++i) {
        // All the ranges start before the word, from 0 upwards, and the loop below closes them
        // from the last to the first. Comment 0 is therefore the outermost range and comment 999
        // the innermost.
        body += R"(<w:commentRangeStart w:id=")" + std::to_string(i) + R"("/>)";
        comments += docxComment(std::to_string(i), "AB", docxParagraph("note " + std::to_string(i)));
    }
    body += "<w:r><w:t>word</w:t></w:r>";
    for (int i = count - 1; i >= 0; --i)
        body += R"(<w:commentRangeEnd w:id=")" + std::to_string(i) + R"("/>)";
    body += "</w:p><w:p><w:r><w:t>after</w:t></w:r></w:p>";
    const Bytes file = docxtest::packageWithBody(
        body, {{"word/_rels/document.xml.rels",
                docxtest::relationshipsXml(docxtest::relationship("rIdC", "comments", "comments.xml"))},
               {"word/comments.xml", docxtest::partXml("comments", comments)}});

    TarnoDocument opened = open(file, ContentType::docx());
    // The bound only has to be far below the thousand comments: a format for each comment laid on
    // the word would go well past 64.
    EXPECT_LT(opened.attributedText->allFormats().size(), 64);
    QTextCursor cursor(opened.attributedText.get());
    // Position 2 is inside "word", so the format read is that of its "o".
    cursor.setPosition(2);
    const std::vector<CommentAtCharacter> onWord = commentsAtCharacter(cursor.charFormat());
    // A character shows no more than maxCommentsPerCharacter comments. The checks on the first and
    // last of them show that the earliest are kept, in file order.
    ASSERT_EQ(onWord.size(), std::size_t(maxCommentsPerCharacter));
    EXPECT_EQ(onWord.front().mark.text, QStringLiteral("note 0"));
    EXPECT_EQ(onWord.back().mark.text, QStringLiteral("note %1").arg(maxCommentsPerCharacter - 1));

    const RichDocument saved = readBack(savedAfterEdit(opened, ContentType::docx()), ContentType::docx());
    // The limit is on what a character shows, not on what is saved: all thousand must come back,
    // those not shown on the word included.
    ASSERT_EQ(saved.comments.size(), std::size_t(count));
    std::set<std::string> texts;
    for (const DocumentComment& comment : saved.comments) {
        texts.insert(comment.text);
        EXPECT_EQ(comment.paragraphIndex, 0) << comment.text; // none strays onto "after"
    }
    // Each note has a text of its own, so a set of full size means none was written twice in place
    // of another.
    EXPECT_EQ(texts.size(), std::size_t(count));
}

// A comment that marks a point, wherever the file puts its reference: each
// row's body holds one reference to comment "9" with no range.
struct PointCase
{
    const char* name;
    std::string body;
    // The text of the point's paragraph before it, once saved: in an empty
    // paragraph, which holds no character, it is the end of the text before.
    std::string pointAfter;
};

// The id is the one pointCommentDocx gives its single comment. There is no range start or end,
// which is what makes it a point.
std::string point()
{
    return R"(<w:r><w:commentReference w:id="9"/></w:r>)";
}

// The space attribute keeps blanks at the ends of the text. Without it the last blank of "Point "
// could be dropped, and the expected texts would not match.
std::string run(std::string_view text)
{
    return R"(<w:r><w:t xml:space="preserve">)" + std::string(text) + "</w:t></w:r>";
}

// Builds a field in its fixed order: begin, instruction, separator, result, end. The second
// argument lands between the begin mark and the instruction text, the third after the word
// "Result" and before the end mark, so a point can be put in either half.
std::string field(std::string_view instruction, std::string_view inInstruction, std::string_view inResult)
{
    return R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r>)" + std::string(inInstruction) +
           R"(<w:r><w:instrText xml:space="preserve">)" + std::string(instruction) +
           R"(</w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r>)" + run("Result") +
           std::string(inResult) + R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)";
}

std::vector<PointCase> pointCases()
{
    const std::string before = "<w:p>" + run("Before") + "</w:p>";
    const std::string after = "<w:p>" + run("After") + "</w:p>";
    // Opens a list paragraph and leaves it open: each case that uses it adds its content and the
    // closing tag.
    const std::string listItem =
        R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr></w:pPr>)";
    // The given paragraph goes in the second cell, next to one that holds "Left". In the empty
    // cell case the point has no character of its own to stand by, so it is expected after "Left".
    const auto cell = [](std::string_view paragraph) {
        return R"(<w:tbl><w:tblGrid><w:gridCol w:w="4000"/><w:gridCol w:w="4000"/></w:tblGrid><w:tr>)"
               "<w:tc><w:p>" +
               run("Left") + "</w:p></w:tc><w:tc>" + std::string(paragraph) + "</w:tc></w:tr></w:tbl>";
    };
    // Each row puts the point somewhere a save could lose or move it: at the edges of a paragraph,
    // in a table, a field, a link, a content control or a list. A point in a field's result comes
    // after the shown text, "See Result", while one in its instruction comes before it, "See ".
    // The number of a footnote adds nothing to the text before the point.
    return {
        {"mid paragraph", before + "<w:p>" + run("Point ") + point() + run("here") + "</w:p>" + after,
         "Point "},
        {"paragraph start", before + "<w:p>" + point() + run("Start") + "</w:p>" + after, ""},
        {"paragraph end", before + "<w:p>" + run("The end") + point() + "</w:p>" + after, "The end"},
        {"paragraph end, styled reference",
         before + "<w:p>" + run("See") +
             R"(<w:r><w:rPr><w:rStyle w:val="CommentReference"/></w:rPr><w:commentReference w:id="9"/></w:r>)" +
             "</w:p>" + after,
         "See"},
        {"last paragraph", before + "<w:p>" + run("Last") + point() + "</w:p>", "Last"},
        {"empty paragraph", before + "<w:p>" + point() + "</w:p>" + after, "Before"},
        {"table cell", before + cell("<w:p>" + run("Cell ") + point() + run("text") + "</w:p>") + after,
         "Cell "},
        {"table cell end", before + cell("<w:p>" + run("Cell") + point() + "</w:p>") + after, "Cell"},
        {"empty table cell", before + cell("<w:p>" + point() + "</w:p>") + after, "Left"},
        {"field result",
         before + "<w:p>" + run("See ") + field(" REF bookmark \\h ", "", point()) + "</w:p>" + after,
         "See Result"},
        {"page field result",
         before + "<w:p>" + run("See ") + field(" PAGE ", "", point()) + "</w:p>" + after, "See Result"},
        {"field instruction",
         before + "<w:p>" + run("See ") + field(" REF bookmark \\h ", point(), "") + "</w:p>" + after,
         "See "},
        {"hyperlink",
         before + R"(<w:p><w:hyperlink w:anchor="x">)" + run("Link") + point() + "</w:hyperlink>" +
             run(" on") + "</w:p>" + after,
         "Link"},
        {"content control",
         before + "<w:p>" + run("See ") + "<w:sdt><w:sdtContent>" + run("in") + point() +
             "</w:sdtContent></w:sdt></w:p>" + after,
         "See in"},
        {"after a note's number",
         before + "<w:p>" + run("See") + R"(<w:r><w:footnoteReference w:id="2"/></w:r>)" + point() +
             "</w:p>" + after,
         "See"},
        {"list item start", before + listItem + point() + run("Item") + "</w:p>" + after, ""},
        // An empty item shows its number, so the point has a character of
        // its own paragraph to stand by.
        {"empty list item", before + listItem + point() + "</w:p>" + after, ""},
    };
}

// Each package carries both parts whatever its body uses, so the rows of pointCases need only
// supply a body. Comment 9 says "marked", and list number 1 is the one the list item cases refer
// to.
Bytes pointCommentDocx(const std::string& body)
{
    const std::string numbering =
        R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/>)"
        R"(<w:lvlText w:val="%1."/></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";
    return docxtest::packageWithBody(
        body, {{"word/_rels/document.xml.rels",
                docxtest::relationshipsXml(docxtest::relationship("rIdC", "comments", "comments.xml") +
                                           docxtest::relationship("rIdN", "numbering", "numbering.xml"))},
               {"word/comments.xml",
                docxtest::partXml("comments", docxComment("9", "PC", docxParagraph("marked")))},
               {"word/numbering.xml", docxtest::partXml("numbering", numbering)}});
}

// Each comment's text with the text before its point in its paragraph, in
// body paragraphs and table cells alike; none for a comment that marks no
// point.
using Points = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Unlike savedComments, this also goes into table cells and looks only at points, not at covered
// text. It goes one table deep: the paragraphs of each cell are visited, in row order. If a
// comment had several points, the last one visited would be reported.
Points points(const RichDocument& document)
{
    Points result;
    for (const DocumentComment& comment : document.comments) {
        // Stays empty when no run marks a point. That differs from a point at the start of a
        // paragraph, which gives an empty string.
        std::optional<std::string> at;
        const auto visit = [&](const Paragraph& paragraph) {
            std::string before;
            for (const Run& run : paragraph.runs) {
                const auto* text = std::get_if<TextRun>(&run);
                if (!text)
                    continue;
                const auto& ids = text->style.commentIds;
                // The run must be empty as well as carry the id, so a comment that covers words is
                // not taken for a point.
                if (text->text.empty() && std::find(ids.begin(), ids.end(), comment.id) != ids.end())
                    at = before;
                before += text->text;
            }
        };
        for (const DocumentBlock& block : document.blocks) {
            if (const auto* paragraph = std::get_if<Paragraph>(&block))
                visit(*paragraph);
            else if (const auto* table = std::get_if<DocTable>(&block))
                for (const TableRow& row : table->rows)
                    for (const TableCell& cell : row.cells)
                        for (const Paragraph& paragraph : cell.paragraphs)
                            visit(paragraph);
        }
        result.emplace_back(comment.text, at);
    }
    return result;
}

// How many comment references the main part of a package holds: a comment
// without one is dropped by other programs.
std::size_t commentReferences(const Bytes& package)
{
    const Bytes main = OOXMLArchive(package).readPart("word/document.xml");
    const std::string xml(main.begin(), main.end());
    std::size_t count = 0;
    // The blank at the end of the search text makes it match only the element with attributes, not
    // a longer name that starts the same way.
    for (auto at = xml.find("<w:commentReference "); at != std::string::npos;
         at = xml.find("<w:commentReference ", at + 1))
        ++count;
    return count;
}

TEST(CommentSaveFidelity, ACommentThatMarksAPointKeepsItsPlaceWhereverItStands)
{
    for (const PointCase& c : pointCases()) {
        SCOPED_TRACE(c.name);
        const Bytes original = pointCommentDocx(c.body);
        const Points expected = {{"marked", c.pointAfter}};
        const Points read = points(DocxParser::parse(original));
        ASSERT_EQ(read.size(), 1u);
        // Asks only that a point was found, not where. In an empty paragraph the original may hold
        // it somewhere other than the saved file is expected to.
        ASSERT_TRUE(read[0].second) << "the fixture reads as a point";
        TarnoDocument opened = open(original, ContentType::docx());
        const Bytes saved = savedAfterEdit(opened, ContentType::docx());
        EXPECT_EQ(points(DocxParser::parse(saved)), expected);
        // Exactly one: a second reference to the same comment is as wrong as none.
        EXPECT_EQ(commentReferences(saved), 1u);
        // Opens the saved file and saves it again, so a place that drifts a little with each save
        // is caught too.
        TarnoDocument reopened = open(saved, ContentType::docx());
        EXPECT_EQ(points(DocxParser::parse(savedAfterEdit(reopened, ContentType::docx()))), expected);
    }
}

// The office suite reads the saved DOCX's comments: all six, each with its
// text. One conversion takes seconds, so it is done once.
TEST(CommentSaveFidelity, TheOfficeSuiteReadsTheSavedComments)
{
    const auto soffice = testing::findTool("soffice");
    // The test needs the suite on the machine, and is skipped, not failed, without it.
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    TarnoDocument opened = open(commentedDocx(), ContentType::docx());
    const Bytes saved = savedAfterEdit(opened, ContentType::docx());
    testing::ScratchDirectory scratch;
    const auto input = scratch.path() / "saved.docx";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the suite opens the file.
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(saved.data()), saved.size());
    const testing::FlatDocument read = testing::suiteFlatDocument(*soffice, input);
    // On failure the tool's own output is printed, and the text is not searched.
    ASSERT_EQ(read.tool.exitCode, 0) << read.tool.output;
    const std::string& flat = read.text;
    std::size_t annotations = 0;
    // The blank after the name keeps "<office:annotation-end" from being counted, so each comment
    // counts once even when it has a range.
    for (auto at = flat.find("<office:annotation "); at != std::string::npos;
         at = flat.find("<office:annotation ", at + 1))
        ++annotations;
    EXPECT_EQ(annotations, expectedComments.size()) << flat;
    // The angle brackets ask for the whole text of an element. "two" and "paras" are looked for
    // apart because they are separate paragraphs of one comment.
    for (const char* text : {">first<", ">reply<", ">second<", ">inner<", ">point<", ">two<", ">paras<"})
        EXPECT_NE(flat.find(text), std::string::npos) << text;
}

} // namespace
} // namespace tarno
