// An RTF file with a footnote, a header, a footer with page fields, a
// comment and an A4 landscape page, opened as a document, edited, saved as
// RTF (and as .doc through it) and read again by Tarno and by the office
// suite.

#include "../../../Core/TarnoEngine/ExternalTool.h"
#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/NoteMarks.h"
#include "Document/Text/TabStopValues.h"
#include "Document/Text/TextAttributes.h"
#include "DocumentTestSupport.h"
#include "Platform/ContentType.h"
#include "Platform/WordDocumentConverter.h"
#include "SuiteFidelity.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

#include <fstream>

namespace tarno {
namespace {

using suitefidelity::open;
using suitefidelity::savedAfterEdit;
using suitefidelity::savedAfterTyping;

const char* const annotatedRtf =
    R"({\rtf1\ansi\deff0{\fonttbl{\f0\froman Liberation Serif;}})"
    R"(\paperw16838\paperh11906\margl1134\margr1134\margt1417\margb1134\landscape)"
    R"({\header \pard\qc Running head\par})"
    R"({\footer \pard Page {\field{\*\fldinst PAGE}{\fldrslt 1}} of {\field{\*\fldinst NUMPAGES}{\fldrslt 1}}\par})"
    R"(\pard\plain\f0\fs24 Body with a note{\super\chftn}{\footnote\pard\plain {\super\chftn} The note text\par})"
    R"( and {\*\atrfstart 1}a remark{\*\atrfend 1}{\*\atnid AB}{\*\atnauthor Ann Bee}\chatn)"
    R"({\*\annotation{\*\atnref 1}{\*\atndate 1203972756}\pard Check this} here.\par)"
    R"(\pard A second paragraph.\par})";

Bytes bytesOf(const char* text)
{
    return Bytes(text, text + std::strlen(text));
}

// What the fixture holds, as a document shows it.
void expectEverythingKept(const TarnoDocument& document)
{
    const auto zone = [&](HeaderFooterZone zone) {
        const auto& text = document.zoneText(zone);
        return text ? text->toPlainText().trimmed() : QStringLiteral("(none)");
    };
    EXPECT_EQ(zone(HeaderFooterZone::header), QStringLiteral("Running head"));
    EXPECT_EQ(zone(HeaderFooterZone::footer), QStringLiteral("Page {page} of {pages}"));

    const QTextDocument& text = *document.attributedText;
    EXPECT_TRUE(text.toPlainText().startsWith(QStringLiteral("Body with a note1 and a remark here.")))
        << text.toPlainText().toStdString();
    const std::vector<FootnoteRun> notes = footnoteRuns(text);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].text, QStringLiteral("The note text"));

    const int remark = int(text.toPlainText().indexOf(QStringLiteral("remark")));
    QTextCursor at(const_cast<QTextDocument*>(&text));
    at.setPosition(remark + 1);
    const std::vector<CommentAtCharacter> comments = commentsAtCharacter(at.charFormat());
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0].mark.text, QStringLiteral("Check this"));
    EXPECT_EQ(comments[0].mark.author, QStringLiteral("Ann Bee"));
    EXPECT_EQ(comments[0].mark.initials, QStringLiteral("AB"));
    EXPECT_EQ(comments[0].mark.date, QStringLiteral("2024-03-05T10:20:00Z"));
    at.setPosition(remark - 4);
    EXPECT_TRUE(commentsAtCharacter(at.charFormat()).empty());

    EXPECT_NEAR(document.pageWidth, 841.9, 0.05);
    EXPECT_NEAR(document.pageHeight, 595.3, 0.05);
    EXPECT_NEAR(document.marginTop, 70.85, 0.05);
    EXPECT_NEAR(document.marginLeft, 56.7, 0.05);
}

