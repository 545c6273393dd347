// Header and footer bands on paper: the view printed to PDF, read back with
// pdftotext -bbox, shows each page's numbers where its bands lie.

#include "../../../Shared/FormatKit/PackageBuilder.h"
#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "EditorHostSupport.h"
#include "Platform/ContentType.h"

#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextTable>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using test::EditorHost;
using test::textOf;

struct Word
{
    QString text;
    QRectF box;
};

// A table cell holding one plain paragraph.
TableCell cell(std::string text)
{
    return TableCell{{Paragraph{{TextRun{std::move(text), {}}}, {}}}};
}

// The words of every page of a PDF with their boxes in points, top-left
// origin, as pdftotext reads them.
QList<QList<Word>> pdfWords(const QString& path)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    EXPECT_FALSE(tool.isEmpty()) << "pdftotext (poppler-utils) is not installed";
    QProcess process;
    process.start(tool, {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(30000));
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression page(QStringLiteral("<page [^>]*>(.*?)</page>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" "
                       "xMax=\"([-\\d.]+)\" yMax=\"([-\\d.]+)\">([^<]*)</word>"));
    QList<QList<Word>> pages;
    for (auto p = page.globalMatch(html); p.hasNext();) {
        QList<Word> words;
        for (auto w = word.globalMatch(p.next().captured(1)); w.hasNext();) {
            const auto m = w.next();
            words.append(
                {m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                       QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
        }
        pages.append(words);
    }
    return pages;
}

// The words whose boxes lie between two heights, joined by spaces.
QString wordsBetween(const QList<Word>& words, qreal top, qreal bottom)
{
    QStringList found;
    for (const Word& word : words) {
        if (word.box.top() >= top - 0.5 && word.box.bottom() <= bottom + 0.5) {
            found.append(word.text);
        }
    }
    return found.join(u' ');
}

const Word* find(const QList<Word>& words, const QString& text)
{
    for (const Word& word : words) {
        if (word.text == text) {
            return &word;
        }
    }
    return nullptr;
}

std::shared_ptr<QTextDocument> threePages()
{
    const QChar pageBreak(0x0C);
    return textOf(QStringLiteral("one") + pageBreak + QStringLiteral("two") + pageBreak +
                  QStringLiteral("three"));
}

TEST(PrintedBands, EveryPageShowsItsNumbersInsideItsBands)
{
    EditorHost host(threePages());
    RichTextEditor editor = host.value();
    editor.headerHeight = 40;
    editor.footerHeight = 30;
    editor.headerAttributedText = textOf(QStringLiteral("Left\t{page} / {pages}\tRight"));
    editor.footerAttributedText = textOf(QStringLiteral("{pageXofY}"));
    host.make(editor);
    ASSERT_EQ(host.view->pageCount(), 3);
    // An open zone editor neither shows on paper nor stops the job.
    ASSERT_TRUE(host.view->activateHeaderEditing(1));

    QTemporaryDir dir;
    const QString decimal = dir.filePath(QStringLiteral("decimal.pdf"));
    ASSERT_TRUE(host.view->exportPdf(decimal));
    editor.pageNumberStartAt = 10;
    editor.pageNumberFormat = QStringLiteral("roman");
    editor.updateView(host.view.get());
    const QString roman = dir.filePath(QStringLiteral("roman.pdf"));
    ASSERT_TRUE(host.view->exportPdf(roman));
    EXPECT_TRUE(host.view->activeZoneItem());

    // The header band: 18 points below the paper's top edge, 40 high; the
    // footer band: 30 high, ending 18 points above the bottom edge.
    const auto header = [](const QList<Word>& words) { return wordsBetween(words, 18, 58); };
    const auto footer = [](const QList<Word>& words) { return wordsBetween(words, 792 - 48, 792 - 18); };
    const auto decimalPages = pdfWords(decimal);
    ASSERT_EQ(decimalPages.size(), 3);
    const auto romanPages = pdfWords(roman);
    ASSERT_EQ(romanPages.size(), 3);
    const QStringList expectedFooters = {QStringLiteral("Page 1 of 3"), QStringLiteral("Page 2 of 3"),
                                         QStringLiteral("Page 3 of 3")};
    const QStringList expectedHeaders = {QStringLiteral("Left X / XII Right"),
                                         QStringLiteral("Left XI / XII Right"),
                                         QStringLiteral("Left XII / XII Right")};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(footer(decimalPages[page]), expectedFooters[page]);
        EXPECT_EQ(header(romanPages[page]), expectedHeaders[page]);
        EXPECT_EQ(footer(romanPages[page]),
                  QStringLiteral("Page %1 of XII").arg(QStringList{"X", "XI", "XII"}[page]));
    }

    // In the header band: Left at its left edge, the middle centred, Right
    // ending at its right edge, whatever tabs the zone had.
    QList<Word> first;
    for (const Word& word : romanPages[0]) {
        if (word.box.bottom() <= 58.5)
            first.append(word);
    }
    const Word* left = find(first, QStringLiteral("Left"));
    const Word* number = find(first, QStringLiteral("X"));
    const Word* slash = find(first, QStringLiteral("/"));
    const Word* total = find(first, QStringLiteral("XII"));
    const Word* right = find(first, QStringLiteral("Right"));
    ASSERT_TRUE(left && number && slash && total && right);
    EXPECT_NEAR(left->box.left(), 72, 1);
    EXPECT_NEAR((number->box.left() + total->box.right()) / 2, 306, 1.5);
    EXPECT_NEAR(right->box.right(), 540, 1);
    // The zone keeps its tokens.
    EXPECT_EQ(host.coordinator()->zoneText(HeaderFooterZone::header)->toPlainText(),
              QStringLiteral("Left\t{page} / {pages}\tRight"));
}

// Paper made at once, in the turn the view is made (as a PDF exported as
// the window opens), shows the bands and the text below them as paper made
// once everything queued has run.
TEST(PrintedBands, PaperMadeBeforeTheBandsAreMeasuredLeavesThemTheirRoom)
{
    QString body;
    for (int line = 1; line <= 60; ++line)
        body += QStringLiteral("Line %1\n").arg(line);
    EditorHost host(textOf(body));
    RichTextEditor editor = host.value();
    editor.showHeader = true;
    // Taller than the margin above the text: the text moves down for it.
    QString head;
    for (int line = 1; line <= 8; ++line)
        head += QStringLiteral("Head %1\n").arg(line);
    editor.headerAttributedText = textOf(head + QStringLiteral("Last"));
    QTemporaryDir dir;
    const auto paper = [&](const QString& name, bool print) {
        const QString path = dir.filePath(name);
        if (print) {
            QPdfWriter writer(path);
            EXPECT_TRUE(host.view->print(writer));
        } else {
            EXPECT_TRUE(host.view->exportPdf(path));
        }
        return pdfWords(path);
    };
    for (const bool print : {false, true}) {
        SCOPED_TRACE(print ? "printed" : "exported");
        host.view.reset(editor.makeView());
        const auto atOnce = paper(QStringLiteral("at-once.pdf"), print);
        EditorHost::turns(5);
        const auto settled = paper(QStringLiteral("settled.pdf"), print);
        ASSERT_EQ(atOnce.size(), settled.size());
        for (qsizetype page = 0; page < settled.size(); ++page) {
            SCOPED_TRACE(page);
            ASSERT_EQ(atOnce[page].size(), settled[page].size());
            for (qsizetype k = 0; k < settled[page].size(); ++k) {
                EXPECT_EQ(atOnce[page][k].text, settled[page][k].text);
                EXPECT_NEAR(atOnce[page][k].box.top(), settled[page][k].box.top(), 0.5);
            }
        }
        ASSERT_FALSE(settled.isEmpty());
        EXPECT_TRUE(find(settled[0], QStringLiteral("Last")));
    }
}

TEST(PrintedBands, AHeaderTableShowsItsCellsSideBySideInTheBand)
{
    DocTable table;
    table.hasBorders = false;
    table.rows.push_back(TableRow{{cell("Logo"), cell("Title {page}")}});

    EditorHost host(threePages());
    RichTextEditor editor = host.value();
    editor.headerHeight = 40;
    editor.headerAttributedText = TarnoDocument::hfAttributedString({table});
    host.make(editor);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("table.pdf"));
    ASSERT_TRUE(host.view->exportPdf(pdf));

    const auto pages = pdfWords(pdf);
    ASSERT_EQ(pages.size(), 3);
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(wordsBetween(pages[page], 18, 58), QStringLiteral("Logo Title %1").arg(page + 1));
        const Word* logo = find(pages[page], QStringLiteral("Logo"));
        const Word* title = find(pages[page], QStringLiteral("Title"));
        ASSERT_TRUE(logo && title);
        // One line, the second cell starting in the right half.
        EXPECT_NEAR(logo->box.top(), title->box.top(), 1);
        // Inside the cell's padding, as a body table has it.
        EXPECT_NEAR(logo->box.left(), 72 + 4, 3);
        EXPECT_GT(title->box.left(), 300);
    }
}

