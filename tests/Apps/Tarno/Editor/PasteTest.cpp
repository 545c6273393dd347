/*
 * Puts HTML, plain text, images and the editor's own fragments through paste, copy, cut and drop,
 * and checks the document that comes out. Tests at the editor level build an EditorHost, fill the
 * application clipboard or a QMimeData, send the key press or call the paste or drop, and then
 * read host.storage(). Other tests call PasteCleanup or EditorFragment directly on a bare
 * document, so a failure there points at one step instead of the whole path. The clipboard belongs
 * to the whole process and keeps its content from test to test, so a test fills it just before it
 * pastes. Helpers sit in unnamed namespaces ahead of the tests that use them.
 */
#include "EditorHostSupport.h"

#include "../PictureBytes.h"
#include "Document/Code/SyntaxTheme.h"
#include "Document/DocumentRoundtrip.h"
#include "Document/Html/HTMLTableNesting.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/NoteMarks.h"
#include "Document/Text/TextAttributes.h"
#include "Editor/EditorFragment.h"
#include "Editor/PageNotes.h"
#include "Editor/PasteCleanup.h"
#include "Editor/PasteHandling.h"
#include "Platform/ActivityLabel.h"
#include "Platform/ClipboardTypes.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/FontSizeBounds.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

#include <QBuffer>
#include <QClipboard>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextFragment>
#include <QTextList>
#include <QTextTable>

#include <optional>

using namespace tarno;
using namespace tarno::test;

namespace {

// Without `text` the plain form is the word "plain", which differs from the HTML's words. A paste
// that fell back to plain text would then show up in the tests that look for those words.
void setClipboardHtml(const QString& html, const QString& text = {})
{
    // The clipboard takes ownership in setMimeData, so the object is made on the heap and not
    // deleted here.
    auto* data = new QMimeData;
    data->setHtml(html);
    data->setText(text.isEmpty() ? QStringLiteral("plain") : text);
    QApplication::clipboard()->setMimeData(data);
}

// Goes through the shortcut instead of pasteFromClipboard, so key handling is tested too. The item
// takes the focus first because a graphics scene hands key events to its focus item; without it
// the press would reach nobody.
void pressPaste(PageTextItem* item)
{
    // A standard key can have several bindings on a platform; the first is taken, with its
    // modifiers, so the test names no key itself.
    const QKeyCombination key = QKeySequence(QKeySequence::Paste)[0];
    QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
    item->setFocus();
    QCoreApplication::sendEvent(item->scene(), &press);
}

// Each object character's format, in text order.
std::vector<QTextCharFormat> objects(const QTextDocument& text)
{
    std::vector<QTextCharFormat> found;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        // The iterator steps by fragment, a run of one format inside one block. Two objects
        // therefore give two entries when their formats differ or other text or a paragraph break
        // parts them, as in the documents tested here.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.objectType() != QTextFormat::NoObject || format.isImageFormat())
                found.push_back(format);
        }
    }
    return found;
}

// Counts the tables that are direct children of the root frame; one nested in a cell adds nothing.
// The cast passes over child frames that are not tables.
int tableCount(const QTextDocument& text)
{
    int count = 0;
    for (QTextFrame* frame : text.rootFrame()->childFrames())
        count += qobject_cast<QTextTable*>(frame) ? 1 : 0;
    return count;
}

} // namespace

TEST(Paste, TableHtmlBecomesATableThatOneUndoRemoves)
{
    EditorHost host(textOf(QStringLiteral("Before after")));
    host.make();
    // Position 7 is just before "after", so the table has to split a paragraph that has text on
    // both sides.
    host.setCursor(7);
    // Taken after the host is set up, so that the comparison below sees changes made by the paste
    // and not by the setup.
    const qint64 countBefore = host.changeCount;
    // The tags are in capitals on purpose, and a paragraph stands on either side of the table, so
    // the paste must handle mixed content.
    setClipboardHtml(QStringLiteral("<p>Intro</p><TABLE><TR><TD>a</TD><TD>b</TD></TR>"
                                    "<TR><TD>c</TD><TD>d</TD></TR></TABLE><p>Outro</p>"));
    pressPaste(host.item());
    QTextDocument* text = host.storage();
    // An ASSERT, because front() on an empty list of frames would be undefined.
    ASSERT_EQ(tableCount(*text), 1);
    const auto* table = qobject_cast<QTextTable*>(text->rootFrame()->childFrames().front());
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 2);
    // Rows and columns count from 0, so (1, 1) is the last of the four cells; finding "d" there
    // shows that the order by row was kept.
    EXPECT_EQ(table->cellAt(1, 1).firstCursorPosition().block().text(), QStringLiteral("d"));
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("Outro")));
    EXPECT_GT(host.changeCount, countBefore);

    // A single undo has to remove the paragraphs and the table together, which holds as long as
    // the paste is one edit block.
    text->undo();
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Before after"));
    EXPECT_EQ(tableCount(*text), 0);
}

TEST(Paste, PicturesInHtmlAreTheEditorsOwnAndNoFileIsRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secret.png"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A valid picture, so that if the paste did load the file, a second object would appear in
        // the text and fail the checks below.
        file.write(test::pngData(20, 10));
    }
    // With the last read long before the last write, any read moves it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime longAgo = QDateTime::currentDateTime().addYears(-5);
    ASSERT_TRUE(file.setFileTime(longAgo, QFileDevice::FileAccessTime));
    file.close();

    // 30 x 15 against the file's 20 x 10: the bytes of the two pictures differ, so the comparison
    // below tells which one was taken.
    const QByteArray inlineBytes = test::pngData(30, 15);
    EditorHost host(textOf(QString()));
    host.make();
    // Three sources in one paragraph: a local file, inline data and a web address. The letters
    // between them show which picture stayed: "AB", one object, then "C" means the file's after A
    // and the web one after C left nothing, and the inline one stands between B and C.
    setClipboardHtml(
        QStringLiteral("<p>A<img src=\"%1\">B<img src=\"data:image/png;base64,%2\">C"
                       "<img src=\"https://example.invalid/x.png\"></p>")
            .arg(QUrl::fromLocalFile(path).toString(), QString::fromLatin1(inlineBytes.toBase64())));
    pressPaste(host.item());
    // Lets the event loop run before the checks, so that work the paste put off has had its chance
    // to load something.
    host.turns(2);

    QTextDocument* text = host.storage();
    EXPECT_EQ(text->toPlainText(), QStringLiteral("AB\uFFFCC"));
    const auto found = objects(*text);
    // Asserted before front() is used; the one object is the inline picture.
    ASSERT_EQ(found.size(), 1u);
    ASSERT_TRUE(isPicture(found.front()));
    const auto bytes = imageRunOf(found.front())->resolveImageData();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())),
              inlineBytes);
    // Compared in whole seconds, as file systems differ in how finely they store times. Five years
    // lie between the set time and a fresh read, so the rounding cannot hide one.
    EXPECT_EQ(QFileInfo(path).lastRead().toSecsSinceEpoch(), longAgo.toSecsSinceEpoch());
}

