// Sections on their own pages: the paper, margins and page numbers each
// section break starts, on screen and in a PDF; and the break itself,
// which draws nothing and takes no room.

#include "EditorHostSupport.h"
#include "EditorTestSupport.h"

#include "Document/DocumentRtf.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/SectionBreaks.h"
#include "Editor/FieldTokens.h"
#include "Editor/PagePainter.h"
#include "Editor/PagePrinter.h"
#include "Editor/PagedLayout.h"
#include "Editor/SectionZoneTexts.h"
#include "Platform/RtfReader.h"
#include "TarnoEngine/ODTParser.h"
#include "TarnoEngine/ODTWriter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextTable>

#include <tuple>

using namespace tarno;
using namespace tarno::test;

namespace {

// Joins a document to a PagedLayout without any view, so that the tests can ask for page geometry
// right after an edit. With no argument it starts from an empty document, which the tests fill
// through a cursor.
struct Paged
{
    std::unique_ptr<QTextDocument> document;
    // Not owned here: setDocumentLayout hands the layout to the document, which deletes it. The
    // pointer is valid as long as the document lives and keeps this layout.
    PagedLayout* layout = nullptr;
    explicit Paged(std::unique_ptr<QTextDocument> text = makeDocument()) : document(std::move(text))
    {
        layout = new PagedLayout(document.get());
        document->setDocumentLayout(layout);
    }
};

// A default PageSetup is portrait, 612 by 792 points. Landscape swaps only the two sides and
// leaves the margins as they are, so the text width goes from 612 - 144 = 468 to 792 - 144 = 648.
PageSetup letter(bool landscape)
{
    PageSetup page;
    if (landscape)
        std::swap(page.width, page.height);
    return page;
}

Paragraph paragraph(std::string text)
{
    return Paragraph{{TextRun{std::move(text), {}}}, {}};
}

// Three sections of one paragraph each: portrait, landscape, portrait.
RichDocument threeSections()
{
    RichDocument model;
    model.pageSetup = letter(false);
    // Each break character ends the paragraph of the section it closes. Two breaks therefore need
    // two entries in laterSections, in the same order; the first section's paper is the model's
    // own pageSetup.
    model.blocks = {paragraph("Portrait one\x1D"), paragraph("Landscape two\x1D"),
                    paragraph("Portrait three")};
    DocumentSection wide;
    wide.page = letter(true);
    DocumentSection tall;
    tall.page = letter(false);
    model.laterSections = {wide, tall};
    return model;
}

QByteArray exportPdf(PagedLayout& layout, const QString& path)
{
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one. After a failed export the test therefore goes on with whatever could be read.
    EXPECT_TRUE(PagePrinter::exportPdf(layout, PageDecorations{}, path));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The MediaBox of every page of a PDF, "w x h", in page order.
QStringList mediaBoxes(const QByteArray& pdf)
{
    // Searches the raw bytes of the file, so the paper sizes can be checked even where no PDF tool
    // is installed.
    static const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    QStringList sizes;
    for (auto it = box.globalMatch(QString::fromLatin1(pdf)); it.hasNext();) {
        const auto match = it.next();
        sizes
            << QStringLiteral("%1 x %2").arg(match.captured(1).toDouble()).arg(match.captured(2).toDouble());
    }
    return sizes;
}

// The layout printed with each section's zones: the PDF, and its pages'
// text (none without poppler-utils).
struct PrintedWithZones
{
    QByteArray pdf;
    std::optional<QStringList> pages;
};

PrintedWithZones printWithZones(PagedLayout& layout, const PageDecorations& decorations,
                                const ZoneTexts& zones)
{
    // Built from the layout and passed by address, so it has to live until the export has
    // returned.
    const SectionZoneTexts sections(layout);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zones.pdf"));
    EXPECT_TRUE(PagePrinter::exportPdf(layout, decorations, path, nullptr, {}, zones, nullptr, &sections));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    PrintedWithZones printed{file.readAll(), std::nullopt};
    // The dash makes pdftotext write to standard output. It ends each page with a form feed, so
    // the split can leave an empty piece after the last page; callers therefore check for at least
    // the number of pages they expect.
    if (const auto text = runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}))
        printed.pages = text->split(QChar(0x0C));
    return printed;
}