// Pixels that differ between two pictures of the same size.
int differingPixels(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int row = 0; row < std::min(x.height(), y.height()); ++row) {
        for (int column = 0; column < std::min(x.width(), y.width()); ++column) {
            count += x.pixel(column, row) != y.pixel(column, row);
        }
    }
    return count;
}

// The first page of a PDF as pdftoppm renders it at 144 dpi.
QImage firstPdfPage(const QString& pdf)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    EXPECT_FALSE(tool.isEmpty()) << "pdftoppm (poppler-utils) is not installed";
    QProcess process;
    process.start(tool,
                  {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-f"), QStringLiteral("1"),
                   QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), pdf, pdf});
    EXPECT_TRUE(process.waitForFinished(30000));
    return QImage(pdf + QStringLiteral("-1.png"));
}

// A header table read with borders shows them wherever the header shows:
// its band on screen, its editor, and paper. Each picture of the bordered
// table is compared with the same table read without borders.
TEST(PrintedBands, AHeaderTableReadWithBordersShowsThemOnScreenInItsEditorAndOnPaper)
{
    struct Pictures
    {
        QImage band, editor, paper;
    };
    QTemporaryDir dir;
    const auto pictures = [&](bool borders) {
        DocTable table;
        table.hasBorders = borders;
        table.rows.push_back(TableRow{{cell("Logo"), cell("Title")}});
        table.rows.push_back(TableRow{{cell("Left"), cell("Right")}});
        EditorHost host(threePages());
        RichTextEditor editor = host.value();
        editor.headerHeight = 50;
        editor.headerAttributedText = TarnoDocument::hfAttributedString({table});
        host.make(editor);
        Pictures shot;
        const QRect band = host.view->mapFromScene(host.view->headerRect(0)).boundingRect();
        shot.band = host.view->grab(band).toImage();
        EXPECT_TRUE(host.view->activateHeaderEditing(0));
        shot.editor = host.view->grab(band).toImage();
        const QString pdf =
            dir.filePath(borders ? QStringLiteral("borders.pdf") : QStringLiteral("none.pdf"));
        EXPECT_TRUE(host.view->exportPdf(pdf));
        // The header band on paper: 18 points down, 50 high, at 2 pixels a point.
        shot.paper = firstPdfPage(pdf).copy(QRect(0, 36, 1224, 100));
        return shot;
    };
    const Pictures with = pictures(true);
    const Pictures without = pictures(false);
    ASSERT_FALSE(with.band.isNull() || with.editor.isNull() || with.paper.isNull());
    // At least the two long lines of the table across the band.
    const int lines = 2 * 468 * 4 / 5;
    EXPECT_GT(differingPixels(with.band, without.band), lines);
    EXPECT_GT(differingPixels(with.editor, without.editor), lines);
    EXPECT_GT(differingPixels(with.paper, without.paper), 2 * lines);
}

