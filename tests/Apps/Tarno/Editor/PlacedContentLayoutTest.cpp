// What a file places apart from the lines, laid out where the office suite
// puts it and kept by a save: table columns from a grid that spanning
// cells use, a header logo its anchor places behind the text, and a page
// number framed at the right of its footer. The expected places are those
// of the suite's PDF of the same fixtures.

#include "../../../Core/TarnoEngine/ExternalTool.h"
#include "../../../Shared/FormatKit/PackageBuilder.h"
#include "../PictureBytes.h"
#include "EditorHostSupport.h"
#include "EditorTestSupport.h"
#include "OpenedDocument.h"

#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/DocumentFonts.h"
#include "Editor/FieldTokens.h"
#include "Editor/HeaderFooterBand.h"
#include "Editor/PagedLayout.h"
#include "FormatKit/OOXMLArchive.h"
#include "Platform/ContentType.h"
#include "TarnoEngine/DocxParser.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextTable>

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <map>
#include <regex>

namespace tarno {
namespace {

using test::paragraph;
using test::prose;

constexpr std::string_view wordNamespaces =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture")";

// A Letter page with one-inch margins, bands half an inch from the edges;
// a header or footer part when given, the header's logo a red picture, as
// is the body's picture "rPicture".
Bytes package(const std::string& body, const std::string& header = {}, const std::string& footer = {})
{
    const std::string declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";
    std::string types =
        declaration +
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Default Extension="png" ContentType="image/png"/>)"
        R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)";
    std::string relationships =
        declaration +
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    std::string references;
    std::vector<fixture::PackageEntry> parts;
    const auto addZone = [&](const char* kind, const char* root, const std::string& content) {
        const std::string part = std::string(kind) + "1.xml";
        types += R"(<Override PartName="/word/)" + part +
                 R"(" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.)" + kind +
                 R"(+xml"/>)";
        relationships += R"(<Relationship Id="r)" + std::string(kind) +
                         R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/)" +
                         kind + R"(" Target=")" + part + R"("/>)";
        references += "<w:" + std::string(kind) + R"(Reference w:type="default" r:id="r)" + kind + R"("/>)";
        parts.push_back({"word/" + part, declaration + "<w:" + root + " " + std::string(wordNamespaces) +
                                             ">" + content + "</w:" + root + ">"});
    };
    if (!header.empty()) {
        addZone("header", "hdr", header);
        const QByteArray logo = test::pngData(40, 20, Qt::red);
        parts.push_back(
            {"word/_rels/header1.xml.rels",
             declaration +
                 R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                 R"(<Relationship Id="rLogo" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/logo.png"/>)"
                 "</Relationships>"});
        parts.push_back({"word/media/logo.png", logo.toStdString()});
    }
    if (!footer.empty())
        addZone("footer", "ftr", footer);
    relationships +=
        R"(<Relationship Id="rPicture" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/picture.png"/>)";
    parts.push_back({"word/media/picture.png", test::pngData(40, 40, Qt::red).toStdString()});
    types += "</Types>";
    relationships += "</Relationships>";
    parts.insert(
        parts.begin(),
        {{"[Content_Types].xml", types},
         {"_rels/.rels",
          declaration +
              R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
              R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
              "</Relationships>"},
         {"word/_rels/document.xml.rels", relationships},
         {"word/document.xml",
          declaration + "<w:document " + std::string(wordNamespaces) + "><w:body>" + body + "<w:sectPr>" +
              references +
              R"(<w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1440" )"
              R"(w:bottom="1440" w:left="1440" w:header="720" w:footer="720"/></w:sectPr>)"
              "</w:body></w:document>"}});
    return fixture::makePackage(parts);
}

using Shown = test::ShownDocument;

std::string partOf(const Bytes& docx, const char* part)
{
    return fixture::toString(OOXMLArchive(docx).readPart(part));
}

