// Header and footer bands on the pages: which zone a page shows, the click
// that opens a zone's editor over its band, and what an edit there reaches.

#include "EditorHostSupport.h"
#include "EditorTestSupport.h"

#include "Document/DocumentRoundtrip.h"
#include "Document/Text/CanonicalText.h"
#include "Document/Text/NoteMarks.h"
#include "Document/Text/SectionBreaks.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextColors.h"
#include "Editor/EditorFragment.h"
#include "Editor/HeaderFooterBand.h"
#include "Editor/ZoneItem.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGraphicsScene>
#include <QGraphicsSceneDragDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace tarno {
namespace {

using test::EditorHost;
using test::textOf;

// The text of a document as CanonicalText gives it, the form in which these tests compare what a
// zone or the page holds.
QString plain(const QTextDocument& document)
{
    return CanonicalText(document).text();
}

// Four pages, one word each.
std::shared_ptr<QTextDocument> fourPages()
{
    // Form feed is the page break, so three of them between four words make four pages, indexed 0
    // to 3 in the tests. A break takes one character of the text: "two" starts at position 4.
    const QChar pageBreak(0x0C);
    return textOf(QStringLiteral("one") + pageBreak + QStringLiteral("two") + pageBreak +
                  QStringLiteral("three") + pageBreak + QStringLiteral("four"));
}

// Clicks with real mouse events on the viewport, so the view itself decides whether the point hits
// a band, the page or neither.
void clickAt(EditorHost& host, const QPointF& scenePoint)
{
    // Scrolls before mapping: mapFromScene depends on the scroll position, and a point outside the
    // visible part would give a click beyond the viewport. Swapping the two steps would send the
    // click to the wrong place.
    host.view->centerOn(scenePoint);
    QTest::mouseClick(host.view->viewport(), Qt::LeftButton, {}, host.view->mapFromScene(scenePoint));
}

// A point inside the header band of a page, clear of its edges.
QPointF inHeader(const EditorHost& host, int page)
{
    // The trailing underscore keeps the rectangle apart from the page index. Heights here are
    // scene points: a band starts 4 below the page's edge, so 20 lies inside a header 50 high.
    const QRectF page_ = host.view->pageRect(page);
    return {page_.center().x(), page_.top() + 20};
}

// The mirror of inHeader: 20 points above the page's lower edge, at its middle.
QPointF inFooter(const EditorHost& host, int page)
{
    const QRectF page_ = host.view->pageRect(page);
    return {page_.center().x(), page_.bottom() - 20};
}

// Makes the host's view with the header shown and opens page 1's header
// editor with a click.
ZoneItem* clickIntoFirstHeader(EditorHost& host)
{
    // The settings are changed on a local value and reach the view through make, so they have to
    // be complete before that call.
    RichTextEditor editor = host.value();
    editor.showHeader = true;
    host.make(editor);
    clickAt(host, inHeader(host, 0));
    // Null when the click opened no zone; callers assert on it before they use the item.
    return host.view->activeZoneItem();
}

// One combination of the two header switches, the page clicked (counted from 0) and the header
// zone that has to open there. The footer zone expected is derived from the header's.
struct OpenCase
{
    bool differentFirstPage;
    bool oddEvenHeaders;
    int page;
    HeaderFooterZone expected;
};

TEST(HeaderFooterZones, AClickInABandOpensTheZoneOfThatPage)
{
    using Z = HeaderFooterZone;
    // With both switches on, the first page's zone wins on page 0. Otherwise parity follows the
    // page number, not the index: index 1 is page 2 and shows the even header, index 2 is page 3
    // and shows the default one.
    const OpenCase cases[] = {
        {true, false, 0, Z::firstPageHeader}, {true, false, 1, Z::header},
        {false, true, 1, Z::evenHeader},      {false, true, 2, Z::header},
        {true, true, 0, Z::firstPageHeader},  {true, true, 2, Z::header},
        {true, true, 3, Z::evenHeader},       {false, false, 1, Z::header},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.differentFirstPage << c.oddEvenHeaders << " page " << c.page);
        EditorHost host(fourPages());
        RichTextEditor editor = host.value();
        editor.showHeader = true;
        editor.showFooter = true;
        editor.differentFirstPage = c.differentFirstPage;
        editor.oddEvenHeaders = c.oddEvenHeaders;
        host.make(editor);
        // The cases click on pages up to index 3, so the layout must have given all four before
        // any band is asked for.
        ASSERT_EQ(host.view->pageCount(), 4);

        clickAt(host, inHeader(host, c.page));
        ZoneItem* active = host.view->activeZoneItem();
        ASSERT_TRUE(active);
        EXPECT_EQ(active->zone(), c.expected);
        EXPECT_TRUE(active->hasFocus());
        // The decorations note which page's band is being edited, by index, with -1 for none. The
        // header and the footer have a value each.
        EXPECT_EQ(host.view->decorations().editingHeaderOnPage, c.page);
        // The editor has to lie exactly over the band it replaces, or the text would jump when the
        // click opens it.
        EXPECT_EQ(active->pos(), host.view->headerRect(c.page).topLeft());

        // The footer rule is the same over the footer zones.
        clickAt(host, inFooter(host, c.page));
        // The footer is clicked while the header's editor is still open: the one click must end
        // the first and open the second, so the header's page goes back to -1.
        ASSERT_TRUE(host.view->activeZoneItem());
        // Relies on the order of the zone indices, where a header zone is followed directly by the
        // footer zone of the same kind. Reordering them breaks this line.
        EXPECT_EQ(zoneIndex(host.view->activeZoneItem()->zone()), zoneIndex(c.expected) + 1);
        EXPECT_EQ(host.view->decorations().editingHeaderOnPage, -1);
        EXPECT_EQ(host.view->decorations().editingFooterOnPage, c.page);
    }
}