// A DOCX whose footer is a 4 x 6 table with cells merged across and down and
// tables inside cells: the file opens, and every page paints and prints the
// footer's cells.
TEST(PrintedBands, AFooterTableWithMergedAndNestedCellsOpensPaintsAndPrints)
{
    const std::string names =
        R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
    const auto para = [](const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; };
    const auto cellXml = [](const std::string& content, int span = 1, std::string_view merge = {}) {
        std::string properties = R"(<w:tcW w:w="1500" w:type="dxa"/>)";
        if (span > 1)
            properties += R"(<w:gridSpan w:val=")" + std::to_string(span) + R"("/>)";
        if (merge == "restart")
            properties += R"(<w:vMerge w:val="restart"/>)";
        else if (!merge.empty())
            properties += "<w:vMerge/>";
        return "<w:tc><w:tcPr>" + properties + "</w:tcPr>" + content + "</w:tc>";
    };
    const auto tableXml = [](const std::vector<std::string>& rows, int columns) {
        std::string xml = "<w:tbl><w:tblGrid>";
        for (int c = 0; c < columns; ++c)
            xml += R"(<w:gridCol w:w="1500"/>)";
        xml += "</w:tblGrid>";
        for (const std::string& row : rows)
            xml += "<w:tr>" + row + "</w:tr>";
        return xml + "</w:tbl>";
    };
    const std::string inner = tableXml(
        {cellXml(para("In1")) + cellXml(para("In2")), cellXml(para("In3")) + cellXml(para("In4"))}, 2);
    const std::string footer =
        tableXml({cellXml(para("Alpha"), 2) + cellXml(para("Beta"), 1, "restart") + cellXml(para("Gamma")) +
                      cellXml(para("Delta"), 2),
                  cellXml(para("Eps")) + cellXml(para("Zeta")) + cellXml(para(""), 1, "continue") +
                      cellXml(inner + para("")) + cellXml(para("Eta"), 2, "restart"),
                  cellXml(para("Theta"), 3) + cellXml(para("Iota")) + cellXml(para(""), 2, "continue"),
                  cellXml(para("Kappa")) + cellXml(inner + para(""), 2) + cellXml(para("Lambda")) +
                      cellXml(para("Mu")) + cellXml(para("Nu"))},
                 6);
    std::string body;
    for (int n = 0; n < 3; ++n)
        body += para("Page " + std::to_string(n + 1)) + R"(<w:p><w:r><w:br w:type="page"/></w:r></w:p>)";
    const Bytes file = fixture::makePackage(
        {{"word/document.xml", "<w:document " + names + "><w:body>" + body +
                                   R"(<w:sectPr><w:footerReference w:type="default" r:id="rF1"/></w:sectPr>)"
                                   "</w:body></w:document>"},
         {"word/_rels/document.xml.rels",
          R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
          R"(<Relationship Id="rF1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" )"
          R"(Target="footer1.xml"/></Relationships>)"},
         {"word/footer1.xml", "<w:ftr " + names + ">" + footer + "<w:p/></w:ftr>"}});

    test::ensureApp();
    const TarnoDocument opened(ReadConfiguration{ContentType::docx(), file, QStringLiteral("footer.docx")});
    ASSERT_TRUE(opened.footerAttributedText);
    EditorHost host(opened.attributedText);
    RichTextEditor editor = host.value();
    editor.showFooter = true;
    editor.footerHeight = 110;
    editor.footerAttributedText = opened.footerAttributedText;
    host.make(editor);
    ASSERT_GE(host.view->pageCount(), 3);
    // The zone's own copy of the text keeps the table as read.
    const std::shared_ptr<QTextDocument> zone = host.coordinator()->zoneText(HeaderFooterZone::footer);
    ASSERT_TRUE(zone);
    QTextTable* table = nullptr;
    for (QTextFrame* frame : zone->rootFrame()->childFrames()) {
        if (!table)
            table = qobject_cast<QTextTable*>(frame);
    }
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows(), 4);
    EXPECT_EQ(table->columns(), 6);
    EXPECT_EQ(table->cellAt(0, 0).columnSpan(), 2);
    EXPECT_EQ(table->cellAt(2, 0).columnSpan(), 3);

    QImage screen(host.view->viewport()->size(), QImage::Format_RGB32);
    screen.fill(Qt::black);
    host.view->viewport()->render(&screen);
    EXPECT_NE(screen.pixel(screen.width() / 2, screen.height() / 2), QColor(Qt::black).rgb());

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("footer.pdf"));
    ASSERT_TRUE(host.view->exportPdf(pdf));
    const auto pages = pdfWords(pdf);
    ASSERT_EQ(pages.size(), host.view->pageCount());
    for (const QList<Word>& words : pages) {
        for (const QString& text : {QStringLiteral("Alpha"), QStringLiteral("Theta"), QStringLiteral("Nu")})
            EXPECT_TRUE(find(words, text)) << text.toStdString();
    }
}