// The words of a PDF with their boxes, by `pdftotext -bbox`; empty without
// poppler-utils.
struct PdfWord
{
    std::string text;
    double xMin, yMin, xMax, yMax;
};
std::vector<PdfWord> pdfWords(PagedDocumentView& view)
{
    const auto pdftotext = testing::findTool("pdftotext");
    if (!pdftotext)
        return {};
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("out.pdf"));
    EXPECT_TRUE(view.exportPdf(pdf));
    const auto result = testing::runTool(*pdftotext, {"-bbox", "-f", "1", "-l", "1", pdf.toStdString(), "-"},
                                         folder.path().toStdString());
    std::vector<PdfWord> words;
    static const std::regex word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(result.output.begin(), result.output.end(), word);
         it != std::sregex_iterator(); ++it)
        words.push_back(
            {(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    return words;
}

// ---------------------------------------------------------------- grids

// Six grid columns of uneven widths (twips), each row's cells spanning
// them in its own way; the second row's last cell holds a long text.
const std::vector<int> unevenGrid{500, 3000, 800, 2000, 400, 2660};
const std::vector<std::vector<int>> rowSpans{{2, 3, 1}, {1, 2, 3}};

std::string spannedTable()
{
    std::string xml = R"(<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/></w:tblPr><w:tblGrid>)";
    for (const int width : unevenGrid)
        xml += R"(<w:gridCol w:w=")" + std::to_string(width) + R"("/>)";
    xml += "</w:tblGrid>";
    int number = 0;
    for (const auto& spans : rowSpans) {
        xml += "<w:tr>";
        int column = 0;
        for (const int span : spans) {
            int width = 0;
            for (int k = column; k < column + span; ++k)
                width += unevenGrid[std::size_t(k)];
            column += span;
            const std::string text = ++number == 6 ? "a description long enough to run over several lines "
                                                     "of its cell, which is as wide as its columns"
                                                   : "c" + std::to_string(number);
            xml += R"(<w:tc><w:tcPr><w:tcW w:w=")" + std::to_string(width) + R"(" w:type="dxa"/>)" +
                   (span > 1 ? R"(<w:gridSpan w:val=")" + std::to_string(span) + R"("/>)" : std::string()) +
                   "</w:tcPr>" + paragraph(text) + "</w:tc>";
        }
        xml += "</w:tr>";
    }
    return xml + "</w:tbl>";
}

// Where each cell's first line starts and how wide its lines are, by
// (row, column).
std::map<std::pair<int, int>, std::pair<qreal, qreal>> cellLines(const QTextDocument& text)
{
    std::map<std::pair<int, int>, std::pair<qreal, qreal>> cells;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        auto* table = qobject_cast<QTextTable*>(QTextCursor(block).currentTable());
        if (!table || block.layout()->lineCount() == 0)
            continue;
        const QTextTableCell cell = table->cellAt(block.position());
        const QTextLine line = block.layout()->lineAt(0);
        cells.try_emplace({cell.row(), cell.column()}, line.x(), line.width());
    }
    return cells;
}

TEST(PlacedContentLayout, SpannedCellsTakeTheWidthsOfTheGridColumnsTheyCoverAndSavesKeepThem)
{
    Shown opened(package(paragraph("Before") + spannedTable() + paragraph("After")));
    // Where the office suite's PDF starts each cell's text, from the first
    // cell's; the description cell's lines are its three columns less the
    // cell's margins (a twentieth of an inch and a half each side).
    const std::map<std::pair<int, int>, qreal> suite{{{0, 0}, 0}, {{0, 2}, 175}, {{0, 5}, 335},
                                                     {{1, 0}, 0}, {{1, 1}, 25},  {{1, 3}, 215}};
    const qreal description = (2000 + 400 + 2660) / 20.0 - 2 * 5.4;
    const auto check = [&](const QTextDocument& text) {
        const auto cells = cellLines(text);
        ASSERT_EQ(cells.size(), suite.size());
        const qreal first = cells.at({0, 0}).first;
        for (const auto& [place, offset] : suite)
            EXPECT_NEAR(cells.at(place).first - first, offset, 0.5) << place.first << "," << place.second;
        EXPECT_NEAR(cells.at({1, 3}).second, description, 0.5);
    };
    {
        SCOPED_TRACE("opened");
        check(*opened.document.attributedText);
    }
    const Bytes docx = opened.saved(ContentType::docx());
    const std::string document = partOf(docx, "word/document.xml");
    std::string grid = "<w:tblGrid>";
    for (const int width : unevenGrid)
        grid += R"(<w:gridCol w:w=")" + std::to_string(width) + R"("/>)";
    EXPECT_NE(document.find(grid + "</w:tblGrid>"), std::string::npos) << document;
    for (const auto& [type, bytes] : {std::pair{&ContentType::docx(), docx},
                                      std::pair{&ContentType::odt(), opened.saved(ContentType::odt())}}) {
        SCOPED_TRACE(type->identifier().toStdString());
        Shown reopened(bytes, *type);
        check(*reopened.document.attributedText);
    }
}

// ---------------------------------------------------------------- anchored pictures

// A header whose logo, 100 by 50 points, is anchored half an inch left of
// the column and a quarter inch above its paragraph, behind the text, the
// text taking no notice of it.
const std::string anchoredLogo =
    R"(<w:p><w:r><w:drawing><wp:anchor distT="0" distB="0" distL="114300" distR="114300" simplePos="0" )"
    R"(relativeHeight="251658240" behindDoc="1" locked="0" layoutInCell="1" allowOverlap="1">)"
    R"(<wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="column"><wp:posOffset>-457200</wp:posOffset>)"
    R"(</wp:positionH><wp:positionV relativeFrom="paragraph"><wp:posOffset>-228600</wp:posOffset></wp:positionV>)"
    R"(<wp:extent cx="1270000" cy="635000"/><wp:effectExtent l="0" t="0" r="0" b="0"/><wp:wrapNone/>)"
    R"(<wp:docPr id="1" name="logo"/><wp:cNvGraphicFramePr/><a:graphic><a:graphicData )"
    R"(uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic><pic:nvPicPr><pic:cNvPr id="1" )"
    R"(name="logo"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed="rLogo"/><a:stretch>)"
    R"(<a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1270000" )"
    R"(cy="635000"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>)"
    R"(</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r><w:r><w:t>Header text</w:t></w:r></w:p>)";

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

