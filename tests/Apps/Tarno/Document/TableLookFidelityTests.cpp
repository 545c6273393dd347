// What a table style gives the parts of a table (the header row's fill,
// alternate fills of the rows below it, content set in the middle of its
// cells) is shown in the window and kept by every save, for the office suite
// as for the application.

#include "Document/TarnoDocument.h"
#include "Document/Text/ColorHex.h"
#include "Platform/CellVerticalAlignment.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"

#include <QRegularExpression>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include <map>

namespace tarno {
namespace {

using namespace suitefidelity;

// A style whose cells stand in the middle, with a grey header row and
// bands of white and light grey below it; the header's first cell has a
// fill of its own.
Bytes styledTableDocx()
{
    // One conditional format of the style: `type` names the part of the table it applies to and
    // `fill` is six hex digits without a "#". Nothing but the fill is set here, so the middle
    // alignment of every cell has to come down from the style's own cell properties.
    const auto conditional = [](std::string_view type, std::string_view fill) {
        return R"(<w:tblStylePr w:type=")" + std::string(type) +
               R"("><w:tcPr><w:shd w:val="clear" w:color="auto" w:fill=")" + std::string(fill) +
               R"("/></w:tcPr></w:tblStylePr>)";
    };
    const std::string styles =
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
        R"(<w:style w:type="table" w:styleId="Looks"><w:name w:val="Looks"/>)"
        R"(<w:tcPr><w:vAlign w:val="center"/></w:tcPr>)" +
        conditional("firstRow", "999999") + conditional("band1Horz", "FFFFFF") +
        conditional("band2Horz", "E6E6E6") + "</w:style>";
    // The width comes before `properties` because the schema orders a cell's properties, with the
    // width ahead of the shading. A caller that passes nothing gets a cell that depends on the
    // style alone.
    const auto cell = [](std::string_view text, std::string_view properties = {}) {
        return R"(<w:tc><w:tcPr><w:tcW w:w="2400" w:type="dxa"/>)" + std::string(properties) +
               "</w:tcPr><w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p></w:tc>";
    };
    // 800 twips are 40 points, more than one line of text needs, so content in the middle stands
    // visibly apart from content at the top.
    const std::string tall = R"(<w:trPr><w:trHeight w:val="800"/></w:trPr>)";
    // The look flags choose which conditional formats apply: the first row is on, and `noHBand` at
    // 0 leaves the row bands on. The first column is on too, but the style has no format for it,
    // so it changes nothing.
    std::string table =
        R"(<w:tbl><w:tblPr><w:tblStyle w:val="Looks"/><w:tblW w:w="4800" w:type="dxa"/>)"
        R"(<w:tblLook w:val="04A0" w:firstRow="1" w:lastRow="0" w:firstColumn="1" w:lastColumn="0" )"
        R"(w:noHBand="0" w:noVBand="1"/></w:tblPr><w:tblGrid><w:gridCol w:w="2400"/><w:gridCol w:w="2400"/>)"
        R"(</w:tblGrid>)";
    // A fill set on the cell wins over the style's. "Head" therefore shows A6A6A6 while "Side"
    // beside it takes the header row's 999999, which is the first row of `shownLooks`.
    table += "<w:tr>" + tall + cell("Head", R"(<w:shd w:val="clear" w:color="auto" w:fill="A6A6A6"/>)") +
             cell("Side") + "</w:tr>";
    // Bands are counted from the row below the header: "One" is in the first band (FFFFFF), "Two"
    // in the second (E6E6E6) and "Three" in the first again. Counting from the header itself would
    // swap the fills.
    for (const char* name : {"One", "Two", "Three"})
        table += "<w:tr>" + tall + cell(name) + cell("x") + "</w:tr>";
    return wordPackage(table + "</w:tbl><w:p><w:r><w:t>After</w:t></w:r></w:p>", styles);
}

// Each cell's fill and its content's place ("^" top, "=" middle, "_"
// bottom), rows separated by "|".
const std::string shownLooks = "A6A6A6= 999999= | FFFFFF= FFFFFF= | E6E6E6= E6E6E6= | FFFFFF= FFFFFF= ";

// No alignment gives an empty mark, not "^", so a cell that lost its alignment reads differently
// from one set to the top.
std::string place(std::optional<CellVerticalAlignment> alignment)
{
    if (!alignment)
        return {};
    return *alignment == CellVerticalAlignment::middle   ? "="
           : *alignment == CellVerticalAlignment::bottom ? "_"
                                                         : "^";
}

// Child frames that are not tables are passed over and the first table is written out row by row.
// Without one the result is "no table", which makes a failed comparison readable.
std::string cellLooks(const QTextDocument& text)
{
    for (QTextFrame* frame : text.rootFrame()->childFrames()) {
        const auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        std::string out;
        for (int r = 0; r < table->rows(); ++r) {
            // Each cell already ends in a space, so "| " is enough to separate rows, and the last
            // row keeps the trailing space that `shownLooks` ends with.
            if (r > 0)
                out += "| ";
            for (int c = 0; c < table->columns(); ++c) {
                const QTextCharFormat format = table->cellAt(r, c).format();
                // A cell with no brush still reports a colour, black by default, so the brush
                // style is tested first. Otherwise an unfilled cell would read as filled with
                // 000000.
                out += format.background().style() == Qt::NoBrush
                           ? std::string("-")
                           : hexString(format.background().color()).toStdString();
                out += place(cellVerticalAlignment(format)) + " ";
            }
        }
        return out;
    }
    return "no table";
}