// Inserts a section break at the cursor. The section's settings travel in the character format of
// the break character itself; with nullopt none are set here, and the text after the break goes on
// with the paper of the section before.
void insertBreak(QTextCursor& cursor, const std::optional<DocumentSection>& section)
{
    QTextCharFormat format = cursor.charFormat();
    if (section)
        setSection(format, *section);
    cursor.insertText(QString(sectionBreakChar), format);
}

} // namespace

TEST(SectionPages, EachSectionIsLaidOutAndPrintedOnItsOwnPaper)
{
    ensureApp();
    Paged paged(TarnoDocument::attributedString(threeSections()));
    ASSERT_EQ(paged.layout->pageCount(), 3);
    const QSizeF portrait(612, 792);
    const QSizeF landscape(792, 612);
    EXPECT_EQ(paged.layout->pageRect(0).size(), portrait);
    EXPECT_EQ(paged.layout->pageRect(1).size(), landscape);
    EXPECT_EQ(paged.layout->pageRect(2).size(), portrait);
    // Every page is centred on the widest, one above the other.
    EXPECT_DOUBLE_EQ(paged.layout->sceneWidth(), 792);
    EXPECT_DOUBLE_EQ(paged.layout->pageRect(0).left(), 90);
    EXPECT_DOUBLE_EQ(paged.layout->pageRect(1).left(), 0);
    EXPECT_DOUBLE_EQ(paged.layout->pageRect(1).top(), 792 + pageGap);
    EXPECT_DOUBLE_EQ(paged.layout->pageRect(2).top(), 792 + 612 + 2 * pageGap);
    // The landscape page's text is as wide as its paper allows.
    EXPECT_DOUBLE_EQ(paged.layout->contentRect(1).width(), 792 - 144);
    const int second = paged.document->find(QStringLiteral("Landscape")).selectionStart();
    EXPECT_EQ(paged.layout->pageOfPosition(second), 1);
    EXPECT_TRUE(paged.layout->contentRect(1).contains(paged.layout->caretRect(second).center()));
    // Goes from position to caret rectangle and back, which must return the same position although
    // this page has another width and left edge than the first.
    EXPECT_EQ(paged.layout->hitTest(paged.layout->caretRect(second).center(), Qt::FuzzyHit), second);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sections.pdf"));
    // The paper sizes are read straight from the file and so are checked before the test can be
    // skipped for want of pdftotext.
    EXPECT_EQ(mediaBoxes(exportPdf(*paged.layout, path)),
              (QStringList{"612 x 792", "792 x 612", "612 x 792"}));
    const auto text =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!text)
        GTEST_SKIP() << "poppler-utils is not installed";
    const QStringList pages = text->split(QChar(0x0C));
    ASSERT_GE(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Portrait one")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Landscape two")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Portrait three")));
}

TEST(SectionPages, AReopenedOdtLaysEachSectionsFirstParagraphOutOnItsOwnPaper)
{
    ensureApp();
    // The model goes through the ODT writer and parser before it is laid out, so the breaks and
    // their papers have to survive the file format.
    Paged paged(TarnoDocument::attributedString(ODTParser::parse(ODTWriter::writeToData(threeSections()))));
    ASSERT_EQ(paged.layout->pageCount(), 3);
    for (const auto& [text, page, width] :
         {std::tuple{"Portrait one", 0, 612 - 144}, std::tuple{"Landscape two", 1, 792 - 144},
          std::tuple{"Portrait three", 2, 612 - 144}}) {
        SCOPED_TRACE(text);
        const int at = paged.document->find(QString::fromLatin1(text)).selectionStart();
        // A search without a match gives a null cursor, whose selectionStart is -1. Stopping here
        // keeps that from being used as a position.
        ASSERT_GE(at, 0);
        EXPECT_EQ(paged.layout->pageOfPosition(at), page);
        const QTextBlock block = paged.document->findBlock(at);
        // The line is looked up by an offset within its paragraph, hence the subtraction of the
        // block's position. Expected widths are 468, 648 and 468.
        EXPECT_DOUBLE_EQ(block.layout()->lineForTextPosition(at - block.position()).width(), width);
        EXPECT_TRUE(paged.layout->contentRect(page).contains(paged.layout->caretRect(at).center()));
    }
}