namespace {

// A cursor's charFormat is that of the character before it, hence the + 1: to read character 2 the
// cursor stands at 3. The const_cast is there because QTextCursor takes a non-const document;
// nothing is written through it.
QTextCharFormat formatAt(const QTextDocument& text, int position)
{
    QTextCursor cursor(const_cast<QTextDocument*>(&text));
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// No width or height attribute is given, so the size in the document has to come from the
// picture's own pixels.
QString imageHtml(int width, int height)
{
    return QStringLiteral("<img src=\"data:image/png;base64,%1\">")
        .arg(QString::fromLatin1(test::pngData(width, height).toBase64()));
}

// Empty when the format holds no image run or its data cannot be had, so that a comparison with
// the expected bytes fails instead of a null pointer being read.
QByteArray bytesOf(const QTextCharFormat& picture)
{
    const auto run = imageRunOf(picture);
    const auto bytes = run ? run->resolveImageData() : nullptr;
    return bytes ? QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()))
                 : QByteArray();
}

} // namespace

TEST(Paste, LightCleanDropsLightColoursAndHiddenSystemFonts)
{
    // One run of text as pasted and what the light clean should leave of it. `fixedPitch` is the
    // format's flag, set apart from the family name because either of them can mark a hidden font
    // as monospaced.
    struct Case
    {
        const char* name;
        QString family;
        qreal size;
        bool bold;
        bool fixedPitch;
        QColor colour; // invalid: none
        QString expectedFamily;
        qreal expectedSize;
        bool keepsColour;
    };
    // The colours lie on both sides of the limit: white and (235, 235, 240) go, half grey stays.
    // Hidden proportional faces become the default sans at their own size, 15 staying 15. Hidden
    // monospaced ones become Courier at 13, whether they came at 20 or at 11; one is known by its
    // flag, the other by "Mono" in its name. The CSS keywords are matched without regard to case.
    const Case cases[] = {
        {"white text", QStringLiteral("Helvetica"), 12, false, false, Qt::white, QStringLiteral("Helvetica"),
         12, false},
        {"near white", QStringLiteral("Helvetica"), 12, false, false, QColor(235, 235, 240),
         QStringLiteral("Helvetica"), 12, false},
        {"mid grey", QStringLiteral("Helvetica"), 12, false, false, QColor::fromRgbF(0.5f, 0.5f, 0.5f),
         QStringLiteral("Helvetica"), 12, true},
        {"hidden UI font",
         QStringLiteral(".AppleSystemUIFont"),
         15,
         true,
         false,
         {},
         defaultSansFamily(),
         15,
         false},
        {"hidden fixed pitch",
         QStringLiteral(".HiddenCodeFace"),
         20,
         false,
         true,
         {},
         QStringLiteral("Courier"),
         13,
         false},
        {"hidden mono by name",
         QStringLiteral(".SFNSMono-Regular"),
         11,
         false,
         false,
         {},
         QStringLiteral("Courier"),
         13,
         false},
        {"CSS keyword",
         QStringLiteral("-apple-system"),
         16,
         false,
         false,
         {},
         defaultSansFamily(),
         16,
         false},
        {"CSS keyword, other case",
         QStringLiteral("System-UI"),
         10,
         false,
         false,
         {},
         defaultSansFamily(),
         10,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = makeDocument();
        QTextCursor cursor(text.get());
        QTextCharFormat format;
        format.setFontFamilies(QStringList{c.family});
        format.setFontPointSize(c.size);
        format.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
        format.setFontFixedPitch(c.fixedPitch);
        // Every case gets a black background, as it should go whatever becomes of the text colour;
        // white text from a dark page would otherwise sit on a black strip.
        format.setBackground(Qt::black);
        if (c.colour.isValid())
            format.setForeground(c.colour);
        cursor.insertText(QStringLiteral("pasted"), format);
        // The arguments are the start, the length and the text width in points; 468 is a 612-point
        // page less two margins of 72.
        PasteCleanup::lightCleanPastedRange(*text, 0, 6, 468);

        const QTextCharFormat cleaned = formatAt(*text, 2);
        EXPECT_EQ(cleaned.fontFamilies().toStringList(), QStringList{c.expectedFamily});
        EXPECT_EQ(cleaned.fontPointSize(), c.expectedSize);
        // Weight is judged as bold or not bold: cleaning the family and size must not cost the
        // text its emphasis.
        EXPECT_EQ(cleaned.fontWeight() >= QFont::Bold, c.bold);
        EXPECT_FALSE(cleaned.hasProperty(QTextFormat::BackgroundBrush));
        EXPECT_EQ(cleaned.hasProperty(QTextFormat::ForegroundBrush), c.keepsColour);
    }
    // A size in CSS pixels is kept as the same size in points.
    {
        auto text = makeDocument();
        QTextCharFormat pixels;
        pixels.setFontFamilies(QStringList{QStringLiteral("-apple-system")});
        pixels.setProperty(QTextFormat::FontPixelSize, 20);
        QTextCursor(text.get()).insertText(QStringLiteral("web"), pixels);
        PasteCleanup::lightCleanPastedRange(*text, 0, 3, 468);
        // CSS counts 96 pixels to the inch and type 72 points, so 20 pixels are 20 x 72 / 96 = 15
        // points. The pixel property must go as well, or the format would state two sizes.
        EXPECT_EQ(formatAt(*text, 1).fontPointSize(), 15);
        EXPECT_FALSE(formatAt(*text, 1).hasProperty(QTextFormat::FontPixelSize));
    }
    // A range past the end of the text changes nothing.
    auto text = makeDocument();
    QTextCharFormat white;
    white.setForeground(Qt::white);
    QTextCursor(text.get()).insertText(QStringLiteral("abc"), white);
    // Start 1 and length 3 end at 4, but the text has 3 characters. The call is expected to do
    // nothing at all, not to clean the part that exists: character 1 lies inside the text and is
    // still white afterwards.
    PasteCleanup::lightCleanPastedRange(*text, 1, 3, 468);
    EXPECT_TRUE(formatAt(*text, 1).hasProperty(QTextFormat::ForegroundBrush));
}

TEST(Paste, CleanAndOriginalPastesOfTheSameClipboard)
{
    // Each picture has a paragraph to itself, one wider than the 468-point text width and one
    // narrower. The words carry a light colour and a hidden font, both of which the clean mode is
    // meant to replace.
    const QString html =
        QStringLiteral("<p><span style=\"color:#ffffff; font-family:'.AppleSystemUIFont'; "
                       "font-size:15pt; font-weight:bold\">white words</span></p><p>%1</p><p>%2</p>")
            .arg(imageHtml(1200, 600), imageHtml(300, 150));
    for (const PasteMode mode : {PasteMode::Clean, PasteMode::Original}) {
        SCOPED_TRACE(mode == PasteMode::Clean ? "clean" : "original");
        // A new host for each mode, so that the second paste starts from an empty text and the
        // positions below hold for both.
        EditorHost host(textOf(QString()));
        host.make();
        setClipboardHtml(html);
        host.item()->pasteFromClipboard(mode);
        QTextDocument* text = host.storage();
        ASSERT_TRUE(text->toPlainText().startsWith(QStringLiteral("white words")));

        const QTextCharFormat words = formatAt(*text, 1);
        const auto pictures = objects(*text);
        // Both pictures are indexed below, so the count is asserted first.
        ASSERT_EQ(pictures.size(), 2u);
        ASSERT_TRUE(isPicture(pictures[0]));
        if (mode == PasteMode::Clean) {
            EXPECT_FALSE(words.hasProperty(QTextFormat::ForegroundBrush));
            EXPECT_EQ(words.fontFamilies().toStringList(), QStringList{defaultSansFamily()});
            EXPECT_EQ(words.fontPointSize(), 15);
            EXPECT_EQ(words.fontWeight(), QFont::Bold);
            // Fitted to the page's text width, proportions kept; the
            // narrow one is left alone.
            EXPECT_EQ(objectSize(pictures[0]), QSizeF(468, 234));
            // The scale for the first picture is 468 / 1200 = 0.39, and 600 x 0.39 = 234. At 300
            // points this one already fits, and it is not enlarged to fill the width.
            EXPECT_EQ(objectSize(pictures[1]), QSizeF(300, 150));
        } else {
            // The original mode keeps what the clean one replaces: the white, the hidden family
            // and the full 1200 points, although that is wider than the text.
            EXPECT_EQ(words.foreground().color(), QColor(Qt::white));
            EXPECT_EQ(words.fontFamilies().toStringList(), QStringList{QStringLiteral(".AppleSystemUIFont")});
            EXPECT_EQ(objectSize(pictures[0]), QSizeF(1200, 600));
        }
        // The layout shows the picture at its format's size.
        host.turns(2);
        // The first object character is the wide picture. As it is alone in its paragraph, the
        // natural width of that paragraph's first line is the picture's width, which ties the
        // laid-out size to the size in the format.
        const QTextBlock pictureBlock =
            text->findBlock(text->toPlainText().indexOf(QChar::ObjectReplacementCharacter));
        // lineAt(0) needs a line to exist, which it does once the paragraph has been laid out.
        ASSERT_GT(pictureBlock.layout()->lineCount(), 0);
        EXPECT_NEAR(pictureBlock.layout()->lineAt(0).naturalTextWidth(), objectSize(pictures[0]).width(),
                    0.5);
    }
}

TEST(Paste, DeeplyNestedTablesPasteHeldToTheDepthFilesKeep)
{
    // 3000 tables, each opened inside the cell of the one before and none closed, so the parser
    // has to end them itself. The depth grows with each step, far past what a document should
    // hold.
    QString html;
    for (int n = 0; n < 3000; ++n)
        html += QStringLiteral("<table><tr><td>cell%1 ").arg(n);
    for (const PasteMode mode : {PasteMode::Clean, PasteMode::Original}) {
        SCOPED_TRACE(mode == PasteMode::Clean ? "clean" : "original");
        EditorHost host(textOf(QString()));
        host.make();
        setClipboardHtml(html);
        host.item()->pasteFromClipboard(mode);
        const QTextDocument* text = host.storage();
        // Holding the depth must not cost text: "cell2999" is from the innermost table, well below
        // the limit, and is still found in the result.
        EXPECT_LE(HTMLTableNesting::depth(*text), maxTableNesting);
        EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("cell2999")));
    }
}

