// The editor host driven as a user drives it: key, mouse and input-method
// events on the offscreen view, and the window's side of the bindings.

#include "EditorHostSupport.h"

#include "Document/TarnoDocument.h"
#include "Document/Text/CanonicalText.h"
#include "Editor/SpellingOverlay.h"

#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using test::EditorHost;
using test::textOf;

// Reads a document's characters through CanonicalText and drops all formatting, so two documents
// that differ only in bold compare equal here. Tests that care about formatting look at the
// cursor's formats instead.
QString plain(const QTextDocument& document)
{
    return CanonicalText(document).text();
}

TEST(RichTextEditorTest, TypingRaisesTheCountAndHandsTheDocumentTheStorageItself)
{
    EditorHost host(textOf(QStringLiteral("Hello")));
    host.make();
    host.setCursor(5);

    // The two letters arrive as two separate key presses, so each is an edit of its own with its
    // own sync.
    QTest::keyClicks(host.view.get(), QStringLiteral("ab"));

    EXPECT_EQ(plain(*host.storage()), QStringLiteral("Helloab"));
    EXPECT_EQ(host.changeCount, 2);
    // The middle value "Helloa" shows that the callback ran between the keys, and not once after
    // both.
    EXPECT_EQ(host.texts, (QStringList{QStringLiteral("Helloa"), QStringLiteral("Helloab")}));
    // Identical, not equal: the document holds the editor's own text.
    EXPECT_EQ(host.documentText.get(), host.storage());
}

TEST(RichTextEditorTest, AnOpenedTextIsEditedInPlaceWithoutItsBuildHistory)
{
    // A reader's text arrives with the steps that built it still undoable.
    auto opened = test::textOf(QStringLiteral("Opened"));
    // A new cursor stands at position 0, so the words go in front and the text becomes "Built
    // Opened". The insertion also leaves an undo step, which the assertion below confirms; without
    // one the Undo check further down would prove nothing.
    QTextCursor(opened.get()).insertText(QStringLiteral("Built "));
    ASSERT_TRUE(opened->isUndoAvailable());
    EditorHost host(opened);
    host.make();

    // Compares addresses: making the view adopts the opened document itself and does not copy it.
    EXPECT_EQ(host.storage(), opened.get());
    EXPECT_FALSE(opened->isModified());
    // The first Undo cannot take the opened text away.
    host.setCursor(0);
    // With the build history gone, Ctrl+Z finds nothing to take back, so the text stays whole and
    // no change is counted.
    QTest::keyClick(host.view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(plain(*opened), QStringLiteral("Built Opened"));
    EXPECT_EQ(host.changeCount, 0);
}

TEST(RichTextEditorTest, EveryKindOfEditRunsTheBodySteps)
{
    EditorHost host(textOf(QStringLiteral("one")));
    int keystrokes = 0;
    RichTextEditor editor = host.value();
    // The callback is set on the editor value before the host makes the view from it. It captures
    // the counter by reference, so the counter has to outlive the host's use of the editor.
    editor.onKeystroke = [&] { ++keystrokes; };
    host.make(editor);

    // A command's edit block is one edit, one sync.
    QTextCursor cursor(host.storage());
    // The edit block joins the two insertions into one change and one undo step. Without it each
    // insertion would be reported by itself, and the single undo below would take back only "
    // three".
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" two"));
    cursor.insertText(QStringLiteral(" three"));
    cursor.endEditBlock();
    EXPECT_EQ(host.changeCount, 1);
    EXPECT_EQ(host.texts.last(), QStringLiteral("one two three"));

    // Undo reaches the document too, and the sync itself adds no undo step.
    host.storage()->undo();
    EXPECT_EQ(host.changeCount, 2);
    EXPECT_EQ(host.texts.last(), QStringLiteral("one"));
    // The block was the only undo step and has just been undone. A sync that wrote to the
    // document's formats or text would have left a further step here.
    EXPECT_FALSE(host.storage()->isUndoAvailable());
    // No key was pressed in this test: the callback ran once for the command's block and once for
    // its undo.
    EXPECT_EQ(keystrokes, 2);
}

