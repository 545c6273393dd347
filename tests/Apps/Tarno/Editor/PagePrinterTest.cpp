#include "EditorTestSupport.h"

#include "../PictureBytes.h"
#include "Document/Text/Attachments.h"
#include "Editor/PagePainter.h"
#include "Editor/PagePrinter.h"
#include "Editor/PagedLayout.h"
#include "Pdf/CompactTestFont.h"

#include <gtest/gtest.h>

#include <optional>

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextTable>

using namespace tarno;
using namespace tarno::test;

namespace {

struct Paged
{
    std::unique_ptr<QTextDocument> document = makeDocument();
    PagedLayout* layout = new PagedLayout(document.get());
    Paged() { document->setDocumentLayout(layout); }
};

QByteArray exportPdf(PagedLayout& layout, const PageDecorations& decorations = {})
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    EXPECT_TRUE(PagePrinter::exportPdf(layout, decorations, path));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

int pdfPageCount(const QByteArray& pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return int(QString::fromLatin1(pdf).count(page));
}

// Renders one page as the screen draws it, one pixel per point.
QImage renderScreenPage(const PagedLayout& layout, const PageDecorations& decorations, int page)
{
    QImage image(612, 792, QImage::Format_ARGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    painter.translate(0, -layout.pageRect(page).top());
    PagePainter(layout, decorations).paintScreenPage(&painter, page);
    return image;
}

int bluishPixelsInRow(const QImage& image, int y)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        count += c.blue() > c.red() + 15 ? 1 : 0;
    }
    return count;
}

} // namespace

TEST(PagePrinter, PdfHasOnePaperPagePerLayoutPage)
{
    Paged paged;
    QTextCursor(paged.document.get())
        .insertText("one" + QString(QChar(0x0C)) + "two" + QChar(0x1D) + "three");
    ASSERT_EQ(paged.layout->pageCount(), 3);
    const QByteArray pdf = exportPdf(*paged.layout);
    EXPECT_EQ(pdfPageCount(pdf), 3);
    // Paper of the page size: every page is 612 x 792 points.
    static const QRegularExpression mediaBox(QStringLiteral("/MediaBox \\[0 0 612(\\.0+)? 792(\\.0+)?\\]"));
    EXPECT_EQ(QString::fromLatin1(pdf).count(mediaBox), 3);
}

TEST(PagePrinter, EmptyDocumentPrintsOnePage)
{
    Paged paged;
    EXPECT_EQ(pdfPageCount(exportPdf(*paged.layout)), 1);
}

TEST(PagePrinter, ThousandPageDocumentPrintsEveryPage)
{
    Paged paged;
    QTextCursor cursor(paged.document.get());
    cursor.beginEditBlock();
    for (int page = 0; page < 1000; ++page) {
        cursor.insertText(QStringLiteral("Page %1 ").arg(page + 1) + QChar(0x0C));
    }
    cursor.endEditBlock();
    ASSERT_EQ(paged.layout->pageCount(), 1000);
    EXPECT_EQ(pdfPageCount(exportPdf(*paged.layout)), 1000);
}

