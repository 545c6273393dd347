// The editor's paragraph properties through RTF, and through .doc.
#include "DocumentTestSupport.h"

#include "Document/DocumentFileIO.h"
#include "Document/DocumentRtf.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/TextAttributes.h"
#include "Platform/ContentType.h"
#include "Platform/WordDocumentConverter.h"

#include <QTextCursor>
#include <QTextTable>

#include <gtest/gtest.h>

#include <functional>

using namespace tarno;
using namespace tarno::test;
using LT = ParagraphStyle::ListType;

namespace {

// The paragraph keys that RTF carries, as a paragraph's readers see them.
struct ParagraphKeys
{
    // The whole block text, list marker and tab included, so a marker that is lost or written
    // twice shows up as a text difference.
    QString text;
    std::optional<QString> shading, top, left, bottom, listType;
    std::optional<QString> markerFormat;
    std::optional<int> listStart;
    // Expected values built by hand keep the default true, so comparing them also demands that the
    // text read back has its keys on the block.
    bool onBlockFormat = true; // every engine key also sits on the block format

    // Compares each field, so a key added to the struct joins the comparisons below without
    // further work.
    bool operator==(const ParagraphKeys&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a failed comparison. A
// key that is absent is left out, which tells it apart from one that is present but empty, shown
// as "bg=".
std::ostream& operator<<(std::ostream& out, const ParagraphKeys& keys)
{
    const auto show = [&](const char* name, const std::optional<QString>& value) {
        if (value)
            out << ' ' << name << '=' << value->toStdString();
    };
    out << '"' << keys.text.toStdString() << '"';
    show("bg", keys.shading);
    show("top", keys.top);
    show("left", keys.left);
    show("bottom", keys.bottom);
    show("list", keys.listType);
    show("format", keys.markerFormat);
    if (keys.listStart)
        out << " start=" << *keys.listStart;
    return out << (keys.onBlockFormat ? "" : " (not on the block)");
}

// Collects one entry per text block in document order, so index i is block number i. Blocks inside
// table cells are walked too, which is why a text with a table gives more entries than it has
// plain paragraphs.
std::vector<ParagraphKeys> paragraphKeys(const QTextDocument& document)
{
    std::vector<ParagraphKeys> all;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        ParagraphKeys keys;
        keys.text = block.text();
        keys.shading = paragraphString(block, TextKeys::tarnoParagraphBg);
        keys.top = paragraphString(block, TextKeys::tarnoTopBorder);
        keys.left = paragraphString(block, TextKeys::tarnoLeftBorder);
        keys.bottom = paragraphString(block, TextKeys::tarnoBottomBorder);
        keys.listType = paragraphString(block, TextKeys::tarnoListType);
        // The marker format and start number are read straight from the block format, while the
        // keys above go through paragraphString.
        keys.markerFormat = stringValue(block.blockFormat(), TextKeys::listMarkerFormat);
        keys.listStart = intValue(block.blockFormat(), TextKeys::listStart);
        // Looks each engine key up both ways. One difference is enough to clear the flag: it means
        // the value a reader gets is not the one stored on the block format.
        for (const TextKey& key : engineKeys()) {
            if (paragraphString(block, key) != stringValue(block.blockFormat(), key))
                keys.onBlockFormat = false;
        }
        all.push_back(keys);
    }
    return all;
}

std::unique_ptr<QTextDocument> throughRtf(const QTextDocument& text)
{
    return readRtfText(writeRtfText(text));
}

// Nine paragraphs that cover borders, shading, nested numbering and nested bullets. The tests
// address them by index (0 the rule, 1 the quote, 3 "sub", 7 "circle") and expect exactly nine, so
// a new paragraph means changing those numbers.
RichDocument decoratedModel()
{
    ParagraphStyle rule;
    // No size is set here; the renderer supplies one, and the first test expects the result
    // "999999:4".
    rule.bottomBorderColor = "999999";
    ParagraphStyle quote;
    quote.leftBorderColor = "888888";
    quote.backgroundColor = "E8F0FE";
    quote.topBorderColor = "111111";
    quote.topBorderSize = 12;
    // The rule paragraph has no runs, so its border must survive without text to carry it. The
    // explicit vector type picks the overload that takes runs. "sub" sits between "first" and
    // "second", so the outer numbering is interrupted by a deeper level, and "between" separates
    // the numbered list from the bullets.
    return RichDocument({paragraph(std::vector<tarno::Run>{}, rule), paragraph("quoted", quote),
                         paragraph("first", listStyle(LT::numbered)),
                         paragraph("sub", listStyle(LT::lowerAlpha, 1)),
                         paragraph("second", listStyle(LT::numbered)), paragraph("between"),
                         paragraph("dot", listStyle(LT::bullet)),
                         paragraph("circle", listStyle(LT::bullet, 1)), paragraph("end")});
}

// A list as the editor's list commands make it: marker and tab typed into
// the text, the marker format and start on the block, 36 points a level.
void insertEditorItem(QTextCursor& cursor, const QString& markerFormat, int level, const QString& text,
                      std::optional<int> start = std::nullopt)
{
    // The negative indent hangs the marker one step left of the text, and the tab stop sits on the
    // margin so that the text after the tab lines up there. At level 1 the margin and tab are at
    // 72 points and the marker starts at 72 - 36 = 36.
    QTextBlockFormat format;
    format.setLeftMargin(36.0 * (level + 1));
    format.setTextIndent(-36);
    format.setTabPositions({QTextOption::Tab(36.0 * (level + 1), QTextOption::LeftTab)});
    setValue(format, TextKeys::listMarkerFormat, markerFormat);
    // Without a start the key stays unset, so paragraphKeys reports nullopt and not some default
    // number.
    if (start)
        setValue(format, TextKeys::listStart, *start);
    // The block is inserted before the text, so the new format applies to the new paragraph and
    // the one the cursor was in keeps its own. The caller passes the marker and tab as part of the
    // text.
    cursor.insertBlock(format);
    cursor.insertText(text);
}

// Writes the rendered model as RTF, reads it back and compares the keys paragraph by paragraph.
// The literal checks afterwards keep the comparison from passing merely because both sides lack
// the keys.
TEST(DocumentRtf, RenderedBordersShadingAndListsSurvive)
{
    const auto rendered = TarnoDocument::attributedString(decoratedModel());
    const QByteArray rtf = writeRtfText(*rendered);
    const auto read = readRtfText(rtf);
    // Taken from the rendered text and not from the model, so a mismatch points at the RTF step
    // and not at the renderer.
    const std::vector<ParagraphKeys> expected = paragraphKeys(*rendered);
    EXPECT_EQ(paragraphKeys(*read), expected);
    // What was compared is what the renderer made of the model.
    ASSERT_EQ(expected.size(), 9u);
    EXPECT_EQ(expected[0].bottom, QStringLiteral("999999:4"));
    EXPECT_EQ(expected[1].top, QStringLiteral("111111:12"));
    EXPECT_EQ(expected[3].text, QStringLiteral("a.\tsub"));
    // The value joins the kind of list and its level, counted from 0: "sub" is lower-alpha at
    // level 1, hence "numbered:1" beside the marker "a.".
    EXPECT_EQ(expected[3].listType, QStringLiteral("numbered:1"));
    EXPECT_EQ(expected[7].markerFormat, QStringLiteral("{disc}"));
    // Every character keeps the shading, as the renderer wrote it.
    const QTextBlock quote = read->findBlockByNumber(1);
    // A cursor reports the format of the character before it, so at the end of the block this
    // reads the last letter of "quoted".
    QTextCursor last(quote);
    last.movePosition(QTextCursor::EndOfBlock);
    EXPECT_EQ(stringValue(last.charFormat(), TextKeys::tarnoParagraphBg), QStringLiteral("E8F0FE"));
}

// Covers lists whose markers are typed text. The writer must recognise them as lists, and the
// reader must not add a second marker to the one already in the text.
TEST(DocumentRtf, EditorListsKeepTheirMarkersOnceAndTheirProperties)
{
    QTextDocument text;
    QTextCursor cursor(&text);
    cursor.insertText(QStringLiteral("Intro"));
    // The start number belongs to the list and not to the item: both "3." and "4." carry 3, and
    // the second is simply one further on.
    insertEditorItem(cursor, QStringLiteral("{decimal}"), 0, QStringLiteral("3.\tthree"), 3);
    // The stored format says decimal while the typed marker is a letter; the expected values below
    // show that the marker wins.
    insertEditorItem(cursor, QStringLiteral("{decimal}"), 1, QStringLiteral("a.\tunder"));
    insertEditorItem(cursor, QStringLiteral("{decimal}"), 0, QStringLiteral("4.\tfour"), 3);
    insertEditorItem(cursor, QStringLiteral("{square}"), 0, QStringLiteral("\u25A0\tsquare"));
    insertEditorItem(cursor, QStringLiteral("{hyphen}"), 0, QStringLiteral("\u2013\tdash"));
    // A default block format is passed because insertBlock without one would copy the margins and
    // list keys of the item above. The paragraph then only looks like a list item, and must come
    // back without list keys.
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText(QStringLiteral("1. typed, not a list"));

    const QByteArray rtf = writeRtfText(text);
    // One group for each of the five items; the typed "1." must not produce a sixth.
    EXPECT_EQ(rtf.count("{\\listtext"), 5);
    const auto read = readRtfText(rtf);
    const std::vector<ParagraphKeys> got = paragraphKeys(*read);
    // Builds an expected list item. Borders and shading stay unset, so a stray one in the text
    // read back fails the comparison.
    const auto item = [](const char* text, const char* list, const char* format, std::optional<int> start) {
        ParagraphKeys keys;
        keys.text = QString::fromUtf8(text);
        keys.listType = QString::fromLatin1(list);
        keys.markerFormat = QString::fromLatin1(format);
        keys.listStart = start;
        return keys;
    };
    const std::vector<ParagraphKeys> expected = {
        ParagraphKeys{QStringLiteral("Intro")},
        item("3.\tthree", "numbered:0", "{decimal}", 3),
        // A deeper level is written with the numbering its marker shows.
        item("a.\tunder", "numbered:1", "{lower-alpha}", std::nullopt),
        item("4.\tfour", "numbered:0", "{decimal}", 3),
        item("\u25A0\tsquare", "bullet:0", "{square}", std::nullopt),
        item("\u2013\tdash", "bullet:0", "{hyphen}", std::nullopt),
        ParagraphKeys{QStringLiteral("1. typed, not a list")},
    };
    EXPECT_EQ(got, expected);
    // Block 0 is "Intro", so block 2 is the level 1 item, with a margin of 36 * (1 + 1) = 72.
    EXPECT_EQ(read->findBlockByNumber(2).blockFormat().leftMargin(), 72);
    EXPECT_EQ(read->findBlockByNumber(2).blockFormat().tabPositions().size(), 1);
}

// Takes the model, a paragraph of character formats and a table through RTF to .doc, then opens
// the result as a document. It needs LibreOffice for the conversion and is skipped where that is
// not installed.
TEST(DocumentRtf, PropertiesSurviveTheWordFormat)
{
    const WordDocumentConverter converter;
    if (!converter.isAvailable())
        GTEST_SKIP() << "LibreOffice is not installed";
    auto text = TarnoDocument::attributedString(decoratedModel());
    QTextCursor cursor(text.get());
    // Puts the additions after the nine model paragraphs, so those keep block numbers 0 to 8.
    cursor.movePosition(QTextCursor::End);
    // Character formatting of the same paragraph, word by word.
    struct Mark
    {
        // Also the key used to find the run again, by first occurrence, so no word may be part of
        // an earlier one in the list.
        const char* word;
        // Sets one property on an empty format; holds then tests the same property on the text
        // read back.
        std::function<void(QTextCharFormat&)> apply;
        std::function<bool(const QTextCharFormat&)> holds;
    };
    const std::vector<Mark> marks = {
        {"highlight", [](auto& f) { f.setBackground(QColor(Qt::yellow)); },
         [](auto& f) { return f.background().color() == QColor(Qt::yellow); }},
        {"super", [](auto& f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); },
         [](auto& f) { return f.verticalAlignment() == QTextCharFormat::AlignSuperScript; }},
        {"struck", [](auto& f) { f.setFontStrikeOut(true); }, [](auto& f) { return f.fontStrikeOut(); }},
        // The converter's .doc keeps text colours of the 16-colour palette only.
        {"coloured", [](auto& f) { f.setForeground(QColor(Qt::red)); },
         [](auto& f) { return f.foreground().color() == QColor(Qt::red); }},
        {"serif",
         [](auto& f) {
             f.setFontFamilies({QStringLiteral("Liberation Serif")});
             f.setFontPointSize(15);
         },
         [](auto& f) {
             return f.fontFamilies().toStringList().value(0) == QStringLiteral("Liberation Serif") &&
                    f.fontPointSize() == 15;
         }},
        {"link",
         [](auto& f) {
             f.setAnchor(true);
             f.setAnchorHref(QStringLiteral("https://example.org/"));
         },
         [](auto& f) { return f.anchorHref() == QStringLiteral("https://example.org/"); }},
    };
    // Default formats keep the last model paragraph from passing anything on. This becomes block
    // 9, which the checks below rely on.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    for (const Mark& mark : marks) {
        QTextCharFormat format;
        mark.apply(format);
        cursor.insertText(QString::fromLatin1(mark.word), format);
        // An unformatted space ends each run, so neighbouring formats cannot run into each other.
        cursor.insertText(QStringLiteral(" "), QTextCharFormat());
    }
    // A table with a merged cell after the paragraphs.
    QTextTableFormat tableFormat;
    tableFormat.setBorder(1);
    QTextTable* table = cursor.insertTable(2, 2, tableFormat);
    // Joins the two cells of the first row, which should come back as one cell with a column span
    // of 2.
    table->mergeCells(0, 0, 1, 2);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("wide"));
    table->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("left"));
    table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("right"));

    // Saved as .doc and opened again as a .doc is.
    const QByteArray doc = converter.rtfToDoc(writeRtfText(*text));
    const TarnoDocument opened(
        ReadConfiguration{ContentType::doc(), Bytes(doc.cbegin(), doc.cend()), QStringLiteral("saved.doc")});
    const QTextDocument* read = opened.attributedText.get();
    const std::vector<ParagraphKeys> before = paragraphKeys(*text);
    const std::vector<ParagraphKeys> after = paragraphKeys(*read);
    // Guards the indexing below. The count may be higher, as the marked words and the table cells
    // add blocks of their own.
    ASSERT_GE(after.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(before[i].text.toStdString());
        EXPECT_EQ(after[i].text, before[i].text);
        EXPECT_EQ(after[i].shading, before[i].shading);
        // For the borders only presence is compared, so a changed size is accepted.
        EXPECT_EQ(after[i].top.has_value(), before[i].top.has_value());
        EXPECT_EQ(after[i].left.has_value(), before[i].left.has_value());
        EXPECT_EQ(after[i].bottom.has_value(), before[i].bottom.has_value());
        EXPECT_EQ(after[i].listType, before[i].listType);
    }
    // The first six characters are the colour, ahead of the colon and size. A missing border
    // becomes an empty string and fails the comparison instead of throwing.
    EXPECT_EQ(after[1].left.value_or(QString()).left(6), QStringLiteral("888888"));

    const QTextBlock marked = read->findBlockByNumber(9);
    for (const Mark& mark : marks) {
        SCOPED_TRACE(mark.word);
        const int offset = int(marked.text().indexOf(QString::fromLatin1(mark.word)));
        ASSERT_GE(offset, 0) << marked.text().toStdString();
        QTextCursor at(marked);
        // One past the word's first letter, because charFormat describes the character before the
        // cursor. At the offset itself it would describe the space in front.
        at.setPosition(marked.position() + offset + 1);
        EXPECT_TRUE(mark.holds(at.charFormat()));
    }

    QTextTable* readTable = nullptr;
    // Keeps the first table among the root's child frames; the cast gives null for frames that are
    // not tables.
    for (QTextFrame* frame : read->rootFrame()->childFrames())
        readTable = readTable ? readTable : qobject_cast<QTextTable*>(frame);
    ASSERT_NE(readTable, nullptr);
    EXPECT_EQ(readTable->cellAt(0, 0).columnSpan(), 2);
    EXPECT_EQ(readTable->cellAt(1, 1).firstCursorPosition().block().text(), QStringLiteral("right"));
}

} // namespace