TEST(PlacedContentLayout, AnAnchoredHeaderLogoTakesNoLineStandsWhereItsAnchorSaysAndIsSavedAnchored)
{
    Shown opened(package(prose(30), anchoredLogo));
    const auto check = [](Shown& shown) {
        PagedLayout& layout = shown.layout();
        // The suite starts the body at the top margin: the header's one line
        // of text fits above it, the logo counts for nothing.
        EXPECT_NEAR(layout.contentRect(0).top() - layout.pageRect(0).top(), 72, 0.5);
        // The band drawn on its page shows the logo from 18 to 68 points
        // down and 36 to 136 across: behind the text, out in the margin.
        const QRectF paper(0, 0, 612, 792);
        QImage page(612, 792, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            HeaderFooterBand::drawBand(&painter, *shown.document.headerAttributedText,
                                       QRectF(72, 36, 468, 36), PageFields{}, QDateTime::currentDateTime(),
                                       false, {paper, QRectF(72, 72, 468, 648)});
        }
        for (const QPoint inside : {QPoint(38, 20), QPoint(134, 66), QPoint(60, 60)})
            EXPECT_TRUE(isRed(page.pixel(inside))) << inside.x() << "," << inside.y();
        for (const QPoint outside : {QPoint(34, 40), QPoint(138, 40), QPoint(60, 16), QPoint(60, 70)})
            EXPECT_FALSE(isRed(page.pixel(outside))) << outside.x() << "," << outside.y();
    };
    {
        SCOPED_TRACE("opened");
        check(opened);
    }
    const Bytes docx = opened.saved(ContentType::docx());
    const std::string header = partOf(docx, "word/header1.xml");
    for (const char* kept :
         {R"(behindDoc="1")", R"(<wp:positionH relativeFrom="column"><wp:posOffset>-457200<)",
          R"(<wp:positionV relativeFrom="paragraph"><wp:posOffset>-228600<)", "<wp:wrapNone/>"})
        EXPECT_NE(header.find(kept), std::string::npos) << kept << "\n" << header;
    EXPECT_EQ(header.find("<wp:inline"), std::string::npos);
    SCOPED_TRACE("saved");
    Shown reopened(docx);
    check(reopened);
}

// ---------------------------------------------------------------- pictures in text boxes

// A run of 12-point text, and a paragraph holding a VML picture of a size.
std::string textRun(const std::string& text)
{
    return R"(<w:r><w:rPr><w:rFonts w:ascii="Liberation Serif" w:hAnsi="Liberation Serif"/><w:sz w:val="24"/>)"
           R"(</w:rPr><w:t xml:space="preserve">)" +
           text + "</w:t></w:r>";
}

std::string vmlPicture(int width, int height)
{
    return R"(<w:p><w:r><w:pict xmlns:v="urn:schemas-microsoft-com:vml"><v:shape style="width:)" +
           std::to_string(width) + "pt;height:" + std::to_string(height) +
           R"(pt"><v:imagedata r:id="rPicture"/></v:shape></w:pict></w:r></w:p>)";
}