TEST(Paste, PastedTablesTakeTheWidthWithEvenColumns)
{
    auto text = makeDocument();
    // The HTML is set directly on the document, so the table comes in with its own border of 3 and
    // width of 40% and fixPastedTableWidths alone accounts for the changes checked below.
    text->setHtml(
        QStringLiteral("<p>x</p><table border=\"3\" width=\"40%\"><tr><td>a</td><td>b</td><td>c</td></tr>"
                       "<tr><td>d</td><td>e</td><td>f</td></tr></table><p>y</p>"));
    // characterCount() includes the paragraph separator that ends every document; less 1 it is the
    // end of the text.
    PasteCleanup::fixPastedTableWidths(*text, 0, text->characterCount() - 1);
    ASSERT_EQ(tableCount(*text), 1);
    auto* table = qobject_cast<QTextTable*>(text->rootFrame()->childFrames().front());
    const QTextTableFormat format = table->format();
    EXPECT_EQ(format.width(), QTextLength(QTextLength::PercentageLength, 100));
    EXPECT_TRUE(format.borderCollapse());
    const auto columns = format.columnWidthConstraints();
    ASSERT_EQ(columns.size(), 3);
    // Three columns share 100 percent, 33.33 each. The 0.01 allows for the third that does not
    // divide evenly.
    for (const QTextLength& column : columns) {
        EXPECT_EQ(column.type(), QTextLength::PercentageLength);
        EXPECT_NEAR(column.rawValue(), 33.33, 0.01);
    }
    // One cell from each row of the same column: the first row gets a light grey fill as a
    // heading, while the second must have no brush at all.
    const QTextTableCellFormat first = table->cellAt(0, 1).format().toTableCellFormat();
    const QTextTableCellFormat second = table->cellAt(1, 1).format().toTableCellFormat();
    EXPECT_EQ(first.topBorder(), 0.5);
    EXPECT_EQ(first.leftPadding(), 6);
    EXPECT_EQ(first.background().color(), QColor::fromRgbF(0.96f, 0.96f, 0.96f));
    EXPECT_EQ(second.bottomBorder(), 0.5);
    EXPECT_EQ(second.background().style(), Qt::NoBrush);
}