TEST(RtfSaveFidelity, NotesHeadersFootersCommentsAndThePageSurviveASave)
{
    TarnoDocument opened = open(bytesOf(annotatedRtf), ContentType::rtf());
    {
        SCOPED_TRACE("as opened");
        expectEverythingKept(opened);
    }
    std::vector<ContentType> types{ContentType::rtf()};
    if (WordDocumentConverter().isAvailable())
        types.push_back(ContentType::doc());
    for (const ContentType& type : types) {
        SCOPED_TRACE(type.identifier().toStdString());
        TarnoDocument again = open(savedAfterTyping(opened, type), type);
        expectEverythingKept(again);
        EXPECT_TRUE(again.attributedText->toPlainText().endsWith(QStringLiteral("More.")));
    }
}

// A header and a footer keep their alignment through a save as RTF, whose
// zones end without a paragraph mark of their own.
TEST(RtfSaveFidelity, AlignedHeadersAndFootersReopenAligned)
{
    const char* const rtf =
        R"({\rtf1\ansi\deff0{\fonttbl{\f0 Liberation Serif;}})"
        R"({\header \pard\plain\qc Centred head\par}{\footer \pard\plain\qr Right foot\par})"
        R"(\pard\plain\f0\fs24 Body.\par})";
    TarnoDocument opened = open(bytesOf(rtf), ContentType::rtf());
    TarnoDocument again = open(savedAfterTyping(opened, ContentType::rtf()), ContentType::rtf());
    for (const TarnoDocument* document : {&opened, &again}) {
        SCOPED_TRACE(document == &opened ? "as opened" : "reopened");
        for (const auto& [zone, alignment] : {std::pair{HeaderFooterZone::header, Qt::AlignHCenter},
                                              std::pair{HeaderFooterZone::footer, Qt::AlignRight}}) {
            const auto& text = document->zoneText(zone);
            ASSERT_TRUE(text);
            EXPECT_EQ(text->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, alignment)
                << text->toPlainText().toStdString();
        }
    }
}

// Text that states no line spacing or spacing after is single spaced with
// nothing after, as the editor shows it: so it is saved, and the other
// formats do not lay it out looser.
TEST(RtfSaveFidelity, SingleSpacedTextIsSavedSingleSpaced)
{
    const char* const rtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Liberation Serif;}})"
                            R"(\pard\plain\f0\fs24 One.\par\pard\plain\f0\fs24 Two.\par})";
    TarnoDocument opened = open(bytesOf(rtf), ContentType::rtf());
    for (const ContentType& type : {ContentType::docx(), ContentType::odt()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        const TarnoDocument again = open(savedAfterTyping(opened, type), type);
        const QTextBlock first = again.attributedText->begin();
        ASSERT_EQ(first.text(), QStringLiteral("One."));
        const QTextBlockFormat format = first.blockFormat();
        EXPECT_EQ(format.lineHeightType(), QTextBlockFormat::ProportionalHeight);
        EXPECT_EQ(format.lineHeight(), 100);
        EXPECT_EQ(format.bottomMargin(), 0);
    }
}

// A table of contents' lines keep the dots that lead to their page numbers:
// for the editor reading the saved RTF, and for the office suite.
TEST(RtfSaveFidelity, TableOfContentsLeadersAreKept)
{
    const Bytes docx = suitefidelity::wordPackage(
        R"(<w:p><w:pPr><w:tabs><w:tab w:val="right" w:leader="dot" w:pos="9350"/></w:tabs></w:pPr>)"
        R"(<w:r><w:t>Introduction</w:t></w:r><w:r><w:tab/></w:r><w:r><w:t>3</w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:t>Body</w:t></w:r></w:p>)");
    TarnoDocument opened = open(docx, ContentType::docx());
    const Bytes rtf = savedAfterTyping(opened, ContentType::rtf());
    const std::vector<TabStop> leading{{467.5, TabStop::Alignment::right, TabStop::Leader::dot}};
    TarnoDocument again = open(rtf, ContentType::rtf());
    EXPECT_EQ(blockTabStops(again.attributedText->begin().blockFormat()), leading);
    // Read again, the line saves as it did.
    TarnoDocument twice = open(savedAfterTyping(again, ContentType::rtf()), ContentType::rtf());
    EXPECT_EQ(blockTabStops(twice.attributedText->begin().blockFormat()), leading);

    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    suitefidelity::SuiteRun suite;
    suite.add("contents.rtf", rtf);
    ASSERT_TRUE(suite.convert(*soffice, "fodt"));
    const std::string flat = suite.converted("contents.rtf");
    EXPECT_NE(flat.find(R"(style:type="right" style:leader-style="dotted")"), std::string::npos) << flat;
}