TEST(PagePrinter, A4PdfHasItsPagesAndNoScreenHighlights)
{
    Paged paged;
    ASSERT_TRUE(paged.layout->setGeometry({595.28, 841.89, 72, 72, 72, 72}));
    QTextCursor cursor(paged.document.get());
    cursor.insertText("find me" + QString(QChar(0x0C)) + "two" + QChar(0x0C) + "three");
    ASSERT_EQ(paged.layout->pageCount(), 3);
    QAbstractTextDocumentLayout::Selection highlight;
    highlight.cursor = QTextCursor(paged.document.get());
    highlight.cursor.setPosition(0);
    highlight.cursor.setPosition(4, QTextCursor::KeepAnchor);
    highlight.format.setBackground(QColor(255, 222, 40));
    paged.layout->setExtraSelections({highlight});
    PageDecorations decorations;
    decorations.watermarkText = QStringLiteral("DRAFT");
    decorations.showLayoutGuides = true;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    QList<std::pair<int, int>> pagesSeen;
    ASSERT_TRUE(PagePrinter::exportPdf(*paged.layout, decorations, path, nullptr, [&](int page, int count) {
        pagesSeen.append({page, count});
        return true;
    }));
    EXPECT_EQ(pagesSeen, (QList<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}}));

    const auto info = runTool(QStringLiteral("pdfinfo"), {path});
    if (!info) {
        GTEST_SKIP() << "poppler-utils is not installed";
    }
    EXPECT_TRUE(info->contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info->toStdString();
    EXPECT_TRUE(info->contains(QRegularExpression(QStringLiteral("Page size:\\s+595 x 842 pts"))))
        << info->toStdString();
    // Drawn at one pixel per point: the highlighted words print in plain ink.
    const QString prefix = dir.filePath(QStringLiteral("page"));
    ASSERT_TRUE(
        runTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), QStringLiteral("1"),
                 QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), path, prefix}));
    const QImage page(prefix + QStringLiteral("-1.png"));
    ASSERT_FALSE(page.isNull());
    int yellow = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            yellow += c.red() > 200 && c.green() > 180 && c.blue() < 120 ? 1 : 0;
        }
    }
    EXPECT_EQ(yellow, 0);
}