TEST(Paste, GuessLanguage)
{
    // An empty result means no guess. Some cases hold marks of two languages, to pin down which
    // wins: "import Foundation" beats the #include after it, a brace after "def area(r):" rules
    // Python out and leaves no guess, and the Rust line is not taken for Swift despite its "->"
    // and "let".
    const std::pair<const char*, const char*> cases[] = {
        {"import Foundation\n#include <x>", "swift"},
        {"func f() { let a = 1 }", "swift"},
        {"var x: Int -> Void", "swift"},
        {"def area(r):", "py"},
        {"def area(r): {", ""},
        {"const a = 1;", "js"},
        {"x => x + 1", "js"},
        {"#include <stdio.h>", "cpp"},
        {"int main() { return 0; }", "cpp"},
        {"public class A {}", "java"},
        {"<div>a</div>", "html"},
        {"SELECT a FROM b", "sql"},
        {"#!/bin/sh\nls", "sh"},
        {"if x; then\n  y\nfi\ndone", "sh"},
        {"fn main() -> i32 { let mut a = 1; a }", "rs"},
        {"   plain words   ", ""},
    };
    for (const auto& [code, expected] : cases) {
        // Names the failing snippet in the report, since the loop puts every case through the same
        // line.
        SCOPED_TRACE(code);
        EXPECT_EQ(PasteCleanup::guessLanguage(QString::fromUtf8(code)), QString::fromUtf8(expected));
    }
}

TEST(Paste, MonospacedParagraphsBecomeOneColouredCodeBlock)
{
    auto text = makeDocument();
    QTextCursor cursor(text.get());
    // Prose and code differ in family, Helvetica against Menlo, and the code stands in two groups
    // with "After" between them, so styling that spills over a group's edge would reach a prose
    // paragraph and be caught.
    QTextCharFormat prose;
    prose.setFontFamilies(QStringList{QStringLiteral("Helvetica")});
    prose.setFontPointSize(12);
    QTextCharFormat menlo;
    menlo.setFontFamilies(QStringList{QStringLiteral("Menlo")});
    menlo.setFontPointSize(11);
    cursor.insertText(QStringLiteral("Before"), prose);
    const QStringList code{QStringLiteral("#include <stdio.h>"), QStringLiteral("int main() {"),
                           QStringLiteral("    return 0; }")};
    for (const QString& line : code) {
        cursor.insertBlock();
        cursor.insertText(line, menlo);
    }
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("After"), prose);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("tail code"), menlo);

    // The range ends inside the last paragraph: its block is styled up to there.
    const int rangeEnd = text->characterCount() - 1 - 4;
    // The range stops 4 characters before the end of the text. The last paragraph is "tail code",
    // so "tail " is inside and "code" is outside.
    PasteCleanup::styleCodeBlocks(*text, 0, rangeEnd);

    const SyntaxTheme& theme = SyntaxTheme::defaultTheme();
    bool keywordColoured = false;
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        const bool isCode = code.contains(block.text()) || block.text() == QStringLiteral("tail code");
        SCOPED_TRACE(block.text().toStdString());
        // A margin belongs to the whole paragraph, so "tail code" is expected to have it although
        // the range covers just its first part.
        EXPECT_EQ(block.blockFormat().leftMargin(), isCode ? 16 : 0);
        // The first fragment is enough for the font: in the last paragraph it begins with "tail",
        // the part inside the range.
        const QTextCharFormat first = block.begin().fragment().charFormat();
        EXPECT_EQ(first.fontFamilies().toStringList().value(0),
                  isCode ? QStringLiteral("Courier") : QStringLiteral("Helvetica"));
        if (isCode) {
            EXPECT_EQ(first.fontPointSize(), 13);
            EXPECT_EQ(block.blockFormat().tabPositions().size(), 12);
            // Gathers over every code paragraph, as a line need not hold a keyword; one fragment
            // in the theme's keyword colour anywhere is enough.
            for (auto it = block.begin(); !it.atEnd(); ++it)
                keywordColoured |= it.fragment().charFormat().foreground().color() == theme.keywordColor;
        }
    }
    EXPECT_TRUE(keywordColoured);
    // The third index back from characterCount() is the "d" of "code", past the end of the range,
    // so it must not have been given the code font.
    EXPECT_NE(formatAt(*text, text->characterCount() - 3).fontFamilies().toStringList().value(0),
              QStringLiteral("Courier"));
}