// A bordered, padded table whose cells hold their own numbers, as a table
// of figures does.
TarnoDocument figuresTable(int rows, int columns)
{
    TarnoDocument document;
    QTextCursor cursor(document.attributedText.get());
    QTextTableFormat format;
    format.setBorder(1);
    format.setCellPadding(5);
    cursor.beginEditBlock();
    QTextTable* table = cursor.insertTable(rows, columns, format);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            table->cellAt(r, c).firstCursorPosition().insertText(QString::number(r * columns + c));
    }
    cursor.endEditBlock();
    document.changeCount = 1;
    return document;
}

// Other programs open a large table's RTF about as fast as its DOCX when the
// file is about as large: each cell is not written with every word it takes.
TEST(RtfSaveFidelity, ALargeTablesRtfIsWithinAFewTimesItsDocx)
{
    TarnoDocument document = figuresTable(1000, 60);
    const Bytes docx = document.fileWrapper(ContentType::docx());
    const Bytes rtf = document.fileWrapper(ContentType::rtf());
    EXPECT_LT(rtf.size(), 5 * docx.size()) << "RTF " << rtf.size() << " bytes, DOCX " << docx.size();
}

// Cells merged across columns and down, as a large form's rows have them:
// each merged cell is written once, not once for every column it covers.
TEST(RtfSaveFidelity, ALargeSpannedTablesRtfIsWithinAFewTimesItsDocx)
{
    constexpr int rows = 600;
    TarnoDocument document = figuresTable(rows, 24);
    QTextTable* table = QTextCursor(document.attributedText.get()).currentTable();
    for (QTextBlock block = document.attributedText->begin(); !table && block.isValid(); block = block.next())
        table = QTextCursor(block).currentTable();
    ASSERT_TRUE(table);
    // Rows of two halves and rows of three thirds.
    for (int r = 0; r < rows; ++r) {
        const int span = r % 2 == 0 ? 12 : 8;
        for (int c = 0; c < 24; c += span)
            table->mergeCells(r, c, 1, span);
    }
    const Bytes docx = document.fileWrapper(ContentType::docx());
    const Bytes rtf = document.fileWrapper(ContentType::rtf());
    EXPECT_LT(rtf.size(), 5 * docx.size()) << "RTF " << rtf.size() << " bytes, DOCX " << docx.size();
    // Read back, the merged cells are as wide and as tall as they were.
    TarnoDocument reopened = open(rtf, ContentType::rtf());
    QTextTable* read = nullptr;
    for (QTextBlock block = reopened.attributedText->begin(); !read && block.isValid(); block = block.next())
        read = QTextCursor(block).currentTable();
    ASSERT_TRUE(read);
    // The columns no cell's edge divides are one.
    ASSERT_EQ(read->rows(), rows);
    ASSERT_EQ(read->columns(), 4);
    for (int r : {0, rows - 2}) {
        EXPECT_EQ(read->cellAt(r, 0).columnSpan(), 2);
        EXPECT_EQ(read->cellAt(r, 2).columnSpan(), 2);
        EXPECT_EQ(read->cellAt(r + 1, 1).columnSpan(), 2);
        EXPECT_EQ(read->cellAt(r + 1, 3).columnSpan(), 1);
    }
}