TEST(TableLookFidelity, TheStylesLooksAreShownAndKeptByEverySave)
{
    TarnoDocument opened = open(styledTableDocx(), ContentType::docx());
    EXPECT_EQ(cellLooks(*opened.attributedText), shownLooks);
    // Each format is compared with the fixed text and not with what `opened` shows, so a look lost
    // on both opening and saving can't pass as agreement.
    for (const ContentType& type : {ContentType::docx(), ContentType::odt(), ContentType::rtf()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        TarnoDocument saved = open(savedAfterEdit(opened, type), type);
        EXPECT_EQ(cellLooks(*saved.attributedText), shownLooks);
    }
}

// The cells of the first table of the suite's flat ODT, as cellLooks shows
// them, from the cell styles they name.
std::string suiteCellLooks(const std::string& fodt)
{
    // Works in two passes, as cells in the flat ODT carry only a style name: first every matching
    // cell style is reduced to its look and stored by name, then the cells of the first table are
    // looked up in that map.
    const QString text = QString::fromStdString(fodt);
    std::map<QString, std::string> styles;
    // Expects the family attribute directly after the name and the cell properties as the style's
    // first child. A style laid out differently doesn't enter the map.
    static const QRegularExpression style(QStringLiteral(
        R"re(<style:style style:name="([^"]+)" style:family="table-cell"[^>]*>\s*<style:table-cell-properties([^>]*)>)re"));
    static const QRegularExpression background(
        QStringLiteral(R"re(fo:background-color="#([0-9a-fA-F]{6})")re"));
    static const QRegularExpression vertical(QStringLiteral(R"re(style:vertical-align="(\w+)")re"));
    for (auto it = style.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        const QString properties = match.captured(2);
        const auto fill = background.match(properties);
        const auto align = vertical.match(properties);
        // A background that isn't a six-digit hex colour, such as "transparent", doesn't match and
        // counts as no fill. Hex digits are raised to upper case so that "e6e6e6" equals the
        // E6E6E6 in `shownLooks`.
        std::string look = fill.hasMatch() ? fill.captured(1).toUpper().toStdString() : "-";
        if (align.hasMatch())
            look += place(align.captured(1) == QLatin1String("middle")   ? CellVerticalAlignment::middle
                          : align.captured(1) == QLatin1String("bottom") ? CellVerticalAlignment::bottom
                                                                         : CellVerticalAlignment::top);
        styles[match.captured(1)] = look;
    }
    // The space after the tag name keeps the search from stopping at longer names such as
    // "table:table-row".
    const qsizetype start = text.indexOf(QLatin1String("<table:table "));
    const qsizetype end = text.indexOf(QLatin1String("</table:table>"), start);
    if (start < 0 || end < 0)
        return "no table";
    const QString table = text.mid(start, end - start);
    std::string out;
    // The shortest match ends each row at its own closing tag instead of the table's last one, and
    // the dot has to match line breaks because a row can run over several lines.
    static const QRegularExpression row(QStringLiteral("<table:table-row[ >].*?</table:table-row>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cell(
        QStringLiteral(R"re(<table:table-cell table:style-name="([^"]+)")re"));
    bool first = true;
    for (auto rows = row.globalMatch(table); rows.hasNext();) {
        if (!first)
            out += "| ";
        first = false;
        const QString cells = rows.next().captured(0);
        // A style name missing from the map gives an empty look, so the cell adds just a space and
        // the comparison fails instead of the cell being dropped unnoticed.
        for (auto it = cell.globalMatch(cells); it.hasNext();)
            out += styles[it.next().captured(1)] + " ";
    }
    return out;
}

TEST(TableLookFidelity, TheOfficeSuiteShowsTheLooksOfTheOriginalAndTheSaves)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    SuiteRun suite;
    const Bytes original = styledTableDocx();
    // The RTF save is added separately below, under the name the loop looks for. Everything has to
    // be added before the single `convert` call.
    suite.addOriginalAndSaves(original);
    TarnoDocument opened = open(original, ContentType::docx());
    suite.add("rtf-save.rtf", savedAfterEdit(opened, ContentType::rtf()));
    ASSERT_TRUE(suite.convert(*soffice, "fodt"));
    // The original is held to the same text as the saves, which shows that the suite itself reads
    // the style as expected before its view of a save is relied on.
    for (const char* name : {"original.docx", "docx-save.docx", "odt-save.odt", "rtf-save.rtf"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(suiteCellLooks(suite.converted(name)), shownLooks);
    }
}

} // namespace
} // namespace tarno