TEST(SectionPages, ATableTakesTheTextWidthOfItsSectionsPaper)
{
    ensureApp();
    // Seven columns of 1.25 in: wider than a portrait page's text, within a
    // landscape one's.
    RichDocument model = threeSections();
    DocTable table;
    // Seven columns of 90 points make 630, more than the 468 of portrait text and less than the
    // 648 of landscape text. A table fitted to the wrong section's paper would come out narrower
    // than 630.
    table.gridColumns.assign(7, 90);
    TableRow row;
    for (int k = 0; k < 7; ++k)
        row.cells.push_back(TableCell{{paragraph(std::to_string(k))}, 90});
    table.rows = {row};
    // Index 1 is just after the paragraph that ends with the first break, which makes the table
    // the first block of the landscape section.
    model.blocks.insert(model.blocks.begin() + 1, table);
    Paged paged(TarnoDocument::attributedString(model));
    QTextTable* wide = nullptr;
    // Keeps the first child frame that is a table and passes over the rest.
    for (QTextFrame* frame : paged.document->rootFrame()->childFrames())
        wide = wide ? wide : qobject_cast<QTextTable*>(frame);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(paged.layout->pageOfPosition(wide->firstPosition()), 1);
    EXPECT_NEAR(wide->format().width().rawValue(), 630, 0.5);
}

TEST(SectionPages, ASectionBreakDrawsNothingAndTakesNoRoom)
{
    Paged paged;
    QTextCursor cursor(paged.document.get());
    cursor.insertText(QStringLiteral("Before"));
    insertBreak(cursor, std::nullopt);
    cursor.insertBlock();
    insertBreak(cursor, std::nullopt);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("After"));
    // Positions in the text: "Before" takes 0 to 5, the first break 6, the paragraph end 7, the
    // second break 8 and the paragraph end after it 9. Each of the two breaks starts a page, which
    // gives three.
    ASSERT_EQ(paged.layout->pageCount(), 3);
    // The caret stands at the same place either side of the break.
    EXPECT_DOUBLE_EQ(paged.layout->caretRect(6).left(), paged.layout->caretRect(7).left());
    // A paragraph of nothing but its break keeps a line's height.
    const QRectF alone = paged.layout->caretRect(8);
    EXPECT_GT(alone.height(), 10);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("break.pdf"));
    exportPdf(*paged.layout, path);
    const auto text = runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!text)
        GTEST_SKIP() << "poppler-utils is not installed";
    EXPECT_TRUE(text->contains(QStringLiteral("Before")));
    EXPECT_TRUE(text->contains(QStringLiteral("After")));
    EXPECT_FALSE(text->contains(sectionBreakChar));
    // Nothing but the two words is printed: no missing-glyph box.
    QString printed = *text;
    // The pattern also removes the form feeds between pages, so whatever remains was drawn as a
    // visible character.
    printed.remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_EQ(printed, QStringLiteral("BeforeAfter"));
}

