/*
 * Exercises the footnote commands from the marker in the text to the popover that edits its note,
 * and on to the page areas and the saved document. A note lives in the character format of its
 * marker, so the tests build texts with such markers, run a command, and compare a rendering of
 * the form "a[1:Note 1]b". The popover controller is one object shared by the whole process, and
 * what is typed into it reaches the text when it closes. Each test that could leave it open
 * therefore closes it at its end, and queued work is given event loop turns before it is checked.
 */
#include "CommandTestSupport.h"
#include "Commands/FootnotePopover.h"
#include "Commands/RichTextCommands.h"
#include "Document/DocumentRoundtrip.h"
#include "Document/Text/NoteMarks.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextColors.h"
#include "Editor/PageNotes.h"
#include "Editor/ZoneItem.h"
#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/DocxParser.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>

#include <functional>

#include <gtest/gtest.h>

namespace tarno::test {
namespace {

namespace C = RichTextCommands;

// A text from a pattern where each "^" is a footnote marker, numbered in
// order, whose note reads "Note <n>"; each "*" is one with that mark of
// its own, which the numbers count past.
std::shared_ptr<QTextDocument> notesText(const QString& pattern)
{
    auto text = textOf(QString());
    QTextCursor cursor(text.get());
    QTextCharFormat plain;
    plain.setFontPointSize(12);
    // The first counter runs over both kinds of marker and names the note, the second runs over
    // "^" alone and gives the digits. "a*b^c" thus reads "a*b1c", and the note behind that 1 is
    // "Note 2".
    int number = 0;
    int shown = 0;
    for (const QChar c : pattern) {
        if (c == u'^') {
            ++number;
            cursor.insertText(QString::number(++shown),
                              footnoteMarkerFormat(plain, number, QStringLiteral("Note %1").arg(number)));
        } else if (c == u'*') {
            ++number;
            cursor.insertText(c,
                              footnoteMarkerFormat(plain, number, QStringLiteral("Note %1").arg(number), c));
        } else {
            cursor.insertText(c, plain);
        }
    }
    // With the stacks empty, a test can tell from isUndoAvailable whether its own command left an
    // undo step.
    text->clearUndoRedoStacks();
    return text;
}

// Closes the shared popover when a test ends, also when a failed ASSERT returns early, so that an
// open note does not carry over into the next test. Declared before the window, it is destroyed
// after it, so the controller's close also runs once the window is gone.
struct PopoverClosed
{
    ~PopoverClosed() { FootnotePopoverController::shared().close(); }
};

TEST(FootnoteCommands, FirstFootnoteOpensAnEmptyNoteWhoseTextIsStoredOnClose)
{
    PopoverClosed closeAtEnd;
    EditorWindow window(textOf(QStringLiteral("See here.")));
    // "See here" is 8 characters long, so the caret stands before the full stop. The marker then
    // takes position 8 and the caret moves to 9.
    window.host.setCursor(8);
    const qint64 before = window.host.changeCount;
    C::insertFootnote();

    QTextDocument* text = window.text();
    EXPECT_EQ(text->toRawText(), QStringLiteral("See here1."));
    const QTextCharFormat marker = formatAt(text, 8);
    EXPECT_GT(marker.baselineOffset(), 0);
    EXPECT_EQ(marker.fontPointSize(), 9);
    EXPECT_EQ(marker.foreground().color(), linkColor());
    EXPECT_EQ(intValue(marker, TextKeys::footnoteId), 1);
    // The text holds the placeholder from the start, while the editor below opens empty, so a user
    // does not have to delete the placeholder before typing.
    EXPECT_EQ(stringValue(marker, TextKeys::footnoteText), QStringLiteral("Footnote text"));
    EXPECT_FALSE(stringValue(marker, TextKeys::footnoteUid).value_or(QString()).isEmpty());
    EXPECT_EQ(window.host.item()->textCursor().position(), 9);
    EXPECT_EQ(window.host.changeCount, before + 1);

    FootnotePopoverController& popover = FootnotePopoverController::shared();
    ASSERT_NE(popover.popup(), nullptr);
    EXPECT_TRUE(popover.popup()->isVisible());
    EXPECT_EQ(popover.popup()->size(), QSize(300, 120));
    EXPECT_EQ(popover.title(), QStringLiteral("Footnote 1"));
    EXPECT_TRUE(popover.editor()->toPlainText().isEmpty());

    popover.editor()->setPlainText(QStringLiteral("See p. 4"));
    // A click elsewhere closes the popup, which stores the note.
    QTest::mouseClick(window.host.view->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // Closing and storing may be queued rather than done inside the click, so the event loop gets
    // two turns before the popup is looked at.
    EditorHost::turns(2);
    if (popover.popup()) {
        popover.close(); // a platform without popup grabs
    }
    EXPECT_EQ(popover.popup(), nullptr);
    EXPECT_EQ(stringValue(formatAt(text, 8), TextKeys::footnoteText), QStringLiteral("See p. 4"));
    // One change for inserting the marker and a second one for storing the note.
    EXPECT_EQ(window.host.changeCount, before + 2);

    // Typing after the marker is plain text of its own.
    window.host.setCursor(9);
    // The keys are sent to the viewport, and the scene passes them to its focus item. Both focuses
    // are needed for the letters to land in the body text.
    window.host.view->setFocus();
    window.host.view->scene()->setFocusItem(window.host.item());
    QTest::keyClicks(window.host.view->viewport(), QStringLiteral("xy"));
    EXPECT_EQ(text->toRawText(), QStringLiteral("See here1xy."));
    // Qt gives typed text the format of the character before it, here the marker. Unless that
    // format is put aside, "xy" would be raised, small and carry the note's id.
    const QTextCharFormat typed = formatAt(text, 9);
    EXPECT_FALSE(hasValue(typed, TextKeys::footnoteId));
    EXPECT_EQ(typed.baselineOffset(), 0);
    EXPECT_EQ(typed.fontPointSize(), 12);
    EXPECT_EQ(shown(*text), QStringLiteral("See here[1:See p. 4]xy."));
}

// A word and its note number selected forwards, as a double-click selects
// them, and typed over: the letters are text, and the note goes with the
// number. The first letter took the number's look and became the note.
TEST(FootnoteCommands, TypingOverAWordThatEndsWithANoteNumberGivesText)
{
    EditorWindow window(notesText(QStringLiteral("New Head^ end")));
    QTextCursor selection(window.text());
    // "Head" fills 4 to 8 and the marker is the character at 8, so the selection from 4 to 9 takes
    // in the word and its number.
    selection.setPosition(4);
    selection.setPosition(9, QTextCursor::KeepAnchor);
    window.host.item()->setTextCursor(selection);
    window.host.view->setFocus();
    window.host.view->scene()->setFocusItem(window.host.item());
    QTest::keyClicks(window.host.view->viewport(), QStringLiteral("Xy"));

    QTextDocument* text = window.text();
    EXPECT_EQ(text->toRawText(), QStringLiteral("New Xy end"));
    EXPECT_TRUE(footnoteRuns(*text).empty());
    const QTextCharFormat typed = formatAt(text, 4);
    EXPECT_FALSE(hasValue(typed, TextKeys::footnoteId));
    EXPECT_EQ(typed.baselineOffset(), 0);
    EXPECT_EQ(typed.fontPointSize(), 12);
    // The saved XML is checked as well as the editor's text, because a leftover note property on
    // the typed letters would come out as a footnote reference even if the letters looked right.
    const Bytes saved = DocxParser::writeToData(DocumentRoundtrip::richDocument(*text, nullptr));
    const Bytes main = OOXMLArchive(saved).readPart("word/document.xml");
    const std::string xml(main.begin(), main.end());
    EXPECT_EQ(xml.find("w:footnoteReference"), std::string::npos) << xml;
}

// Return right after a footnote number begins a paragraph of plain text:
// saved, every letter typed there is text, and the note is listed once.
TEST(FootnoteCommands, AParagraphBegunAfterAMarkerIsPlainTextWhenSaved)
{
    PopoverClosed closeAtEnd;
    EditorWindow window(textOf(QStringLiteral("See here")));
    window.host.setCursor(8);
    C::insertFootnote();
    // Closed without typing, so the note keeps its placeholder, and the keys below go to the page
    // instead of the popup.
    FootnotePopoverController::shared().close();
    EditorHost::turns(2);
    window.host.setCursor(9);
    window.host.view->setFocus();
    window.host.view->scene()->setFocusItem(window.host.item());
    QTest::keyClick(window.host.view->viewport(), Qt::Key_Return);
    QTest::keyClicks(window.host.view->viewport(), QStringLiteral("Next para"));

    QTextDocument* text = window.text();
    EXPECT_EQ(text->toRawText(),
              QStringLiteral("See here1") + QChar::ParagraphSeparator + QStringLiteral("Next para"));
    EXPECT_EQ(footnoteRuns(*text).size(), 1u);
    const QTextBlock second = text->lastBlock();
    // A block has a character format of its own, which text typed into the empty block starts
    // from. It must be free of the note as well as the letters are.
    EXPECT_FALSE(hasValue(second.charFormat(), TextKeys::footnoteId));
    EXPECT_EQ(formatAt(text, second.position()).baselineOffset(), 0);

    const Bytes saved = DocxParser::writeToData(DocumentRoundtrip::richDocument(*text, nullptr));
    const OOXMLArchive archive(saved);
    const Bytes main = archive.readPart("word/document.xml");
    const std::string xml(main.begin(), main.end());
    EXPECT_NE(xml.find(">Next para<"), std::string::npos) << xml;
    // Counts the occurrences by searching again from one character past the last hit. If the new
    // paragraph had inherited the marker's format, its text would add a reference to the one
    // expected.
    std::size_t references = 0;
    for (std::size_t at = xml.find("w:footnoteReference"); at != std::string::npos;
         at = xml.find("w:footnoteReference", at + 1))
        ++references;
    EXPECT_EQ(references, 1u);
}

TEST(FootnoteCommands, NumbersFollowTextOrder)
{
    PopoverClosed closeAtEnd;
    // Eleven notes make the numbers cross from two digits to one: with the first gone, "10"
    // becomes "9", so the text gets shorter while it is renumbered and the positions of later
    // markers shift.
    QString eleven;
    for (int k = 0; k < 11; ++k) {
        eleven += QStringLiteral("t^");
    }
    struct Case
    {
        const char* name;
        QString pattern;
        int caret;
        bool insert; // else remove
        QString expected;
        // What the text shows, where a note has a mark of its own: it keeps
        // it, and the numbers count past it.
        QString shownText = {};
    };
    // The first marker is gone, which leaves its "t" next to the following one. Then note k stands
    // under number k - 1, from "[1:Note 2]" to "[10:Note 11]". The loop puts a "t" after each
    // marker, and the last of these is cut off because the pattern ends with a marker.
    const QString elevenAfter = [] {
        QString s = QStringLiteral("tt");
        for (int k = 2; k <= 11; ++k) {
            s += QStringLiteral("[%1:Note %2]t").arg(k - 1).arg(k);
        }
        s.chop(1);
        return s;
    }();
    // Carets count positions in the text with its digits: in "a1b2c", 3 lies before the "2" and 4
    // after it. Removal takes the marker on either side of the caret, except that a caret at 0
    // removes nothing even with a marker right after it. For a marked note the bracket form shows
    // its place among all notes while the text shows its mark: "a*b^c" with a note added at 0 is
    // "1a*b2c", although the last note is number 3 in brackets.
    const std::vector<Case> cases = {
        {"new before 1", QStringLiteral("a^b^c"), 0, true,
         QStringLiteral("[1:Footnote text]a[2:Note 1]b[3:Note 2]c")},
        {"new between", QStringLiteral("a^b^c"), 3, true,
         QStringLiteral("a[1:Note 1]b[2:Footnote text][3:Note 2]c")},
        {"remove 2 of 3, caret after it", QStringLiteral("a^b^c^"), 4, false,
         QStringLiteral("a[1:Note 1]bc[2:Note 3]")},
        {"remove the marker after the caret", QStringLiteral("a^b^c"), 3, false,
         QStringLiteral("a[1:Note 1]bc")},
        {"remove footnote 1 of eleven", eleven, 2, false, elevenAfter},
        {"start of the text", QStringLiteral("^a"), 0, false, QStringLiteral("[1:Note 1]a")},
        {"away from markers", QStringLiteral("ab^cd"), 1, false, QStringLiteral("ab[1:Note 1]cd")},
        {"new before a marked note", QStringLiteral("a*b^c"), 0, true,
         QStringLiteral("[1:Footnote text]a[2:Note 1]b[3:Note 2]c"), QStringLiteral("1a*b2c")},
        {"new after a marked note", QStringLiteral("a*b^c"), 3, true,
         QStringLiteral("a[1:Note 1]b[2:Footnote text][3:Note 2]c"), QStringLiteral("a*b12c")},
        {"removed before a marked note", QStringLiteral("a^b*c^"), 2, false,
         QStringLiteral("ab[1:Note 2]c[2:Note 3]"), QStringLiteral("ab*c1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorWindow window(notesText(c.pattern));
        window.host.setCursor(c.caret);
        const QString before = shown(*window.text());
        const CommandTarget target(window.host.item());
        if (c.insert) {
            C::insertFootnote(target);
            // Nothing was typed, so closing leaves "Footnote text" in the new note, as the
            // expected strings have it.
            FootnotePopoverController::shared().close();
        } else {
            C::removeFootnote(target);
        }
        EXPECT_EQ(shown(*window.text()), c.expected);
        if (!c.shownText.isEmpty())
            EXPECT_EQ(window.text()->toRawText(), c.shownText);
        // A single undo has to bring back both the marker and the numbers of the notes after it.
        // Cases that changed nothing are left out, since their undo stack is empty.
        if (shown(*window.text()) != before) {
            window.text()->undo();
            EXPECT_EQ(shown(*window.text()), before);
        }
    }
}

// A footnote added over selected words goes after them and keeps them; one
// Ctrl+Z takes the marker and its note away, and nothing else.
TEST(FootnoteCommands, AFootnoteOverASelectionGoesAfterItsWordsAndOneUndoTakesItAway)
{
    PopoverClosed closeAtEnd;
    const struct
    {
        const char* name;
        int anchor;
        int position;
    } cases[] = {{"selected forwards", 4, 7}, {"selected backwards", 7, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorWindow window(notesText(QStringLiteral("The end here")));
        QTextDocument* text = window.text();
        // "end" runs from 4 to 7. Selected backwards, the caret is at 4, so a marker placed at the
        // caret would land before the word; it has to go to the end of the selection in both
        // cases.
        window.host.setCursor(c.position, c.anchor); // "end"
        C::insertFootnote();
        FootnotePopoverController& popover = FootnotePopoverController::shared();
        ASSERT_NE(popover.editor(), nullptr);
        popover.editor()->setPlainText(QStringLiteral("Said twice"));
        popover.close();
        EditorHost::turns(2);
        EXPECT_EQ(shown(*text), QStringLiteral("The end[1:Said twice] here"));
        EXPECT_FALSE(window.host.item()->textCursor().hasSelection());
        // The marker took position 7, and the caret follows it without a selection, so typing next
        // does not replace the words.
        EXPECT_EQ(window.host.item()->textCursor().position(), 8);

        window.host.view->setFocus();
        window.host.view->scene()->setFocusItem(window.host.item());
        QTest::keyClick(window.host.view->viewport(), Qt::Key_Z, Qt::ControlModifier);
        // Inserting the marker and storing "Said twice" happen at different times, yet they must
        // form one undo step. Were they two, this undo would bring back the placeholder and leave
        // the marker standing.
        EXPECT_EQ(shown(*text), QStringLiteral("The end here"));
        EXPECT_FALSE(text->isUndoAvailable());
    }
}

TEST(FootnoteCommands, RemovingTheMarkerBeforeTheCaretLeavesTheCaretWhereItBegan)
{
    EditorWindow window(notesText(QStringLiteral("a^b^^c")));
    window.host.setCursor(5); // after the "3" of "a1b23c"
    C::removeFootnote(CommandTarget(window.host.item()));
    EXPECT_EQ(shown(*window.text()), QStringLiteral("a[1:Note 1]b[2:Note 2]c"));
    // The removed "3" began at 4, so the caret ends between the "2" and the "c" instead of keeping
    // its old position 5, which is now after the "c".
    EXPECT_EQ(window.host.item()->textCursor().position(), 4);
}

TEST(FootnoteCommands, AnOpenNoteFollowsItsMarkerThroughRenumbering)
{
    PopoverClosed closeAtEnd;
    EditorWindow window(notesText(QStringLiteral("a^b^c")));
    // The page already has the keyboard, so the removal below moves no
    // focus: the popup stays open through it as it does for a user.
    CommandTarget(window.host.item()).focus();
    ASSERT_TRUE(CommandTarget(window.host.item()).isFocused());
    // In "a1b2c" the character at 3 is the second marker.
    C::editFootnoteAt(CommandTarget(window.host.item()), 3);
    FootnotePopoverController& popover = FootnotePopoverController::shared();
    ASSERT_NE(popover.editor(), nullptr);
    EXPECT_EQ(popover.title(), QStringLiteral("Footnote 2"));
    EXPECT_EQ(popover.editor()->textCursor().selectedText(), QString()); // selected on the next turn
    EditorHost::turns(2);
    EXPECT_EQ(popover.editor()->textCursor().selectedText(), QStringLiteral("Note 2"));
    // This stays in the editor for now: the text still says "Note 2" until the popup closes.
    popover.editor()->setPlainText(QStringLiteral("Moved"));

    // Removing footnote 1 is an edit of the text; the note stays open.
    QTextCursor caret(window.text());
    // Position 2 is right after the "1", so the removal takes the first footnote and not the one
    // being edited.
    caret.setPosition(2);
    window.host.item()->setTextCursor(caret);
    C::removeFootnote(CommandTarget(window.host.item()));
    EXPECT_EQ(shown(*window.text()), QStringLiteral("ab[1:Note 2]c"));
    ASSERT_NE(popover.popup(), nullptr);
    // Return closes the popup and stores the note. Its marker has meanwhile moved from position 3
    // to 2 and from number 2 to 1, so the note must be matched by something that survives both, or
    // "Moved" would be lost.
    QTest::keyClick(popover.editor(), Qt::Key_Return);
    EditorHost::turns(1);
    EXPECT_EQ(popover.popup(), nullptr);
    EXPECT_EQ(shown(*window.text()), QStringLiteral("ab[1:Moved]c"));
}

// Which lines of note `number` each page's area shows, page by page, as
// "page:from-to".
QStringList partsOfNote(const PagedDocumentView& view, int number)
{
    QStringList parts;
    for (int page = 0; page < view.pageCount(); ++page) {
        for (const FootnotePart& part : view.notes().footnotePartsShownOn(page)) {
            // Pages and lines count from 0 and toLine is one past the last line shown, so "0:0-1"
            // means a single line on the first page.
            if (part.note->footnoteID == number)
                parts << QStringLiteral("%1:%2-%3").arg(page).arg(part.fromLine).arg(part.toLine);
        }
    }
    return parts;
}

// The parts that show lines [0, count) of a note starting on `page`, each
// following page taking up where the one before stopped.
QStringList runningOn(int page, const std::vector<int>& ends)
{
    // For page 0 and ends of 5, 60 and 448 this gives "0:0-5", "1:5-60" and "2:60-448".
    QStringList parts;
    int from = 0;
    for (const int end : ends) {
        parts << QStringLiteral("%1:%2-%3").arg(page++).arg(from).arg(end);
        from = end;
    }
    return parts;
}

TEST(FootnoteCommands, ALongNotePastedIntoItsEditorGoesOnOverThePagesAfterAndTheTextStaysEditable)
{
    PopoverClosed closeAtEnd;
    auto text = notesText(QStringLiteral("See^ here."));
    {
        QTextCursor cursor(text.get());
        cursor.movePosition(QTextCursor::End);
        // Ten paragraphs of body text, so that the long note has to share pages with the body and
        // not just fill empty ones.
        for (int p = 0; p < 10; ++p) {
            cursor.insertBlock();
            cursor.insertText(generatedParagraph(p));
        }
        text->clearUndoRedoStacks();
    }
    EditorWindow window(text);
    PagedDocumentView& view = *window.host.view;
    const int pagesBefore = view.pageCount();
    CommandTarget(window.host.item()).focus();
    C::editFootnoteAt(CommandTarget(window.host.item()), 3);
    FootnotePopoverController& popover = FootnotePopoverController::shared();
    ASSERT_NE(popover.editor(), nullptr);

    constexpr int lineCount = 448;
    QStringList lines;
    for (int k = 1; k <= lineCount; ++k)
        lines << QStringLiteral("Pasted line %1").arg(k);
    // Goes through the clipboard because pasting is the path under test. The ASSERT after the
    // paste stops the test where the clipboard did not deliver the lines, since the page checks
    // would mean nothing then.
    QGuiApplication::clipboard()->setText(lines.join(u'\n'));
    popover.editor()->selectAll();
    popover.editor()->paste();
    ASSERT_EQ(popover.editor()->toPlainText(), lines.join(u'\n'));
    popover.close();
    EditorHost::turns(2);
    ASSERT_EQ(footnoteRuns(*window.text()).at(0).text, lines.join(u'\n'));

    // The lines run on from page to page, none left out.
    const QStringList parts = partsOfNote(view, 1);
    // More than three pages are needed, so that there are pages in the middle which both take up
    // the note and pass it on.
    ASSERT_GT(parts.size(), 3) << parts.join(u' ').toStdString();
    std::vector<int> ends;
    for (const QString& part : parts)
        ends.push_back(part.section(u'-', 1).toInt());
    // The expected list is built from the ends just read, so this does not fix how many lines fit
    // on a page. It checks that the pages follow one another from 0 and that each starts at the
    // line where the one before stopped. Together with the last end being 448, no line is missing
    // or shown twice.
    EXPECT_EQ(parts, runningOn(0, ends));
    EXPECT_EQ(ends.back(), lineCount);
    EXPECT_GT(view.pageCount(), pagesBefore);

    // A click on the second page's note area puts the caret in that page's
    // text, and typing there leaves the note running on as it did.
    PagedLayout& layout = *view.pagedLayout();
    const QRectF content = layout.contentRect(1);
    // The note fills the foot of the second page, so a point 20 above the bottom of its content
    // lies in the note area and not in body text. The view is centred on it first, because a click
    // has to fall inside the viewport.
    const QPointF inArea(content.center().x(), content.bottom() - 20);
    view.centerOn(inArea);
    EditorHost::turns(1);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.mapFromScene(inArea));
    EditorHost::turns(1);
    const int caret = window.host.item()->textCursor().position();
    EXPECT_EQ(layout.pageOfPosition(caret), 1);
    QTest::keyClicks(view.viewport(), QStringLiteral("Z"));
    EXPECT_EQ(window.text()->characterAt(caret), u'Z');
    EditorHost::turns(2);
    // The typed letter makes the page lay out again, and the note must break at the same lines as
    // before.
    EXPECT_EQ(partsOfNote(view, 1), parts);

    // Undone, the note is short again and takes one page's area.
    window.text()->undo();
    // The first undo takes back the typed "Z", the second the stored note.
    window.text()->undo();
    EditorHost::turns(2);
    EXPECT_EQ(footnoteRuns(*window.text()).at(0).text, QStringLiteral("Note 1"));
    EXPECT_EQ(partsOfNote(view, 1), QStringList{QStringLiteral("0:0-1")});
    EXPECT_EQ(view.pageCount(), pagesBefore);
}

TEST(FootnoteCommands, ANoteWhoseMarkerIsGoneReceivesNothingAndAnEmptyNoteIsThePlaceholder)
{
    PopoverClosed closeAtEnd;
    EditorWindow window(notesText(QStringLiteral("a^b^")));
    FootnotePopoverController& popover = FootnotePopoverController::shared();

    C::editFootnoteAt(CommandTarget(window.host.item()), 1);
    popover.editor()->clear();
    popover.doneButton()->click();
    EXPECT_EQ(shown(*window.text()), QStringLiteral("a[1:Footnote text]b[2:Note 2]"));

    C::editFootnoteAt(CommandTarget(window.host.item()), 3);
    // Counted once the popover is open, so the deletion below is the one change that may be added.
    const qint64 count = window.host.changeCount;
    QTextCursor all(window.text());
    // In "a1b2" this selects "b2", the marker of the note that is open in the popover. It is
    // deleted through a cursor of its own, which leaves the popover holding a draft with nowhere
    // to go.
    all.setPosition(2);
    all.setPosition(4, QTextCursor::KeepAnchor);
    all.removeSelectedText();
    popover.editor()->setPlainText(QStringLiteral("lost"));
    popover.close();
    EXPECT_EQ(shown(*window.text()), QStringLiteral("a[1:Footnote text]"));
    EXPECT_EQ(window.host.changeCount, count + 1); // the deletion alone
}

TEST(FootnoteCommands, RenumberingGivesACopiedMarkerItsOwnNumberAndId)
{
    EditorWindow window(notesText(QStringLiteral("a^b")));
    QTextCursor copy(window.text());
    copy.setPosition(1);
    copy.setPosition(2, QTextCursor::KeepAnchor);
    // A cursor reports the format of the character before its position. At 2 that is the marker at
    // 1, so the text inserted below repeats its note, number and uid just as a pasted copy would.
    const QTextCharFormat marker = copy.charFormat();
    copy.setPosition(3);
    copy.insertText(QStringLiteral("1"), marker);
    const CommandTarget target(window.host.item());
    C::renumberFootnotes(target);
    const std::vector<FootnoteRun> runs = footnoteRuns(*window.text());
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(shown(*window.text()), QStringLiteral("a[1:Note 1]b[2:Note 1]"));
    // The two notes keep the same words but need different uids; otherwise an edit to one could
    // not be told from an edit to the other.
    EXPECT_NE(runs[0].uid, runs[1].uid);
}

// Notes belong to the body: with the caret in a header or a footer the
// footnote commands (Ctrl+Alt+F, Remove Footnote, a click on a number)
// leave the zone, the body and its notes as they were.
TEST(FootnoteCommands, InAHeaderOrFooterTheCommandsDoNothing)
{
    PopoverClosed closeAtEnd;
    for (const bool header : {true, false}) {
        SCOPED_TRACE(header ? "header" : "footer");
        EditorWindow window(notesText(QStringLiteral("a^b")));
        ZoneItem* zone = window.editZone(header);
        ASSERT_TRUE(zone);
        // A marker pasted into the zone is there to remove or click.
        QTextCursor typing(zone->document());
        typing.insertText(QStringLiteral("Title"));
        // The format comes from the body's marker at position 1. The zone then reads "Title1" with
        // the marker at 5, which is the position the edit command is given below.
        typing.insertText(QStringLiteral("1"), formatAt(window.text(), 1));
        zone->setTextCursor(typing);
        const QString zoneText = shown(*zone->document());
        const qint64 count = window.host.changeCount;

        // The first three name no target and have to find out for themselves that the caret is in
        // a zone, while the edit is handed the zone directly. Both ways must end in nothing being
        // done.
        const std::pair<const char*, std::function<void()>> commands[] = {
            {"insert", [] { C::insertFootnote(); }},
            {"remove", [] { C::removeFootnote(); }},
            {"renumber", [] { C::renumberFootnotes(); }},
            {"edit", [zone] { C::editFootnoteAt(CommandTarget(zone), 5); }},
        };
        for (const auto& [name, command] : commands) {
            SCOPED_TRACE(name);
            command();
            EXPECT_EQ(shown(*zone->document()), zoneText);
            EXPECT_EQ(shown(*window.text()), QStringLiteral("a[1:Note 1]b"));
            EXPECT_EQ(window.host.changeCount, count);
            EXPECT_EQ(FootnotePopoverController::shared().popup(), nullptr);
            // A failed EXPECT does not end the loop, so closing here keeps a popup opened by one
            // command from failing the check of the next.
            FootnotePopoverController::shared().close();
        }
    }
}

} // namespace
} // namespace tarno::test