// A form's table in another script, each cell with its own lines and its
// own alignment, as a contract's schedule has them: the RTF is not much
// larger than the text it holds (a letter a byte, each cell's lines and
// look said once), and reads back with the same text and lines.
TEST(RtfSaveFidelity, ALinedTableInAnotherScriptIsNotMuchLargerThanItsText)
{
    constexpr int rows = 400;
    constexpr int columns = 6;
    TarnoDocument document;
    QTextCursor cursor(document.attributedText.get());
    QTextTable* table = cursor.insertTable(rows, columns, QTextTableFormat());
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            QTextTableCell cell = table->cellAt(r, c);
            QTextTableCellFormat format = cell.format().toTableCellFormat();
            format.setTopBorder(0.75);
            format.setLeftBorder(0.75);
            format.setRightBorder(0.75);
            format.setBottomBorder(r + 1 == rows ? 0.75 : 0);
            cell.setFormat(format);
            QTextCursor at = cell.firstCursorPosition();
            QTextBlockFormat paragraph;
            paragraph.setAlignment(c % 2 ? Qt::AlignRight : Qt::AlignHCenter);
            at.setBlockFormat(paragraph);
            at.insertText(QStringLiteral("Работа %1 по смете").arg(r * columns + c));
        }
    }
    document.changeCount = 1;
    const Bytes rtf = document.fileWrapper(ContentType::rtf());
    const qsizetype text = document.attributedText->toPlainText().toUtf8().size();
    EXPECT_LT(qsizetype(rtf.size()), 2 * text) << "RTF " << rtf.size() << " bytes, text " << text;

    TarnoDocument reopened = open(rtf, ContentType::rtf());
    EXPECT_EQ(reopened.attributedText->toPlainText(), document.attributedText->toPlainText());
    QTextTable* read = nullptr;
    for (QTextBlock block = reopened.attributedText->begin(); !read && block.isValid(); block = block.next())
        read = QTextCursor(block).currentTable();
    ASSERT_TRUE(read);
    ASSERT_EQ(read->rows(), rows);
    ASSERT_EQ(read->columns(), columns);
    // A line between two cells drawn by either; the table's outer lines by
    // its cells at the edge; none inside a column.
    const auto edge = [&](int r, int c, QTextFormat::Property side) {
        return read->cellAt(r, c).format().toTableCellFormat().doubleProperty(side);
    };
    for (int r : {0, rows / 2, rows - 1}) {
        EXPECT_GT(edge(r, 0, QTextFormat::TableCellLeftBorder), 0) << r;
        EXPECT_GT(edge(r, columns - 1, QTextFormat::TableCellRightBorder), 0) << r;
        for (int c = 0; c + 1 < columns; ++c)
            EXPECT_GT(std::max(edge(r, c, QTextFormat::TableCellRightBorder),
                               edge(r, c + 1, QTextFormat::TableCellLeftBorder)),
                      0)
                << r << ", " << c;
        for (int c = 0; c < columns; ++c) {
            EXPECT_GT(edge(r, c, QTextFormat::TableCellTopBorder), 0) << r << ", " << c;
            EXPECT_EQ(edge(r, c, QTextFormat::TableCellBottomBorder) > 0, r + 1 == rows) << r << ", " << c;
            EXPECT_EQ(read->cellAt(r, c).firstCursorPosition().blockFormat().alignment() &
                          Qt::AlignHorizontal_Mask,
                      c % 2 ? Qt::AlignRight : Qt::AlignHCenter);
        }
    }
}

// The suite reads such a table whole: every row with every cell and its
// lines, the rows after the first taking its definition.
TEST(RtfSaveFidelity, TheOfficeSuiteReadsATableWhoseRowsAreDefinedOnce)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    TarnoDocument document = figuresTable(3, 4);
    suitefidelity::SuiteRun suite;
    suite.add("figures.rtf", document.fileWrapper(ContentType::rtf()));
    ASSERT_TRUE(suite.convert(*soffice, "html"));
    const QString html = QString::fromStdString(suite.converted("figures.rtf"));
    EXPECT_EQ(html.count(QStringLiteral("<tr")), 3) << html.toStdString();
    EXPECT_EQ(html.count(QStringLiteral("<td")), 12);
    // Each cell with its own lines.
    EXPECT_EQ(html.count(QRegularExpression(QStringLiteral("<td[^>]*border"))), 12);
    for (int k = 0; k < 12; ++k)
        EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral(">\\s*%1\\s*<").arg(k)))) << k;
}