// Uses a header height of 50 and then of 2 to show both sides of the 4-point inset from the page's
// edge.
TEST(HeaderFooterZones, BandsAreInsetOnScreenAndTooShortBandsDoNotExist)
{
    EditorHost host(fourPages());
    RichTextEditor editor = host.value();
    editor.showHeader = true;
    editor.showFooter = true;
    editor.headerHeight = 50;
    host.make(editor);
    const QRectF page = host.view->pageRect(1);
    const QRectF header = host.view->headerRect(1);
    // The band runs from 4 points below the page's edge down to the header height: 50 - 4 = 46.
    // Its sides lie 72 points in from the page's, which leaves 468 of a page 612 wide.
    EXPECT_EQ(header, QRectF(page.left() + 72, page.top() + 4, 468, 46));
    EXPECT_EQ(host.view->footerRect(1).bottom(), page.bottom() - 4);

    // 2 points below the page's top edge is above the band: editing ends.
    clickAt(host, inHeader(host, 1));
    ASSERT_TRUE(host.view->activeZoneItem());
    clickAt(host, QPointF(page.center().x(), page.top() + 2));
    EXPECT_FALSE(host.view->activeZoneItem());
    EXPECT_EQ(host.view->decorations().editingHeaderOnPage, -1);

    // A header of 2 points has no band: nothing to draw, hit or edit.
    editor.headerHeight = 2;
    // updateView brings the changed settings to the view that already exists; make is not called
    // again, so the same view has to drop its bands.
    editor.updateView(host.view.get());
    EXPECT_TRUE(host.view->headerRect(1).isEmpty());
    // A height of 2 is less than the 4-point inset, so no room is left. Opening the editor from
    // code must be refused as well as by a click, and the return value says so.
    EXPECT_FALSE(host.view->activateHeaderEditing(1));
    clickAt(host, QPointF(page.center().x(), page.top() + 3));
    EXPECT_FALSE(host.view->activeZoneItem());
}

TEST(HeaderFooterZones, ASwitchedOffBandNeverOpensAndSwitchingOffEndsEditing)
{
    EditorHost host(fourPages());
    RichTextEditor editor = host.value();
    editor.showHeader = false;
    editor.showFooter = true;
    host.make(editor);
    // The point still lies where a header would be, but with the header off it is only page
    // margin.
    clickAt(host, inHeader(host, 0));
    EXPECT_FALSE(host.view->activeZoneItem());

    clickAt(host, inFooter(host, 2));
    ASSERT_TRUE(host.view->activeZoneItem());
    // The footer is switched off while its editor is open on page 2. Left open, the editor would
    // go on taking keys for a band that is no longer shown.
    editor.showFooter = false;
    editor.updateView(host.view.get());
    EXPECT_FALSE(host.view->activeZoneItem());
    EXPECT_EQ(host.view->decorations().editingFooterOnPage, -1);
    // The body has the keyboard again.
    EXPECT_TRUE(host.item()->hasFocus());
}