TEST(RichTextEditorTest, AZoneEditRunsOnlyItsOwnCallback)
{
    EditorHost host(textOf(QStringLiteral("Body")));
    host.make();
    auto* header = new QGraphicsTextItem;
    auto* footer = new QGraphicsTextItem;
    // The scene takes ownership of an item added to it, so the two items made with a bare new need
    // no delete here.
    host.view->scene()->addItem(header);
    host.view->scene()->addItem(footer);
    host.coordinator()->addZoneEditor(header, HeaderFooterZone::header);
    host.coordinator()->addZoneEditor(footer, HeaderFooterZone::evenFooter);

    // Each zone gets a single insertion into an empty document, so exactly one entry per zone is
    // expected, in the order of the edits.
    QTextCursor(header->document()).insertText(QStringLiteral("Title"));
    QTextCursor(footer->document()).insertText(QStringLiteral("Page"));

    ASSERT_EQ(host.zoneChanges.size(), 2);
    EXPECT_EQ(host.zoneChanges[0].zone, HeaderFooterZone::header);
    EXPECT_EQ(host.zoneChanges[0].text, QStringLiteral("Title"));
    EXPECT_EQ(host.zoneChanges[1].zone, HeaderFooterZone::evenFooter);
    EXPECT_EQ(host.zoneChanges[1].text, QStringLiteral("Page"));
    // The change count covers zone edits as well as body edits, while the list of body texts stays
    // empty because the body callback did not run.
    EXPECT_EQ(host.changeCount, 2);
    EXPECT_TRUE(host.texts.isEmpty());
}

// The parameter is the zoom factor given to the editor before its view is made.
class ZoomClickTest : public ::testing::TestWithParam<qreal>
{
};

TEST_P(ZoomClickTest, AClickLandsOnTheClickedCharacter)
{
    EditorHost host(textOf(QStringLiteral("MMMMMWWWWW iiiii MMMMM"), 24));
    RichTextEditor editor = host.value();
    editor.zoom = GetParam();
    host.make(editor);

    // The targets fall on wide and narrow letters along the line: 3 is an M, 7 a W, 12 an i and 19
    // an M again. An error in scaling grows with the distance from the line's start, so a late
    // target shows what an early one might hide.
    for (const int target : {3, 7, 12, 19}) {
        SCOPED_TRACE(target);
        const QRectF left = host.layout()->caretRect(target);
        // The caret one position further on marks the character's right edge, so the difference
        // between the two rectangles is the character's width in scene units.
        const QRectF right = host.layout()->caretRect(target + 1);
        // A quarter into the character, which is nearer its left edge.
        const QPointF scenePoint(left.left() + (right.left() - left.left()) / 4, left.center().y());
        // Scrolling has to come before mapFromScene, whose result depends on the scroll position.
        // It also brings the point into the viewport, where at double zoom it might not be.
        host.view->centerOn(scenePoint);
        QTest::mouseClick(host.view->viewport(), Qt::LeftButton, {}, host.view->mapFromScene(scenePoint));
        EXPECT_EQ(host.item()->textCursor().position(), target);
    }
    // Clicks move the caret and must not count as edits.
    EXPECT_EQ(host.changeCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Zooms, ZoomClickTest, ::testing::Values(2.0, 0.5));

TEST(RichTextEditorTest, DownAndPageDownCrossFromPageOneToPageTwo)
{
    // Each key gets a fresh document and host, so that the second starts from page 1 and not from
    // where the first left the caret.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_PageDown}) {
        SCOPED_TRACE(key);
        auto text = std::shared_ptr<QTextDocument>(test::makeDocument().release());
        test::appendProse(*text, 40);
        text->clearUndoRedoStacks();
        EditorHost host(text);
        host.make();
        // A third page means there is still text below page 2, so landing on page 2 cannot be the
        // caret merely stopping at the end of the document.
        ASSERT_GE(host.layout()->pageCount(), 3);
        // On the last line of page 1.
        const int lastOnPageOne = host.layout()->pageStartPosition(1) - 2;
        // Pages are counted from 0, so pageStartPosition(1) is where page 2 begins. Two positions
        // before it should still be on page 1, and this check confirms it before the key is sent.
        ASSERT_EQ(host.layout()->pageOfPosition(lastOnPageOne), 0);
        host.setCursor(lastOnPageOne);

        QTest::keyClick(host.view.get(), key);

        EXPECT_EQ(host.layout()->pageOfPosition(host.item()->textCursor().position()), 1);
        EXPECT_EQ(host.changeCount, 0);
    }
}

