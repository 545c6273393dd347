// The link form of a real window offers Remove Link only where pressing it
// takes a link away.

#include "Window/FormatBar.h"
#include "Window/LinkPopover.h"
#include "Window/TarnoEditorActions.h"
#include "WindowTestSupport.h"

#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using test::WindowHost;

// Both halves type the same text and differ only in the caret: just past the link's last letter,
// then between two of its letters.
TEST(LinkRemovalOffer, RemoveLinkIsOfferedInsideALinkAndNotRightAfterIt)
{
    WindowHost host;
    TarnoEditorView& view = host.showInFront();
    PageTextItem* page = view.pageView()->textItem();
    QTextCursor cursor = page->textCursor();
    cursor.insertText(QStringLiteral("a link here"));
    QTextCursor link(page->document());
    link.setPosition(2);
    // In "a link here" the word "link" fills offsets 2 to 5, so its selection ends at 6, before
    // the space.
    link.setPosition(6, QTextCursor::KeepAnchor);
    QTextCharFormat anchor;
    anchor.setAnchor(true);
    anchor.setAnchorHref(QStringLiteral("https://example.org"));
    link.mergeCharFormat(anchor);
    auto* bar = qobject_cast<FormatBar*>(view.slotContent(TarnoEditorView::Slot::formatBar));
    ASSERT_NE(bar, nullptr);
    LinkPopover& form = bar->linkPopover();
    const auto openAt = [&](int position) {
        QTextCursor caret = page->textCursor();
        caret.setPosition(position);
        page->setTextCursor(caret);
        WindowHost::turns();
        view.editorActions().showLinkPopover();
        WindowHost::turns();
        EXPECT_TRUE(form.isVisible());
    };
    // A cursor's charFormat is that of the character before it, so the character at `position` is
    // read from one place further on.
    const auto hasLink = [&](int position) {
        QTextCursor at(page->document());
        at.setPosition(position + 1);
        return !at.charFormat().anchorHref().isEmpty();
    };

    // Right after "link": typing there is no link, and removing there
    // would take none away.
    openAt(6);
    // At 6 the caret's own charFormat is still that of the linked "k", so a form that asked only
    // for this would wrongly offer the button.
    EXPECT_FALSE(form.removeButton().isVisibleTo(&form));
    form.cancelButton().click();
    WindowHost::turns();

    openAt(4);
    // Offset 4 lies between "i" and "n", with linked letters on both sides.
    ASSERT_TRUE(form.removeButton().isVisibleTo(&form));
    form.removeButton().click();
    WindowHost::turns();
    for (int k = 2; k < 6; ++k)
        EXPECT_FALSE(hasLink(k)) << k;
}

} // namespace
} // namespace tarno