// Follows typed keys from the editor in place to the stored zone text and the change reports, and
// checks that the default header and the body hear nothing of them.
TEST(HeaderFooterZones, TypingInTheEvenZoneChangesThatZoneOnly)
{
    EditorHost host(fourPages());
    RichTextEditor editor = host.value();
    editor.showHeader = true;
    editor.oddEvenHeaders = true;
    editor.headerAttributedText = textOf(QStringLiteral("Default"));
    host.make(editor);

    // Page index 1 is the second page, so with odd and even headers its band belongs to the even
    // zone, which starts out empty.
    clickAt(host, inHeader(host, 1));
    ZoneItem* even = host.view->activeZoneItem();
    ASSERT_TRUE(even);
    ASSERT_EQ(even->zone(), HeaderFooterZone::evenHeader);
    QTest::keyClicks(host.view.get(), QStringLiteral("Ev"));

    // One report comes for each key, so "Ev" gives two, and the last carries the zone's whole
    // text, not just the letter added.
    ASSERT_EQ(host.zoneChanges.size(), 2);
    EXPECT_EQ(host.zoneChanges.last().zone, HeaderFooterZone::evenHeader);
    EXPECT_EQ(host.zoneChanges.last().text, QStringLiteral("Ev"));
    EXPECT_EQ(host.changeCount, 2);
    EXPECT_EQ(plain(*host.coordinator()->zoneText(HeaderFooterZone::evenHeader)), QStringLiteral("Ev"));
    EXPECT_EQ(plain(*host.coordinator()->zoneText(HeaderFooterZone::header)), QStringLiteral("Default"));
    EXPECT_TRUE(host.texts.isEmpty()); // no body edit
    // Undo takes the typing away, and nothing the placing did.
    even->document()->undo();
    // Both letters go with a single undo. That no further step is left shows that setting up the
    // editor, its tab stops included, is not in the undo history.
    EXPECT_EQ(plain(*even->document()), QString());
    EXPECT_FALSE(even->document()->isUndoAvailable());
}

// A later section's first page shows the first-page zones only when its
// own settings say so. Typing into the first page's header leaves the
// section a plain break started with the running header and footer, and a
// click on its bands opens those; a section that asks for a first page of
// its own shows the first page's zones there.
TEST(HeaderFooterZones, ALaterSectionsFirstPageKeepsItsOwnZonesWhileTheFirstPageIsTyped)
{
    // Three sections of one page each. The first break carries no settings of its own, so the
    // section it starts keeps the running zones.
    std::shared_ptr<QTextDocument> text =
        textOf(QStringLiteral("one") + sectionBreakChar + QStringLiteral("two"));
    QTextCursor cursor(text.get());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat asking = cursor.charFormat();
    DocumentSection ownFirstPage;
    ownFirstPage.differentFirstPage = true;
    // The settings sit on the break's own character and govern the section that follows it: the
    // second break makes "three" ask for a first page of its own.
    setSection(asking, ownFirstPage);
    cursor.insertText(QString(sectionBreakChar), asking);
    QTextCharFormat plainText = asking;
    // The format was copied from the break, so the section property is taken off again; otherwise
    // the word itself would carry section settings.
    plainText.clearProperty(sectionProperty);
    cursor.insertText(QStringLiteral("three"), plainText);

    EditorHost host(text);
    RichTextEditor editor = host.value();
    editor.showHeader = true;
    editor.showFooter = true;
    editor.differentFirstPage = true;
    editor.headerAttributedText = textOf(QStringLiteral("Running head"));
    editor.footerAttributedText = textOf(QStringLiteral("Running foot"));
    host.make(editor);
    // Both breaks start a new page, so page index and section index agree in the checks below.
    ASSERT_EQ(host.view->pageCount(), 3);

    clickAt(host, inHeader(host, 0));
    ASSERT_TRUE(host.view->activeZoneItem());
    ASSERT_EQ(host.view->activeZoneItem()->zone(), HeaderFooterZone::firstPageHeader);
    // Typed on page 0, but stored in the zone for first pages, which the third section shows too.
    // That is why "Cover" is expected again on the last page of the PDF.
    QTest::keyClicks(host.view.get(), QStringLiteral("Cover"));
    host.view->deactivateZoneEditing();

    EXPECT_EQ(host.view->headerZoneForPage(1), HeaderFooterZone::header);
    EXPECT_EQ(host.view->footerZoneForPage(1), HeaderFooterZone::footer);
    EXPECT_EQ(host.view->headerZoneForPage(2), HeaderFooterZone::firstPageHeader);
    clickAt(host, inFooter(host, 1));
    ASSERT_TRUE(host.view->activeZoneItem());
    EXPECT_EQ(host.view->activeZoneItem()->zone(), HeaderFooterZone::footer);
    host.view->deactivateZoneEditing();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sections.pdf"));
    // The export is checked as well as the view, since the zone chosen for a page has to be the
    // same on paper as on screen.
    ASSERT_TRUE(host.view->exportPdf(path));
    // The dash sends the tool's text to standard output. Without the tool only the PDF's contents
    // go unchecked: the zone and click checks above have run by then.
    const std::optional<QString> printed =
        test::runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!printed)
        GTEST_SKIP() << "poppler-utils is not installed";
    // pdftotext ends a page with a form feed, so splitting there gives one piece for a page and an
    // empty one at the end. Three pages make four pieces, hence at least 3 below.
    const QStringList pages = printed->split(QChar(0x0C));
    ASSERT_GE(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Cover")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Running head")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Running head")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Running foot")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("Cover")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Cover")));
    // Nothing was typed into the first page's footer, so the third page must leave that band empty
    // and not fall back on the running footer.
    EXPECT_FALSE(pages[2].contains(QStringLiteral("Running foot")));
}