TEST(PagePrinter, FailedExportLeavesTheOldFileAndSaysWhy)
{
    Paged paged;
    QTextCursor(paged.document.get()).insertText(QStringLiteral("text"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.pdf"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old bytes");
    }
    auto oldBytes = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    // A job stopped half way.
    QString error;
    EXPECT_FALSE(PagePrinter::exportPdf(*paged.layout, {}, path, &error, [](int, int) { return false; }));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(oldBytes(), QByteArray("old bytes"));

    // A folder that cannot be written (root writes anywhere, so it skips).
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const bool writable = QFileInfo(dir.path()).isWritable();
    error.clear();
    const bool written = PagePrinter::exportPdf(*paged.layout, {}, path, &error);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!writable) {
        EXPECT_FALSE(written);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(oldBytes(), QByteArray("old bytes"));
    }

    // A folder that does not exist.
    error.clear();
    EXPECT_FALSE(
        PagePrinter::exportPdf(*paged.layout, {}, dir.filePath(QStringLiteral("none/out.pdf")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(PagePainter, ColumnGuidePositions)
{
    const QRectF rect(100, 0, 400, 10);
    struct Case
    {
        int count;
        QList<qreal> widths;
        QList<qreal> expected;
    };
    const std::vector<Case> cases = {
        {1, {}, {100, 500}},
        {0, {}, {100, 500}},
        {3, {}, {100, 100 + 400.0 / 3, 100 + 800.0 / 3, 500}},
        {3, {0.25, 0.5, 0.25}, {100, 200, 400, 500}},
        {3, {0.5, 0.5}, {100, 100 + 400.0 / 3, 100 + 800.0 / 3, 500}}, // wrong count: equal columns
        {2, {0.5, 0.25}, {100, 300, 400}},                             // fractions are not normalised
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const QList<qreal> xs = PagePainter::columnXPositions(rect, c.count, c.widths);
        ASSERT_EQ(xs.size(), c.expected.size());
        for (qsizetype k = 0; k < xs.size(); ++k) {
            EXPECT_NEAR(xs[k], c.expected[k], 1e-9);
        }
    }
}

TEST(PagePainter, BreakMarkOnlyWithGuidesAndOnlyOnPagesEndingAtABreak)
{
    Paged paged;
    QTextCursor(paged.document.get()).insertText("first" + QString(QChar(0x0C)) + "second");
    const auto end = paged.layout->pageEnd(0);
    ASSERT_TRUE(end);
    const int markY = int(72 + end->y + 4);
    PageDecorations guides;
    guides.showLayoutGuides = true;
    PageDecorations plain;
    plain.showLayoutGuides = false;
    EXPECT_GT(bluishPixelsInRow(renderScreenPage(*paged.layout, guides, 0), markY), 100);
    EXPECT_EQ(bluishPixelsInRow(renderScreenPage(*paged.layout, plain, 0), markY), 0);
    // The last page holds no break and gets no mark.
    const QImage last = renderScreenPage(*paged.layout, guides, 1);
    for (int y = 80; y < 700; ++y) {
        ASSERT_EQ(bluishPixelsInRow(last, y), 0) << y;
    }
}

TEST(PagePainter, SheetIsWhiteWithAShadowOutside)
{
    Paged paged;
    PageDecorations plain;
    plain.showLayoutGuides = false;
    QImage image(700, 900, QImage::Format_ARGB32);
    image.fill(QColor(200, 200, 200));
    QPainter painter(&image);
    painter.translate(40, 40);
    PagePainter(*paged.layout, plain).paintScreenPage(&painter, 0);
    painter.end();
    EXPECT_EQ(image.pixelColor(300, 400), QColor(Qt::white));
    // Just below the sheet the background is darkened by the shadow.
    EXPECT_LT(image.pixelColor(300, 40 + 792 + 2).red(), 200);
    // Far from the sheet it is untouched.
    EXPECT_EQ(image.pixelColor(5, 5), QColor(200, 200, 200));
}

TEST(PagePainter, BandBeingEditedIsTintedAndTheRestWashed)
{
    Paged paged;
    PageDecorations d;
    d.showLayoutGuides = false;
    d.showHeader = true;
    d.headerHeight = 40;
    d.editingHeaderOnPage = 0;
    const QImage image = renderScreenPage(*paged.layout, d, 0);
    // Inside the band: white tinted towards the accent colour.
    const QColor inside = image.pixelColor(300, 20);
    EXPECT_NE(inside, QColor(Qt::white));
    // Its bottom edge is outlined, its top edge is not.
    const QColor bottomEdge = image.pixelColor(300, 40);
    EXPECT_LT(bottomEdge.lightness(), inside.lightness());
    EXPECT_EQ(image.pixelColor(300, 4), inside);
    // Without editing, the band is only washed with white: no tint.
    d.editingHeaderOnPage = -1;
    EXPECT_EQ(renderScreenPage(*paged.layout, d, 0).pixelColor(300, 20), QColor(Qt::white));
}

namespace {

// Three A4 pages: ligatures, accents, right-to-left and fallback-font text,
// a link, a coloured and highlighted run, a bordered table with a shaded
// cell and a picture.
void fillMixedPages(Paged& paged)
{
    ASSERT_TRUE(paged.layout->setGeometry({595.28, 841.89, 72, 72, 72, 72}));
    QTextCursor cursor(paged.document.get());
    QTextCharFormat sans;
    sans.setFontFamilies({QStringLiteral("DejaVu Sans")});
    cursor.insertText(
        QStringLiteral("office fluff caf\u00e9 na\u00efve \u05e9\u05dc\u05d5\u05dd \u4e2d\u6587 "), sans);
    QTextCharFormat link = sans;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.com/a b"));
    link.setForeground(Qt::blue);
    link.setFontUnderline(true);
    cursor.insertText(QStringLiteral("the link"), link);
    QTextCharFormat marked = sans;
    marked.setBackground(QColor(255, 230, 120));
    marked.setForeground(Qt::darkRed);
    cursor.insertText(QStringLiteral(" marked words"), marked);
    cursor.insertText(QString(QChar(0x0C)) + generatedParagraph(3), sans);
    QTextTableFormat tableFormat;
    tableFormat.setBorder(1);
    tableFormat.setCellPadding(4);
    QTextTable* table = cursor.insertTable(2, 2, tableFormat);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("cell text"));
    QTextTableCellFormat shaded;
    shaded.setBackground(QColor(200, 220, 255));
    table->cellAt(1, 1).setFormat(shaded);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QString(QChar(0x0C)));
    const QByteArray picture = pngData(120, 60, QColor(220, 90, 30));
    const ImageRun run = ImageRun::withData(Bytes(picture.cbegin(), picture.cend()), 120, 60);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), insertedImageFormat(run, QSizeF(120, 60)));
    cursor.insertText(QStringLiteral(" after the picture"), sans);
    ASSERT_EQ(paged.layout->pageCount(), 3);
}

} // namespace