namespace {

} // namespace

// Metafiles, which the editor cannot draw, are saved as they came beside the
// pictures it draws, and read back so.
TEST(DocumentRtf, MetafilesAreSavedAndReadBackWithThePictures)
{
    const QByteArray png = pngData(4, 2);
    // At a width of 72 points, one inch, 1000 units make 1000 per inch. A header derived from the
    // window and the shown size therefore equals the one given here.
    const QByteArray wmf = wmfData(1000, 500, 1000);
    const QByteArray emf = emfData(2540, 1270);
    std::vector<tarno::Run> runs;
    for (const QByteArray& data : {png, wmf, emf})
        runs.push_back(ImageRun::withData(Bytes(data.begin(), data.end()), 72, 36));
    const auto text = TarnoDocument::attributedString(RichDocument({paragraph(runs)}));
    const QByteArray rtf = writeRtfText(*text);
    // Each metafile must be stored under its own picture type; a version redrawn as PNG would lack
    // these control words.
    EXPECT_TRUE(rtf.contains("\\emfblip"));
    EXPECT_TRUE(rtf.contains("\\wmetafile8"));

    const std::vector<test::ShownPicture> read = test::picturesIn(*readRtfText(rtf));
    ASSERT_EQ(read.size(), 3u);
    // The Windows metafile comes back with the header it had: the window
    // its records set, at the size it was shown.
    const QByteArray expected[] = {png, wmf, emf};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // The bytes must match exactly and in the order the runs were added. Hex text keeps a
        // failure readable.
        EXPECT_EQ(read[k].data.toHex().toStdString(), expected[k].toHex().toStdString());
        EXPECT_NEAR(read[k].size.width(), 72, 0.01);
        EXPECT_NEAR(read[k].size.height(), 36, 0.01);
    }
}

// A metafile from a file that gives no placeable header, or only its
// records with no size, still comes back as a file a program opens.
TEST(DocumentRtf, MetafileRecordsWithoutASizeReadAsAFile)
{
    // Cuts off the 22-byte placeable header and leaves the bare records. The 600 units per inch go
    // with it, so the reader has to work out a resolution: 300 units over 2 inches gives 150.
    const QByteArray records = wmfData(300, 200, 600).mid(22);
    // The picture's size is given in hundredths of a millimetre: 5080 is 50.8 mm, or 2 inches and
    // 144 points, and 2540 is half that, 72 points.
    const QByteArray rtf =
        "{\\rtf1\\ansi {\\pict\\wmetafile8\\picw5080\\pich2540 " + records.toHex() + "}\\par}";
    const std::vector<test::ShownPicture> read = test::picturesIn(*readRtfText(rtf));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_NEAR(read[0].size.width(), 144, 0.01);
    EXPECT_NEAR(read[0].size.height(), 72, 0.01);
    // 300 units across two inches.
    EXPECT_EQ(read[0].data.toHex().toStdString(), wmfData(300, 200, 150).toHex().toStdString());
}