TEST(RichTextEditorTest, AnInputMethodCommitIsOneCharacterAndOneUndoStep)
{
    EditorHost host(textOf(QStringLiteral("caf")));
    host.make();
    host.setCursor(3);

    // Preedit text is the provisional letter of an unfinished composition. It is shown at the
    // caret but is not part of the document's content, so it must leave neither an "e" nor an undo
    // step behind.
    QInputMethodEvent preedit(QStringLiteral("e"), {});
    QCoreApplication::sendEvent(host.view.get(), &preedit);
    // An event made without arguments has an empty preedit, so this one ends the composition as
    // well as committing the accented letter.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u00E9"));
    QCoreApplication::sendEvent(host.view.get(), &commit);

    EXPECT_EQ(plain(*host.storage()), QStringLiteral("caf\u00E9"));
    // characterCount includes the closing paragraph separator: four letters and the separator make
    // 5. An "e" followed by a combining accent would give 6.
    EXPECT_EQ(host.storage()->characterCount(), 5);
    EXPECT_EQ(host.texts.last(), QStringLiteral("caf\u00E9"));

    QTest::keyClick(host.view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(plain(*host.storage()), QStringLiteral("caf"));
    EXPECT_FALSE(host.storage()->isUndoAvailable());
}

TEST(RichTextEditorTest, ANewEmptyDocumentTypesInThePreferenceDefaults)
{
    // The null text stands for a document that has no body yet; the typed text must then take its
    // formats from these preferences.
    EditorHost host(nullptr, {{QStringLiteral("defaultFontName"), QStringLiteral("Liberation Sans")},
                              {QStringLiteral("defaultFontSize"), 20.0},
                              {QStringLiteral("defaultLineSpacing"), 2.0},
                              {QStringLiteral("defaultParagraphSpacing"), 12.0}});
    host.make();

    QTest::keyClicks(host.view.get(), QStringLiteral("Hi"));

    // A cursor without a selection reports the format of the character before it, here the typed
    // "i".
    const QTextCharFormat format = host.item()->textCursor().charFormat();
    EXPECT_EQ(format.fontFamilies().toStringList().value(0), QStringLiteral("Liberation Sans"));
    EXPECT_DOUBLE_EQ(format.fontPointSize(), 20);
    const QTextBlockFormat block = host.storage()->begin().blockFormat();
    // The line spacing of 2.0 arrives in the block format as 200, a hundred times the preference.
    // The paragraph spacing of 12 is carried over unscaled as the bottom margin.
    EXPECT_DOUBLE_EQ(block.lineHeight(), 200);
    EXPECT_DOUBLE_EQ(block.bottomMargin(), 12);
    // The bound text was null at the start, so the first keystroke must have handed the document a
    // text to hold.
    EXPECT_EQ(plain(*host.documentText), QStringLiteral("Hi"));
}

TEST(RichTextEditorTest, TheBoundTextIsLoadedOnlyWhenItsCharactersAreNew)
{
    EditorHost host(textOf(QStringLiteral("Hello")));
    host.make();
    RichTextEditor editor = host.value();

    // The same characters in bold: formatting alone is never loaded.
    auto bold = textOf(QStringLiteral("Hello"));
    QTextCursor select(bold.get());
    select.select(QTextCursor::Document);
    QTextCharFormat heavy;
    heavy.setFontWeight(QFont::Bold);
    select.mergeCharFormat(heavy);
    host.documentText = bold;
    // Calls updateView directly, which is how a changed binding reaches a view that already
    // exists.
    editor.updateView(host.view.get());
    QTextCursor probe(host.storage());
    // Position 1 makes the cursor report the format of the "H" before it.
    probe.setPosition(1);
    EXPECT_NE(probe.charFormat().fontWeight(), QFont::Bold);

    // An empty text never empties the editor.
    host.documentText = textOf(QString());
    editor.updateView(host.view.get());
    EXPECT_EQ(plain(*host.storage()), QStringLiteral("Hello"));
    host.documentText = nullptr;
    editor.updateView(host.view.get());
    EXPECT_EQ(plain(*host.storage()), QStringLiteral("Hello"));

    // New characters from elsewhere replace the text in the same storage,
    // without an edit: no count, no callback, no undo step.
    QTextDocument* const storage = host.storage();
    host.documentText = textOf(QStringLiteral("Other words"));
    editor.updateView(host.view.get());
    EXPECT_EQ(host.storage(), storage);
    EXPECT_EQ(plain(*storage), QStringLiteral("Other words"));
    // A load from outside also updates the last pushed string, so it again matches what the editor
    // shows.
    EXPECT_EQ(host.coordinator()->lastPushedString(), QStringLiteral("Other words"));
    EXPECT_EQ(host.changeCount, 0);
    EXPECT_TRUE(host.texts.isEmpty());
    EXPECT_FALSE(storage->isUndoAvailable());

    // Once the document holds the storage, nothing is ever reloaded.
    host.setCursor(0);
    QTest::keyClicks(host.view.get(), QStringLiteral("X"));
    // Typing has put the editor's own storage in the binding. The update below then compares the
    // storage with itself and must leave the "X" in place.
    ASSERT_EQ(host.documentText.get(), storage);
    editor.updateView(host.view.get());
    EXPECT_EQ(plain(*storage), QStringLiteral("XOther words"));
}

TEST(RichTextEditorTest, UpdatesIgnoreTinyChangesAndApplyRealOnes)
{
    EditorHost host(textOf(QStringLiteral("Text")));
    host.make();
    RichTextEditor editor = host.value();

    // The margin is off by 0.05 points and the zoom by 0.0005, both too little to be applied. The
    // steps of 0.2 and 0.25 further down are large enough.
    editor.marginTop = 72.05;
    editor.zoom = 1.0005;
    editor.updateView(host.view.get());
    EXPECT_DOUBLE_EQ(host.view->pageGeometry().marginTop, 72);
    EXPECT_DOUBLE_EQ(host.view->zoom(), 1.0);

    editor.marginTop = 72.2;
    editor.zoom = 1.25;
    // While the user types the vertical scroll bar is kept off; the last update of this test
    // clears the flag and the bar returns to being shown as needed.
    editor.isTyping = true;
    editor.showLayoutGuides = true;
    editor.watermarkText = QStringLiteral("DRAFT");
    editor.updateView(host.view.get());
    EXPECT_DOUBLE_EQ(host.view->pageGeometry().marginTop, 72.2);
    EXPECT_DOUBLE_EQ(host.view->zoom(), 1.25);
    EXPECT_EQ(host.view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(host.view->decorations().showLayoutGuides);
    EXPECT_EQ(host.view->decorations().watermarkText, QStringLiteral("DRAFT"));

    // A page without room for text is refused; the pages keep their paper.
    editor.marginTop = 500;
    editor.marginBottom = 500;
    // Changed together with the impossible margins, to show that refusing the geometry does not
    // stop the rest of the same update from being applied.
    editor.isTyping = false;
    editor.updateView(host.view.get());
    EXPECT_DOUBLE_EQ(host.view->pageGeometry().marginTop, 72.2);
    EXPECT_EQ(host.view->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(host.changeCount, 0);
}

TEST(RichTextEditorTest, AStoredHeaderIsShownWhateverTheWindowAsks)
{
    EditorHost host(textOf(QStringLiteral("Body")));
    RichTextEditor editor = host.value();
    // The stored header text outweighs this flag when the view is made. The footer has no stored
    // text, so it stays hidden.
    editor.showHeader = false;
    editor.headerAttributedText = textOf(QStringLiteral("Letterhead"));
    host.make(editor);
    EXPECT_TRUE(host.view->decorations().showHeader);
    EXPECT_FALSE(host.view->decorations().showFooter);
    ASSERT_TRUE(host.coordinator()->zoneText(HeaderFooterZone::header));
    EXPECT_EQ(plain(*host.coordinator()->zoneText(HeaderFooterZone::header)), QStringLiteral("Letterhead"));

    // The window may still switch it off.
    editor.updateView(host.view.get());
    // Asking for false again changes nothing, because the request is the same as before. Only a
    // change from true to false hides the header, which is why the flag goes through true first.
    EXPECT_TRUE(host.view->decorations().showHeader);
    editor.showHeader = true;
    editor.updateView(host.view.get());
    editor.showHeader = false;
    editor.updateView(host.view.get());
    EXPECT_FALSE(host.view->decorations().showHeader);
}

TEST(RichTextEditorTest, SpellingIsDrawnOverTheTextWithoutEditingIt)
{
    EditorHost host(textOf(QStringLiteral("We recieve teh letters.")));
    host.make();
    host.view->viewport()->repaint();

    SpellingOverlay* overlay = host.coordinator()->spellingOverlay();
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->isVisible());
    const auto ranges = overlay->misspellings(host.storage()->begin());
    // Each pair is a start and a length within the paragraph. "We " takes positions 0 to 2, so
    // "recieve" starts at 3 with 7 letters, and "teh" follows at 11 with 3.
    EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{3, 7}, {11, 3}}));
    EXPECT_EQ(host.changeCount, 0);
    // Marks kept as character formats would show up as an undo step or a modified flag, so both
    // must stay clear.
    EXPECT_FALSE(host.storage()->isUndoAvailable());
    EXPECT_FALSE(host.storage()->isModified());

    // The preference reaches the open editor at its next update.
    host.prefs->setValue(QStringLiteral("spellCheckEnabled"), false);
    host.prefs->setValue(QStringLiteral("grammarCheckEnabled"), true);
    // Writing the preferences alone leaves the overlay as it was; it goes when updateView runs.
    EXPECT_TRUE(overlay->isVisible());
    host.value().updateView(host.view.get());
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(host.coordinator()->textChecking().continuousSpellChecking);
    EXPECT_TRUE(host.coordinator()->textChecking().grammarChecking);
}

} // namespace
} // namespace tarno