TEST(PagePrinter, PdfTextReadsAsWrittenOnPagesOfThePaperSize)
{
    Paged paged;
    fillMixedPages(paged);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    ASSERT_TRUE(PagePrinter::exportPdf(*paged.layout, {}, path));

    const auto info = runTool(QStringLiteral("pdfinfo"), {path});
    if (!info) {
        GTEST_SKIP() << "poppler-utils is not installed";
    }
    EXPECT_TRUE(info->contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info->toStdString();
    EXPECT_TRUE(info->contains(QRegularExpression(QStringLiteral("Page size:\\s+595 x 842 pts"))))
        << info->toStdString();
    EXPECT_TRUE(info->contains(QRegularExpression(QStringLiteral("Creator:\\s+Tarno\\n"))));
    const QString text =
        runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).value_or(QString());
    // Ligatures read as their letters, so the words can be found.
    for (const QString& words :
         {QStringLiteral("office fluff caf\u00e9 na\u00efve"), QStringLiteral("\u05e9\u05dc\u05d5\u05dd"),
          QStringLiteral("\u4e2d\u6587"), QStringLiteral("the link marked words"),
          QStringLiteral("cell text"), QStringLiteral("after the picture")}) {
        EXPECT_TRUE(text.contains(words)) << words.toStdString() << "\n" << text.toStdString();
    }
    // One form feed ends each page; the page breaks in the text add none.
    EXPECT_EQ(text.count(QChar(0x0C)), 3);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("/URI (https://example.com/a%20b)"));
}

namespace {

struct PageDifference
{
    int inked = 0;     // pixels Qt's page inks
    int differing = 0; // pixels the pages disagree on
};

// Renders both PDFs at 72 dpi and compares each page; empty when poppler's
// renderer is missing.
std::optional<std::vector<PageDifference>> comparePages(const QString& ours, const QString& qt, int pages)
{
    for (const QString& pdf : {ours, qt}) {
        if (!runTool(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), pdf, pdf})) {
            return std::nullopt;
        }
    }
    // A pixel differs when nothing within a pixel of it in the other page
    // matches it: a glyph a hundredth of a point off may round to the next
    // pixel row.
    auto matchesNear = [](const QImage& in, int x, int y, const QColor& c) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint at(x + dx, y + dy);
                if (!in.rect().contains(at)) {
                    continue;
                }
                const QColor o = in.pixelColor(at);
                if (std::max({std::abs(o.red() - c.red()), std::abs(o.green() - c.green()),
                              std::abs(o.blue() - c.blue())}) <= 96) {
                    return true;
                }
            }
        }
        return false;
    };
    std::vector<PageDifference> result;
    // pdftoppm numbers its files with as many digits as the last page needs.
    const int digits = int(QString::number(pages).size());
    for (int page = 1; page <= pages; ++page) {
        const QString suffix = QStringLiteral("-%1.png").arg(page, digits, 10, QLatin1Char('0'));
        const QImage a(ours + suffix);
        const QImage b(qt + suffix);
        EXPECT_FALSE(a.isNull());
        EXPECT_EQ(a.size(), b.size());
        PageDifference difference;
        if (a.isNull() || a.size() != b.size()) {
            difference.differing = 1;
            result.push_back(difference);
            continue;
        }
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QColor q = b.pixelColor(x, y);
                difference.inked += q != QColor(Qt::white) ? 1 : 0;
                // Both ways: ink that went missing differs as much as ink added.
                const bool near = matchesNear(b, x, y, a.pixelColor(x, y)) && matchesNear(a, x, y, q);
                difference.differing += near ? 0 : 1;
            }
        }
        result.push_back(difference);
    }
    return result;
}

} // namespace

