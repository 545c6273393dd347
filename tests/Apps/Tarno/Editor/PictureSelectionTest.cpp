// Picking a picture with the mouse and resizing it by its handle, through
// real mouse events on the view: what is selected, what the frame and handle
// show, what one drag does to the text and its undo history, and that an
// opened document's picture keeps its new size through a DOCX save.

#include "Editor/PictureSelection.h"
#include "../PictureBytes.h"
#include "Document/DocumentRoundtrip.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/NoteMarks.h"
#include "Editor/CaretScroller.h"
#include "EditorHostSupport.h"
#include "TarnoEngine/DocxParser.h"

#include <QBuffer>
#include <QGraphicsItem>
#include <QImage>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace tarno::test {
namespace {

// The size is used three times: as the PNG's pixels, as the run's size and as the size in the
// character format.
QTextCharFormat insertedPicture(QSizeF size)
{
    const QByteArray png = test::pngData(size.toSize());
    return insertedImageFormat(ImageRun::withData(Bytes(png.begin(), png.end()), size.width(), size.height()),
                               size);
}

// "Some text " + a footnote number + "\n" + a paragraph holding a picture of
// `size` and a rule + "\nclosing words".
std::shared_ptr<QTextDocument> pictureText(QSizeF size)
{
    auto document = textOf(QStringLiteral("Some text "));
    QTextCursor cursor(document.get());
    cursor.movePosition(QTextCursor::End);
    // Kept from before the marker goes in, so that the closing words take on neither the marker's
    // format nor the picture's.
    const QTextCharFormat plain = cursor.charFormat();
    cursor.insertText(QStringLiteral("1"), footnoteMarkerFormat(plain, 1, QStringLiteral("A note")));
    cursor.insertBlock();
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), insertedPicture(size));
    // The rule uses the same placeholder character as the picture and stands right after it, at
    // the picture's position + 1. Only the format tells the two apart.
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), horizontalRuleFormat());
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("closing words"), plain);
    // With the history empty, a test can tell from isUndoAvailable whether its own action added a
    // step.
    document->clearUndoRedoStacks();
    return document;
}

// Finds the picture, not the rule, because the picture is inserted first. Gives -1 when the text
// holds no object.
int firstObject(QTextDocument* text)
{
    return int(text->toRawText().indexOf(QChar::ObjectReplacementCharacter));
}

// A cursor reports the format of the character before it, hence the + 1. This is the size stored
// in the document, which can differ from the one the layout shows during a drag.
QSizeF sizeAt(QTextDocument* text, int position)
{
    QTextCursor cursor(text);
    cursor.setPosition(position + 1);
    return objectSize(cursor.charFormat());
}

// An editor on a given text, with mouse input aimed at it. Points passed to click and drag are in
// the text item's coordinates, the same ones the layout's objectRect uses, and onScreen takes them
// through the scene to viewport pixels.
struct PictureView
{
    EditorHost host;
    explicit PictureView(std::shared_ptr<QTextDocument> text) : host(std::move(text))
    {
        host.make();
        // One point a pixel, so mouse moves in whole points arrive exact.
        host.view->setZoom(1.0);
        EditorHost::turns(1);
    }

    PictureSelection& pictures() const { return host.item()->pictures(); }
    QPoint onScreen(QPointF point) const { return host.view->mapFromScene(host.item()->mapToScene(point)); }
    void click(QPointF point) const
    {
        QTest::mouseClick(host.view->viewport(), Qt::LeftButton, {}, onScreen(point));
        EditorHost::turns(1);
    }
    // Presses at `from`, moves by each step in turn, and releases.
    void drag(QPointF from, const std::vector<QPointF>& steps, const std::function<void()>& midway = {}) const
    {
        QWidget* viewport = host.view->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, onScreen(from));
        QPointF at = from;
        // Steps are relative and add up. Each move is sent directly, so the view has handled it
        // before the next one, and it carries the left button as held, which makes it a drag and
        // not a hover.
        for (const QPointF& step : steps) {
            at += step;
            QMouseEvent move(QEvent::MouseMove, onScreen(at), viewport->mapToGlobal(onScreen(at)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &move);
        }
        // Runs after the last move with the button still down, so a test can look at the state
        // before the release commits it.
        if (midway) {
            midway();
        }
        // Released at the last point reached, so the release adds no motion of its own.
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, onScreen(at));
        EditorHost::turns(1);
    }
};

