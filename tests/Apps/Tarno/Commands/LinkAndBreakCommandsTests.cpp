/*
 * Runs the link and break commands against an EditorWindow and checks the text, character formats,
 * caret, change count and undo steps they leave. The commands take no editor argument, so a test
 * that changes text first opens a window and places the caret or selection, and the command works
 * on that. The link commands can also be given a range noted earlier, as start and length, which
 * they select before doing anything else. Breaks and rules are characters in the text, so the
 * positions behind them shift once they are in.
 */
#include "CommandTestSupport.h"
#include "Commands/RichTextCommands.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextColors.h"

#include <QGraphicsScene>

#include <functional>
#include <string_view>

#include <gtest/gtest.h>

namespace tarno::test {
namespace {

namespace C = RichTextCommands;

// An empty result means the character at this position carries no link.
QString hrefAt(QTextDocument* document, int position)
{
    return formatAt(document, position).anchorHref();
}

// A header zone editor in the window's scene, focused.
QGraphicsTextItem* focusedZone(EditorWindow& window, const QString& text)
{
    auto* zone = new QGraphicsTextItem();
    QTextCursor(zone->document()).insertText(text);
    window.host.view->scene()->addItem(zone);
    // This has to come before the scene focuses the item: a text item without interaction flags
    // does not accept focus, and setFocusItem would then only clear the old focus.
    zone->setTextInteractionFlags(Qt::TextEditorInteraction);
    window.host.coordinator()->addZoneEditor(zone, HeaderFooterZone::header);
    window.host.view->scene()->setFocusItem(zone);
    window.host.view->setFocus();
    QTextCursor caret(zone->document());
    // The text passed in needs at least two characters. In "head" the caret lands between "e" and
    // "a", where a wrongly inserted break would split the word.
    caret.setPosition(2);
    zone->setTextCursor(caret);
    return zone;
}

TEST(LinkCommands, TypedTextBecomesAUrlByThePrefixRule)
{
    struct Case
    {
        const char* typed;
        const char* expected; // empty: no link
    };
    for (const Case c :
         {Case{"example.com", "https://example.com"}, Case{"localhost:3000", "https://localhost:3000"},
          Case{"example.com:8080/a", "https://example.com:8080/a"},
          Case{"ftp://files.example.com/x", "ftp://files.example.com/x"},
          Case{"mailto:a@b.c", "mailto:a@b.c"}, Case{"tel:123", "tel:123"}, Case{"http://", ""},
          Case{"https:///path", ""}, Case{"exa mple.com", ""}, Case{"http://[::1", ""}}) {
        SCOPED_TRACE(c.typed);
        const auto url = C::linkUrl(QString::fromUtf8(c.typed));
        // No URL becomes a null QString, which compares equal to the empty expected text.
        EXPECT_EQ(url ? url->toString() : QString(), QString::fromUtf8(c.expected));
    }
}

TEST(LinkCommands, SelectionBecomesTheLinkAndTypingAfterItIsPlain)
{
    EditorWindow window(textOf(QStringLiteral("visit example now")));
    // Selects positions 6 to 13, the word "example".
    window.host.setCursor(13, 6);
    const qint64 count = window.host.changeCount;
    C::insertLinkWithSavedRange(QStringLiteral("example.com"), std::nullopt, std::nullopt);
    QTextDocument* text = window.text();
    for (int k = 6; k < 13; ++k) {
        EXPECT_EQ(hrefAt(text, k), QStringLiteral("https://example.com")) << k;
    }
    // Positions 5 and 13 are the spaces on either side, so the link neither starts early nor runs
    // on.
    EXPECT_TRUE(hrefAt(text, 5).isEmpty());
    EXPECT_TRUE(hrefAt(text, 13).isEmpty());
    const QTextCharFormat linked = formatAt(text, 6);
    EXPECT_EQ(linked.foreground().color(), linkColor());
    EXPECT_TRUE(linked.fontUnderline());
    EXPECT_EQ(window.host.item()->textCursor().position(), 13);
    EXPECT_FALSE(window.host.item()->textCursor().hasSelection());
    // Address, colour and underline together count as one change.
    EXPECT_EQ(window.host.changeCount, count + 1);

    // Typed text normally takes the format of the character before it, here the linked "e". The X
    // stays plain only if the command also resets the format at the caret.
    QTest::keyClicks(window.host.view.get(), QStringLiteral("X"));
    const QTextCharFormat typed = formatAt(text, 13);
    EXPECT_EQ(text->toRawText().mid(13, 1), QStringLiteral("X"));
    EXPECT_TRUE(typed.anchorHref().isEmpty());
    EXPECT_FALSE(typed.fontUnderline());
    EXPECT_FALSE(typed.hasProperty(QTextFormat::ForegroundBrush));

    // One undo step takes the link away again.
    text->undo();
    // The undo before this one takes back the typed X; this one takes back the link.
    text->undo();
    EXPECT_TRUE(hrefAt(text, 6).isEmpty());
}

TEST(LinkCommands, AtACaretTheDisplayTextOrTheTypedUrlGoesIn)
{
    struct Case
    {
        QString url;
        // With no display text the address is inserted as it was typed.
        std::optional<QString> display;
        QString inserted;
        QString href;
    };
    // The emoji takes two UTF-16 units and the accented e is a letter plus a combining mark, so
    // this text has size 9. Inserted at 1, it must leave the caret at 10, which a count of visible
    // characters would miss.
    const QString emoji = QStringLiteral("see 😀 e\u0301");
    for (const Case& c :
         {Case{QStringLiteral("mailto:a@b.c"), std::nullopt, QStringLiteral("mailto:a@b.c"),
               QStringLiteral("mailto:a@b.c")},
          Case{QStringLiteral("example.com"), emoji, emoji, QStringLiteral("https://example.com")}}) {
        SCOPED_TRACE(c.inserted.toStdString());
        EditorWindow window(textOf(QStringLiteral("ab")));
        window.host.setCursor(2); // the popover noted the range, the caret moved on
        C::insertLinkWithSavedRange(c.url, c.display, TextRange{1, 0});
        QTextDocument* text = window.text();
        // The text goes in at the saved position 1, between "a" and "b", and not at the caret
        // behind "b".
        EXPECT_EQ(text->toRawText(), QStringLiteral("a") + c.inserted + QStringLiteral("b"));
        EXPECT_EQ(hrefAt(text, 1), c.href);
        EXPECT_EQ(window.host.item()->textCursor().position(), 1 + c.inserted.size());
    }
}

TEST(LinkCommands, AnUnparsableUrlChangesNothingButTheSelection)
{
    EditorWindow window(textOf(QStringLiteral("some text")));
    window.host.setCursor(7);
    const qint64 count = window.host.changeCount;
    // The saved range is selected even though the address then fails, so "some" ends up selected
    // while text, change count and undo stack stay as they were.
    C::insertLinkWithSavedRange(QStringLiteral("http://"), std::nullopt, TextRange{0, 4});
    EXPECT_TRUE(hrefAt(window.text(), 0).isEmpty());
    EXPECT_EQ(window.host.item()->textCursor().selectedText(), QStringLiteral("some"));
    EXPECT_EQ(window.host.changeCount, count);
    EXPECT_FALSE(window.text()->isUndoAvailable());
}

TEST(LinkCommands, RemovingInsideALinkRemovesAllOfIt)
{
    EditorWindow window(textOf(QStringLiteral("go example")));
    window.host.setCursor(1);
    // Start 3 and length 7 cover "example" up to the end of the text.
    C::insertLinkWithSavedRange(QStringLiteral("example.com"), std::nullopt, TextRange{3, 7});
    QTextDocument* text = window.text();

    // An empty range inside the link, then the caret after a link that ends
    // the text: both take the whole link.
    C::restoreSelectionAndRemoveLink(TextRange{5, 0});
    for (int k = 3; k < 10; ++k) {
        const QTextCharFormat format = formatAt(text, k);
        EXPECT_TRUE(format.anchorHref().isEmpty()) << k;
        EXPECT_FALSE(format.fontUnderline()) << k;
        // The colour property must be gone, not merely set to another colour.
        EXPECT_FALSE(format.hasProperty(QTextFormat::ForegroundBrush)) << k;
    }
    C::insertLinkWithSavedRange(QStringLiteral("example.com"), std::nullopt, TextRange{3, 7});
    // Position 10 is the end of the text and has no character of its own, so the link has to be
    // found from the character before the caret.
    window.host.setCursor(10);
    C::removeLink();
    EXPECT_TRUE(hrefAt(text, 9).isEmpty());
    EXPECT_TRUE(hrefAt(text, 3).isEmpty());

    // Nothing to remove: no change at all.
    const qint64 count = window.host.changeCount;
    // Position 1 lies inside "go", away from where the link was.
    C::restoreSelectionAndRemoveLink(TextRange{1, 0});
    EXPECT_EQ(window.host.changeCount, count);
}

TEST(BreakCommands, PageBreakStartsItsPageAtOnceAndUndoesInOneStep)
{
    EditorWindow window(textOf(QStringLiteral("first half second half")));
    window.host.setCursor(11);
    ASSERT_EQ(window.host.layout()->pageCount(), 1);
    C::insertPageBreak();
    QTextDocument* text = window.text();
    EXPECT_EQ(text->toRawText(), QStringLiteral("first half ") + QChar(0x0C) + QStringLiteral("second half"));
    EXPECT_EQ(window.host.layout()->pageCount(), 2);
    // Pages count from 0, so 1 is the second page. The break sits at 11, which puts position 13 in
    // "second".
    EXPECT_EQ(window.host.layout()->pageOfPosition(13), 1);
    EXPECT_EQ(window.host.item()->textCursor().position(), 12);
    // Page and section breaks differ in this property as well as in their character.
    EXPECT_FALSE(boolValue(formatAt(text, 11), TextKeys::sectionBreak));
    text->undo();
    EXPECT_EQ(text->toRawText(), QStringLiteral("first half second half"));
    EXPECT_EQ(window.host.layout()->pageCount(), 1);
}

TEST(BreakCommands, BreakReplacesTheSelectionAndCarriesNoLink)
{
    EditorWindow window(textOf(QStringLiteral("a link here")));
    window.host.setCursor(1);
    C::insertLinkWithSavedRange(QStringLiteral("example.com"), std::nullopt, TextRange{2, 4});
    window.host.setCursor(4, 3); // "i" inside the link
    C::insertSectionBreak();
    QTextDocument* text = window.text();
    EXPECT_EQ(text->toRawText(), QStringLiteral("a l") + QChar(0x1D) + QStringLiteral("nk here"));
    // The break stands between linked characters and still takes no link from them, while the "n"
    // behind it keeps its own.
    EXPECT_TRUE(hrefAt(text, 3).isEmpty());
    EXPECT_TRUE(boolValue(formatAt(text, 3), TextKeys::sectionBreak));
    EXPECT_EQ(hrefAt(text, 4), QStringLiteral("https://example.com"));
    EXPECT_EQ(window.host.item()->textCursor().position(), 4);
}

TEST(BreakCommands, RuleMidLineMakesThreeLinesWithTheCaretAfterIt)
{
    EditorWindow window(textOf(QStringLiteral("beforeafter")));
    window.host.setCursor(6);
    C::insertHorizontalRule();
    QTextDocument* text = window.text();
    ASSERT_EQ(text->blockCount(), 3);
    EXPECT_EQ(text->findBlockByNumber(0).text(), QStringLiteral("before"));
    const QTextBlock rule = text->findBlockByNumber(1);
    EXPECT_EQ(rule.text(), QString(QChar::ObjectReplacementCharacter));
    EXPECT_TRUE(isHorizontalRule(formatAt(text, rule.position())));
    // The mask drops vertical flags that the alignment value may also hold.
    EXPECT_EQ(rule.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(rule.blockFormat().topMargin(), 8);
    EXPECT_EQ(rule.blockFormat().bottomMargin(), 8);
    EXPECT_EQ(text->findBlockByNumber(2).text(), QStringLiteral("after"));
    EXPECT_EQ(window.host.item()->textCursor().position(), text->findBlockByNumber(2).position());
    // The two paragraph splits, the rule and its margins form one undo step.
    text->undo();
    EXPECT_EQ(text->toRawText(), QStringLiteral("beforeafter"));
}

// A header or footer is one band on every page: the break commands (the
// Insert menu's, the format bar's) leave a focused zone and the body as they
// were, and count no edit. So do they in a zone editor the coordinator alone
// knows as one.
TEST(BreakCommands, InAHeaderOrFooterTheBreaksDoNothing)
{
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"page", [] { C::insertPageBreak(); }},
        {"section", [] { C::insertSectionBreak(); }},
    };
    for (const char* zoneKind : {"header", "footer", "coordinator's"}) {
        SCOPED_TRACE(zoneKind);
        EditorWindow window(textOf(QStringLiteral("body")));
        // Comparing through string_view compares the characters; == on two char pointers would
        // compare addresses.
        QGraphicsTextItem* zone = zoneKind == std::string_view("coordinator's")
                                      ? focusedZone(window, QStringLiteral("head"))
                                      : window.editZone(zoneKind == std::string_view("header"));
        ASSERT_TRUE(zone);
        // A zone opened by editZone may start empty, while focusedZone has already put "head" in.
        // Both kinds then hold the same text with the caret at 2.
        if (zone->document()->isEmpty()) {
            QTextCursor typing(zone->document());
            typing.insertText(QStringLiteral("head"));
            typing.setPosition(2);
            zone->setTextCursor(typing);
        }
        // Taken after the zone is filled, so that the setup does not count as an edit.
        const qint64 count = window.host.changeCount;
        for (const auto& [name, command] : commands) {
            SCOPED_TRACE(name);
            command();
            EXPECT_EQ(zone->document()->toRawText(), QStringLiteral("head"));
            EXPECT_EQ(window.text()->toRawText(), QStringLiteral("body"));
            EXPECT_EQ(window.host.changeCount, count);
        }
    }
}

} // namespace
} // namespace tarno::test
