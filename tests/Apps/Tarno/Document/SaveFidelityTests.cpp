// What a file held survives its first save through the application: each
// fixture is opened as a document, edited (so the save converts the text
// rather than returning the bytes as read), saved and read again.

#include "../../../Core/TarnoEngine/DocxTestSupport.h"
#include "../../../Core/TarnoEngine/ODTTestSupport.h"
#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/CanonicalText.h"
#include "Document/Text/TableCellBorders.h"
#include "DocumentTestSupport.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using suitefidelity::open;
using suitefidelity::savedAfterEdit;

// The character that marks the end of a section in a document's text. In the canonical text it
// follows the last paragraph of its section and comes before the newline.
const QChar sectionBreak(0x1D);

QString textOf(const TarnoDocument& document)
{
    // Both sides of a comparison are taken through the same canonical form, so only characters and
    // breaks count here, not formatting.
    return CanonicalText(*document.attributedText).text();
}

// In WordprocessingML, section properties inside a paragraph make it the last of its section, so
// the break comes after "Last of section one". The empty properties at the end of the body belong
// to the second section. The page is 12240 by 15840 twentieths of a point, which is 612 by 792
// points.
const std::string sectionOne = R"(<w:p><w:r><w:t>Before break</w:t></w:r></w:p>)"
                               R"(<w:p><w:pPr><w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr></w:pPr>)"
                               R"(<w:r><w:t>Last of section one</w:t></w:r></w:p>)"
                               R"(<w:p><w:r><w:t>After break</w:t></w:r></w:p><w:sectPr/>)";

TEST(SaveFidelity, ADocxSectionBreakIsKeptAsASectionBreak)
{
    TarnoDocument opened = open(docxtest::packageWithBody(sectionOne), ContentType::docx());
    const QString expected =
        QStringLiteral("Before break\nLast of section one") + sectionBreak + QStringLiteral("\nAfter break");
    // Asserted before the save: if the file were read wrongly, the comparison after the round trip
    // would say nothing about saving.
    ASSERT_EQ(textOf(opened), expected);

    const Bytes saved = savedAfterEdit(opened, ContentType::docx());
    const std::string xml = odtfixture::part(saved, "word/document.xml");
    // The section ends in its last paragraph's properties, not as a page break.
    EXPECT_NE(xml.find("Last of section one"), std::string::npos);
    // A page break would look the same on the page but would drop the section's properties, so the
    // written XML is checked as well as the text read back.
    EXPECT_EQ(xml.find("w:type=\"page\""), std::string::npos) << xml;
    EXPECT_EQ(textOf(open(saved, ContentType::docx())), expected);
}

TEST(SaveFidelity, AnOdtParagraphStartingAMasterPageIsASectionBreakBothWays)
{
    using namespace odtfixture;
    // In ODF, a paragraph style that names a master page starts a new page of that kind. The first
    // and third paragraphs use it, the second does not.
    const std::string styles = R"(<style:style style:name="P1" style:family="paragraph")"
                               R"( style:master-page-name="Standard"/>)";
    // The first paragraph's master page is the document's page, not a break.
    const Bytes file = odt(content(R"(<text:p text:style-name="P1">One</text:p><text:p>Two</text:p>)"
                                   R"(<text:p text:style-name="P1">Three</text:p>)",
                                   styles));
    TarnoDocument opened = open(file, ContentType::odt());
    // The break ends the paragraph before the new page, as a DOCX section's
    // last paragraph does.
    const QString expected = QStringLiteral("One\nTwo") + sectionBreak + QStringLiteral("\nThree");
    ASSERT_EQ(textOf(opened), expected);

    const Bytes saved = savedAfterEdit(opened, ContentType::odt());
    const std::string xml = part(saved, "content.xml");
    // The break must be written as a switch of master page again. `fo:break-before` would be a
    // plain page break and would not read back as a section.
    EXPECT_NE(xml.find("style:master-page-name=\"Standard\""), std::string::npos) << xml;
    EXPECT_EQ(xml.find("fo:break-before"), std::string::npos) << xml;
    EXPECT_EQ(textOf(open(saved, ContentType::odt())), expected);
}

TEST(SaveFidelity, ASectionBreakInsideAParagraphEndsItsSectionThere)
{
    // Typed in the editor in the middle of a paragraph: the text after the
    // break goes on on the next page, as its own paragraph.
    TarnoDocument opened =
        open(docxtest::packageWithBody("<w:p><w:r><w:t>First</w:t></w:r></w:p>"), ContentType::docx());
    // The cursor goes to the end of "First" and inserts no paragraph separator, so break and
    // "Second" share one paragraph in the editor.
    QTextCursor cursor(opened.attributedText.get());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(sectionBreak + QStringLiteral("Second"));

    // The newline after the break was never typed: it appears because the save has to end the
    // paragraph where the section ends.
    const QString expected = QStringLiteral("First") + sectionBreak + QStringLiteral("\nSecond");
    EXPECT_EQ(textOf(open(savedAfterEdit(opened, ContentType::docx()), ContentType::docx())), expected);
    EXPECT_EQ(textOf(open(savedAfterEdit(opened, ContentType::odt()), ContentType::odt())), expected);
}