// A Word document's floating figure (a picture in a shape, as the converter
// writes it) shows where its shape stands.
TEST(RtfSaveFidelity, AWordDocumentsFloatingFigureShows)
{
    const WordDocumentConverter converter;
    if (!converter.isAvailable())
        GTEST_SKIP() << "LibreOffice is not installed";
    const Bytes png = test::pngBytes(20, 10, Qt::red);
    const QByteArray hex =
        QByteArray(reinterpret_cast<const char*>(png.data()), qsizetype(png.size())).toHex();
    const QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\pard Before "
        "{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright1440\\shpbottom720\\shpwr2"
        "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picw20\\pich10"
        "\\picwgoal1440\\pichgoal720 " +
        hex + "}}}}} after\\par}";
    const QByteArray doc = converter.rtfToDoc(rtf);
    const TarnoDocument opened = open(Bytes(doc.begin(), doc.end()), ContentType::doc());
    const QTextDocument& text = *opened.attributedText;
    int pictures = 0;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (isPicture(it.fragment().charFormat())) {
                ++pictures;
                EXPECT_NEAR(objectSize(it.fragment().charFormat()).width(), 72, 1);
            }
        }
    }
    EXPECT_EQ(pictures, 1);
    EXPECT_TRUE(text.toPlainText().contains(QStringLiteral("Before"))) << text.toPlainText().toStdString();
}

// The office suite reads the saved RTF with all of it: the note, the
// header, the footer's page fields, the comment and the landscape A4 page.
TEST(RtfSaveFidelity, TheOfficeSuiteReadsTheSavedRtf)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    TarnoDocument opened = open(bytesOf(annotatedRtf), ContentType::rtf());
    const Bytes saved = savedAfterTyping(opened, ContentType::rtf());
    testing::ScratchDirectory scratch;
    const auto input = scratch.path() / "saved.rtf";
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(saved.data()), std::streamsize(saved.size()));
    const testing::FlatDocument read = testing::suiteFlatDocument(*soffice, input);
    ASSERT_EQ(read.tool.exitCode, 0) << read.tool.output;
    const std::string& flat = read.text;
    ASSERT_FALSE(flat.empty()) << read.tool.output;
    const auto holds = [&](const char* text) { return flat.find(text) != std::string::npos; };
    EXPECT_TRUE(holds("<office:annotation")) << "comment";
    EXPECT_TRUE(holds(">Check this<"));
    EXPECT_TRUE(holds(">Ann Bee<"));
    EXPECT_TRUE(holds("<text:note ")) << "footnote";
    EXPECT_TRUE(holds(">The note text<"));
    EXPECT_TRUE(holds(">Running head<")) << "header";
    EXPECT_TRUE(holds("<text:page-number")) << "footer page field";
    EXPECT_TRUE(holds("<text:page-count")) << "footer page count";
    EXPECT_TRUE(holds("style:print-orientation=\"landscape\""));
    // A4 across, in the suite's inches or centimetres.
    EXPECT_TRUE(holds("fo:page-width=\"11.69") || holds("fo:page-width=\"29.7"));
}

// A document in Cyrillic whose header is set as its text is: the save
// writes its letters a byte each in the document's code page.
const char* const cyrillicRtf =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman Liberation Serif;}}"
    "{\\header \\pard\\plain\\f0\\fs24 \\'d1\\'f2\\'f0\\'e0\\'ed\\'e8\\'f6\\'e0 1\\par}"
    "\\pard\\plain\\f0\\fs24 \\'d2\\'e5\\'ea\\'f1\\'f2.\\par}";