// A body picture of `width` by `height` points the text wraps around as
// `wrap` says, placed by `horizontal` and `vertical` (wp:positionH and
// wp:positionV), kept `side` points clear of the text left and right.
std::string wrappedPicture(const std::string& horizontal, const std::string& vertical,
                           const std::string& wrap, int width, int height, int side = 0)
{
    const std::string extent =
        R"(cx=")" + std::to_string(width * 12700) + R"(" cy=")" + std::to_string(height * 12700) + R"(")";
    return R"(<w:r><w:drawing><wp:anchor distT="0" distB="0" distL=")" + std::to_string(side * 12700) +
           R"(" distR=")" + std::to_string(side * 12700) +
           R"(" simplePos="0" relativeHeight="1" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1">)"
           R"(<wp:simplePos x="0" y="0"/>)" +
           horizontal + vertical + "<wp:extent " + extent +
           R"(/><wp:effectExtent l="0" t="0" r="0" b="0"/>)" + wrap +
           R"(<wp:docPr id="1" name="picture"/><wp:cNvGraphicFramePr/><a:graphic><a:graphicData )"
           R"(uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic><pic:nvPicPr><pic:cNvPr )"
           R"(id="1" name="picture"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed="rPicture"/>)"
           R"(<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/>)"
           R"(<a:ext )" +
           extent +
           R"(/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>)"
           R"(</a:graphic></wp:anchor></w:drawing></w:r>)";
}

std::string placedFrom(const char* direction, const char* from, const std::string& place)
{
    const bool aligned = !place.empty() && !std::isdigit(static_cast<unsigned char>(place[0]));
    return std::string("<wp:position") + direction + R"( relativeFrom=")" + from + R"(">)" +
           (aligned ? "<wp:align>" + place + "</wp:align>"
                    : "<wp:posOffset>" + std::to_string(std::stoi(place) * 12700) + "</wp:posOffset>") +
           "</wp:position" + direction + ">";
}