// The zone's paste, by key or by its context menu: a picture the HTML names
// on disk is never read, and one Undo takes the whole paste away.
TEST(HeaderFooterZones, PastingIntoAZoneReadsNoPictureFromDisk)
{
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("logo.png"));
    // The file must really exist and be readable: a picture absent from the paste would prove
    // nothing if there were none to load.
    QImage(8, 8, QImage::Format_RGB32).save(picture);
    for (const bool byMenu : {false, true}) {
        SCOPED_TRACE(byMenu ? "menu" : "key");
        EditorHost host(fourPages());
        ZoneItem* zone = clickIntoFirstHeader(host);
        ASSERT_TRUE(zone);

        // The clipboard takes ownership of the data in setMimeData, so it is made with new and not
        // deleted here.
        auto* data = new QMimeData;
        data->setHtml(
            QStringLiteral("<p>Hello<img src=\"%1\"></p>").arg(QUrl::fromLocalFile(picture).toString()));
        QGuiApplication::clipboard()->setMimeData(data);
        if (byMenu) {
            // The zone's centre goes from item to scene to viewport coordinates, because the
            // context menu event is sent to the viewport, as a right click would be.
            const QPoint at = host.view->mapFromScene(zone->mapToScene(zone->boundingRect().center()));
            QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, host.view->viewport()->mapToGlobal(at));
            QApplication::sendEvent(host.view->viewport(), &menuEvent);
            QMenu* menu = nullptr;
            // The view hands out no pointer to its menu, so it is looked for among the program's
            // visible top-level menus.
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* shown = qobject_cast<QMenu*>(widget); shown && shown->isVisible())
                    menu = shown;
            }
            ASSERT_TRUE(menu);
            QAction* paste = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->text() == QStringLiteral("Paste"))
                    paste = action;
            }
            ASSERT_TRUE(paste);
            paste->trigger();
            menu->close();
        } else {
            // The keys go to the view, which passes them to the item with the focus; the click
            // that opened the zone gave it that.
            QTest::keySequence(host.view.get(), QKeySequence::Paste);
        }

        EXPECT_EQ(plain(*zone->document()), QStringLiteral("Hello"));
        // With no different first page asked for, page 0 shows the default header, so the paste
        // has to be stored in that zone.
        EXPECT_EQ(plain(*host.coordinator()->zoneText(HeaderFooterZone::header)), QStringLiteral("Hello"));
        zone->document()->undo();
        EXPECT_EQ(plain(*zone->document()), QString());
    }
}