TEST(RtfSaveFidelity, AHeaderInAnotherScriptReadsAsWrittenInTarnoAndTheOfficeSuite)
{
    const QString header = QStringLiteral("Страница 1");
    TarnoDocument opened = open(bytesOf(cyrillicRtf), ContentType::rtf());
    ASSERT_TRUE(opened.headerAttributedText);
    ASSERT_EQ(opened.headerAttributedText->toPlainText().trimmed(), header);
    const Bytes saved = savedAfterTyping(opened, ContentType::rtf());
    const TarnoDocument reopened = open(saved, ContentType::rtf());
    ASSERT_TRUE(reopened.headerAttributedText);
    EXPECT_EQ(reopened.headerAttributedText->toPlainText().trimmed(), header);
    EXPECT_TRUE(reopened.attributedText->toPlainText().startsWith(QStringLiteral("Текст.")));

    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    testing::ScratchDirectory scratch;
    const auto input = scratch.path() / "cyrillic.rtf";
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(saved.data()), std::streamsize(saved.size()));
    const testing::FlatDocument read = testing::suiteFlatDocument(*soffice, input);
    ASSERT_EQ(read.tool.exitCode, 0) << read.tool.output;
    EXPECT_NE(read.text.find(header.toStdString()), std::string::npos) << read.text;
    EXPECT_NE(read.text.find("Текст."), std::string::npos);
}

// A form as Word lays one out: a box of fields nested in a cell of the
// page's table, between a title and a paragraph of the same cell.
Bytes nestedFormDocx()
{
    const std::string lines =
        R"(<w:tblBorders><w:top w:val="single" w:sz="8"/><w:left w:val="single" w:sz="8"/>)"
        R"(<w:bottom w:val="single" w:sz="8"/><w:right w:val="single" w:sz="8"/>)"
        R"(<w:insideH w:val="single" w:sz="8"/><w:insideV w:val="single" w:sz="8"/></w:tblBorders>)";
    const auto p = [](const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; };
    const auto cell = [](const std::string& content) { return "<w:tc>" + content + "</w:tc>"; };
    const std::string inner =
        "<w:tbl><w:tblPr>" + lines +
        R"(</w:tblPr><w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="2000"/></w:tblGrid>)"
        "<w:tr>" +
        cell(p("Name")) + cell(p("Date")) + "</w:tr><w:tr>" + cell(p("Ann")) + cell(p("May")) +
        "</w:tr></w:tbl>";
    return suitefidelity::wordPackage(
        "<w:tbl><w:tblPr>" + lines +
        R"(</w:tblPr><w:tblGrid><w:gridCol w:w="5000"/><w:gridCol w:w="3000"/></w:tblGrid><w:tr>)" +
        cell(p("Title") + inner + p("Signed")) + cell(p("Notes")) + "</w:tr></w:tbl>" + p("After"));
}

const QTextTable* tableIn(const QTextFrame& frame)
{
    for (const QTextFrame* child : frame.childFrames()) {
        if (const auto* table = qobject_cast<const QTextTable*>(child))
            return table;
    }
    return nullptr;
}

// The cell's paragraphs and, in brackets, the texts of the table in it.
QString cellContent(const QTextTableCell& cell)
{
    QStringList parts;
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        if (const auto* table = qobject_cast<const QTextTable*>(it.currentFrame())) {
            QStringList texts;
            for (int r = 0; r < table->rows(); ++r)
                for (int c = 0; c < table->columns(); ++c)
                    texts << cellContent(table->cellAt(r, c));
            parts << QLatin1Char('[') + texts.join(QLatin1Char('|')) + QLatin1Char(']');
        } else if (!it.currentBlock().text().isEmpty()) {
            parts << it.currentBlock().text();
        }
    }
    return parts.join(QLatin1Char(' '));
}

TEST(RtfSaveFidelity, ATableNestedInACellStaysNestedWithItsLines)
{
    TarnoDocument opened = open(nestedFormDocx(), ContentType::docx());
    const TarnoDocument saved = open(savedAfterEdit(opened, ContentType::rtf()), ContentType::rtf());
    for (const TarnoDocument* document : {&std::as_const(opened), &saved}) {
        SCOPED_TRACE(document == &opened ? "opened" : "saved as RTF");
        const QTextTable* outer = tableIn(*document->attributedText->rootFrame());
        ASSERT_TRUE(outer);
        ASSERT_EQ(outer->columns(), 2);
        EXPECT_EQ(cellContent(outer->cellAt(0, 0)), QStringLiteral("Title [Name|Date|Ann|May] Signed"));
        EXPECT_EQ(cellContent(outer->cellAt(0, 1)), QStringLiteral("Notes"));
        const QTextTable* inner = nullptr;
        for (auto it = outer->cellAt(0, 0).begin(); !inner && !it.atEnd(); ++it)
            inner = qobject_cast<const QTextTable*>(it.currentFrame());
        ASSERT_TRUE(inner);
        const QTextTableCellFormat field = inner->cellAt(1, 1).format().toTableCellFormat();
        EXPECT_TRUE(inner->format().border() > 0 || field.topBorder() > 0) << "the box's lines";
    }
}