// Where a picture's red pixels are on a drawn page.
QRect redArea(const QImage& page)
{
    QRect area;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (isRed(page.pixel(x, y)))
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

TEST(PlacedContentLayout, TheTextFlowsBesideOrBelowAPictureItWrapsAroundAndSavesKeepTheWrap)
{
    const std::string text =
        "Lines of text that run beside a picture are shorter than the column, and those "
        "below it take the whole width again, as a reader expects of a page set by hand. ";
    std::string longText;
    for (int k = 0; k < 4; ++k)
        longText += text;
    // A row of the anchored paragraph as the office suite's PDF sets it:
    // its top, and the stretches across the page its lines keep within.
    struct Row
    {
        qreal top;
        std::vector<std::pair<qreal, qreal>> bands;
    };
    const std::pair<qreal, qreal> full{72, 540};
    struct Case
    {
        const char* name;
        std::string picture;
        QRect drawn; // where the suite draws the picture
        std::vector<Row> rows;
        const char* kept; // in the DOCX save
    };
    const auto rowsFrom = [](qreal top, int count, std::vector<std::pair<qreal, qreal>> bands) {
        std::vector<Row> rows;
        for (int k = 0; k < count; ++k)
            rows.push_back({top + 13.8 * k, bands});
        return rows;
    };
    const auto join = [](std::vector<Row> first, const std::vector<Row>& second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    };
    const std::vector<Case> cases{
        {"square, at the right of the margins, text on its left",
         wrappedPicture(placedFrom("H", "margin", "right"), placedFrom("V", "paragraph", "0"),
                        R"(<wp:wrapSquare wrapText="bothSides"/>)", 144, 108, 9),
         QRect(396, 86, 144, 108), join(rowsFrom(85.8, 8, {{72, 387}}), rowsFrom(196.2, 1, {full})),
         R"(<wp:wrapSquare wrapText="bothSides"/>)"},
        {"square, in the middle of the page, text on both sides",
         wrappedPicture(placedFrom("H", "page", "234"), placedFrom("V", "page", "144"),
                        R"(<wp:wrapSquare wrapText="bothSides"/>)", 144, 72, 9),
         QRect(234, 144, 144, 72), join(rowsFrom(85.8, 4, {full}), rowsFrom(141, 4, {{72, 225}, {387, 540}})),
         R"(<wp:positionV relativeFrom="page"><wp:posOffset>1828800<)"},
        {"square, text on the wider side only",
         wrappedPicture(placedFrom("H", "margin", "72"), placedFrom("V", "paragraph", "0"),
                        R"(<wp:wrapSquare wrapText="largest"/>)", 100, 72, 9),
         QRect(144, 86, 100, 72), join(rowsFrom(85.8, 6, {{253, 540}}), rowsFrom(168.6, 1, {full})),
         R"(<wp:wrapSquare wrapText="largest"/>)"},
        {"top and bottom, the lines it meets going below it",
         wrappedPicture(placedFrom("H", "column", "center"), placedFrom("V", "paragraph", "30"),
                        "<wp:wrapTopAndBottom/>", 200, 100),
         QRect(206, 116, 200, 100), join(rowsFrom(85.8, 2, {full}), rowsFrom(215.8, 1, {full})),
         "<wp:wrapTopAndBottom/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto check = [&](const test::OpenedDocument& opened) {
            const QTextBlock block = opened.blockStarting(QStringLiteral("Lines of text"));
            ASSERT_TRUE(block.isValid());
            const QRectF page = opened.layout->pageRect(0);
            const QTextLayout& lines = *block.layout();
            int line = 0;
            for (const Row& row : c.rows) {
                for (const auto& [left, right] : row.bands) {
                    ASSERT_LT(line, lines.lineCount());
                    const QTextLine placed = lines.lineAt(line++);
                    EXPECT_NEAR(placed.y() - page.top(), row.top, 1.5) << "line " << line;
                    EXPECT_NEAR(placed.x() - page.left(), left, 1) << "line " << line;
                    EXPECT_LE(placed.x() + placed.naturalTextWidth() - page.left(), right + 0.5)
                        << "line " << line;
                    // Only a line beside the picture stops well short.
                    if (right == full.second && line < lines.lineCount())
                        EXPECT_GT(placed.x() + placed.naturalTextWidth() - page.left(), 440)
                            << "line " << line;
                }
            }
            const QRect drawn = redArea(opened.drawnPage(0));
            EXPECT_LE((drawn.topLeft() - c.drawn.topLeft()).manhattanLength(), 2)
                << drawn.x() << "," << drawn.y();
            EXPECT_NEAR(drawn.width(), c.drawn.width(), 1);
            EXPECT_NEAR(drawn.height(), c.drawn.height(), 1);
            // Clicked, it is selected where it is drawn.
            const QRectF object = opened.layout->objectRect(block.position()).translated(-page.topLeft());
            EXPECT_LE((object.topLeft() - QPointF(c.drawn.topLeft())).manhattanLength(), 2);
            EXPECT_NEAR(object.width(), c.drawn.width(), 1);
        };
        const Bytes docx = package(paragraph("Start") + "<w:p>" + c.picture + textRun(longText) + "</w:p>" +
                                   paragraph("After"));
        Shown shown(docx);
        const Bytes saved = shown.saved(ContentType::docx());
        EXPECT_NE(partOf(saved, "word/document.xml").find(c.kept), std::string::npos);
        for (const auto& [stage, bytes] : {std::pair{"opened", docx}, std::pair{"saved", saved}}) {
            SCOPED_TRACE(stage);
            check(test::OpenedDocument(bytes));
        }
        // Typing into the paragraph flows it again as a full layout would.
        test::OpenedDocument typed(docx);
        const QTextBlock block = typed.blockStarting(QStringLiteral("Lines of text"));
        QTextCursor(typed.document.attributedText->findBlock(block.position() + 1))
            .insertText(QStringLiteral("Typed "));
        const auto placedLines = [&] {
            std::vector<std::array<qreal, 3>> placed;
            for (int k = 0; k < block.layout()->lineCount(); ++k) {
                const QTextLine line = block.layout()->lineAt(k);
                placed.push_back({line.x(), line.y(), line.width()});
            }
            return placed;
        };
        const auto incremental = placedLines();
        typed.layout->relayout();
        EXPECT_EQ(incremental, placedLines());
    }
}

// An RTF shape showing a picture, `width` by `height` points, its box at
// `left` and `top` from the frames `from` names (\shpbx... and \shpby...),
// the text going past it as \shpwr says.
std::string rtfShape(int left, int top, int width, int height, const std::string& from, int wrap)
{
    const QByteArray png = test::pngData(40, 40, Qt::red).toHex();
    return R"({\shp{\*\shpinst\shpleft)" + std::to_string(left * 20) + R"(\shptop)" +
           std::to_string(top * 20) + R"(\shpright)" + std::to_string((left + width) * 20) + R"(\shpbottom)" +
           std::to_string((top + height) * 20) + from + R"(\shpwr)" + std::to_string(wrap) +
           R"(\shpfblwtxt0\shpz1{\sp{\sn shapeType}{\sv 75}}{\sp{\sn pib}{\sv {\pict\picw40\pich40\picwgoal)" +
           std::to_string(width * 20) + R"(\pichgoal)" + std::to_string(height * 20) + R"(\pngblip )" +
           png.toStdString() + R"(}}}}{\shprslt{\*\do\dobxcolumn\dobypara\dodhgt8193}}})";
}

// A logo in the header and a picture in the body, each a shape the text
// takes no notice of: the suite draws each where its box says and sets the
// header's date on the logo's line and the body's lines as if neither
// were there.
TEST(PlacedContentLayout, AnRtfShapeTheTextTakesNoNoticeOfStandsWhereItsBoxSaysAndTakesNoLine)
{
    const std::string rtf =
        R"({\rtf1\ansi\deff0{\fonttbl{\f0\froman Liberation Serif;}}\paperw12240\paperh15840\margl1440)"
        R"(\margr1440\margt1440\margb1440\headery720 {\header\pard\plain\f0\fs24 )" +
        rtfShape(0, -10, 60, 60, R"(\shpbxcolumn\shpbxignore\shpbypara\shpbyignore)", 3) +
        R"(\tab\tab Date 27.12.2024\par}\pard\plain\f0\fs24 Body start\par\pard\plain\f0\fs24 Second )" +
        rtfShape(200, 30, 50, 40, R"(\shpbxmargin\shpbypara)", 3) +
        R"(line\par\pard\plain\f0\fs24 Third\par})";
    const Bytes bytes(rtf.begin(), rtf.end());
    const test::OpenedDocument opened(bytes, ContentType::rtf());
    const auto start = opened.top(QStringLiteral("Body start"));
    const auto third = opened.top(QStringLiteral("Third"));
    ASSERT_TRUE(start && third);
    EXPECT_NEAR(*third - *start, 2 * 13.8, 0.5);
    const QRect body = redArea(opened.drawnPage(0));
    EXPECT_LE((body.topLeft() - QPoint(272, 116)).manhattanLength(), 2) << body.x() << "," << body.y();
    EXPECT_EQ(body.size(), QSize(50, 40));

    ASSERT_TRUE(opened.document.headerAttributedText);
    QImage page(612, 792, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        HeaderFooterBand::drawBand(&painter, *opened.document.headerAttributedText, QRectF(72, 36, 468, 36),
                                   PageFields{}, QDateTime::currentDateTime(), false,
                                   {QRectF(0, 0, 612, 792), QRectF(72, 72, 468, 648)});
    }
    const QRect logo = redArea(page);
    EXPECT_LE((logo.topLeft() - QPoint(72, 26)).manhattanLength(), 2) << logo.x() << "," << logo.y();
    EXPECT_EQ(logo.size(), QSize(60, 60));

    Shown shown(bytes, ContentType::rtf());
    const std::vector<PdfWord> words = pdfWords(shown.view());
    if (words.empty())
        GTEST_SKIP() << "pdftotext is not installed";
    const auto date =
        std::find_if(words.begin(), words.end(), [](const PdfWord& word) { return word.text == "Date"; });
    ASSERT_NE(date, words.end());
    // The suite's PDF: 35.8, the band's first line.
    EXPECT_NEAR(date->yMin, 35.8, 1.5);
}

// Text boxes that float (placed absolutely, the text not wrapped around
// them) holding nothing but a picture: one of its own 200 points right of
// the column and 30 below its paragraph, and one of a group's. The suite
// shows each picture where its box stands and sets every line as if the
// boxes were not there.
TEST(PlacedContentLayout, APictureAloneInAFloatingTextBoxStandsInTheBoxAndTakesNoLines)
{
    const std::string box =
        R"(<w:r><w:pict xmlns:v="urn:schemas-microsoft-com:vml"><v:shape type="#_x0000_t202" )"
        R"(style="position:absolute;margin-left:200pt;margin-top:30pt;width:120pt;height:110pt;z-index:2">)"
        R"(<v:textbox><w:txbxContent>)" +
        vmlPicture(100, 90) + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>";
    const std::string group =
        R"(<w:r><w:pict xmlns:v="urn:schemas-microsoft-com:vml"><v:group style="position:absolute;)"
        R"(margin-left:10pt;margin-top:20pt;width:400pt;height:100pt;z-index:1" coordorigin="0,0" )"
        R"(coordsize="4000,1000"><v:shape type="#_x0000_t202" style="position:absolute;left:0;top:0;)"
        R"(width:1500;height:1000"><v:textbox><w:txbxContent>)" +
        vmlPicture(90, 80) +
        R"(</w:txbxContent></v:textbox></v:shape><v:rect style="position:absolute;left:2500;top:0;)"
        R"(width:1500;height:1000"/></v:group></w:pict></w:r>)";
    const test::OpenedDocument opened(package(
        paragraph("Start") + "<w:p>" + box + textRun("Anchor") + "</w:p>" + paragraph("AfterOne") +
        paragraph("AfterTwo") + "<w:p>" + group + textRun("Grouped") + "</w:p>" + paragraph("AfterThree")));
    const auto start = opened.top(QStringLiteral("Start"));
    ASSERT_TRUE(start);
    int line = 0;
    for (const char* text : {"Anchor", "AfterOne", "AfterTwo", "Grouped", "AfterThree"}) {
        SCOPED_TRACE(text);
        const auto top = opened.top(QString::fromLatin1(text));
        ASSERT_TRUE(top);
        EXPECT_NEAR(*top - *start, 13.8 * ++line, 0.3);
    }
    // The suite draws the lone picture at 276-376 across and 120-210 down,
    // a few points further in than the box's text margins put it here, and
    // stretches the group's to its box, 82-232 and 147-247: the points
    // checked hold for both.
    const QImage page = opened.drawnPage(0);
    for (const QPoint inside : {QPoint(285, 125), QPoint(370, 205), QPoint(95, 156), QPoint(175, 228)})
        EXPECT_TRUE(isRed(page.pixel(inside))) << inside.x() << "," << inside.y();
    for (const QPoint outside : {QPoint(270, 165), QPoint(385, 165), QPoint(330, 114), QPoint(330, 214),
                                 QPoint(78, 190), QPoint(240, 190), QPoint(130, 144)})
        EXPECT_FALSE(isRed(page.pixel(outside))) << outside.x() << "," << outside.y();
}

