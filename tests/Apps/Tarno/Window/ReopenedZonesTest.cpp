// The header and footer zones of a file reopened in its window: wherever
// the file put its bands, a click in a zone opens that zone and what is
// typed next goes there, never into the body.

#include "Document/DocumentFileIO.h"
#include "Document/Text/CanonicalText.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/ZoneItem.h"
#include "Platform/ContentType.h"
#include "TarnoEngine/DocxParser.h"
#include "Window/DocumentHost.h"
#include "WindowTestSupport.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using test::WindowHost;

// A DOCX file as Tarno saves one: the bands at its default distances from
// the paper's edges, the margins all `margin` points.
Bytes savedByTarno(double margin)
{
    WindowHost maker;
    TarnoDocument& document = *maker.document;
    document.attributedText->setPlainText(QStringLiteral("Before table"));
    document.marginTop = document.marginBottom = document.marginLeft = document.marginRight = margin;
    document.changeCount = 1;
    return document.snapshot().fileWrapper(ContentType::docx());
}

QString textOf(const std::shared_ptr<QTextDocument>& text)
{
    return text ? CanonicalText(*text).text() : QString();
}

TEST(ReopenedZones, AClickInAZoneOfAReopenedFileTypesIntoTheZone)
{
    struct Case
    {
        const char* name;
        double margin;
        bool header;
        double fromEdge; // points from the paper's top or bottom edge
    };
    const Case cases[] = {
        {"Normal margins, near the top", 72, true, 12},
        {"Normal margins, above the file's distance", 72, true, 24},
        {"Normal margins, below the file's distance", 72, true, 50},
        {"Narrow margins, header", 36, true, 20},
        {"Normal margins, near the bottom", 72, false, 12},
        {"Narrow margins, footer", 36, false, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowHost host;
        host.document = std::make_shared<TarnoDocument>(
            ReadConfiguration{ContentType::docx(), savedByTarno(c.margin), QStringLiteral("saved.docx")});
        TarnoEditorView& view = host.show();
        // The inspector's switch: the file has no header or footer text.
        (c.header ? host.state().setShowHeader(true) : host.state().setShowFooter(true));
        view.host().updateView();
        WindowHost::turns();
        PagedDocumentView* page = view.pageView();
        ASSERT_TRUE(page);
        const QRectF sheet = page->pageRect(0);
        const QPointF point(sheet.center().x(),
                            c.header ? sheet.top() + c.fromEdge : sheet.bottom() - c.fromEdge);
        page->centerOn(point);
        QTest::mouseClick(page->viewport(), Qt::LeftButton, {}, page->mapFromScene(point));
        QTest::keyClicks(page, QStringLiteral("Hdr"));
        WindowHost::turns();

        EXPECT_EQ(textOf(host.document->attributedText), QStringLiteral("Before table"));
        const HeaderFooterZone zone = c.header ? HeaderFooterZone::header : HeaderFooterZone::footer;
        EXPECT_EQ(textOf(host.document->zoneText(zone)), QStringLiteral("Hdr"));
    }
}

// Text typed into a reopened file's header is set as the header's own text
// is, not in the editor's smaller default.
TEST(ReopenedZones, TextTypedIntoAHeaderTakesTheHeadersFormatting)
{
    Bytes saved;
    {
        WindowHost maker;
        TarnoDocument& document = *maker.document;
        document.attributedText->setPlainText(QStringLiteral("Body"));
        document.headerAttributedText = std::make_shared<QTextDocument>();
        QTextCharFormat own;
        own.setFontFamilies({QStringLiteral("Liberation Serif")});
        own.setFontPointSize(14);
        QTextCursor(document.headerAttributedText.get()).insertText(QStringLiteral("Running head"), own);
        document.changeCount = 1;
        saved = document.snapshot().fileWrapper(ContentType::docx());
    }
    WindowHost host;
    host.document = std::make_shared<TarnoDocument>(
        ReadConfiguration{ContentType::docx(), saved, QStringLiteral("saved.docx")});
    TarnoEditorView& view = host.show();
    PagedDocumentView* page = view.pageView();
    ASSERT_TRUE(page);
    const QRectF sheet = page->pageRect(0);
    const QPointF point(sheet.center().x(), sheet.top() + 40);
    page->centerOn(point);
    QTest::mouseClick(page->viewport(), Qt::LeftButton, {}, page->mapFromScene(point));
    QTest::keyClicks(page, QStringLiteral("New "));
    WindowHost::turns();

    const std::shared_ptr<QTextDocument>& header = host.document->zoneText(HeaderFooterZone::header);
    ASSERT_TRUE(header);
    ASSERT_EQ(textOf(header), QStringLiteral("New Running head"));
    for (auto it = header->begin().begin(); !it.atEnd(); ++it) {
        SCOPED_TRACE(it.fragment().text().toStdString());
        const QTextCharFormat format = it.fragment().charFormat();
        EXPECT_EQ(format.fontPointSize(), 14);
        EXPECT_EQ(format.fontFamilies().toStringList().value(0).toStdString(), "Liberation Serif");
    }
}

// A first page's own header left empty in the file: what is typed there
// is set in the size the file gives its header text (here its default run
// size, the header's run stating none), as the header beside it is, and is
// saved so.
TEST(ReopenedZones, AnEmptyFirstPageZoneTypesInTheFilesHeaderSize)
{
    RichDocument model;
    Paragraph body;
    body.runs.emplace_back(TextRun{"Body", {}});
    model.blocks.emplace_back(body);
    Paragraph head;
    head.runs.emplace_back(TextRun{"Running head", {}});
    model.headerBlocks.emplace_back(head);
    model.differentFirstPage = true;
    WindowHost host;
    host.document = std::make_shared<TarnoDocument>(
        ReadConfiguration{ContentType::docx(), DocxParser::writeToData(model), QStringLiteral("first.docx")});
    TarnoEditorView& view = host.show();
    const std::shared_ptr<QTextDocument> beside = host.document->zoneText(HeaderFooterZone::header);
    ASSERT_TRUE(beside);
    const qreal fileSize = beside->begin().begin().fragment().charFormat().fontPointSize();
    ASSERT_GT(fileSize, 0);
    PagedDocumentView* page = view.pageView();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->activateHeaderEditing(0));
    ASSERT_TRUE(page->activeZoneItem());
    ASSERT_EQ(page->activeZoneItem()->zone(), HeaderFooterZone::firstPageHeader);
    QTest::keyClicks(page, QStringLiteral("Title page"));
    WindowHost::turns();

    const std::shared_ptr<QTextDocument>& first = host.document->zoneText(HeaderFooterZone::firstPageHeader);
    ASSERT_TRUE(first);
    ASSERT_EQ(textOf(first), QStringLiteral("Title page"));
    const QTextCharFormat typed = first->begin().begin().fragment().charFormat();
    EXPECT_EQ(typed.fontPointSize(), fileSize);
    // The band draws it at that size too.
    EXPECT_EQ(typed.font().resolve(page->activeZoneItem()->document()->defaultFont()).pointSizeF(), fileSize);

    host.document->changeCount += 1;
    const TarnoDocument reopened(ReadConfiguration{ContentType::docx(),
                                                   host.document->snapshot().fileWrapper(ContentType::docx()),
                                                   QStringLiteral("again.docx")});
    const std::shared_ptr<QTextDocument>& saved = reopened.zoneText(HeaderFooterZone::firstPageHeader);
    ASSERT_TRUE(saved);
    EXPECT_EQ(textOf(saved), QStringLiteral("Title page"));
    EXPECT_EQ(saved->begin().begin().fragment().charFormat().fontPointSize(), fileSize);
}

} // namespace
} // namespace tarno