// An RTF file's footer counts the pages as each page is printed, whatever
// numbers the file was saved with; its first page shows the first page's
// own footer.
TEST(PrintedBands, AnRtfFootersPageFieldsCountOnEveryPage)
{
    const QByteArray rtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Liberation Serif;}}\titlepg)"
                           R"({\footerf \pard Erste Seite\par})"
                           R"({\footer \pard Seite {\field{\*\fldinst PAGE}{\fldrslt 9}} von )"
                           R"({\field{\*\fldinst{ NUMPAGES \\* ARABIC }}{\fldrslt 2}}\par})"
                           R"(\pard\f0\fs24 one\page two\page three\par})";
    test::ensureApp();
    const TarnoDocument opened(
        ReadConfiguration{ContentType::rtf(), Bytes(rtf.begin(), rtf.end()), QStringLiteral("fields.rtf")});
    EditorHost host(opened.attributedText);
    RichTextEditor editor = host.value();
    editor.footerHeight = 30;
    editor.footerAttributedText = opened.footerAttributedText;
    editor.firstPageFooterAttributedText = opened.firstPageFooterAttributedText;
    editor.differentFirstPage = opened.differentFirstPage;
    host.make(editor);
    ASSERT_EQ(host.view->pageCount(), 3);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("fields.pdf"));
    ASSERT_TRUE(host.view->exportPdf(pdf));
    const auto pages = pdfWords(pdf);
    ASSERT_EQ(pages.size(), 3);
    const QStringList expected = {QStringLiteral("Erste Seite"), QStringLiteral("Seite 2 von 3"),
                                  QStringLiteral("Seite 3 von 3")};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(wordsBetween(pages[page], 792 - 48, 792 - 18), expected[page]);
    }
}

} // namespace
} // namespace tarno