TEST(Paste, PastesLeaveNothingInTheTemporaryFolder)
{
    // The application and the view first: Qt makes its own runtime folder
    // under the temporary folder when it starts without XDG_RUNTIME_DIR.
    EditorHost host(textOf(QString()));
    host.make();
    // Made while TMPDIR still has its old value, so this folder is created in the usual place;
    // from then on it is the one being watched.
    QTemporaryDir temporary;
    // Both variables come back as they were, set or not, however the test
    // ends: an empty TMPDIR left behind breaks every later test in this
    // process that asks for the temporary folder.
    struct RestoredVariable
    {
        const char* name;
        // `name` has to be declared before `value`, because this initializer reads it and members
        // are initialized in the order they are declared. The optional keeps a variable that was
        // unset apart from one set to nothing, which the destructor needs to choose between
        // putting back and unsetting.
        std::optional<QByteArray> value =
            qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        ~RestoredVariable()
        {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    };
    // Declared after `temporary`, so destroyed before it: TMPDIR has its old value again by the
    // time the folder is removed.
    const RestoredVariable savedTemp{"TMPDIR"};
    const RestoredVariable savedDebug{"TARNO_PASTE_DEBUG"};
    qputenv("TMPDIR", temporary.path().toLocal8Bit());
    // Cleared so that the result does not depend on the environment the tests are started from.
    qunsetenv("TARNO_PASTE_DEBUG");
    setClipboardHtml(
        QStringLiteral("<table><tr><td>$x^2$</td></tr></table><p>%1 $$a+b$$</p>").arg(imageHtml(40, 20)));
    host.item()->pasteFromClipboard(PasteMode::Clean);
    host.turns(2);
    // Shows that the paste really took place; without this an empty folder would prove nothing.
    EXPECT_EQ(tableCount(*host.storage()), 1);
    // Hidden entries are listed too, since a temporary file may have a name that starts with a
    // dot.
    EXPECT_TRUE(
        QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST(Paste, ImagesAndPlainTextFromTheClipboard)
{
    EditorHost host(textOf(QStringLiteral("ab")));
    host.make();
    host.setCursor(1);
    QImage image(64, 32, QImage::Format_ARGB32);
    image.fill(Qt::red);
    auto* data = new QMimeData;
    // Image data with neither HTML nor text beside it, as a screenshot tool may offer, so the
    // paste has to make a picture from the pixels.
    data->setImageData(image);
    QApplication::clipboard()->setMimeData(data);
    host.item()->pasteFromClipboard(PasteMode::Clean);
    const auto pictures = objects(*host.storage());
    ASSERT_EQ(pictures.size(), 1u);
    // 64 points is well under the text width, so the size stays one point to the pixel.
    EXPECT_EQ(objectSize(pictures[0]), QSizeF(64, 32));
    // Decodes the stored bytes again: the picture must be held as a complete image file and not as
    // bare pixels.
    EXPECT_EQ(QImage::fromData(bytesOf(pictures[0])).size(), QSize(64, 32));

    // Paste and Match Style: the text alone, in the caret's format.
    QApplication::clipboard()->setMimeData(new QMimeData);
    setClipboardHtml(QStringLiteral("<b style=\"color:red\">bold</b>"), QStringLiteral("bold\nline"));
    // Back to position 1, in front of the picture pasted there before. The new text goes between
    // the "a" and the object character, which gives the order expected below.
    host.setCursor(1);
    host.item()->pasteFromClipboard(PasteMode::MatchStyle);
    EXPECT_EQ(host.storage()->toPlainText(), QStringLiteral("abold\nline\uFFFCb"));
    // Character 3 is the "l" of the pasted "bold", as the "a" is 0. The HTML form was bold and
    // red, so a normal weight here shows that the plain form was used.
    const QTextCharFormat pasted = formatAt(*host.storage(), 3);
    EXPECT_NE(pasted.fontWeight(), QFont::Bold);
    EXPECT_EQ(pasted.fontFamilies().toStringList().value(0), QStringLiteral("Liberation Serif"));
}

TEST(Paste, CopyCarriesPicturesRulesFormulasAndMarkersIntoAnotherDocument)
{
    const QByteArray pictureBytes = test::pngData(50, 25);
    auto source = textOf(QStringLiteral("Start "));
    {
        QTextCursor cursor(source.get());
        cursor.movePosition(QTextCursor::End);
        // The size is passed twice: to the run as the picture's own and to the format as the one
        // shown. The copy has to bring over both the bytes and the shown size.
        const ImageRun run = ImageRun::withData(Bytes(pictureBytes.cbegin(), pictureBytes.cend()), 50, 25);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                          insertedImageFormat(run, QSizeF(50, 25)));
        QTextCharFormat marker;
        // The marker is an ordinary "1" with the footnote key in its format. It is text and not an
        // object, so it must travel as a property and does not count among the objects below.
        setValue(marker, TextKeys::footnoteId, QStringLiteral("n1"));
        cursor.insertText(QStringLiteral("1"), marker);
        cursor.insertBlock();
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), horizontalRuleFormat());
        cursor.insertBlock();
        cursor.insertTable(2, 2)->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("cell"));
    }
    EditorHost from(source);
    from.make();
    // Selects from position 2 to the end of the text, starting inside the word "Start", so that a
    // partly copied first paragraph is covered as well.
    from.setCursor(from.storage()->characterCount() - 1, 2);
    const QKeyCombination copy = QKeySequence(QKeySequence::Copy)[0];
    QKeyEvent press(QEvent::KeyPress, copy.key(), copy.keyboardModifiers());
    from.item()->setFocus();
    QCoreApplication::sendEvent(from.item()->scene(), &press);
    // Asserted before the paste: with the editor's own format absent, the second host would paste
    // some other form and the later checks would blame the wrong step.
    ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(EditorFragment::mimeType()));
    // Asks through ClipboardTypes as well, which may have no answer; value_or turns that into an
    // empty list, so it fails the check instead of throwing.
    EXPECT_EQ(ClipboardTypes::current().value_or(QStringList()).contains(EditorFragment::mimeType()), true);

    EditorHost to(textOf(QString()));
    to.make();
    pressPaste(to.item());
    QTextDocument* text = to.storage();
    // The six characters are "art ", the picture and the marker's "1", so the marker is character
    // 5 when its format is read below.
    EXPECT_EQ(text->toPlainText().left(6), QStringLiteral("art \uFFFC1"));
    const auto found = objects(*text);
    // The picture and the rule, in text order.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(isPicture(found[0]));
    EXPECT_EQ(bytesOf(found[0]), pictureBytes);
    EXPECT_EQ(objectSize(found[0]), QSizeF(50, 25));
    EXPECT_TRUE(isHorizontalRule(found[1]));
    EXPECT_TRUE(hasValue(formatAt(*text, 5), TextKeys::footnoteId));
    ASSERT_EQ(tableCount(*text), 1);
    auto* table = qobject_cast<QTextTable*>(text->rootFrame()->childFrames().front());
    EXPECT_EQ(table->cellAt(1, 1).firstCursorPosition().block().text(), QStringLiteral("cell"));

    // Cut leaves the source without the selection, as one undo step.
    const QKeyCombination cut = QKeySequence(QKeySequence::Cut)[0];
    QKeyEvent cutPress(QEvent::KeyPress, cut.key(), cut.keyboardModifiers());
    // Selects positions 2 to 6, the "art " of "Start ", so the cut leaves "St" directly before the
    // picture.
    from.setCursor(6, 2);
    QCoreApplication::sendEvent(from.item()->scene(), &cutPress);
    EXPECT_TRUE(from.storage()->toPlainText().startsWith(QStringLiteral("St\uFFFC1")));
    from.storage()->undo();
    EXPECT_TRUE(from.storage()->toPlainText().startsWith(QStringLiteral("Start \uFFFC1")));
}