TEST(SectionPages, PagesAreNumberedAsTheirSectionsSay)
{
    // Roman from i, then arabic from 1, then arabic counting on; the last
    // section starts on an odd page, which leaves page 4 blank.
    Paged paged;
    // Sets the numbering of the first section, which has no break before it to carry such
    // settings.
    paged.layout->setPageNumbering({PageNumbering::Format::lowerRoman, 1});
    QTextCursor cursor(paged.document.get());
    // The form feed is a page break inside the section, so the roman numbering covers two pages.
    cursor.insertText(QStringLiteral("i") + QChar(0x0C) + QStringLiteral("ii"));
    DocumentSection arabic;
    arabic.pageNumberStart = 1;
    insertBreak(cursor, arabic);
    cursor.insertText(QStringLiteral("one"));
    DocumentSection odd;
    // The page before is numbered 1, so the next would be 2, which is even. A blank page takes the
    // 2 and the section starts on 3.
    odd.start = SectionStart::oddPage;
    insertBreak(cursor, odd);
    cursor.insertText(QStringLiteral("three"));
    ASSERT_EQ(paged.layout->pageCount(), 5);
    const std::vector<int> numbers{1, 2, 1, 2, 3};
    const std::vector<PageNumbering::Format> formats{
        PageNumbering::Format::lowerRoman, PageNumbering::Format::lowerRoman, PageNumbering::Format::decimal,
        PageNumbering::Format::decimal, PageNumbering::Format::decimal};
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(paged.layout->pageNumber(page), numbers[std::size_t(page)]);
        EXPECT_EQ(paged.layout->pageNumberFormat(page), formats[std::size_t(page)]);
    }
    // The blank page holds no text, so it has no start position and reports -1. The text "three"
    // is therefore found on page index 4, not 3.
    EXPECT_EQ(paged.layout->pageStartPosition(3), -1);
    EXPECT_EQ(paged.layout->pageOfPosition(paged.document->find(QStringLiteral("three")).selectionStart()),
              4);
    const PageFields fields = PagePainter::pageFields(*paged.layout, 1);
    EXPECT_EQ(formatPageNumber(fields.number, fields.format), QStringLiteral("ii"));
    // The last number is the one shown on the final page, 3, and not the count of 5 pages.
    EXPECT_EQ(fields.lastNumber, 3);
}

TEST(SectionPages, AContinuousSectionGoesOnOnItsPageUnlessItsPaperDiffers)
{
    Paged paged;
    QTextCursor cursor(paged.document.get());
    cursor.insertText(QStringLiteral("one"));
    DocumentSection continuous;
    continuous.start = SectionStart::continuous;
    insertBreak(cursor, continuous);
    cursor.insertText(QStringLiteral("two"));
    EXPECT_EQ(paged.layout->pageCount(), 1);
    continuous.page = letter(true);
    // Position 3 is the break itself, right after "one". Only its settings change, and the text
    // stays the same. Two papers cannot share a page, so the continuous section now has to start a
    // new one.
    setSectionAt(*paged.document, 3, continuous);
    EXPECT_EQ(paged.layout->pageCount(), 2);
    EXPECT_EQ(paged.layout->pageRect(1).size(), QSizeF(792, 612));
}

TEST(SectionPages, ChangingASectionsPageMovesEveryPageAfterIt)
{
    Paged paged;
    QTextCursor cursor(paged.document.get());
    cursor.insertText(QStringLiteral("one"));
    insertBreak(cursor, DocumentSection{});
    for (int k = 0; k < 6; ++k) {
        appendProse(*paged.document, 10, k * 10);
        // The prose is appended to the document and not through this cursor, so the cursor is
        // moved to the end before the break goes in.
        cursor.movePosition(QTextCursor::End);
        insertBreak(cursor, std::nullopt);
    }
    const int pages = paged.layout->pageCount();
    ASSERT_GT(pages, 12);
    DocumentSection wide;
    wide.page = letter(true);
    // All later text was added behind the first break, so that break is still at position 3. Since
    // the other six breaks state no settings, the new paper has to reach every page after the
    // first.
    setSectionAt(*paged.document, 3, wide);
    // A break without settings goes on with the section before's paper.
    EXPECT_EQ(paged.layout->pageRect(0).size(), QSizeF(612, 792));
    for (int page = 1; page < paged.layout->pageCount(); ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(paged.layout->pageRect(page).size(), QSizeF(792, 612));
        EXPECT_DOUBLE_EQ(paged.layout->pageRect(page).top(),
                         paged.layout->pageRect(page - 1).bottom() + pageGap);
    }
    // The incremental layout agrees with one made from scratch.
    std::vector<qreal> tops;
    // Records where the edit left the first line of each paragraph, before relayout computes
    // everything anew. Relayout changes no text, so the same index finds the same paragraph in the
    // second loop.
    for (QTextBlock block = paged.document->begin(); block.isValid(); block = block.next())
        tops.push_back(block.layout()->lineAt(0).y());
    paged.layout->relayout();
    std::size_t k = 0;
    for (QTextBlock block = paged.document->begin(); block.isValid(); block = block.next(), ++k)
        EXPECT_DOUBLE_EQ(block.layout()->lineAt(0).y(), tops[k]);
}