namespace tarno {
namespace {

// Whether the view's pixels hold any of the spelling underline's red.
bool showsSpellingRed(PagedDocumentView& view)
{
    const QImage image = view.viewport()->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Black, grey and white have equal channels, so text and paper give a difference of 0.
            // A blended edge still counts while it is red enough: (255, 200, 200) differs by 55
            // and passes, (255, 210, 210) by 45 and does not.
            if (c.red() - c.green() > 50 && c.red() - c.blue() > 50)
                return true;
        }
    }
    return false;
}

TEST(RichTextEditorTest, SpellingUnderlinesShowAtEveryZoom)
{
    EditorHost host(textOf(QStringLiteral("We recieve teh letters.")));
    host.make();
    // The page shows at once; the underlines follow once the dictionary has loaded.
    host.view->centerOn(QPointF(90, 80));
    // Runs the event loop until the red appears or the wait times out. It is an assertion because
    // the zoom loop below grabs the view without waiting and relies on the dictionary being there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsSpellingRed(*host.view); }));
    for (const qreal zoom : {0.5, 1.0, 2.0, 4.0}) {
        SCOPED_TRACE(zoom);
        host.view->setZoom(zoom);
        // Both bars go back to 0 before centring, so each zoom starts from the same place.
        // Centring near the page's top left corner keeps the line in view at 4.0, where only a
        // small part of the page fits.
        host.view->horizontalScrollBar()->setValue(0);
        host.view->verticalScrollBar()->setValue(0);
        host.view->centerOn(QPointF(90, 80));
        EXPECT_TRUE(showsSpellingRed(*host.view));
    }
}