TEST(Paste, ForeignFragmentBytesAreRefused)
{
    auto text = textOf(QStringLiteral("some text"));
    QTextCursor all(text.get());
    all.select(QTextCursor::Document);
    const QByteArray bytes = EditorFragment::write(all);
    // First shows that the unaltered bytes can be read back; otherwise the refusals below could
    // come from a reader that refuses everything.
    ASSERT_TRUE(EditorFragment::read(bytes));
    EXPECT_EQ(EditorFragment::read(bytes)->toPlainText(), QStringLiteral("some text"));
    // Four ways to be wrong: nothing at all, a good fragment cut off halfway, a few bytes that are
    // no fragment, and a complete one with its first four bytes overwritten.
    for (const QByteArray& broken : {QByteArray(), bytes.left(bytes.size() / 2), QByteArray("TRNF garbage"),
                                     QByteArray(bytes).replace(0, 4, "XXXX")}) {
        EXPECT_FALSE(EditorFragment::read(broken));
    }
}

namespace {

// The largest size any character of the text is set at, in points or, for
// text sized in pixels, pixels.
double largestSize(const QTextDocument& text)
{
    double largest = 0;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // Both getters give 0 for a property that is not set, so a run sized in one unit adds
            // nothing for the other.
            largest = std::max(
                {largest, format.fontPointSize(), double(format.intProperty(QTextFormat::FontPixelSize))});
        }
    }
    return largest;
}

// The text pasted, laid out and its first page drawn, as the window shows
// it after a paste.
void expectLaidOut(EditorHost& host)
{
    // Runs the event loop so that layout put off by the paste is finished before pages and lines
    // are counted.
    host.turns(4);
    ASSERT_GE(host.layout()->pageCount(), 1);
    for (QTextBlock block = host.storage()->begin(); block.isValid(); block = block.next())
        ASSERT_TRUE(block.layout() && block.layout()->lineCount() > 0) << block.blockNumber();
    // At a quarter scale 200 x 260 pixels show 800 x 1040 points, more than a 612 x 792 page. The
    // pixels are not looked at: the point is that drawing text of such sizes comes to an end.
    QImage page(200, 260, QImage::Format_ARGB32);
    QPainter painter(&page);
    painter.scale(0.25, 0.25);
    QAbstractTextDocumentLayout::PaintContext context;
    // Keeps the drawing to the first page, however many pages the pasted text fills.
    context.clip = host.layout()->pageRect(0);
    host.layout()->draw(&painter, context);
}

// QDataStream writes the highest byte first unless told otherwise, so 1 becomes 00 00 00 01. These
// are the patterns `patched` looks for in a fragment.
QByteArray bigEndian(qint32 value)
{
    QByteArray bytes;
    QDataStream(&bytes, QIODevice::WriteOnly) << value;
    return bytes;
}

QByteArray bigEndian(double value)
{
    QByteArray bytes;
    QDataStream(&bytes, QIODevice::WriteOnly) << value;
    return bytes;
}

// The fragment's bytes with every place that holds `from` holding `to`.
QByteArray patched(QByteArray bytes, const QByteArray& from, const QByteArray& to)
{
    // If the pattern were missing, the bytes would go on unaltered and the test would paste a good
    // fragment under the name of a bad one.
    EXPECT_GE(bytes.count(from), 1);
    return bytes.replace(from, to);
}

// A property of a format as the editor's clipboard form writes it.
QByteArray intProperty(QTextFormat::Property id, qint32 value)
{
    // Nine bytes: the property's number in four, the letter i in one and the value in four.
    // Searching for the whole sequence avoids hitting the same value elsewhere.
    QByteArray bytes;
    QDataStream(&bytes, QIODevice::WriteOnly) << qint32(id) << quint8('i') << value;
    return bytes;
}

QByteArray fragmentOf(QTextDocument& text)
{
    QTextCursor all(&text);
    all.select(QTextCursor::Document);
    return EditorFragment::write(all);
}

} // namespace