// ---------------------------------------------------------------- framed paragraphs

std::string pageField()
{
    return R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> PAGE </w:instrText>)"
           R"(</w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>1</w:t></w:r>)"
           R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)";
}

// A footer's page number framed at the right of the margins, the text
// beside it, as a common template has it.
const std::string framedPageNumber =
    R"(<w:p><w:pPr><w:framePr w:wrap="around" w:vAnchor="text" w:hAnchor="margin" w:xAlign="right" w:y="1"/>)"
    "</w:pPr>" +
    pageField() +
    R"(</w:p><w:p><w:pPr><w:ind w:right="360"/></w:pPr><w:r><w:t>Footer text</w:t></w:r></w:p>)";

TEST(PlacedContentLayout, AFramedFooterPageNumberStandsAtTheRightAndKeepsItsFrame)
{
    Shown opened(package(prose(30), {}, framedPageNumber));
    const auto check = [](Shown& shown) {
        const std::vector<PdfWord> words = pdfWords(shown.view());
        if (words.empty())
            GTEST_SKIP() << "pdftotext is not installed";
        const auto number = std::find_if(words.begin(), words.end(), [](const PdfWord& word) {
            return word.text == "1" && word.yMin > 700;
        });
        ASSERT_NE(number, words.end());
        // The suite's PDF ends the number at 540.05, the right margin.
        EXPECT_NEAR(number->xMax, 540, 1);
    };
    {
        SCOPED_TRACE("opened");
        check(opened);
    }
    const Bytes docx = opened.saved(ContentType::docx());
    const std::string footer = partOf(docx, "word/footer1.xml");
    EXPECT_NE(
        footer.find(R"(<w:framePr w:wrap="around" w:hAnchor="margin" w:vAnchor="text" w:xAlign="right" )"
                    R"(w:y="1"/>)"),
        std::string::npos)
        << footer;
    SCOPED_TRACE("saved");
    Shown reopened(docx);
    check(reopened);
}