// A paragraph that opens with the break of a landscape section (a break put
// into an empty paragraph, then typed after) stands on that section's page:
// its lines start at that page's margin and fill its width.
TEST(SectionPages, TextAfterABreakThatOpensItsParagraphTakesTheNewSectionsWidth)
{
    Paged paged;
    QTextCursor cursor(paged.document.get());
    cursor.insertText(QStringLiteral("Portrait"));
    cursor.insertBlock();
    DocumentSection wide;
    wide.page = letter(true);
    // The cursor is in a fresh empty paragraph, so the break becomes its first character and the
    // heading follows in the same block.
    insertBreak(cursor, wide);
    cursor.insertText(QStringLiteral("Heading typed in the wide section"));
    ASSERT_EQ(paged.layout->pageCount(), 2);
    const int at = paged.document->find(QStringLiteral("Heading")).selectionStart();
    const QTextBlock block = paged.document->findBlock(at);
    // Takes the line that holds the heading and not the block's first line, because the paragraph
    // opens with the break.
    const QTextLine line = block.layout()->lineForTextPosition(at - block.position());
    EXPECT_EQ(paged.layout->pageOfPosition(at), 1);
    EXPECT_DOUBLE_EQ(line.x(), paged.layout->contentRect(1).left());
    EXPECT_DOUBLE_EQ(line.width(), 792 - 144);
}

TEST(SectionPages, ALaterSectionShowsTheZonesItsBreakStatesAndTheNextGoesOnWithThem)
{
    ensureApp();
    RichDocument model = threeSections();
    model.laterSections[0].headerBlocks = std::vector<DocumentBlock>{paragraph("Wide tables {page}")};
    // Restarts the count on the landscape page. The last section states neither a header nor a
    // start number, so it repeats this header and counts on to 2.
    model.laterSections[0].pageNumberStart = 1;
    Paged paged(TarnoDocument::attributedString(model));
    const std::unique_ptr<QTextDocument> header =
        TarnoDocument::hfAttributedString({paragraph("Front matter")});
    ZoneTexts zones;
    // The zone table holds plain pointers, so the header document has to outlive the printing
    // below.
    zones[zoneIndex(HeaderFooterZone::header)] = header.get();
    PageDecorations decorations;
    decorations.showHeader = true;
    const PrintedWithZones printed = printWithZones(*paged.layout, decorations, zones);
    if (!printed.pages)
        GTEST_SKIP() << "poppler-utils is not installed";
    const QStringList& pages = *printed.pages;
    ASSERT_GE(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Front matter")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Wide tables 1")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Wide tables 2")));
    EXPECT_FALSE(pages[2].contains(QStringLiteral("Front matter")));
}

TEST(SectionPages, AParagraphOfNothingButABreakStaysOnTheFullPageItEnds)
{
    // A page filled to its foot by exact lines, as a table ending a section
    // fills it, then the paragraph that holds only the section's break.
    ensureApp();
    for (const bool section : {true, false}) {
        SCOPED_TRACE(section ? "section break" : "page break");
        Paged paged;
        QTextCursor cursor(paged.document.get());
        QTextBlockFormat exact;
        exact.setLineHeight(18, QTextBlockFormat::FixedHeight);
        const int lines = int(paged.layout->geometry().contentHeight() / 18);
        for (int k = 0; k < lines; ++k) {
            if (k > 0)
                cursor.insertBlock(exact);
            // The document starts with one paragraph, which this line gives the exact height; the
            // later ones are inserted with it already.
            cursor.setBlockFormat(exact);
            cursor.insertText(QStringLiteral("Line %1").arg(k));
        }
        cursor.insertBlock(exact);
        if (section)
            insertBreak(cursor, DocumentSection{});
        else
            cursor.insertText(QString(QChar(0x0C)));
        cursor.insertBlock(exact);
        cursor.insertText(QStringLiteral("Next"));
        const int next = paged.document->find(QStringLiteral("Next")).selectionStart();
        EXPECT_EQ(paged.layout->pageOfPosition(next), 1);
        // If the break's paragraph moved to a page of its own, the break would end that page too,
        // and "Next" would land on a third.
        EXPECT_EQ(paged.layout->pageCount(), 2);
    }
}