// How many of the view's pixels inside the first page are darker than mid-grey.
int darkPixelsOnFirstPage(PagedDocumentView& view)
{
    const QImage image = view.viewport()->grab().toImage();
    // Counting is limited to the page because the window around it may be dark itself. The
    // intersection with the image keeps pixelColor from being asked for points outside it when the
    // page is partly scrolled away.
    const QRect page = view.mapFromScene(view.pageRect(0)).boundingRect().intersected(image.rect());
    int dark = 0;
    for (int y = page.top(); y <= page.bottom(); ++y) {
        for (int x = page.left(); x <= page.right(); ++x) {
            if (image.pixelColor(x, y).lightness() < 100)
                ++dark;
        }
    }
    return dark;
}

TEST(RichTextEditorTest, TextWithoutAColourIsDarkOnThePageInADarkAppearance)
{
    test::ensureApp();
    // The palette belongs to the whole application, so it is saved here and put back at the end;
    // otherwise later tests would run in the dark colours.
    const QPalette before = QGuiApplication::palette();
    QPalette dark = before;
    // Qt draws text that has no colour of its own in the palette's text colour, so white here
    // would make the words vanish on white paper unless the editor chooses a dark one.
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    QGuiApplication::setPalette(dark);
    {
        // The inner scope destroys the host while the dark palette is still set, before the old
        // one is restored.
        EditorHost host(textOf(QStringLiteral("Readable words on white paper"), 28));
        host.make();
        host.view->horizontalScrollBar()->setValue(0);
        host.view->verticalScrollBar()->setValue(0);
        EXPECT_GT(darkPixelsOnFirstPage(*host.view), 200);
    }
    QGuiApplication::setPalette(before);
}