TEST(PictureSelection, AClickSelectsAPictureAndPutsTheCaretAtItAndOtherClicksClearIt)
{
    PictureView view(pictureText({200, 100}));
    QTextDocument* text = view.host.storage();
    const int picture = firstObject(text);
    // Puts the caret well away from the picture, so that finding it there later shows the click
    // moved it.
    view.host.setCursor(2);
    const QRectF rect = view.host.layout()->objectRect(picture);
    ASSERT_EQ(rect.size(), QSizeF(200, 100));

    view.click(rect.center());
    EXPECT_EQ(view.pictures().selectedPosition(), picture);
    // So the commands of the caret's paragraph (Make Smaller...) act on it.
    EXPECT_EQ(view.host.item()->textCursor().position(), picture);
    EXPECT_FALSE(view.host.item()->textCursor().hasSelection());
    const QGraphicsItem* frame = view.pictures().frameItem();
    const QGraphicsItem* handle = view.pictures().handleItem();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(handle->isVisible());
    EXPECT_EQ(frame->parentItem(), view.host.item());
    EXPECT_EQ(frame->boundingRect(), rect);
    // A square of 20 points centred on the bottom right corner, reaching 10 points to each side.
    // The item's bounding rectangle in the next check is 4 points larger all round.
    EXPECT_EQ(view.pictures().handleRect(), QRectF(rect.right() - 10, rect.bottom() - 10, 20, 20));
    EXPECT_EQ(handle->boundingRect(), QRectF(rect.right() - 14, rect.bottom() - 14, 28, 28));

    // Text typed before the picture carries the selection along.
    QTextCursor(text).insertText(QStringLiteral("More "));
    // "More " is five characters long, so the selected position must move by 5 without another
    // click.
    EXPECT_EQ(view.pictures().selectedPosition(), picture + 5);
    EXPECT_EQ(frame->boundingRect(), view.host.layout()->objectRect(picture + 5));
    // Brings the text back to where picture and rect, both taken earlier, are right again.
    text->undo();

    // A rule is no picture: the click clears the frame and places the caret.
    const QRectF rule = view.host.layout()->objectRect(picture + 1);
    view.click(rule.center());
    EXPECT_EQ(view.pictures().selectedPosition(), -1);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(handle->isVisible());
    EXPECT_GT(view.host.item()->textCursor().position(), picture);

    // The footnote number still opens its note after the picture steps, and
    // the same click clears the picture.
    view.click(rect.center());
    // The picture has to be selected again first, or the check that the footnote click clears it
    // would pass without proving anything.
    ASSERT_EQ(view.pictures().selectedPosition(), picture);
    int opened = -1;
    view.host.item()->setFootnoteOpener([&](int position) { opened = position; });
    // The footnote number is the only '1' in the text, so this search finds its position.
    const int number = int(text->toRawText().indexOf(u'1'));
    // Two points right of the caret's place before the number, so the click lands on the digit and
    // not on its left edge.
    view.click(view.host.layout()->caretRect(number).center() + QPointF(2, 0));
    EXPECT_EQ(opened, number);
    EXPECT_EQ(view.pictures().selectedPosition(), -1);

    // Deleting the selected picture takes its frame away.
    view.click(rect.center());
    // Deletes through a separate cursor on the document, not through the view's caret. The frame
    // has to be gone at once, as no turn of the event loop comes before the check.
    QTextCursor remove(text);
    remove.setPosition(picture);
    remove.deleteChar();
    EXPECT_FALSE(frame->isVisible());
}