TEST(SectionPages, LaterSectionsShowTheirOwnHeadersAndFootersThoughTheFirstHasNone)
{
    // As a file whose title page has no header and whose every later
    // section has its own, each numbering its pages.
    ensureApp();
    RichDocument model = threeSections();
    // Neither later section restarts its numbers, so the title page counts as 1 and the headers
    // show 2 and 3.
    model.laterSections[0].headerBlocks = std::vector<DocumentBlock>{paragraph("Wide page {page}")};
    model.laterSections[1].headerBlocks = std::vector<DocumentBlock>{paragraph("Tall page {page}")};
    model.laterSections[1].footerBlocks = std::vector<DocumentBlock>{paragraph("Tall foot")};
    EditorHost host(std::shared_ptr<QTextDocument>(TarnoDocument::attributedString(model).release()));
    host.make();
    // The first section has no zones, so both flags must come from the later sections' texts. If
    // they stayed off, the bands would be missing from the PDF as well.
    EXPECT_TRUE(host.view->decorations().showHeader);
    EXPECT_TRUE(host.view->decorations().showFooter);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bands.pdf"));
    ASSERT_TRUE(host.view->exportPdf(path));
    const auto text = runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!text)
        GTEST_SKIP() << "poppler-utils is not installed";
    const QStringList pages = text->split(QChar(0x0C));
    ASSERT_GE(pages.size(), 3);
    // The body of the first page does not contain the word "page", so finding it there would mean
    // that a later section's header had leaked back.
    EXPECT_FALSE(pages[0].contains(QStringLiteral("page"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Wide page 2"))) << pages[1].toStdString();
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Tall page 3"))) << pages[2].toStdString();
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Tall foot"))) << pages[2].toStdString();
    // The footer belongs to the last section alone and must not show on the page before it.
    EXPECT_FALSE(pages[1].contains(QStringLiteral("Tall foot"))) << pages[1].toStdString();
}

TEST(SectionPages, AnRtfFilesSectionsArePrintedOnTheirOwnPaperWithTheirOwnFooters)
{
    ensureApp();
    QFile file(QStringLiteral(TARNO_FIXTURES_DIR "/fuzz/rtf/sections.rtf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    RtfZones read;
    // The reader returns the body and fills the zones through the second argument. The footer is
    // used by pointer below, so these zones have to stay alive until the printing is done.
    Paged paged(readRtfText(file.readAll(), &read));
    ASSERT_TRUE(read.texts[RtfZones::footer]);
    ZoneTexts zones;
    zones[zoneIndex(HeaderFooterZone::footer)] = read.texts[RtfZones::footer].get();
    PageDecorations decorations;
    decorations.showFooter = true;
    const PrintedWithZones printed = printWithZones(*paged.layout, decorations, zones);
    // Checked before the skip, since the paper sizes are taken from the PDF's bytes and need no
    // tool.
    EXPECT_EQ(mediaBoxes(printed.pdf), (QStringList{"612 x 792", "792 x 612", "612 x 792"}));
    if (!printed.pages)
        GTEST_SKIP() << "poppler-utils is not installed";
    const QStringList& pages = *printed.pages;
    ASSERT_GE(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("One"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Two i"))) << pages[1].toStdString();
    // The third page repeats the second section's footer word, while its number goes on from i to
    // 2 and changes from roman to arabic.
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Two 2"))) << pages[2].toStdString();
}