TEST(RichTextEditorTest, NoHorizontalScrollBarWhilePagesFitTheWidth)
{
    QString text;
    // The sentence has 41 characters with its space, so 400 of them give 16,400 characters, enough
    // for more than one page.
    for (int k = 0; k < 400; ++k)
        text += QStringLiteral("Several words that fill lines and pages. ");
    EditorHost host(textOf(text));
    host.make();
    ASSERT_GT(host.view->pageCount(), 1);
    // Several pages need the vertical bar, which takes some of the viewport's width. That loss
    // must not be enough to bring up the horizontal bar.
    EXPECT_FALSE(host.view->horizontalScrollBar()->isVisible());

    host.view->setZoom(2.0); // 612 points at 200% no longer fit 900 pixels
    EditorHost::turns(2);
    EXPECT_TRUE(host.view->horizontalScrollBar()->isVisible());
}

TEST(RichTextEditorTest, AnOpenedPictureTakesItsHeightFromTheFirstLayout)
{
    test::ensureApp();
    std::vector<Paragraph> paragraphs(3);
    paragraphs[0].runs.emplace_back(TextRun{"Before", {}});
    // The three bytes are not a picture that can be decoded, so the height can only come from the
    // 200 by 100 size stated with the run.
    paragraphs[1].runs.emplace_back(ImageRun::withData(Bytes{1, 2, 3}, 200, 100));
    paragraphs[2].runs.emplace_back(TextRun{"After", {}});
    std::shared_ptr<QTextDocument> text =
        TarnoDocument::attributedString(RichDocument::fromParagraphs(std::move(paragraphs)));
    EditorHost host(text);
    host.make();

    const QTextBlock picture = host.storage()->begin().next();
    // Guards the lineAt(0) below, and expects the picture to stand on a single line.
    ASSERT_TRUE(picture.layout() && picture.layout()->lineCount() == 1);
    const QTextLine line = picture.layout()->lineAt(0);
    EXPECT_GE(line.ascent() + line.descent(), 100);
    const QTextLine after = picture.next().layout()->lineAt(0);
    // The lines of different paragraphs can be compared because the layout places them in one
    // shared coordinate system. The text after the picture must start at least the picture's
    // height below it.
    EXPECT_GE(after.y() - line.y(), 100);
}

} // namespace
} // namespace tarno