TEST(Paste, HtmlAtSizesNoFontCanBeMeasuredPastesHeldToTheLargestSize)
{
    // The sizes go far past what can be laid out, one of them the largest 32-bit integer. Points,
    // pixels and text in a table cell are tried separately, as the size may reach the document by
    // different ways.
    const struct
    {
        const char* name;
        QString html;
    } cases[] = {
        {"points", QStringLiteral("<p style=\"font-size:100000pt\">Huge words</p><p>after</p>")},
        {"pixels", QStringLiteral("<p><span style=\"font-size:2147483647px\">Huge words</span></p>")},
        {"in a table",
         QStringLiteral(
             "<table><tr><td><span style=\"font-size:100000pt\">Huge words</span></td></tr></table>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorHost host(textOf(QStringLiteral("typed before ")));
        host.make();
        // 13 is the end of "typed before ", so the paste adds to text that must be left as it was.
        host.setCursor(13);
        setClipboardHtml(c.html, QStringLiteral("Huge words"));
        pressPaste(host.item());
        EXPECT_TRUE(host.storage()->toPlainText().contains(QStringLiteral("Huge words")));
        EXPECT_TRUE(host.storage()->toPlainText().startsWith(QStringLiteral("typed before")));
        // The lower limit shows that the huge size was brought down to the bound and not simply
        // dropped; the next line checks the bound itself.
        EXPECT_GT(largestSize(*host.storage()), 12);
        EXPECT_LE(largestSize(*host.storage()), maxFontSize);
        expectLaidOut(host);
    }
}

TEST(Paste, HostileEditorFragmentsPasteAsTheirTextOrABoundedTable)
{
    // What the editor writes, each with one value a program could put in
    // its place.
    auto sized = textOf(QStringLiteral("Sized "), 17.25);
    {
        QTextCursor cursor(sized.get());
        cursor.movePosition(QTextCursor::End);
        QTextCharFormat pixels;
        // Like the 17.25 points of the first run, an unusual number on purpose: `patched` replaces
        // every place where the pattern occurs, so it should not turn up in the fragment by
        // chance.
        pixels.setProperty(QTextFormat::FontPixelSize, 74565);
        cursor.insertText(QStringLiteral("words"), pixels);
    }
    auto tabled = textOf(QStringLiteral("Before"));
    {
        QTextCursor cursor(tabled.get());
        cursor.movePosition(QTextCursor::End);
        cursor.insertTable(1, 1)->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("cell"));
    }
    auto merged = textOf(QStringLiteral("Before"));
    {
        QTextCursor cursor(merged.get());
        cursor.movePosition(QTextCursor::End);
        // Merging the two cells puts a column span of 2 into the fragment, which a case below
        // exchanges for a row span.
        cursor.insertTable(1, 2)->mergeCells(0, 0, 1, 2);
    }
    const QByteArray mergedBytes = fragmentOf(*merged);
    const QByteArray sizedBytes = fragmentOf(*sized);
    const QByteArray tableBytes = fragmentOf(*tabled);
    // A table of rows by columns: the sides of the 1 x 1 table, before its
    // one cell record.
    const auto tableOf = [&](qint32 rows, qint32 columns) {
        // The record is the letter C and the numbers 0, 0, 1 and 1, 17 bytes in all. Two 1s alone
        // could match in many places; with the record behind them they match the table's sides.
        const QByteArray cellRecord =
            QByteArray(1, 'C') + bigEndian(0) + bigEndian(0) + bigEndian(1) + bigEndian(1);
        return patched(tableBytes, bigEndian(1) + bigEndian(1) + cellRecord,
                       bigEndian(rows) + bigEndian(columns) + cellRecord);
    };
    const QString fallback = QStringLiteral("the text form");

    // One altered fragment and what should come of it. When `text` is the fallback, the fragment
    // was refused and the clipboard's plain text was pasted in its place.
    struct Case
    {
        const char* name;
        QByteArray bytes;
        // What lands on the page: the fragment's text or the text form.
        QString text;
        int tableCells; // 0: no table
        bool atLargestSize;
    };
    // 1000 x 1000 is a million cells. 65536 x 65536 is 4,294,967,296, which is 0 when cut to 32
    // bits, so a product taken in an int would seem to be within the bound. 2 x 3 has one cell
    // record for six cells and still makes a table. In the row-span case the table keeps its 1 x 2
    // cells whatever the format claims. The two oversized runs keep their words and are held to
    // the largest size.
    const Case cases[] = {
        {"a table whose format is a paragraph's",
         patched(tableBytes, QByteArray(1, 'T') + bigEndian(qint32(QTextFormat::FrameFormat)),
                 QByteArray(1, 'T') + bigEndian(qint32(QTextFormat::BlockFormat))),
         fallback, 0, false},
        {"a table of a million cells", tableOf(1000, 1000), fallback, 0, false},
        {"a table of more cells than an int holds", tableOf(65536, 65536), fallback, 0, false},
        {"a table within the bound on cells", tableOf(2, 3), QStringLiteral("Before"), 6, false},
        {"a cell whose format claims millions of rows",
         patched(mergedBytes, intProperty(QTextFormat::TableCellColumnSpan, 2),
                 intProperty(QTextFormat::TableCellRowSpan, 6'488'066)),
         QStringLiteral("Before"), 2, false},
        {"a run at 100,000 points", patched(sizedBytes, bigEndian(17.25), bigEndian(100000.0)),
         QStringLiteral("Sized words"), 0, true},
        {"a run at 2,147,483,647 pixels", patched(sizedBytes, bigEndian(74565), bigEndian(2147483647)),
         QStringLiteral("Sized words"), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorHost host(textOf(QString()));
        host.make();
        // The clipboard carries just the altered fragment and the fallback text, so the text that
        // lands tells which of the two was used.
        auto* data = new QMimeData;
        data->setData(EditorFragment::mimeType(), c.bytes);
        data->setText(fallback);
        QApplication::clipboard()->setMimeData(data);
        pressPaste(host.item());
        const QTextDocument& text = *host.storage();
        EXPECT_TRUE(text.toPlainText().startsWith(c.text)) << text.toPlainText().toStdString();
        // A refused table must leave no table behind, not even an empty one.
        ASSERT_EQ(tableCount(text), c.tableCells > 0 ? 1 : 0);
        if (c.tableCells > 0) {
            const auto* table = qobject_cast<QTextTable*>(text.rootFrame()->childFrames().front());
            EXPECT_EQ(table->rows() * table->columns(), c.tableCells);
        }
        if (c.atLargestSize)
            EXPECT_DOUBLE_EQ(largestSize(text), maxFontSize);
        // Being accepted is not enough: what was pasted must also be laid out and drawn.
        expectLaidOut(host);
    }
}

TEST(Paste, DraggingTheSelectionMovesItInOneUndoStep)
{
    EditorHost host(textOf(QStringLiteral("one two three")));
    host.make();
    host.setCursor(8, 4); // "two "
    QMimeData data;
    data.setText(QStringLiteral("two "));
    // The drop position counts in the text as it was before the move: 13 is its end, although
    // taking "two " out leaves 9 characters. The `true` says that the drag began in this editor,
    // so the selection is removed from its old place.
    ASSERT_TRUE(PasteHandling::drop(*host.item(), data, 13, true, 468));
    EXPECT_EQ(host.storage()->toPlainText(), QStringLiteral("one threetwo "));
    host.storage()->undo();
    EXPECT_EQ(host.storage()->toPlainText(), QStringLiteral("one two three"));
    // Into itself: nothing moves.
    host.setCursor(8, 4);
    // Position 5 lies inside the selected 4 to 8, so the drop is turned down and reports false.
    EXPECT_FALSE(PasteHandling::drop(*host.item(), data, 5, true, 468));
    // From elsewhere: pasted at the drop point.
    EXPECT_TRUE(PasteHandling::drop(*host.item(), data, 0, false, 468));
    // With `false` the drop is a plain insertion: the selected "two " stays where it is and a
    // second one appears at the start.
    EXPECT_EQ(host.storage()->toPlainText(), QStringLiteral("two one two three"));
}

namespace {

// Notes the activity label each time the paste reads the clipboard.
class WatchedMimeData : public QMimeData
{
public:
    // Mutable because retrieveData, which adds to it, is const in QMimeData.
    mutable QStringList labels;

protected:
    QVariant retrieveData(const QString& type, QMetaType preferred) const override
    {
        // QMimeData calls this when a reader asks for the data, so the label is noted in the
        // middle of the paste, which the test cannot see from outside.
        labels.append(ActivityLabel::current());
        return QMimeData::retrieveData(type, preferred);
    }
};

} // namespace

TEST(Paste, TheHangReportReadsPasteOnlyWhileAPasteRuns)
{
    EditorHost host(textOf(QString()));
    host.make();
    WatchedMimeData data;
    data.setHtml(QStringLiteral("<p>words</p>"));
    // The starting state, checked so that "idle" at the end means the paste set the label back.
    ASSERT_EQ(ActivityLabel::current(), QStringLiteral("idle"));
    ASSERT_TRUE(PasteHandling::paste(*host.item(), data, PasteMode::Clean, 468));
    // The paste must have read the data at least once, and front() below needs an entry.
    ASSERT_FALSE(data.labels.isEmpty());
    EXPECT_EQ(data.labels.front(), QStringLiteral("paste"));
    EXPECT_EQ(ActivityLabel::current(), QStringLiteral("idle"));
}

// A note's number copied and pasted is a note of its own, with a copy of
// the note's text, numbered in text order as an inserted one is: the page
// foot and a save list the same notes under the same numbers.
TEST(Paste, APastedNoteNumberIsANoteOfItsOwnNumberedInTextOrder)
{
    auto source = textOf(QString());
    {
        // Builds "abc1 def2 ghi". The numbers are single characters at positions 3 and 8, which is
        // what the positions used below refer to.
        QTextCursor cursor(source.get());
        // Given with every insertion, as text typed after a marker would otherwise take the
        // marker's format and belong to the note.
        const QTextCharFormat plain;
        cursor.insertText(QStringLiteral("abc"), plain);
        cursor.insertText(QStringLiteral("1"), footnoteMarkerFormat(plain, 1, QStringLiteral("note A")));
        cursor.insertText(QStringLiteral(" def"), plain);
        cursor.insertText(QStringLiteral("2"), footnoteMarkerFormat(plain, 2, QStringLiteral("note B")));
        cursor.insertText(QStringLiteral(" ghi"), plain);
    }
    EditorHost host(source);
    host.make();
    QTextDocument* text = host.storage();
    // Selects `from` up to `to`, copies without cutting, then moves the caret to `at`, which also
    // drops the selection, so that the paste adds text and replaces none.
    const auto copyAndPaste = [&host, text](int from, int to, int at) {
        host.setCursor(to, from);
        PasteHandling::copy(*host.item(), false);
        host.setCursor(at);
        pressPaste(host.item());
    };

    // "1" after note 2, then "2" before them all.
    copyAndPaste(3, 4, text->characterCount() - 1);
    EXPECT_EQ(shown(*text), "abc[1:note A] def[2:note B] ghi[3:note A]");
    // Character 8 is the "2" of note B. Pasted at the very start it becomes 1, and the three
    // numbers after it each go up by one.
    copyAndPaste(8, 9, 0);
    EXPECT_EQ(shown(*text), "[1:note B]abc[2:note A] def[3:note B] ghi[4:note A]");
    std::vector<FootnoteRun> runs = footnoteRuns(*text);
    QStringList ids;
    for (const FootnoteRun& run : runs)
        ids << run.uid;
    // Four notes with two texts between them: if a pasted note shared the id of its source,
    // removing duplicates would leave fewer than four.
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), 4);

    // The page foot, and a DOCX save read back, in text order.
    EditorHost::turns(2);
    std::vector<std::pair<int, QString>> foot;
    for (const FootnoteInfo* note : host.view->notes().footnotesShownOn(0))
        foot.emplace_back(note->footnoteID, note->footnoteText);
    // One list serves both checks, so the page foot and the saved file are held to the same
    // numbers and texts.
    const std::vector<std::pair<int, QString>> expected{{1, QStringLiteral("note B")},
                                                        {2, QStringLiteral("note A")},
                                                        {3, QStringLiteral("note B")},
                                                        {4, QStringLiteral("note A")}};
    EXPECT_EQ(foot, expected);
    // Writes the document as DOCX and parses it again, so what is compared is what a reader of the
    // file would get.
    const RichDocument saved =
        DocxParser::parse(DocxParser::writeToData(DocumentRoundtrip::richDocument(*text)));
    std::vector<std::pair<int, QString>> listed;
    std::set<std::string> savedIds;
    // The text is one paragraph, so its runs hold every reference in order. Run is written with
    // its namespace because inside a TEST body the plain name finds the test class's own Run
    // function.
    for (const tarno::Run& run : std::get<Paragraph>(saved.blocks.at(0)).runs) {
        if (const auto* reference = std::get_if<FootnoteReference>(&run)) {
            savedIds.insert(reference->id);
            const auto& note = saved.footnotes.at(reference->id).at(0);
            // The size of the set serves as the running number: it grows by one with each new id.
            // A repeated id would leave it as it was, and the list would differ from the expected
            // one.
            listed.emplace_back(int(savedIds.size()),
                                QString::fromStdString(std::get<TextRun>(note.runs.at(0)).text));
        }
    }
    EXPECT_EQ(listed, expected);

    // One Undo takes the last paste away, numbers and all.
    text->undo();
    EXPECT_EQ(shown(*text), "abc[1:note A] def[2:note B] ghi[3:note A]");

    // A number dragged past another takes its place in the order.
    host.setCursor(4, 3);
    // Moves character 3, the first number, to position 9, just behind the second. The QMimeData is
    // empty, so the content of a move inside the editor comes from the selection. Note B is now
    // first and becomes 1, and the moved note A becomes 2.
    EXPECT_TRUE(PasteHandling::drop(*host.item(), QMimeData(), 9, true, PasteHandling::fallbackWidth));
    EXPECT_EQ(shown(*text), "abc def[1:note B][2:note A] ghi[3:note A]");
}
