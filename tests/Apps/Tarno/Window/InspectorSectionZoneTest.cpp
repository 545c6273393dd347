// The inspector while the keyboard is in a header of a later section: the
// page and the page numbers shown and changed are that section's, as from
// its text.

#include "Document/TarnoDocument.h"
#include "Editor/PagedLayout.h"
#include "Editor/ZoneItem.h"
#include "InspectorTestSupport.h"
#include "UIComponents/PopUpButton.h"
#include "Window/InspectorBlocks.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using test::InspectorWindow;
using test::WindowHost;

// Clicks the header band of the 0-based page and types there, as a user
// starts writing a header.
void typeInHeader(InspectorWindow& window, int page, const QString& typed)
{
    PagedDocumentView& pages = *window.view->pageView();
    QTest::mouseClick(pages.viewport(), Qt::LeftButton, {},
                      pages.mapFromScene(pages.headerRect(page).center()));
    WindowHost::turns();
    test::typeIn(window.host.window(), typed);
    WindowHost::turns();
}

TEST(InspectorSectionZone, TheHeaderOfALaterSectionShowsAndChangesThatSection)
{
    InspectorWindow window({QStringLiteral("first"), QStringLiteral("second")});
    test::breakAfterFirstParagraph(window);
    PageSetupSectionBody& setup = window.pageSetup();
    HeaderFooterSectionBody& zones = window.headerFooter();
    TarnoDocument& document = *window.host.document;
    PagedDocumentView& pages = *window.view->pageView();
    window.caretAt(8);
    setup.chooseOrientation(true);
    zones.header()->click();
    WindowHost::turns();
    ASSERT_EQ(pages.pageCount(), 2);
    ASSERT_EQ(pages.pageRect(1).size(), QSizeF(792, 612));

    typeInHeader(window, 1, QStringLiteral("Head"));
    ASSERT_TRUE(pages.activeZoneItem());
    ASSERT_TRUE(pages.activeZoneItem()->hasFocus());
    EXPECT_EQ(setup.orientationMenu()->currentIndex(), 1);

    setup.chooseMarginPreset(QStringLiteral("Narrow"));
    zones.formatMenu()->setCurrentIndex(3); // "A, B, C"
    emit zones.formatMenu()->activated(3);
    WindowHost::turns();
    EXPECT_EQ(pages.pagedLayout()->pageGeometry(1).marginLeft, 36);
    EXPECT_EQ(pages.pagedLayout()->pageNumberFormat(1), PageNumbering::Format::upperLetter);
    EXPECT_EQ(setup.marginMenu()->selectedTitle(), QStringLiteral("Narrow"));
    EXPECT_EQ(zones.formatMenu()->currentIndex(), 3);
    // The first section, the document's own page and numbers, is as it was.
    EXPECT_EQ(document.marginLeft, 72);
    EXPECT_EQ(document.pageWidth, 612);
    EXPECT_EQ(window.state().pageNumberFormat(), QStringLiteral("decimal"));
    EXPECT_EQ(pages.pagedLayout()->pageNumberFormat(0), PageNumbering::Format::decimal);

    // The first page's header is the first section's.
    typeInHeader(window, 0, QStringLiteral("x"));
    EXPECT_EQ(setup.orientationMenu()->currentIndex(), 0);
    EXPECT_EQ(setup.marginMenu()->selectedTitle(), QStringLiteral("Normal"));
    EXPECT_EQ(zones.formatMenu()->currentIndex(), 0);
}

} // namespace
} // namespace tarno