// The suite reads the box nested where it stood.
TEST(RtfSaveFidelity, TheOfficeSuiteReadsANestedTableFromTheSavedRtf)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    TarnoDocument opened = open(nestedFormDocx(), ContentType::docx());
    const Bytes saved = savedAfterEdit(opened, ContentType::rtf());
    testing::ScratchDirectory scratch;
    const auto input = scratch.path() / "nested.rtf";
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(saved.data()), std::streamsize(saved.size()));
    const testing::FlatDocument read = testing::suiteFlatDocument(*soffice, input);
    ASSERT_EQ(read.tool.exitCode, 0) << read.tool.output;
    const std::string& flat = read.text;
    const auto outer = flat.find("<table:table ");
    ASSERT_NE(outer, std::string::npos) << flat;
    const auto inner = flat.find("<table:table ", outer + 1);
    ASSERT_NE(inner, std::string::npos) << "no nested table";
    EXPECT_LT(inner, flat.find("</table:table>")) << "the second table is not in the first";
    for (const char* text : {">Title<", ">Name<", ">May<", ">Signed<", ">Notes<"})
        EXPECT_NE(flat.find(text), std::string::npos) << text;
    EXPECT_LT(flat.find(">Title<"), inner);
    EXPECT_GT(flat.find(">Signed<"), flat.find(">May<"));
}

// The body's tables, in order.
std::vector<const QTextTable*> tablesOf(const QTextDocument& text)
{
    std::vector<const QTextTable*> tables;
    for (const QTextFrame* child : text.rootFrame()->childFrames()) {
        if (const auto* table = qobject_cast<const QTextTable*>(child))
            tables.push_back(table);
    }
    return tables;
}

// A file's table lets a row too tall for the rest of a page go on on the
// next, a table made here keeps each row whole, and an RTF save keeps
// which is which: the rows of the one made here say \trkeep, and read back
// each table breaks its rows as before.
TEST(RtfSaveFidelity, WhetherRowsGoOnAcrossPagesSurvivesASave)
{
    const auto row = [](const char* text) {
        return std::string("<w:tr><w:tc><w:p><w:r><w:t>") + text + "</w:t></w:r></w:p></w:tc></w:tr>";
    };
    TarnoDocument opened =
        open(suitefidelity::wordPackage("<w:tbl>" + row("file one") + row("file two") +
                                        "</w:tbl><w:p><w:r><w:t>Between</w:t></w:r></w:p>"),
             ContentType::docx());
    QTextCursor end(opened.attributedText.get());
    end.movePosition(QTextCursor::End);
    end.insertTable(2, 2, QTextTableFormat());
    const auto breaks = [](const TarnoDocument& document) {
        std::vector<bool> mayBreak;
        for (const QTextTable* table : tablesOf(*document.attributedText))
            mayBreak.push_back(boolValue(table->format(), TextKeys::rowsMayBreak));
        return mayBreak;
    };
    ASSERT_EQ(breaks(opened), (std::vector<bool>{true, false}));
    const Bytes saved = savedAfterEdit(opened, ContentType::rtf());
    EXPECT_EQ(suitefidelity::occurrences(std::string(saved.begin(), saved.end()), "\\trkeep"), 2u);
    EXPECT_EQ(breaks(open(saved, ContentType::rtf())), (std::vector<bool>{true, false}));
}

} // namespace
} // namespace tarno
