// A file's page colour reaches its window: every page of it is shown in
// that colour.

#include "../../../Core/TarnoEngine/DocxTestSupport.h"
#include "Document/DocumentFileIO.h"
#include "Editor/PagedDocumentView.h"
#include "Platform/ContentType.h"
#include "WindowTestSupport.h"

#include <QImage>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using test::WindowHost;

TEST(PaperColour, TheWindowShowsEveryPageInTheFilesPageColour)
{
    using namespace docxtest;
    // The page colour stands in the document part, and displayBackgroundShape in the settings part
    // asks for it to be shown. The page break in the second paragraph gives the file its two
    // pages.
    const Bytes file = fixture::makePackage(
        {{"word/document.xml",
          "<w:document " + std::string(namespaces) +
              R"(><w:background w:color="FFF2CC"/><w:body><w:p><w:r><w:t>First page</w:t></w:r></w:p>)"
              R"(<w:p><w:r><w:br w:type="page"/><w:t>Second page</w:t></w:r></w:p></w:body></w:document>)"},
         {"word/settings.xml", partXml("settings", "<w:displayBackgroundShape/>")}});
    WindowHost host;
    host.document =
        std::make_shared<TarnoDocument>(ReadConfiguration{ContentType::docx(), file, QStringLiteral("file")});
    TarnoEditorView& window = host.show();
    PagedDocumentView* view = window.pageView();
    ASSERT_TRUE(view);
    // The loop below asks for the rectangles of pages 0 and 1, so both must exist.
    ASSERT_EQ(view->pageCount(), 2);
    for (int page = 0; page < 2; ++page) {
        // A point of the top margin.
        const QPointF point = view->pageRect(page).topLeft() + QPointF(30, 20);
        // Scrolling comes before the grab and mapFromScene, because a point outside the viewport
        // has no pixel in the image.
        view->centerOn(point);
        WindowHost::turns();
        const QColor seen = view->viewport()->grab().toImage().pixelColor(view->mapFromScene(point));
        // The three channel differences are summed: plain white would give 0 + 13 + 51 = 64, far
        // above the 4 allowed for rounding.
        EXPECT_LE(std::abs(seen.red() - 0xFF) + std::abs(seen.green() - 0xF2) + std::abs(seen.blue() - 0xCC),
                  4)
            << "page " << page << ": " << seen.name().toStdString();
    }
}

} // namespace
} // namespace tarno