TEST(PlacedContentLayout, FramedBodyParagraphsStandAcrossTheColumnOrPageAsTheirFrameSays)
{
    // Each frame's text, a word, and where the suite's PDF puts it: its
    // left edge, centre or right edge.
    enum class Edge
    {
        left,
        middle,
        right
    };
    struct Case
    {
        const char* name;
        std::string frame;
        std::string paragraphProperties;
        Edge edge;
        qreal x;
    };
    const std::vector<Case> cases{
        {"right of the margins",
         R"(w:wrap="around" w:vAnchor="text" w:hAnchor="margin" w:xAlign="right")",
         {},
         Edge::right,
         540.05},
        {"right of the column, stated by default",
         R"(w:wrap="around" w:vAnchor="text" w:xAlign="right")",
         {},
         Edge::right,
         540.05},
        {"right of the page",
         R"(w:wrap="around" w:vAnchor="text" w:hAnchor="page" w:xAlign="right")",
         {},
         Edge::right,
         611.95},
        {"an inch into the margins",
         R"(w:wrap="around" w:vAnchor="text" w:hAnchor="margin" w:x="1440")",
         {},
         Edge::left,
         144.1},
        {"centred in the column",
         R"(w:wrap="around" w:vAnchor="text" w:hAnchor="text" w:xAlign="center")",
         {},
         Edge::middle,
         306.1},
        {"a frame of its own width, its text centred in it",
         R"(w:w="2000" w:wrap="around" w:vAnchor="text" w:hAnchor="margin" w:xAlign="right")",
         R"(<w:jc w:val="center"/>)", Edge::middle, 490.1},
    };
    std::string body = paragraph("Start");
    for (std::size_t k = 0; k < cases.size(); ++k)
        body += paragraph("Frame" + std::to_string(k),
                          "<w:framePr " + cases[k].frame + "/>" + cases[k].paragraphProperties) +
                paragraph("after");
    Shown opened(package(body));
    const QTextDocument& text = *opened.document.attributedText;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        const QTextBlock block = text.findBlockByNumber(int(1 + 2 * k));
        ASSERT_TRUE(block.text().startsWith(QStringLiteral("Frame")));
        const QTextLine line = block.layout()->lineAt(0);
        const qreal left = line.cursorToX(0);
        const qreal right = line.cursorToX(int(block.text().size()));
        const qreal x = cases[k].edge == Edge::left    ? left
                        : cases[k].edge == Edge::right ? right
                                                       : (left + right) / 2;
        EXPECT_NEAR(x - opened.layout().pageRect(0).left(), cases[k].x, 1);
    }
}