const Paragraph& firstParagraph(const TarnoDocument& document)
{
    // Throws when there are no blocks or the first one is no paragraph, which fails the test. The
    // reference points into the document, so callers keep the document in a variable of their own.
    return std::get<Paragraph>(document.richDocument->blocks.at(0));
}

TEST(SaveFidelity, ABoldLargePhraseInABodyParagraphStaysBody)
{
    // One bold 24-point run in a body paragraph, and a real heading after it.
    TarnoDocument opened =
        open(docxtest::packageWithBody(
                 R"(<w:p><w:r><w:rPr><w:b/><w:sz w:val="48"/></w:rPr><w:t>Bold phrase</w:t></w:r></w:p>)"
                 R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>Real</w:t></w:r></w:p>)"),
             ContentType::docx());
    // `w:sz` counts half-points, so 48 is 24 points: big and bold enough to be taken for a heading
    // by looks alone.
    for (const ContentType& type : {ContentType::docx(), ContentType::odt()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        const TarnoDocument again = open(savedAfterEdit(opened, type), type);
        // A missing level counts as 0, which is body text, so both ways of saying "no heading" are
        // accepted.
        EXPECT_FALSE(firstParagraph(again).style.headingLevel.value_or(0) >= 1);
        // The real heading is checked beside it, since a save that turned every paragraph into
        // body text would pass the line above.
        EXPECT_GE(std::get<Paragraph>(again.richDocument->blocks.at(1)).style.headingLevel.value_or(0), 1);
    }
}

const DocTable& firstTable(const TarnoDocument& document)
{
    // Only blocks at the top level are looked at, so a table nested in a cell is never returned.
    // The reference is valid as long as the document is.
    for (const DocumentBlock& block : document.richDocument->blocks) {
        if (const auto* table = std::get_if<DocTable>(&block))
            return *table;
    }
    throw std::runtime_error("no table");
}

// The lines each cell of the first table draws, row by row (a line of the
// automatic colour is black).
std::vector<CellEdgeLines> drawnLines(const TarnoDocument& document)
{
    // Works on a copy of the cell's lines. A visible line without a colour becomes "000000",
    // because one format may keep the automatic colour where another writes black; edges that are
    // absent or not visible stay as they are.
    const auto shown = [](CellEdgeLines lines) {
        for (auto* line : {&lines.top, &lines.left, &lines.bottom, &lines.right}) {
            if (*line && (*line)->visible() && !(*line)->color)
                (*line)->color = "000000";
        }
        return lines;
    };
    std::vector<CellEdgeLines> lines;
    QTextFrame* root = document.attributedText->rootFrame();
    // The root frame's iterator passes over text blocks as well as frames. For a text block
    // `currentFrame` is null, and the cast of null is null, so only tables get through.
    for (auto it = root->begin(); !it.atEnd(); ++it) {
        if (auto* table = qobject_cast<QTextTable*>(it.currentFrame())) {
            // The cell at row r and column c lands at index r * columns + c. In a table of two
            // columns, index 3 is the second cell of the second row.
            for (int r = 0; r < table->rows(); ++r)
                for (int c = 0; c < table->columns(); ++c)
                    lines.push_back(shown(cellEdgeLines(table->cellAt(r, c).format().toTableCellFormat())));
            // Lines of a later table would shift no index but would change the size, so the walk
            // ends with the first table.
            break;
        }
    }
    return lines;
}

// The table's edges, its style's and a cell's own come back from a save as
// they were read, and draw the same lines whichever format keeps them.
TEST(SaveFidelity, TableBordersAreSavedEdgeByEdge)
{
    // Border sizes are eighths of a point: the style's top line of 12 is 1.5 points, and its
    // dashed line between rows of 4 is 0.5. The dashed line names no colour, so it is automatic.
    const std::string styles =
        R"(<w:style w:type="table" w:styleId="Ruled"><w:tblPr><w:tblBorders>)"
        R"(<w:top w:val="single" w:sz="12" w:color="000080"/><w:insideH w:val="dashed" w:sz="4"/>)"
        R"(</w:tblBorders></w:tblPr></w:style>)";
    const std::string cell = "<w:tc><w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc>";
    // This cell overrides two edges: 8 eighths make a double red line of 1 point at its left, and
    // `nil` takes away the line between rows that the style would draw below it.
    const std::string boxed =
        R"(<w:tc><w:tcPr><w:tcBorders><w:left w:val="double" w:sz="8" w:color="FF0000"/>)"
        R"(<w:bottom w:val="nil"/></w:tcBorders></w:tcPr><w:p><w:r><w:t>y</w:t></w:r></w:p></w:tc>)";
    // The table adds only a bottom line of its own, so the style's top and inside lines must still
    // show beside it. The boxed cell is the second of the middle row, at index 3 of the drawn
    // lines.
    const Bytes file = docxtest::packageWithBody(
        R"(<w:tbl><w:tblPr><w:tblStyle w:val="Ruled"/><w:tblBorders><w:bottom w:val="single" w:sz="4"/>)"
        R"(</w:tblBorders></w:tblPr>)"
        "<w:tr>" +
            cell + cell + "</w:tr><w:tr>" + cell + boxed + "</w:tr><w:tr>" + cell + cell + "</w:tr></w:tbl>",
        {{"word/styles.xml", docxtest::partXml("styles", styles)}});
    TarnoDocument opened = open(file, ContentType::docx());
    const DocTable& read = firstTable(opened);
    ASSERT_TRUE(read.borders);
    const std::vector<CellEdgeLines> drawn = drawnLines(opened);
    ASSERT_EQ(drawn.size(), 6u);
    // Only the top, the lines between rows, the bottom and the one cell's left.
    const BorderLine none{BorderLine::Style::none, 0, std::nullopt};
    EXPECT_EQ(drawn[0].top, (BorderLine{BorderLine::Style::solid, 1.5, "000080"}));
    EXPECT_EQ(drawn[0].left, none);
    EXPECT_EQ(drawn[0].right, none);
    EXPECT_EQ(drawn[3].left, (BorderLine{BorderLine::Style::doubled, 1, "FF0000"}));
    // The cell's own `nil` wins over the dashed line that the style puts between rows.
    EXPECT_EQ(drawn[3].bottom, none);
    // The edge this cell does not name comes from the style: 4 eighths are 0.5 points, and
    // `drawnLines` has turned the automatic colour into black.
    EXPECT_EQ(drawn[3].top, (BorderLine{BorderLine::Style::dashed, 0.5, "000000"}));
    EXPECT_EQ(drawn[5].bottom, (BorderLine{BorderLine::Style::solid, 0.5, "000000"}));

    const TarnoDocument docx = open(savedAfterEdit(opened, ContentType::docx()), ContentType::docx());
    // DOCX can say where a border was stated, so the table's and the cell's own borders are
    // compared apart from each other, and not just their drawn sum.
    EXPECT_EQ(firstTable(docx).borders, read.borders);
    EXPECT_EQ(firstTable(docx).rows.at(1).cells.at(1).borders, read.rows.at(1).cells.at(1).borders);
    // A cell that stated nothing must still state nothing. Copying the table's lines into each
    // cell would draw the same but change what the file says.
    EXPECT_TRUE(firstTable(docx).rows.at(0).cells.at(0).borders.empty());
    EXPECT_EQ(drawnLines(docx), drawn);
    // For these two formats only the drawn result has to agree; whether an edge is kept on the
    // table or on a cell is not compared.
    for (const ContentType& type : {ContentType::odt(), ContentType::rtf()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        EXPECT_EQ(drawnLines(open(savedAfterEdit(opened, type), type)), drawn);
    }
}

// The room each cell of the first table is drawn with, row by row.
std::vector<std::optional<CellMargins>> drawnRooms(const TarnoDocument& document)
{
    std::vector<std::optional<CellMargins>> rooms;
    QTextFrame* root = document.attributedText->rootFrame();
    // The same walk and the same order as in `drawnLines`: the first table of the root frame only,
    // cells row by row.
    for (auto it = root->begin(); !it.atEnd(); ++it) {
        if (auto* table = qobject_cast<QTextTable*>(it.currentFrame())) {
            for (int r = 0; r < table->rows(); ++r)
                for (int c = 0; c < table->columns(); ++c)
                    rooms.push_back(cellRoom(table->cellAt(r, c).format().toTableCellFormat()));
            break;
        }
    }
    return rooms;
}

// A file's cell padding (its table's, and one cell's own) is drawn as given
// and comes back from a save in every format; a table made here keeps the
// padding it is drawn with.
TEST(SaveFidelity, CellPaddingIsSavedSideBySide)
{
    const std::string cell = "<w:tc><w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc>";
    // 160 twentieths of a point are 8 points. The cell names its top side only, so the other three
    // must come from the table.
    const std::string roomy = R"(<w:tc><w:tcPr><w:tcMar><w:top w:w="160" w:type="dxa"/></w:tcMar></w:tcPr>)"
                              "<w:p><w:r><w:t>y</w:t></w:r></w:p></w:tc>";
    TarnoDocument opened =
        open(docxtest::packageWithBody(R"(<w:tbl><w:tblPr><w:tblCellMar><w:top w:w="40" w:type="dxa"/>)"
                                       R"(<w:right w:w="200" w:type="dxa"/></w:tblCellMar></w:tblPr><w:tr>)" +
                                       cell + roomy + "</w:tr><w:tr>" + cell + cell + "</w:tr></w:tbl>"),
             ContentType::docx());
    // The sides run top, left, bottom, right. The file gives 40 / 20 = 2 for the top and 200 / 20
    // = 10 for the right. The left and bottom are not named and take WordprocessingML's defaults,
    // 108 / 20 = 5.4 and 0.
    const CellMargins table{2, 5.4, 0, 10};
    const CellMargins own{8, 5.4, 0, 10};
    // The cell with its own top margin is the second of the first row, hence the second entry.
    const std::vector<std::optional<CellMargins>> drawn{table, own, table, table};
    EXPECT_EQ(drawnRooms(opened), drawn);
    for (const ContentType& type : {ContentType::docx(), ContentType::odt(), ContentType::rtf()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        // Drawn room is compared in all three formats, so a save may state the margins on the
        // table or on each cell as long as every side comes out equal.
        EXPECT_EQ(drawnRooms(open(savedAfterEdit(opened, type), type)), drawn);
    }

    TarnoDocument made = open(docxtest::packageWithBody("<w:p/>"), ContentType::docx());
    // This table is inserted through a cursor, so its padding exists only in the Qt table format
    // and no file margins stand behind it.
    QTextTableFormat format;
    format.setCellPadding(4);
    QTextCursor(made.attributedText.get()).insertTable(1, 2, format);
    // One padding value counts for all four sides. If the save left it out, the table would come
    // back with the default sides of 5.4 and 0 instead of 4.
    const std::vector<std::optional<CellMargins>> even(2, CellMargins{4, 4, 4, 4});
    EXPECT_EQ(drawnRooms(open(savedAfterEdit(made, ContentType::docx()), ContentType::docx())), even);
}

// The room inside each cell of the first table nested in the first
// table's first cell, row by row.
std::vector<std::optional<CellMargins>> nestedRooms(const TarnoDocument& document)
{
    std::vector<std::optional<CellMargins>> rooms;
    // The root's child frames are the outer tables, and their child frames are what stands inside
    // cells. The first nested table found ends the search. With none, the list stays empty and
    // fails against the expected two entries.
    for (QTextFrame* frame : document.attributedText->rootFrame()->childFrames()) {
        for (QTextFrame* inner : frame->childFrames()) {
            if (auto* table = qobject_cast<QTextTable*>(inner)) {
                for (int r = 0; r < table->rows(); ++r)
                    for (int c = 0; c < table->columns(); ++c)
                        rooms.push_back(cellRoom(table->cellAt(r, c).format().toTableCellFormat()));
                return rooms;
            }
        }
    }
    return rooms;
}

// A table whose file gives it no room at its sides and each of its cells
// room of their own is saved so: the table's room as the file states it,
// the cells' as their own, and no indent the file did not have (a table
// that stands inside a cell is shown against the cell's edge, yet its
// indent is the file's).
TEST(SaveFidelity, ATableAndItsCellsKeepTheRoomTheirFileStates)
{
    // 39 / 20 = 1.95 points on every side, an odd value that no default gives, so it can only have
    // come from the cells themselves.
    const std::string room = R"(<w:tcMar><w:top w:w="39" w:type="dxa"/><w:left w:w="39" w:type="dxa"/>)"
                             R"(<w:bottom w:w="39" w:type="dxa"/><w:right w:w="39" w:type="dxa"/></w:tcMar>)";
    // The zeros are stated on purpose: a table that says nothing about its sides gets 5.4 points
    // there, so leaving them out of the save would widen the room.
    const std::string sides =
        R"(<w:tblCellMar><w:left w:w="0" w:type="dxa"/><w:right w:w="0" w:type="dxa"/></w:tblCellMar>)";
    const std::string cell = R"(<w:tc><w:tcPr><w:tcW w:w="2000" w:type="dxa"/>)" + room +
                             "</w:tcPr><w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc>";
    const std::string nested =
        "<w:tbl><w:tblPr>" + sides +
        R"(</w:tblPr><w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="2000"/></w:tblGrid>)"
        "<w:tr>" +
        cell + cell + "</w:tr></w:tbl>";
    // The outer table has one cell, which holds the nested table and then an empty paragraph,
    // since a cell's content has to end with a paragraph. Only the inner cells state margins of
    // their own.
    TarnoDocument opened = open(
        docxtest::packageWithBody("<w:tbl><w:tblPr>" + sides +
                                  R"(</w:tblPr><w:tblGrid><w:gridCol w:w="6000"/></w:tblGrid><w:tr><w:tc>)"
                                  R"(<w:tcPr><w:tcW w:w="6000" w:type="dxa"/></w:tcPr>)" +
                                  nested + "<w:p/></w:tc></w:tr></w:tbl><w:p/>"),
        ContentType::docx());
    const std::vector<std::optional<CellMargins>> drawn(2, CellMargins{1.95, 1.95, 1.95, 1.95});
    ASSERT_EQ(nestedRooms(opened), drawn);

    const Bytes saved = savedAfterEdit(opened, ContentType::docx());
    const std::string body = odtfixture::part(saved, "word/document.xml");
    // The tag is searched without its closing bracket, so an indent with any attributes is found,
    // be it on the outer table or the nested one.
    EXPECT_EQ(body.find("<w:tblInd"), std::string::npos);
    std::size_t tables = 0;
    // Each pass cuts out one table's margin element and looks only inside it, so a zero from
    // another element cannot stand in for a missing side. Starting again at `at + 1` moves the
    // search past the current match.
    for (std::size_t at = body.find("<w:tblCellMar>"); at != std::string::npos;
         at = body.find("<w:tblCellMar>", at + 1)) {
        const std::string margins = body.substr(at, body.find("</w:tblCellMar>", at) - at);
        EXPECT_NE(margins.find(R"(<w:left w:w="0")"), std::string::npos) << margins;
        EXPECT_NE(margins.find(R"(<w:right w:w="0")"), std::string::npos) << margins;
        ++tables;
    }
    // One element for the outer table and one for the nested table. The count also catches the
    // case where none was written and the loop checked nothing.
    EXPECT_EQ(tables, 2u);
    // Just the two inner cells. A third would mean that the outer cell, which states no margins,
    // had been given some.
    EXPECT_EQ(suitefidelity::occurrences(body, R"(<w:tcMar><w:top w:w="39")"), 2u);
    EXPECT_EQ(nestedRooms(open(saved, ContentType::docx())), drawn);
}

TEST(SaveFidelity, SoftHyphensAndNoBreakHyphensSurvive)
{
    // Both hyphens are elements between the text pieces of one run, so a reader that takes only
    // `w:t` would join the words without them.
    TarnoDocument opened = open(docxtest::packageWithBody("<w:p><w:r><w:t>extra</w:t><w:softHyphen/>"
                                                          "<w:t>ordinary non</w:t><w:noBreakHyphen/>"
                                                          "<w:t>stop</w:t></w:r></w:p>"),
                                ContentType::docx());
    // U+00AD is the soft hyphen and U+2011 the hyphen that does not break. An ordinary hyphen in
    // either place would look much the same but fail here.
    const QString expected = QStringLiteral("extra\u00ADordinary non\u2011stop");
    ASSERT_EQ(textOf(opened), expected);
    for (const ContentType& type : {ContentType::docx(), ContentType::odt()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        EXPECT_EQ(textOf(open(savedAfterEdit(opened, type), type)), expected);
    }
}

// Every picture of the body's paragraphs, in order.
std::vector<ImageRun> picturesOf(const TarnoDocument& document)
{
    // The runs are copied, because callers pass a document that exists only for the length of the
    // call.
    std::vector<ImageRun> pictures;
    for (const Paragraph& paragraph : document.richDocument->paragraphs())
        for (const Run& run : paragraph.runs)
            if (const auto* image = std::get_if<ImageRun>(&run))
                pictures.push_back(*image);
    return pictures;
}

TEST(SaveFidelity, AVmlPictureOfAnOlderFileIsKept)
{
    using namespace docxtest;
    // The picture is 6 by 4 pixels but shown at 90 by 60 points, so the size checked below cannot
    // have been worked out from the pixels.
    const Bytes png = test::pngBytes(6, 4, Qt::blue);
    // In VML the size stands in the shape's `style` text, and the image is named by the
    // relationship `rPic`, which leads to the part under `word/media`. All three have to agree for
    // the picture to be found.
    TarnoDocument opened =
        open(packageWithBody(R"(<w:p><w:r><w:t xml:space="preserve">Logo: </w:t></w:r><w:r>)"
                             R"(<w:pict><v:shape type="#_x0000_t75" style="width:90pt;height:60pt">)"
                             R"(<v:imagedata r:id="rPic"/></v:shape></w:pict></w:r></w:p>)",
                             {{"word/_rels/document.xml.rels",
                               relationshipsXml(relationship("rPic", "image", "media/logo.png"))},
                              {"word/media/logo.png", std::string(png.begin(), png.end())}}),
             ContentType::docx());
    for (const ContentType& type : {ContentType::docx(), ContentType::odt()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        const std::vector<ImageRun> pictures = picturesOf(open(savedAfterEdit(opened, type), type));
        // Asserted, because the lines below take the first element.
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_DOUBLE_EQ(pictures[0].width, 90);
        EXPECT_DOUBLE_EQ(pictures[0].height, 60);
        const auto bytes = pictures[0].resolveImageData();
        ASSERT_NE(bytes, nullptr);
        // Compared byte for byte: the picture has to be carried through as it is, and encoding it
        // anew would fail even if the pixels were equal.
        EXPECT_EQ(*bytes, png);
    }
}

TEST(SaveFidelity, RunShadingIsSavedAsShadingOfItsOwnColour)
{
    // Inline code's grey: no highlight name fits it, so it must not become
    // the yellow highlight.
    TarnoDocument opened = open(
        docxtest::packageWithBody(R"(<w:p><w:r><w:rPr><w:shd w:val="clear" w:color="auto" w:fill="EEEEEE"/>)"
                                  R"(</w:rPr><w:t>code</w:t></w:r></w:p>)"),
        ContentType::docx());
    const Bytes saved = savedAfterEdit(opened, ContentType::docx());
    const std::string xml = odtfixture::part(saved, "word/document.xml");
    // Highlights in WordprocessingML come from a fixed list of named colours, so this grey can be
    // kept exactly only as a shading fill.
    EXPECT_EQ(xml.find("w:highlight"), std::string::npos) << xml;
    EXPECT_NE(xml.find(R"(w:fill="EEEEEE")"), std::string::npos) << xml;
    const TarnoDocument again = open(saved, ContentType::docx());
    const auto& run = std::get<TextRun>(firstParagraph(again).runs.at(0));
    EXPECT_EQ(run.style.highlightColor, std::optional<std::string>("EEEEEE")) << xml;
}

TEST(SaveFidelity, ATranslucentCellFillIsSavedAsTheColourItShowsOnWhite)
{
    // No file stands behind this document: the table, its fill and its text are made through the
    // editor's own objects, as a user's edit would.
    TarnoDocument document;
    QTextCursor cursor(document.attributedText.get());
    QTextTable* inserted = cursor.insertTable(1, 1);
    QTextTableCellFormat fill;
    QColor blue(0, 122, 255);
    // The alpha is what the test is about: the file's cell fill is a plain RGB value of six
    // digits, so the save has to mix the colour with the page's white.
    blue.setAlphaF(0.15f);
    fill.setBackground(blue);
    inserted->cellAt(0, 0).setFormat(fill);
    inserted->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("cell"));

    const TarnoDocument again = open(savedAfterEdit(document, ContentType::docx()), ContentType::docx());
    const auto table =
        std::find_if(again.richDocument->blocks.begin(), again.richDocument->blocks.end(),
                     [](const DocumentBlock& block) { return std::holds_alternative<DocTable>(block); });
    ASSERT_NE(table, again.richDocument->blocks.end());
    const auto& saved = std::get<DocTable>(*table);
    // 15 % of the blue over white (about D9EBFF), not the opaque blue.
    const std::string color = saved.rows.at(0).cells.at(0).backgroundColor.value_or("");
    ASSERT_EQ(color.size(), 6u);
    // Red is 0.85 * 255 + 0.15 * 0 = 216.75, about 217 or D9; green is 216.75 + 0.15 * 122 =
    // 235.05, about 235 or EB. One step either way allows for rounding of the alpha. Blue is 255
    // in both colours, so it stays FF exactly.
    EXPECT_NEAR(std::stoi(color.substr(0, 2), nullptr, 16), 0xD9, 1) << color;
    EXPECT_NEAR(std::stoi(color.substr(2, 2), nullptr, 16), 0xEB, 1) << color;
    EXPECT_EQ(color.substr(4, 2), "FF");
}

// A one-paragraph DOCX whose section has `headerXml` as its header.
TarnoDocument openedWithHeader(const std::string& headerXml)
{
    using namespace docxtest;
    // The section names the header by the id `rH`, the relationship turns that into `header1.xml`,
    // and the last entry supplies the part. Changing one of these names alone would leave the
    // section without its header.
    return open(packageWithBody(R"(<w:p><w:r><w:t>Body</w:t></w:r></w:p>)"
                                R"(<w:sectPr><w:headerReference w:type="default" r:id="rH"/></w:sectPr>)",
                                {{"word/_rels/document.xml.rels",
                                  relationshipsXml(relationship("rH", "header", "header1.xml"))},
                                 {"word/header1.xml", partXml("hdr", headerXml)}}),
                ContentType::docx());
}

TEST(SaveFidelity, HeaderFieldsAreSavedAsFieldsAndReadBackAsTokens)
{
    using namespace docxtest;
    // The page fields carry old results, 3 and 9, which must not turn up as text. The date and
    // time fields carry none and must still be recognised by their instructions.
    const std::string header =
        R"(<w:p><w:r><w:t xml:space="preserve">Page </w:t></w:r><w:fldSimple w:instr=" PAGE ">)"
        R"(<w:r><w:t>3</w:t></w:r></w:fldSimple><w:r><w:t xml:space="preserve"> of </w:t></w:r>)"
        R"(<w:fldSimple w:instr=" NUMPAGES "><w:r><w:t>9</w:t></w:r></w:fldSimple>)"
        R"(<w:r><w:t xml:space="preserve">, </w:t></w:r><w:fldSimple w:instr=" DATE "/>)"
        R"(<w:r><w:t xml:space="preserve"> </w:t></w:r><w:fldSimple w:instr=" TIME "/></w:p>)";
    TarnoDocument opened = openedWithHeader(header);
    const QString tokens = QStringLiteral("Page {page} of {pages}, {date} {time}");
    ASSERT_TRUE(opened.headerAttributedText);
    ASSERT_EQ(CanonicalText(*opened.headerAttributedText).text(), tokens);
    // An edited header is converted from its text, not kept as read.
    opened.headerAttributedText->setPlainText(tokens + QStringLiteral(" {pageXofY}"));

    const Bytes docx = savedAfterEdit(opened, ContentType::docx());
    const std::string xml = odtfixture::part(docx, "word/header1.xml");
    // The quote and space before the name matter: they keep " PAGE " from being found inside "
    // NUMPAGES ".
    for (const char* instruction : {"\" PAGE \"", "\" NUMPAGES \"", "\" DATE \"", "\" TIME \""})
        EXPECT_NE(xml.find(instruction), std::string::npos) << instruction << "\n" << xml;
    // The open form without a closing brace covers `{page}`, `{pages}` and `{pageXofY}` at once:
    // none may be left as literal text.
    EXPECT_EQ(xml.find("{page"), std::string::npos) << xml;

    const Bytes odt = savedAfterEdit(opened, ContentType::odt());
    // ODF keeps headers with the master pages in `styles.xml`, not in the content part.
    const std::string styles = odtfixture::part(odt, "styles.xml");
    for (const char* element : {"<text:page-number", "<text:page-count", "<text:date", "<text:time"})
        EXPECT_NE(styles.find(element), std::string::npos) << element << "\n" << styles;

    // The combined token is written as text with two fields in it, so it comes back spelled out as
    // "Page {page} of {pages}" and not as the single token.
    const QString expected = tokens + QStringLiteral(" Page {page} of {pages}");
    // The bytes inspected above are the ones opened here, so the XML checks and the reading check
    // speak of the same save.
    for (const auto& [type, bytes] :
         {std::pair{ContentType::docx(), docx}, std::pair{ContentType::odt(), odt}}) {
        SCOPED_TRACE(type.identifier().toStdString());
        const TarnoDocument again = open(bytes, type);
        ASSERT_TRUE(again.headerAttributedText);
        EXPECT_EQ(CanonicalText(*again.headerAttributedText).text(), expected);
    }
}

const std::vector<DocumentBlock>& headerOf(const TarnoDocument& document)
{
    return document.richDocument->headerBlocks;
}

std::vector<TabStop> stopsOfFirstHeaderParagraph(const TarnoDocument& document)
{
    // Needs a header whose first block is a paragraph. The stops are returned as a copy, so they
    // outlive the document.
    return std::get<Paragraph>(headerOf(document).front()).style.tabStops;
}

TEST(SaveFidelity, HeaderTabStopsAreSavedAsReadAndTheBandsStopsForHeadersMadeHere)
{
    using namespace docxtest;
    // The stop stands at 8640 / 20 = 432 points, which is neither the middle nor the right edge
    // used for headers made here, so the two kinds cannot be confused.
    const std::string header = R"(<w:p><w:pPr><w:tabs><w:tab w:val="right" w:leader="dot" w:pos="8640"/>)"
                               R"(</w:tabs></w:pPr><w:r><w:t>Title</w:t></w:r><w:r><w:tab/></w:r>)"
                               R"(<w:r><w:t>Right</w:t></w:r></w:p>)";
    TarnoDocument opened = openedWithHeader(header);
    ASSERT_TRUE(opened.headerAttributedText);
    // Edited, so that the header is converted from its text.
    QTextCursor(opened.headerAttributedText.get()).insertText(QStringLiteral("The "));
    const std::vector<TabStop> fileStops{{432, TabStop::Alignment::right, TabStop::Leader::dot}};
    for (const ContentType& type : {ContentType::docx(), ContentType::odt()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        const TarnoDocument again = open(savedAfterEdit(opened, type), type);
        ASSERT_TRUE(again.headerAttributedText);
        EXPECT_EQ(CanonicalText(*again.headerAttributedText).text(), QStringLiteral("The Title\tRight"));
        EXPECT_EQ(stopsOfFirstHeaderParagraph(again), fileStops);
    }

    // A header typed here shows its tab-separated parts at the middle and
    // the right edge of the text; the file says so with stops of its own.
    opened.headerAttributedText = std::make_shared<QTextDocument>();
    opened.headerAttributedText->setPlainText(QStringLiteral("Left\tMiddle\tRight"));
    const Bytes docx = savedAfterEdit(opened, ContentType::docx());
    const std::string xml = odtfixture::part(docx, "word/header1.xml");
    // 4680 / 20 = 234 and 9360 / 20 = 468 points: the right edge of the text and half of it. One
    // search covers both stops, so their order and the absence of a leader count too.
    EXPECT_NE(xml.find(R"(<w:tab w:val="center" w:pos="4680"/><w:tab w:val="right" w:pos="9360"/>)"),
              std::string::npos)
        << xml;
    // Tabs have to be written as `w:tab` elements; a raw tab character in the XML is not accepted.
    EXPECT_EQ(xml.find('\t'), std::string::npos) << xml;
    const std::vector<TabStop> bandStops{{234, TabStop::Alignment::center, TabStop::Leader::none},
                                         {468, TabStop::Alignment::right, TabStop::Leader::none}};
    for (const ContentType& type : {ContentType::docx(), ContentType::odt()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        const TarnoDocument again =
            open(type == ContentType::docx() ? docx : savedAfterEdit(opened, type), type);
        EXPECT_EQ(stopsOfFirstHeaderParagraph(again), bandStops);
    }
}

TEST(SaveFidelity, PageNumberingFormatAndStartAreKept)
{
    using namespace docxtest;
    // Two sections: only the first restarts its numbers; the second goes on.
    TarnoDocument opened = open(
        packageWithBody(R"(<w:p><w:pPr><w:sectPr><w:pgNumType w:fmt="lowerRoman" w:start="5"/></w:sectPr>)"
                        R"(</w:pPr><w:r><w:t>Front</w:t></w:r></w:p><w:p><w:r><w:t>Body</w:t></w:r></w:p>)"
                        R"(<w:sectPr><w:pgNumType w:fmt="decimal"/></w:sectPr>)"),
        ContentType::docx());
    const PageNumbering romanFromFive{PageNumbering::Format::lowerRoman, 5};
    ASSERT_EQ(opened.pageNumbering, romanFromFive);

    const Bytes docx = savedAfterEdit(opened, ContentType::docx());
    const std::string xml = odtfixture::part(docx, "word/document.xml");
    const auto first = xml.find("<w:pgNumType");
    // Asserted, because the position is where the next search starts.
    ASSERT_NE(first, std::string::npos) << xml;
    EXPECT_NE(xml.find(R"(w:start="5")", first), std::string::npos) << xml;
    // The second section's properties, the body's last, restart nothing.
    const auto second = xml.rfind("<w:sectPr");
    // The last section properties must come after the first numbering element. If there were just
    // one section left, they would come before it, and the search below would run over the first
    // section's start number.
    ASSERT_GT(second, first) << xml;
    // Writing a start here would make the second section count anew instead of going on from the
    // first.
    EXPECT_EQ(xml.find("w:start", second), std::string::npos) << xml;

    const Bytes odt = savedAfterEdit(opened, ContentType::odt());
    // ODF splits the two values: the number format belongs to the page layout in `styles.xml`, the
    // starting number to a paragraph style in `content.xml`. Both parts are therefore looked at.
    EXPECT_NE(odtfixture::part(odt, "styles.xml").find(R"(style:num-format="i")"), std::string::npos);
    EXPECT_NE(odtfixture::part(odt, "content.xml").find(R"(style:page-number="5")"), std::string::npos);

    for (const auto& [type, bytes] :
         {std::pair{ContentType::docx(), docx}, std::pair{ContentType::odt(), odt}}) {
        SCOPED_TRACE(type.identifier().toStdString());
        TarnoDocument again = open(bytes, type);
        EXPECT_EQ(again.pageNumbering, romanFromFive);
        // A change the window makes is what the next save writes.
        again.pageNumbering = {PageNumbering::Format::upperLetter, 1};
        EXPECT_EQ(open(savedAfterEdit(again, type), type).pageNumbering, again.pageNumbering);
    }
}

} // namespace
} // namespace tarno