// Drags the handle once per case and compares three sizes: the one laid out during the drag, the
// one stored meanwhile, and the one stored after the release. Undo and redo then show that the
// whole drag was a single step.
TEST(PictureSelection, DraggingTheHandleResizesWithinTheTextWidthAsOneUndoStep)
{
    struct Case
    {
        const char* name;
        QPointF motion;
        QSizeF expected;
    };
    // Width follows the horizontal motion and height keeps the 2:1 shape: 200 + 50 = 250 wide
    // gives 125 high. At the lower limit the shape gives way, since 32 wide would mean 16 high but
    // the height stops at 32 too. At the upper limit 468 wide gives 234, whatever the 30 points of
    // vertical motion.
    const Case cases[] = {
        {"50 points right", {50, 0}, {250, 125}},
        {"far left stops at 32 wide, the height at 32", {-1000, 0}, {32, 32}},
        {"far right stops at the text width", {1000, 30}, {468, 234}},
        {"up and down only", {0, 80}, {200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new editor for each case, so that selection, change count and undo history start
        // afresh.
        PictureView view(pictureText({200, 100}));
        QTextDocument* text = view.host.storage();
        const int picture = firstObject(text);
        view.click(view.host.layout()->objectRect(picture).center());
        // Read after the selecting click, so that only changes made by the drag are counted.
        const qint64 count = view.host.changeCount;
        const QPointF corner = view.host.layout()->objectRect(picture).bottomRight();

        // Filled in by the callback while the button is down and checked once the drag is over.
        // Both halves of the motion have been sent by then, so the size shown must already be the
        // final one.
        QSizeF midwayShown;
        QSizeF midwayStored;
        qint64 midwayCount = 0;
        // The press lands 3 points outside the drawn handle, inside its reach.
        view.drag(corner + QPointF(12, 12), {c.motion / 2, c.motion / 2}, [&] {
            midwayShown = view.host.layout()->objectRect(picture).size();
            midwayStored = sizeAt(text, picture);
            midwayCount = view.host.changeCount;
        });
        // While dragging, only the layout follows the mouse.
        EXPECT_EQ(midwayShown, c.expected);
        EXPECT_EQ(midwayStored, QSizeF(200, 100));
        EXPECT_EQ(midwayCount, count);

        EXPECT_EQ(sizeAt(text, picture), c.expected);
        EXPECT_EQ(view.host.layout()->objectRect(picture).size(), c.expected);
        EXPECT_EQ(view.pictures().frameItem()->boundingRect(), view.host.layout()->objectRect(picture));
        EXPECT_EQ(view.pictures().selectedPosition(), picture);
        // A drag that ends at the starting size must leave no undo step and report no change.
        // There is nothing to undo, so the remaining checks are skipped.
        if (c.expected == QSizeF(200, 100)) {
            EXPECT_FALSE(text->isUndoAvailable());
            EXPECT_EQ(view.host.changeCount, count);
            continue;
        }
        EXPECT_EQ(view.host.changeCount, count + 1);
        // The history was empty before the drag, so if one undo empties it again, the drag made
        // exactly one step.
        text->undo();
        EXPECT_FALSE(text->isUndoAvailable());
        EXPECT_EQ(sizeAt(text, picture), QSizeF(200, 100));
        EXPECT_EQ(view.host.layout()->objectRect(picture).size(), QSizeF(200, 100));
        text->redo();
        EXPECT_EQ(sizeAt(text, picture), c.expected);
        // Undone a second time after the redo, to see that the frame follows the layout back to
        // the old size as well.
        text->undo();
        EXPECT_EQ(sizeAt(text, picture), QSizeF(200, 100));
        EXPECT_EQ(view.pictures().frameItem()->boundingRect(), view.host.layout()->objectRect(picture));
    }
}

TEST(PictureSelection, TheFrameGoesWhenTheCaretLeavesTheResizedPicture)
{
    PictureView view(pictureText({200, 100}));
    QTextDocument* text = view.host.storage();
    const int picture = firstObject(text);
    const QRectF rect = view.host.layout()->objectRect(picture);
    view.click(rect.center());
    // Pressed right on the corner, the centre of the handle. 40 points wider makes 240, and the
    // height follows to 120.
    view.drag(rect.bottomRight(), {{40, 0}});
    ASSERT_EQ(sizeAt(text, picture), QSizeF(240, 120));
    QWidget* viewport = view.host.view->viewport();

    // Just past the picture the caret is still beside it.
    QTest::keyClick(viewport, Qt::Key_Right);
    EditorHost::turns(1);
    // The click left the caret at the picture's position and the Right key moves it one further,
    // to the picture's other side, where the selection must hold.
    EXPECT_EQ(view.pictures().selectedPosition(), picture);
    EXPECT_TRUE(view.pictures().handleItem()->isVisible());

    QTest::keyClick(viewport, Qt::Key_Down);
    EditorHost::turns(1);
    // Makes sure the Down key really took the caret past the picture; otherwise the checks that
    // follow would say nothing about leaving it.
    ASSERT_GT(view.host.item()->textCursor().position(), picture + 1);
    EXPECT_EQ(view.pictures().selectedPosition(), -1);
    EXPECT_FALSE(view.pictures().frameItem()->isVisible());
    EXPECT_FALSE(view.pictures().handleItem()->isVisible());
}

TEST(PictureSelection, AResizeFarFromTheCaretLeavesTheViewWhereItIs)
{
    auto text = pictureText({200, 100});
    appendProse(*text, 12);
    // Adding the prose must not count as an undo step either.
    text->clearUndoRedoStacks();
    PictureView view(text);
    const int picture = firstObject(view.host.storage());
    // The last valid caret position: characterCount includes the final paragraph separator, hence
    // the - 1.
    view.host.setCursor(view.host.storage()->characterCount() - 1);
    const QRectF rect = view.host.layout()->objectRect(picture);
    // Scrolls to the picture while the caret stays at the end of the text.
    view.host.view->centerOn(rect.center());
    EditorHost::turns(2);
    // Noted before the click, so the comparison at the end covers the selecting click as well as
    // the resize.
    const int scrolled = view.host.view->verticalScrollBar()->value();
    view.click(rect.center());

    view.drag(rect.bottomRight(), {{40, 0}});
    ASSERT_EQ(sizeAt(view.host.storage(), picture), QSizeF(240, 120));
    const auto* scroller = view.host.view->findChild<CaretScroller*>();
    ASSERT_TRUE(scroller);
    // No animation at all and one that is not running both count as standing still. A glide still
    // under way would move the scroll bar only after the check below.
    EXPECT_TRUE(!scroller->glide() || scroller->glide()->state() != QAbstractAnimation::Running);
    EXPECT_EQ(view.host.view->verticalScrollBar()->value(), scrolled);
}

TEST(PictureSelection, TheHandleShowsTheResizeCursor)
{
    PictureView view(pictureText({200, 100}));
    const int picture = firstObject(view.host.storage());
    const QRectF rect = view.host.layout()->objectRect(picture);
    view.click(rect.center());
    QWidget* viewport = view.host.view->viewport();
    QTest::mouseMove(viewport, view.onScreen(rect.bottomRight()));
    EditorHost::turns(1);
    EXPECT_EQ(viewport->cursor().shape(), Qt::SizeFDiagCursor);
    // Still over the selected picture but far from its corner, so the resize cursor must belong to
    // the handle and not to the whole picture.
    QTest::mouseMove(viewport, view.onScreen(rect.center()));
    EditorHost::turns(1);
    EXPECT_NE(viewport->cursor().shape(), Qt::SizeFDiagCursor);
}

TEST(PictureSelection, AnOpenedPictureResizedByItsHandleKeepsItsSizeThroughADocxSave)
{
    // The image has 400 x 200 pixels but is placed at 200 x 100, so a size wrongly taken from the
    // pixels would show up in the checks.
    const QByteArray png = test::pngData({400, 200});
    Paragraph words;
    words.runs.emplace_back(TextRun{"Before the picture", {}});
    Paragraph holder;
    holder.runs.emplace_back(ImageRun::withData(Bytes(png.begin(), png.end()), 200, 100));
    // Written and parsed once before editing, so the test starts from a document as it comes out
    // of a DOCX file.
    const RichDocument opened =
        DocxParser::parse(DocxParser::writeToData(RichDocument::fromParagraphs({words, holder})));
    // release() gives up the returned pointer, and the shared pointer becomes the sole owner of
    // the text.
    auto text = std::shared_ptr<QTextDocument>(TarnoDocument::attributedString(opened).release());
    PictureView view(text);
    QTextDocument* storage = view.host.storage();
    const int picture = firstObject(storage);
    ASSERT_GE(picture, 0);
    view.host.view->viewport()->repaint(); // draws, and so loads, the picture
    const QRectF rect = view.host.layout()->objectRect(picture);
    ASSERT_EQ(rect.size(), QSizeF(200, 100));
    view.click(rect.center());
    ASSERT_EQ(view.pictures().selectedPosition(), picture);

    view.drag(rect.bottomRight(), {{50, 0}});
    ASSERT_EQ(sizeAt(storage, picture), QSizeF(250, 125));

    // The document as opened is passed along with the edited text, and the result goes through a
    // full write and parse before anything is measured.
    const RichDocument reopened =
        DocxParser::parse(DocxParser::writeToData(DocumentRoundtrip::richDocument(*storage, &opened)));
    // Collects every image in the reopened document, so a picture lost or written twice fails the
    // count below.
    std::vector<ImageRun> images;
    for (const Paragraph& paragraph : reopened.paragraphs()) {
        for (const tarno::Run& run : paragraph.runs) {
            if (const auto* image = std::get_if<ImageRun>(&run)) {
                images.push_back(*image);
            }
        }
    }
    ASSERT_EQ(images.size(), 1u);
    EXPECT_NEAR(images[0].width, 250, 0.5);
    EXPECT_NEAR(images[0].height, 125, 0.5);
    const std::shared_ptr<const Bytes> bytes = images[0].resolveImageData();
    ASSERT_NE(bytes, nullptr);
    // Resizing changes only the displayed size; the image data must come back byte for byte.
    EXPECT_TRUE(*bytes == Bytes(png.begin(), png.end()));
}

} // namespace
} // namespace tarno::test
