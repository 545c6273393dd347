// Pictures in an editor window: insertion from a file (fitted, centred, one
// undo step, the file's bytes saved), the wrap mode and alignment of the
// caret's picture paragraph, and resizing by the fixed steps.

#include "../PictureBytes.h"
#include "CommandTestSupport.h"
#include "Commands/ImageCommands.h"
#include "Document/DocumentRoundtrip.h"
#include "Document/DocumentRtf.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/TextAttributes.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/ODTParser.h"
#include "TarnoEngine/ODTWriter.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace tarno::test {
namespace {

namespace C = RichTextCommands;

// The file is closed when it goes out of scope on return, so the bytes are on disk before a caller
// uses the path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// The position of the first object character of the text, or -1.
int firstObject(QTextDocument* text)
{
    return int(text->toRawText().indexOf(QChar::ObjectReplacementCharacter));
}

// The size is what the picture is shown at, in points, and pixels is what its data really
// measures. Without pixels the two agree; giving both makes a picture shown scaled, which the
// original size cases need.
QTextCharFormat pictureFormat(QSizeF size, QSize pixels = {})
{
    const QByteArray png = test::pngData(pixels.isEmpty() ? size.toSize() : pixels);
    return insertedImageFormat(ImageRun::withData(Bytes(png.begin(), png.end()), size.width(), size.height()),
                               size);
}

// "Text\n" then a paragraph holding the given objects, then "\nafter".
std::shared_ptr<QTextDocument> textWithObjects(const std::vector<QTextCharFormat>& objects)
{
    // "Text" and its paragraph end take positions 0 to 4, so the first object is at 5. The objects
    // bring their own formats and share one paragraph.
    std::vector<std::pair<QString, QTextCharFormat>> runs{
        {QStringLiteral("Text\n"), fontFormat("Liberation Serif", 12)}};
    for (const QTextCharFormat& object : objects) {
        runs.emplace_back(QString(QChar::ObjectReplacementCharacter), object);
    }
    runs.emplace_back(QStringLiteral("\nafter"), fontFormat("Liberation Serif", 12));
    return textOfRuns(runs);
}

TEST(ImageInsertion, AWidePictureArrivesFittedCentredAsOneUndoStepAndSavesTheFileBytes)
{
    QTemporaryDir dir;
    const QByteArray png = test::pngData({936, 400});
    const QString path = writeFile(dir, QStringLiteral("wide.png"), png);

    struct Case
    {
        const char* name;
        int position;
        int anchor; // -1: a caret
    };
    // The caret stands after "Before" at 6. The selection runs from 6 to 9 and covers " af", so
    // its picture replaces those letters and "ter" remains after it. Both cases start at 6, which
    // lets them share the position checks below.
    for (const Case& c : {Case{"caret", 6, -1}, Case{"selection", 9, 6}}) {
        SCOPED_TRACE(c.name);
        EditorWindow window(textOf(QStringLiteral("Before after")));
        window.host.setCursor(c.position, c.anchor);
        const QString before = window.text()->toRawText();
        const qint64 count = window.host.changeCount;
        const int start = std::min(c.position, c.anchor < 0 ? c.position : c.anchor);

        C::insertImage(path);

        QTextDocument* text = window.text();
        // The picture gets a paragraph of its own: one separator ends the text before it and
        // another begins the text after it. With an anchor of -1 the maximum is the caret itself,
        // so nothing is cut out.
        const QString expected = before.left(start) + QChar::ParagraphSeparator +
                                 QChar::ObjectReplacementCharacter + QChar::ParagraphSeparator +
                                 before.mid(std::max(c.position, c.anchor));
        EXPECT_EQ(text->toRawText(), expected);
        const int at = firstObject(text);
        ASSERT_EQ(at, start + 1);
        const QTextCharFormat picture = formatAt(text, at);
        EXPECT_TRUE(isPicture(picture));
        // The text is 468 points wide, half of the picture's 936 pixels, so its height of 400 is
        // halved to 200 as well.
        EXPECT_EQ(objectSize(picture), QSizeF(468, 200));
        const QTextBlockFormat paragraph = text->findBlock(at).blockFormat();
        EXPECT_EQ(paragraph.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        EXPECT_EQ(paragraph.topMargin(), 8);
        EXPECT_EQ(paragraph.bottomMargin(), 8);
        // The separator, the object and the second separator take three positions, so the caret
        // stands at the start of the text after the picture, ready for typing.
        EXPECT_EQ(window.host.item()->textCursor().position(), start + 3);
        EXPECT_GT(window.host.changeCount, count);
        window.host.setCursor(at);
        // The margins of an inserted picture are 8, not the 12 that choosing this mode sets, and
        // it must still be read back as a break from the text.
        EXPECT_EQ(C::imageWrapModeAtCursor(), C::ImageWrapMode::breakFromText);

        const RichDocument reopened =
            DocxParser::parse(DocxParser::writeToData(DocumentRoundtrip::richDocument(*text)));
        std::optional<ImageRun> saved;
        for (const Paragraph& p : reopened.paragraphs()) {
            for (const tarno::Run& run : p.runs) {
                if (const auto* image = std::get_if<ImageRun>(&run)) {
                    saved = *image;
                }
            }
        }
        ASSERT_TRUE(saved.has_value());
        EXPECT_NEAR(saved->width, 468, 0.5);
        EXPECT_NEAR(saved->height, 200, 0.5);
        const std::shared_ptr<const Bytes> bytes = saved->resolveImageData();
        ASSERT_NE(bytes, nullptr);
        // The picture is scaled by its stated size alone: the saved data are the file's own bytes,
        // not an image redrawn at 468 by 200.
        EXPECT_TRUE(*bytes == Bytes(png.begin(), png.end()));

        // Splitting the paragraph, removing the selection, inserting the object and formatting its
        // paragraph must come back together. A second step would show in isUndoAvailable.
        text->undo();
        EXPECT_EQ(text->toRawText(), before);
        EXPECT_FALSE(text->isUndoAvailable());
    }
}

TEST(ImageInsertion, ANarrowPictureKeepsItsSizeAndAFileThatIsNoPictureInsertsNothing)
{
    QTemporaryDir dir;
    EditorWindow window(textOf(QStringLiteral("Words")));
    window.host.setCursor(5);
    C::insertImage(writeFile(dir, QStringLiteral("small.png"), test::pngData({300, 150})));
    // 300 is below the text width of 468, so the picture is not scaled up to fill it.
    EXPECT_EQ(objectSize(formatAt(window.text(), firstObject(window.text()))), QSizeF(300, 150));

    // Forgets the insertion that worked, so an undo step found at the end can only come from the
    // two that must fail.
    window.text()->clearUndoRedoStacks();
    const QString before = window.text()->toRawText();
    const qint64 count = window.host.changeCount;
    // Two ways to fail: a file that can be read but not decoded in spite of its name, and a path
    // where there is no file.
    for (const QString& path : {writeFile(dir, QStringLiteral("fake.png"), "not a picture at all"),
                                dir.filePath(QStringLiteral("missing.png"))}) {
        C::insertImage(path);
    }
    EXPECT_EQ(window.text()->toRawText(), before);
    EXPECT_EQ(window.host.changeCount, count);
    EXPECT_FALSE(window.text()->isUndoAvailable());
}

TEST(ImageResize, StepsFitTheTextWidthAndKeepEachSideAtLeast32Points)
{
    struct Case
    {
        const char* name;
        QSizeF size;
        QSize pixels;
        qreal factor;
        QSizeF expected;
    };
    // A factor scales both sides, then the limits apply. 40 by 20 times 0.8 is 32 by 16, and the
    // height is raised to 32 on its own, giving up the proportions. 400 by 200 times 1.25 is 500
    // by 250, and the width limit of 468 takes the height down with it to 234. Factor 0 means the
    // size of the pixels, one point each, under the same width limit: 2000 by 1000 becomes 468 by
    // 234.
    const Case cases[] = {
        {"larger", {200, 100}, {}, 1.25, {250, 125}},
        {"smaller", {200, 100}, {}, 0.8, {160, 80}},
        {"smaller stops at 32", {40, 20}, {}, 0.8, {32, 32}},
        {"thin keeps its width", {300, 20}, {}, 0.8, {240, 32}},
        {"larger stops at the text width", {400, 200}, {}, 1.25, {468, 234}},
        {"original size fitted", {300, 150}, {2000, 1000}, 0, {468, 234}},
        {"original size of a picture shown at half its pixels", {100, 50}, {200, 100}, 0, {200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorWindow window(textWithObjects({pictureFormat(c.size, c.pixels)}));
        const int at = firstObject(window.text());
        window.host.setCursor(at);
        C::resizeImageAtCursor(c.factor);
        EXPECT_EQ(objectSize(formatAt(window.text(), at)), c.expected);
        window.text()->undo();
        EXPECT_EQ(objectSize(formatAt(window.text(), at)), c.size);
    }
}

TEST(ImageResize, OnlyTheFirstPictureOfTheParagraphChangesAndARuleIsSkipped)
{
    EditorWindow window(
        textWithObjects({horizontalRuleFormat(), pictureFormat({200, 100}), pictureFormat({80, 40})}));
    const int rule = firstObject(window.text());
    // A rule is an object character too, so it is the first object found. Three further on, the
    // caret is behind the last picture at the end of the paragraph, which shows that the paragraph
    // is searched from its start and not from the caret.
    window.host.setCursor(rule + 3);
    C::resizeImageAtCursor(1.25);
    EXPECT_EQ(objectSize(formatAt(window.text(), rule + 1)), QSizeF(250, 125));
    EXPECT_EQ(objectSize(formatAt(window.text(), rule + 2)), QSizeF(80, 40));
    EXPECT_TRUE(isHorizontalRule(formatAt(window.text(), rule)));

    // With the caret at the very end nothing changes.
    const qint64 count = window.host.changeCount;
    // The character count includes the final paragraph separator, so one less is the last position
    // a caret can have. It lies in the "after" paragraph, which holds no object.
    window.host.setCursor(window.text()->characterCount() - 1);
    C::resizeImageAtCursor(1.25);
    C::setImageWrapMode(C::ImageWrapMode::tight);
    EXPECT_EQ(window.host.changeCount, count);
    EXPECT_EQ(objectSize(formatAt(window.text(), rule + 1)), QSizeF(250, 125));
}

TEST(ImageWrapMode, EachModeSetsItsSpacingAndAlignmentAndIsReadBack)
{
    struct Case
    {
        C::ImageWrapMode mode;
        const char* raw;
        qreal spacing;
        Qt::Alignment alignment;
    };
    // Inline and behind share a spacing of 0, and inline and tight share left alignment, so
    // neither value alone tells the modes apart.
    const Case cases[] = {
        {C::ImageWrapMode::inlineWithText, "inline", 0, Qt::AlignLeft},
        {C::ImageWrapMode::breakFromText, "break", 12, Qt::AlignHCenter},
        {C::ImageWrapMode::tight, "tight", 4, Qt::AlignLeft},
        {C::ImageWrapMode::behindText, "behind", 0, Qt::AlignHCenter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(C::rawValue(c.mode), QLatin1String(c.raw));
        EXPECT_EQ(C::imageWrapModeFromRaw(QLatin1String(c.raw)), c.mode);
        // A rule stands in for the picture here, since the wrap mode belongs to the paragraph of
        // an object of either kind.
        EditorWindow window(textWithObjects({horizontalRuleFormat()}));
        const int at = firstObject(window.text());
        window.host.setCursor(at);
        QTextCursor spaced(window.text());
        spaced.setPosition(at);
        QTextBlockFormat wide;
        // Margins of 30 match none of the modes, so even a mode with spacing 0 has something to
        // change, and the undo at the end has a value of its own to return to.
        wide.setTopMargin(30);
        wide.setBottomMargin(30);
        spaced.setBlockFormat(wide);
        window.text()->clearUndoRedoStacks();

        // Nothing has set a mode on this paragraph yet, and it reads as inline.
        EXPECT_EQ(C::imageWrapModeAtCursor(), C::ImageWrapMode::inlineWithText);
        C::setImageWrapMode(c.mode);
        EXPECT_EQ(C::imageWrapModeAtCursor(), c.mode);
        const QTextBlockFormat paragraph = window.text()->findBlock(at).blockFormat();
        EXPECT_EQ(paragraph.topMargin(), c.spacing);
        EXPECT_EQ(paragraph.bottomMargin(), c.spacing);
        EXPECT_EQ(paragraph.alignment() & Qt::AlignHorizontal_Mask, c.alignment);

        // Alignment is changed apart from the mode: right is not the alignment of any of the four,
        // yet the spacing stays and the mode is read back unchanged. The mode can therefore not be
        // worked out from the alignment.
        C::setImageAlignment(Qt::AlignRight);
        const QTextBlockFormat aligned = window.text()->findBlock(at).blockFormat();
        EXPECT_EQ(aligned.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        EXPECT_EQ(aligned.topMargin(), c.spacing);
        EXPECT_EQ(C::imageWrapModeAtCursor(), c.mode);

        // One undo for the alignment and one for the mode. The mode's spacing, alignment and name
        // have to go back in a single step, as nothing may be left to undo after these two.
        window.text()->undo();
        window.text()->undo();
        EXPECT_EQ(C::imageWrapModeAtCursor(), C::ImageWrapMode::inlineWithText);
        EXPECT_EQ(window.text()->findBlock(at).blockFormat().topMargin(), 30);
        EXPECT_FALSE(window.text()->isUndoAvailable());
    }
    EXPECT_EQ(C::imageWrapModeFromRaw(QStringLiteral("square")), std::nullopt);
}

TEST(ImageWrapMode, AParagraphWithoutObjectsHasNoModeAndIsLeftAlone)
{
    EditorWindow window(textOf(QStringLiteral("Only words here")));
    window.host.setCursor(3);
    const qint64 count = window.host.changeCount;
    const QTextBlockFormat before = window.text()->firstBlock().blockFormat();
    EXPECT_EQ(C::imageWrapModeAtCursor(), std::nullopt);
    C::setImageWrapMode(C::ImageWrapMode::breakFromText);
    C::setImageAlignment(Qt::AlignRight);
    // Without an object the setters must leave no trace at all: no change reported, the same block
    // format and no empty undo step.
    EXPECT_EQ(window.host.changeCount, count);
    EXPECT_EQ(window.text()->firstBlock().blockFormat(), before);
    EXPECT_FALSE(window.text()->isUndoAvailable());
}

// The face and size of the run holding `text` in a saved model, as a reader
// gives it back; none when the text is not there.
std::optional<std::pair<std::string, double>> savedFace(const RichDocument& document, const QString& text)
{
    // Takes the first run that contains the text whole, so words split over several runs count as
    // not found. A run that was saved without a face or size gives "" and 0, which then fails the
    // comparison instead of passing unnoticed.
    for (const Paragraph& paragraph : document.paragraphs()) {
        for (const tarno::Run& run : paragraph.runs) {
            const auto* piece = std::get_if<TextRun>(&run);
            if (piece && QString::fromStdString(piece->text).contains(text))
                return std::pair{piece->style.fontName.value_or(""), piece->style.fontSize.value_or(0)};
        }
    }
    return std::nullopt;
}

TEST(ImageInsertion, TextTypedBesideOrAfterAPictureKeepsTheTextsFaceThroughEverySave)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("small.png"), test::pngData({120, 60}));
    // A new document types in the preferences' face and size.
    EditorWindow window(std::make_shared<QTextDocument>());
    // The preferred face may not be installed on the machine running the test, so the expected
    // family goes through the same kind of fallback and not straight from the preferences.
    const QString family = installedFamilyOr(window.host.prefs->defaultFontName());
    const double size = window.host.prefs->defaultFontSize();
    QWidget* keys = window.host.view->viewport();
    C::insertImage(path);
    QTest::keyClicks(keys, QStringLiteral("Typed after"));
    // A paragraph begun right after the picture, then text on its own line.
    window.host.setCursor(firstObject(window.text()) + 1);
    QTest::keyClick(keys, Qt::Key_Return);
    QTest::keyClicks(keys, QStringLiteral("Typed below"));
    window.host.setCursor(firstObject(window.text()) + 1);
    QTest::keyClicks(keys, QStringLiteral(" beside"));

    QTextDocument* text = window.text();
    const RichDocument model = DocumentRoundtrip::richDocument(*text);
    const RichDocument docx = DocxParser::parse(DocxParser::writeToData(model));
    const RichDocument odt = ODTParser::parse(ODTWriter::writeToData(model));
    // DOCX and ODT are written from the model built above, while RTF is written from the text
    // itself, so the two routes are checked separately.
    const std::unique_ptr<QTextDocument> rtf = readRtfText(writeRtfText(*text));
    const auto expected = std::pair{family.toStdString(), size};
    for (const QString& typed :
         {QStringLiteral("Typed after"), QStringLiteral("Typed below"), QStringLiteral(" beside")}) {
        SCOPED_TRACE(typed.toStdString());
        const int at = int(text->toRawText().indexOf(typed));
        ASSERT_GE(at, 0);
        // The text's own face, not the picture's properties.
        const QTextCharFormat shown = formatAt(text, at + 1);
        EXPECT_EQ(shown.fontFamilies().toStringList().value(0), family);
        EXPECT_EQ(shown.fontPointSize(), size);
        // A letter that still carried the picture's property could be saved as a picture or lose
        // its face, even where it looks right on screen.
        EXPECT_FALSE(shown.hasProperty(imageRunProperty));

        EXPECT_EQ(savedFace(docx, typed), expected);
        EXPECT_EQ(savedFace(odt, typed), expected);
        // The cursor returned by find has the match selected, so its character format is that of
        // the typed words. It is null when the words did not survive the round trip.
        const QTextCursor found = rtf->find(typed);
        ASSERT_FALSE(found.isNull());
        EXPECT_EQ(found.charFormat().fontFamilies().toStringList().value(0), family);
        EXPECT_EQ(found.charFormat().fontPointSize(), size);
    }
}

} // namespace
} // namespace tarno::test