// Paragraphs framed at the page's foot (as a report's "issued without
// editing" note on its first page) stand there, one frame below the other
// in text order, on the bottom margin or, framed from the paper, on its
// edge; they take no room where they stand in the text, and the text after
// them on their page stays above them.
TEST(PlacedContentLayout, ParagraphsFramedAtThePageFootStandThereAndTheTextStaysAboveThem)
{
    struct Case
    {
        const char* name;
        std::string anchor;
        qreal bottom; // where the frames end, from the paper's top
    };
    const Case cases[] = {
        {"on the margin, unstated", "", 792 - 72},
        {"on the margin", R"(w:vAnchor="margin" )", 792 - 72},
        {"on the paper's edge", R"(w:vAnchor="page" )", 792},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string frame =
            "<w:framePr w:w=\"9000\" w:wrap=\"around\" w:hAnchor=\"page\" w:x=\"1440\" " + c.anchor +
            "w:yAlign=\"bottom\"/><w:spacing w:before=\"0\" w:after=\"0\"/>";
        Shown opened(package(paragraph("Title") + paragraph("Issued unedited.", frame) +
                             paragraph("Second frame line.", frame) + prose(40)));
        PagedLayout& layout = opened.layout();
        const QTextDocument& text = *opened.document.attributedText;
        const auto lineOf = [&](const QString& words) {
            const int at = text.find(words).selectionStart();
            const QTextBlock block = text.findBlock(at);
            return block.layout()->lineForTextPosition(at - block.position());
        };
        const qreal paperTop = layout.pageRect(0).top();
        const QTextLine title = lineOf(QStringLiteral("Title"));
        const QTextLine first = lineOf(QStringLiteral("Issued"));
        const QTextLine second = lineOf(QStringLiteral("Second frame"));
        EXPECT_EQ(layout.pageOfPosition(text.find(QStringLiteral("Second frame")).selectionStart()), 0);
        EXPECT_NEAR(second.y() + second.height() - paperTop, c.bottom, 2);
        EXPECT_NEAR(first.y() + first.height(), second.y(), 1);
        // The text after the frames goes on right below the title...
        const QTextBlock after =
            text.findBlock(text.find(QStringLiteral("Second frame")).selectionStart()).next();
        EXPECT_NEAR(after.layout()->lineAt(0).y(), title.y() + title.height(), 16);
        // ...and its lines on the first page end above them.
        qreal lowest = 0;
        for (QTextBlock block = after; block.isValid(); block = block.next()) {
            for (int k = 0; k < block.layout()->lineCount(); ++k) {
                const QTextLine line = block.layout()->lineAt(k);
                if (layout.pageAt(line.y()) == 0)
                    lowest = std::max(lowest, line.y() + line.height());
            }
        }
        EXPECT_LE(lowest, first.y() + 0.5);
        // (down to the margin where the frames stand below it)
        EXPECT_GT(lowest, std::min(first.y(), paperTop + 720) - 30);

        // Typing in the frames or above them leaves them where they stand.
        const qreal firstTop = first.y();
        QTextCursor typing(opened.document.attributedText.get());
        typing.setPosition(text.find(QStringLiteral("Second frame")).selectionStart());
        typing.insertText(QStringLiteral("The "));
        typing.setPosition(0);
        typing.insertText(QStringLiteral("A "));
        EXPECT_NEAR(lineOf(QStringLiteral("The Second")).y(), second.y(), 0.01);
        EXPECT_NEAR(lineOf(QStringLiteral("Issued")).y(), firstTop, 0.01);
    }
}

} // namespace
} // namespace tarno