// Text from the page pasted into a header shows what a save of the header
// writes: a note's number stays as raised digits without its note, a
// commented word without its comment, and a page or section break goes (a
// band has no page to end), whether the clipboard holds the editor's own
// form, its HTML or plain text. An input method's text loses its breaks too.
TEST(HeaderFooterZones, APasteShowsOnlyWhatTheZoneKeeps)
{
    // The body to copy from holds one of each thing a header cannot keep: a note marker, a
    // comment, a page break and a section break.
    auto body = textOf(QString());
    {
        QTextCursor cursor(body.get());
        QTextCharFormat plainFormat;
        plainFormat.setFontPointSize(12);
        cursor.insertText(QStringLiteral("Intro"), plainFormat);
        cursor.insertText(QStringLiteral("1"),
                          footnoteMarkerFormat(plainFormat, 1, QStringLiteral("A note")));
        cursor.insertText(QStringLiteral(" plan") + QChar(0x0C) + QStringLiteral(" end") + QChar(0x1D),
                          plainFormat);
        // "Intro" takes positions 0 to 4, the note's number 5 and the space 6, so 7 to 11 covers
        // exactly "plan".
        markComment(*body, 7, 11, CommentMark{QStringLiteral("Check"), QStringLiteral("c1")});
    }
    // Only the two breaks go. The space before "end" is text and stays, which keeps the words
    // apart.
    const QString kept = QStringLiteral("Intro1 plan end");
    EditorHost source(body);
    source.make();
    // Selects the whole body. characterCount includes the separator Qt keeps after the last
    // paragraph, so one less is the last position a cursor can take.
    source.setCursor(body->characterCount() - 1, 0);
    const std::unique_ptr<QMimeData> copied = EditorFragment::mimeData(source.item()->textCursor());

    struct Case
    {
        const char* name;
        // A function and not ready-made data, since the clipboard owns what it is given: the
        // object is built when its case runs.
        std::function<QMimeData*()> data;
    };
    const Case cases[] = {
        {"fragment",
         [&] {
             // Copies all the formats, the editor's own among them. The two cases below offer a
             // single form each, so that the paste has to take another path.
             auto* data = new QMimeData;
             for (const QString& type : copied->formats())
                 data->setData(type, copied->data(type));
             return data;
         }},
        {"html",
         [&] {
             auto* data = new QMimeData;
             data->setHtml(copied->html());
             return data;
         }},
        {"plain text",
         [&] {
             auto* data = new QMimeData;
             data->setText(copied->text());
             return data;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorHost host(fourPages());
        ZoneItem* zone = clickIntoFirstHeader(host);
        ASSERT_TRUE(zone);
        QGuiApplication::clipboard()->setMimeData(c.data());
        QTest::keySequence(host.view.get(), QKeySequence::Paste);

        const QTextDocument& shownText = *zone->document();
        EXPECT_EQ(shownText.toPlainText(), kept);
        EXPECT_TRUE(footnoteRuns(shownText).empty());
        for (QTextBlock block = shownText.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                // A comment shows in two ways, as a value on the text and as a highlight behind
                // it. Either one left over would show something that the save does not write.
                EXPECT_FALSE(hasValue(format, TextKeys::comment)) << it.fragment().text().toStdString();
                EXPECT_NE(format.background().color(), commentHighlightColor());
            }
        }
        // The number shows raised as the save writes it.
        QTextCursor number(zone->document());
        // A cursor reports the format of the character before it, so position 6 reads the "1" at
        // position 5.
        number.setPosition(6);
        const bool raisedOnScreen =
            number.charFormat().verticalAlignment() == QTextCharFormat::AlignSuperScript;
        const std::vector<DocumentBlock> saved = DocumentRoundtrip::headerFooterBlocks(shownText);
        // The breaks must vanish without splitting the text: it is saved as one paragraph, and the
        // loop below finds nothing but text runs in it.
        ASSERT_EQ(saved.size(), 1u);
        std::string savedText;
        bool raisedInSave = false;
        for (const tarno::Run& run : std::get<Paragraph>(saved.front()).runs) {
            ASSERT_TRUE(std::holds_alternative<TextRun>(run));
            const TextRun& textRun = std::get<TextRun>(run);
            savedText += textRun.text;
            raisedInSave = raisedInSave || (textRun.text == "1" && textRun.style.isSuperscript);
            EXPECT_TRUE(textRun.style.commentIds.empty());
        }
        EXPECT_EQ(QString::fromStdString(savedText), kept);
        // Compares the screen with the save instead of asking for a raised digit, because plain
        // text carries no raising: there both are expected to be unraised.
        EXPECT_EQ(raisedOnScreen, raisedInSave);
    }

    EditorHost host(fourPages());
    ZoneItem* zone = clickIntoFirstHeader(host);
    ASSERT_TRUE(zone);
    QInputMethodEvent typed;
    // A break stands once between letters and once at the end, so both places are checked. The
    // event goes to the view, as input from an input method would.
    typed.setCommitString(QStringLiteral("a") + QChar(0x0C) + QStringLiteral("b") + QChar(0x1D));
    QApplication::sendEvent(host.view.get(), &typed);
    EXPECT_EQ(zone->document()->toPlainText(), QStringLiteral("ab"));
}

// A drop as the view hands it on: `source` is the widget the drag came
// from (the view's viewport for all its items, none from another program).
Qt::DropAction dropOn(QGraphicsItem& item, const QPointF& scenePoint, const QMimeData& data,
                      Qt::DropAction proposed, QWidget* source)
{
    // The event is built by hand, so the place is given twice: in scene coordinates and in the
    // item's own, whichever the item reads.
    QGraphicsSceneDragDropEvent drop(QEvent::GraphicsSceneDrop);
    drop.setScenePos(scenePoint);
    drop.setPos(item.mapFromScene(scenePoint));
    drop.setMimeData(&data);
    drop.setSource(source);
    drop.setPossibleActions(Qt::CopyAction | Qt::MoveAction);
    drop.setProposedAction(proposed);
    // Starts as the proposed action; the item may change it while handling the drop, and what it
    // leaves there is the answer returned.
    drop.setDropAction(proposed);
    item.scene()->sendEvent(&item, &drop);
    // A drop that was not accepted counts as IgnoreAction, whatever action the event still holds.
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// What the editing control drags: the selection as HTML and text.
std::unique_ptr<QMimeData> dragged(const QTextCursor& selection)
{
    auto data = std::make_unique<QMimeData>();
    data->setHtml(QTextDocumentFragment(selection).toHtml());
    data->setText(selection.selectedText());
    return data;
}

// Text dragged within a zone moves there (copies with the copy modifier),
// one Undo taking either back; a drag from elsewhere is pasted, reading no
// picture from disk; and the page, which shares the zone's view, does not
// take a drag from the zone for a move of its own selection.
TEST(HeaderFooterZones, TextDraggedWithinAZoneMovesUnlessCopied)
{
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("logo.png"));
    QImage(8, 8, QImage::Format_RGB32).save(picture);
    struct Case
    {
        const char* name;
        Qt::DropAction proposed;
        bool fromOutside;
        QString zoneAfter;
        Qt::DropAction done;
    };
    // Dragging "ab" to the end of "ab cd" gives " cdab" when moved and "ab cdab" when copied. The
    // outside drag proposes a move but must report a copy, since a source told of a move would
    // delete its own text.
    const Case cases[] = {
        {"move", Qt::MoveAction, false, QStringLiteral(" cdab"), Qt::MoveAction},
        {"copy", Qt::CopyAction, false, QStringLiteral("ab cdab"), Qt::CopyAction},
        {"from outside", Qt::MoveAction, true, QStringLiteral("ab cdxy"), Qt::CopyAction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorHost host(fourPages());
        RichTextEditor editor = host.value();
        editor.showHeader = true;
        editor.headerAttributedText = textOf(QStringLiteral("ab cd"));
        host.make(editor);
        clickAt(host, inHeader(host, 0));
        ZoneItem* zone = host.view->activeZoneItem();
        ASSERT_TRUE(zone);
        QTextDocument* text = zone->document();
        QTextCursor selection(text);
        selection.setPosition(2, QTextCursor::KeepAnchor);
        // The item needs the selection itself, not just the dragged data: a move takes the
        // selected text out of the zone.
        zone->setTextCursor(selection);

        std::unique_ptr<QMimeData> data = dragged(selection);
        if (c.fromOutside) {
            data = std::make_unique<QMimeData>();
            data->setHtml(
                QStringLiteral("<p>xy<img src=\"%1\"></p>").arg(QUrl::fromLocalFile(picture).toString()));
        }
        const QTextLine line = text->begin().layout()->lineAt(0);
        // Position 5 is the end of "ab cd". Half a point to the right of it and halfway down the
        // line, the drop falls after the last letter.
        const QPointF end = zone->mapToScene(line.cursorToX(5) + 0.5, line.y() + line.height() / 2);
        QWidget* source = c.fromOutside ? nullptr : host.view->viewport();
        EXPECT_EQ(dropOn(*zone, end, *data, c.proposed, source), c.done);
        EXPECT_EQ(plain(*text), c.zoneAfter);
        EXPECT_EQ(plain(*host.coordinator()->zoneText(HeaderFooterZone::header)), c.zoneAfter);
        // A move both removes and inserts, and this single undo has to take back the two together.
        text->undo();
        EXPECT_EQ(plain(*text), QStringLiteral("ab cd"));

        // What follows depends on the drag coming from the shared viewport, which an outside drag
        // does not have.
        if (c.fromOutside)
            continue;
        // The same drag let go over the page's first word, its "two"
        // selected: the zone's text arrives, the page's own stays put.
        QTextCursor again(text);
        again.setPosition(2, QTextCursor::KeepAnchor);
        zone->setTextCursor(again);
        QTextDocument* page = host.item()->document();
        const QString pageBefore = plain(*page);
        QTextCursor pageSelection(page);
        // "one" and its page break take positions 0 to 3, so 4 to 7 selects "two".
        pageSelection.setPosition(4);
        pageSelection.setPosition(7, QTextCursor::KeepAnchor);
        host.item()->setTextCursor(pageSelection);
        ASSERT_EQ(pageSelection.selectedText(), QStringLiteral("two"));
        // Just inside the top left corner of the text area, so the drop falls before "one" and the
        // text arrives at the very start of the page.
        const QPointF pageStart = host.layout()->contentRect(0).topLeft() + QPointF(0.5, 5);
        // A copy is expected even where a move was proposed: neither the zone's "ab" nor the
        // page's "two" may be removed.
        EXPECT_EQ(dropOn(*host.item(), pageStart, *dragged(again), c.proposed, host.view->viewport()),
                  Qt::CopyAction);
        EXPECT_EQ(plain(*page), QStringLiteral("ab") + pageBefore);
        EXPECT_EQ(plain(*text), QStringLiteral("ab cd"));
    }
}

TEST(HeaderFooterZones, PlacingAnEditorReplacesOnlyTabStops)
{
    auto header = textOf(QStringLiteral("Right aligned"));
    QTextBlockFormat format;
    format.setAlignment(Qt::AlignRight);
    format.setBottomMargin(6);
    // A left tab at 10 that the placed editor must not keep: it gives way to a centre and a right
    // tab, while alignment and margin stay.
    format.setTabPositions({QTextOption::Tab(10, QTextOption::LeftTab)});
    QTextCursor(header.get()).setBlockFormat(format);
    EditorHost host(fourPages());
    RichTextEditor editor = host.value();
    editor.headerAttributedText = header;
    host.make(editor);
    ASSERT_TRUE(host.view->activateHeaderEditing(0));

    const QTextBlockFormat placed = host.view->activeZoneItem()->document()->begin().blockFormat();
    EXPECT_EQ(placed.alignment(), Qt::AlignRight);
    EXPECT_EQ(placed.bottomMargin(), 6);
    ASSERT_EQ(placed.tabPositions().size(), 2);
    EXPECT_EQ(placed.tabPositions()[0].type, QTextOption::CenterTab);
    EXPECT_EQ(placed.tabPositions()[1].type, QTextOption::RightTab);
    // Changing the tabs on opening is not an edit, so neither the change count nor the zone
    // reports may show one.
    EXPECT_EQ(host.changeCount, 0);
    EXPECT_TRUE(host.zoneChanges.isEmpty());
}

// The editor in place lays a right-tabbed word out as the band draws it:
// on the line of the tab, ending at the band's right edge, opened so or
// typed so; undo and redo keep working as for any typing.
TEST(HeaderFooterZones, TheZoneEditorKeepsARightTabbedWordAtTheEdge)
{
    struct Case
    {
        const char* name;
        QString stored;
        QString typed;
    };
    // The first case types nothing and tests the layout on opening. The others type the end of the
    // right-tabbed word, so the line has to be laid out again with the keys.
    const Case cases[] = {
        {"opened", QStringLiteral("Left\t{page} / {pages}\tRight"), QString()},
        {"typed", QStringLiteral("Left\t{page} / {pages}\tRigh"), QStringLiteral("t")},
        {"typed after an f", QStringLiteral("Left\tMiddle\t"), QStringLiteral("Leaf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorHost host(fourPages());
        RichTextEditor editor = host.value();
        editor.showFooter = true;
        editor.footerAttributedText = textOf(c.stored);
        host.make(editor);
        clickAt(host, inFooter(host, 0));
        ZoneItem* zone = host.view->activeZoneItem();
        ASSERT_TRUE(zone);
        QTextDocument* text = zone->document();
        EXPECT_FALSE(text->isUndoAvailable());
        QTextCursor end(text);
        end.movePosition(QTextCursor::End);
        zone->setTextCursor(end);
        QTest::keyClicks(host.view.get(), c.typed);

        const QTextBlock block = text->begin();
        // The editor shows the tokens as they are stored; page numbers are filled in only where
        // the band is drawn.
        ASSERT_EQ(block.text(), c.stored + c.typed);
        // A word that did not fit after its tab would wrap to a second line, which is the fault to
        // rule out before its end is measured.
        ASSERT_EQ(block.layout()->lineCount(), 1);
        const qreal width = host.view->footerRect(0).width();
        EXPECT_NEAR(block.layout()->lineAt(0).cursorToX(int(block.text().size())), width, 0.5);

        if (!c.typed.isEmpty()) {
            // "Leaf" is four keys but one undo step, and no step is left after it: nothing done to
            // keep the layout right may enter the history.
            text->undo();
            EXPECT_EQ(plain(*text), c.stored);
            EXPECT_FALSE(text->isUndoAvailable());
            text->redo();
            EXPECT_EQ(plain(*text), c.stored + c.typed);
            EXPECT_EQ(text->begin().layout()->lineCount(), 1);
        }
    }
}

TEST(HeaderFooterZones, BandTextSitsAtTheBandsEdgesAndCentreWhateverItsTabs)
{
    test::ensureApp();
    QTextDocument zone;
    HeaderFooterBand::prepareZoneDocument(zone);
    QTextCursor cursor(&zone);
    QTextBlockFormat format;
    // Left tabs at 30 and 60 would put the words near the band's start if they were used; the copy
    // has to set its own in their place.
    format.setTabPositions(
        {QTextOption::Tab(30, QTextOption::LeftTab), QTextOption::Tab(60, QTextOption::LeftTab)});
    cursor.setBlockFormat(format);
    cursor.insertText(QStringLiteral("Left\tMiddle\tRight {page}"));

    constexpr qreal width = 400;
    const auto band = HeaderFooterBand::bandDocument(
        zone, width, PageFields::of(6, 9, 1, QStringLiteral("decimal")), QDateTime());
    const QString text = band->begin().text();
    ASSERT_EQ(text, QStringLiteral("Left\tMiddle\tRight 7"));
    const QTextLayout* layout = band->begin().layout();
    ASSERT_EQ(layout->lineCount(), 1);
    const QTextLine line = layout->lineAt(0);
    const auto x = [&](const QString& piece) { return line.cursorToX(int(text.indexOf(piece))); };
    EXPECT_NEAR(x(QStringLiteral("Left")), 0, 0.5);
    const qreal middleStart = x(QStringLiteral("Middle"));
    // The tab before "Right" comes directly after "Middle", so its position is where that word
    // ends. Halfway between the two ends must be 200 in a band 400 wide.
    const qreal middleEnd = x(QStringLiteral("\tRight"));
    EXPECT_NEAR((middleStart + middleEnd) / 2, width / 2, 0.5);
    EXPECT_NEAR(line.cursorToX(int(text.size())), width, 0.5);
    // The zone itself keeps its token and its own tabs.
    EXPECT_TRUE(zone.toPlainText().contains(QStringLiteral("{page}")));
    EXPECT_EQ(zone.begin().blockFormat().tabPositions().size(), 2);
    EXPECT_EQ(zone.begin().blockFormat().tabPositions()[0].type, QTextOption::LeftTab);
}

TEST(HeaderFooterZones, DrawingTheViewLeavesTheZonesTokens)
{
    EditorHost host(fourPages());
    RichTextEditor editor = host.value();
    editor.showFooter = true;
    editor.footerAttributedText = textOf(QStringLiteral("{page} of {pages}"));
    host.make(editor);
    // Grabbing the view makes it paint its pages, footers included, which is when tokens are
    // replaced. That must happen in a copy, leaving the stored zone and the change count as they
    // were.
    const QImage shot = host.view->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_EQ(plain(*host.coordinator()->zoneText(HeaderFooterZone::footer)),
              QStringLiteral("{page} of {pages}"));
    EXPECT_EQ(host.changeCount, 0);
}

} // namespace
} // namespace tarno