TEST(PagePrinter, PdfPagesLookAsQtPrintsThem)
{
    Paged paged;
    fillMixedPages(paged);
    PageDecorations decorations;
    decorations.watermarkText = QStringLiteral("DRAFT");
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.pdf"));
    ASSERT_TRUE(PagePrinter::exportPdf(*paged.layout, decorations, ours));
    const QString qt = dir.filePath(QStringLiteral("qt.pdf"));
    {
        QPdfWriter writer(qt);
        ASSERT_TRUE(PagePrinter::print(*paged.layout, decorations, writer));
    }
    const auto pages = comparePages(ours, qt, 3);
    if (!pages) {
        GTEST_SKIP() << "poppler-utils is not installed";
    }
    for (std::size_t page = 0; page < pages->size(); ++page) {
        EXPECT_GT((*pages)[page].inked, 500) << "page " << page + 1;
        // Edges of glyphs may fall a shade apart; nothing may move or go.
        EXPECT_LT((*pages)[page].differing, (*pages)[page].inked / 50) << "page " << page + 1;
    }
}

// Faces with PostScript outlines are embedded as CFF programs: their words
// read back from the PDF and their glyphs draw as on screen. The faces are
// built here, so that every machine has them: one keyed by glyph names
// with subroutines, one keyed by character ids as East Asian faces are.
// "Times" is whatever this machine has: the URW face (OpenType CFF or
// Type 1) where it is installed, else a TrueType face.
TEST(PagePrinter, TextInFacesWithPostScriptOutlinesStaysText)
{
    ensureApp();
    Paged paged;
    QTextCursor cursor(paged.document.get());
    const std::vector<std::pair<CompactFontOptions, QString>> faces = {
        {{QStringLiteral("Tarno Named Outlines"), false, true},
         QStringLiteral("Quick brown foxes jump 12 fences.")},
        {{QStringLiteral("Tarno Keyed Outlines"), true, false},
         QStringLiteral("Seven wise owls read (odd) maps!")},
        {{QStringLiteral("Times"), false, false}, QStringLiteral("Plain words set in Times.")}};
    for (const auto& [options, words] : faces) {
        if (options.family != QLatin1String("Times")) {
            ASSERT_GE(QFontDatabase::addApplicationFontFromData(makeCompactFont(options)), 0)
                << options.family.toStdString();
        }
        QTextCharFormat format;
        format.setFontFamilies({options.family});
        format.setFontPointSize(20);
        cursor.insertText(words, format);
        cursor.insertBlock();
    }
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.pdf"));
    ASSERT_TRUE(PagePrinter::exportPdf(*paged.layout, {}, ours));
    const QString text =
        runTool(QStringLiteral("pdftotext"), {ours, QStringLiteral("-")}).value_or(QString());
    if (!runTool(QStringLiteral("pdfinfo"), {ours})) {
        GTEST_SKIP() << "poppler-utils is not installed";
    }
    for (const auto& [options, words] : faces) {
        EXPECT_TRUE(text.contains(words)) << words.toStdString() << "\n" << text.toStdString();
    }
    // Embedded as CFF programs, subset, with their characters.
    const QString fonts = runTool(QStringLiteral("pdffonts"), {ours}).value_or(QString());
    for (const QString& face : {QStringLiteral("TarnoNamedOutlines"), QStringLiteral("TarnoKeyedOutlines")}) {
        EXPECT_TRUE(fonts.contains(QRegularExpression(face + QStringLiteral(".*CID Type 0C.*yes +yes +yes"))))
            << fonts.toStdString();
    }

    const QString qt = dir.filePath(QStringLiteral("qt.pdf"));
    {
        QPdfWriter writer(qt);
        ASSERT_TRUE(PagePrinter::print(*paged.layout, {}, writer));
    }
    const auto pages = comparePages(ours, qt, 1);
    ASSERT_TRUE(pages);
    EXPECT_GT(pages->front().inked, 2000);
    EXPECT_LT(pages->front().differing, pages->front().inked / 50);
}

// A run set in capitals draws capital glyphs for its letters; the same
// glyphs drawing capitals typed as such must still read back as those
// capitals, and the set run reads back as drawn. Each case sets the first
// line and types the second in the same face.
TEST(PagePrinter, PdfTextOfCapitalsReadsBackAsDrawnBesideTypedCapitals)
{
    struct Case
    {
        QFont::Capitalization capitalization;
        QString set;
        QString setReadsBack;
        QString typed;
    };
    const std::vector<Case> cases = {
        {QFont::AllUppercase, QStringLiteral("shouted words"), QStringLiteral("SHOUTED WORDS"),
         QStringLiteral("REFUPPER SHOUTED")},
        {QFont::SmallCaps, QStringLiteral("Quiet whispers"), QStringLiteral("QUIET WHISPERS"),
         QStringLiteral("HUSHED QUIET WHISPERS")},
        // Set in lower case, the other way round: typed lower case after it.
        {QFont::AllLowercase, QStringLiteral("LOWERED WORDS"), QStringLiteral("lowered words"),
         QStringLiteral("quite lowered words")},
        {QFont::Capitalize, QStringLiteral("title words"), QStringLiteral("Title Words"),
         QStringLiteral("Wise Turtles")},
    };
    for (const Case& c : cases) {
        Paged paged;
        QTextCursor cursor(paged.document.get());
        QTextCharFormat set;
        set.setFontCapitalization(c.capitalization);
        cursor.insertText(c.set, set);
        cursor.insertBlock();
        cursor.insertText(c.typed, QTextCharFormat());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("caps.pdf"));
        ASSERT_TRUE(PagePrinter::exportPdf(*paged.layout, {}, path));
        const auto text = runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        if (!text) {
            GTEST_SKIP() << "poppler-utils is not installed";
        }
        EXPECT_EQ(text->section(QLatin1Char('\n'), 0, 1).toStdString(),
                  (c.setReadsBack + QLatin1Char('\n') + c.typed).toStdString())
            << "capitalization " << c.capitalization;
    }
}

// A table whose columns run right to left prints its first cell at the
// right, as the page shows it.
TEST(PagePrinter, ARightToLeftTablePrintsItsFirstCellAtTheRight)
{
    Paged paged;
    QTextCursor cursor(paged.document.get());
    QTextTableFormat format;
    format.setLayoutDirection(Qt::RightToLeft);
    QTextTable* table = cursor.insertTable(1, 2, format);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Alpha"));
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("Beta"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    ASSERT_TRUE(PagePrinter::exportPdf(*paged.layout, {}, path));
    const auto boxes =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!boxes)
        GTEST_SKIP() << "poppler-utils is not installed";
    const auto left = [&](const QString& word) {
        const QRegularExpression box(QStringLiteral("<word xMin=\"([\\d.]+)\"[^>]*>%1</word>").arg(word));
        const QRegularExpressionMatch match = box.match(*boxes);
        EXPECT_TRUE(match.hasMatch()) << word.toStdString() << "\n" << boxes->toStdString();
        return match.captured(1).toDouble();
    };
    EXPECT_GT(left(QStringLiteral("Alpha")), 306);
    EXPECT_LT(left(QStringLiteral("Beta")), 306);
}
