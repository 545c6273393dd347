#include "Platform/RtfReader.h"
#include "Platform/RtfWriter.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

namespace tarno {
namespace {

QTextCharFormat charsOf(const QTextDocument& document, int blockNumber, int offset = 0)
{
    const QTextBlock block = document.findBlockByNumber(blockNumber);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + offset + 1);
    return cursor.charFormat();
}

std::unique_ptr<QTextDocument> roundTrip(const QTextDocument& document)
{
    return RtfReader::read(RtfWriter::write(document));
}

QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

TEST(RtfRoundTrip, CharacterFormattingSurvives)
{
    struct Case
    {
        const char* name;
        std::function<void(QTextCharFormat&)> apply;
        std::function<bool(const QTextCharFormat&)> holds;
    };
    const std::vector<Case> cases = {
        {"bold", [](auto& f) { f.setFontWeight(QFont::Bold); },
         [](auto& f) { return f.fontWeight() >= QFont::DemiBold; }},
        {"italic", [](auto& f) { f.setFontItalic(true); }, [](auto& f) { return f.fontItalic(); }},
        {"underline", [](auto& f) { f.setFontUnderline(true); }, [](auto& f) { return f.fontUnderline(); }},
        {"strike", [](auto& f) { f.setFontStrikeOut(true); }, [](auto& f) { return f.fontStrikeOut(); }},
        {"size", [](auto& f) { f.setFontPointSize(17.5); },
         [](auto& f) { return f.fontPointSize() == 17.5; }},
        {"family", [](auto& f) { f.setFontFamilies({QStringLiteral("Georgia")}); },
         [](auto& f) { return f.fontFamilies().toStringList() == QStringList{QStringLiteral("Georgia")}; }},
        {"colour", [](auto& f) { f.setForeground(QColor(0x12, 0x34, 0x56)); },
         [](auto& f) { return f.foreground().color() == QColor(0x12, 0x34, 0x56); }},
        {"highlight", [](auto& f) { f.setBackground(QColor(Qt::yellow)); },
         [](auto& f) { return f.background().color() == QColor(Qt::yellow); }},
        {"superscript", [](auto& f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); },
         [](auto& f) { return f.verticalAlignment() == QTextCharFormat::AlignSuperScript; }},
        {"subscript", [](auto& f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); },
         [](auto& f) { return f.verticalAlignment() == QTextCharFormat::AlignSubScript; }},
        {"link",
         [](auto& f) {
             f.setAnchor(true);
             f.setAnchorHref(QStringLiteral("https://example.com/a?b=\"c\""));
         },
         [](auto& f) {
             return f.isAnchor() && f.anchorHref() == QStringLiteral("https://example.com/a?b=%22c%22");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        QTextCursor cursor(&document);
        cursor.insertText(QStringLiteral("plain "));
        QTextCharFormat format;
        c.apply(format);
        cursor.insertText(QStringLiteral("marked"), format);
        cursor.insertText(QStringLiteral(" after"), QTextCharFormat());

        const auto read = roundTrip(document);
        EXPECT_EQ(read->toPlainText(), QStringLiteral("plain marked after"));
        EXPECT_TRUE(c.holds(charsOf(*read, 0, 7)));
        EXPECT_FALSE(c.holds(charsOf(*read, 0, 1)));
        EXPECT_FALSE(c.holds(charsOf(*read, 0, 14)));
    }
}

TEST(RtfRoundTrip, ParagraphFormattingSurvives)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextBlockFormat first;
    first.setAlignment(Qt::AlignHCenter);
    first.setTopMargin(6);
    first.setBottomMargin(12);
    first.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    cursor.setBlockFormat(first);
    cursor.insertText(QStringLiteral("Centred"));
    QTextBlockFormat second;
    second.setAlignment(Qt::AlignJustify);
    second.setLeftMargin(36);
    second.setRightMargin(18);
    second.setTextIndent(-18);
    second.setTabPositions(
        {QTextOption::Tab(72, QTextOption::LeftTab), QTextOption::Tab(144, QTextOption::RightTab)});
    cursor.insertBlock(second);
    cursor.insertText(QStringLiteral("a\tb"));
    QTextBlockFormat third;
    third.setAlignment(Qt::AlignRight);
    cursor.insertBlock(third);
    cursor.insertText(QStringLiteral("Right"));

    const auto read = roundTrip(document);
    ASSERT_EQ(read->blockCount(), 3);
    const QTextBlockFormat a = read->findBlockByNumber(0).blockFormat();
    EXPECT_EQ(a.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(a.topMargin(), 6);
    EXPECT_EQ(a.bottomMargin(), 12);
    EXPECT_EQ(a.lineHeightType(), QTextBlockFormat::ProportionalHeight);
    EXPECT_DOUBLE_EQ(a.lineHeight(), 150);
    const QTextBlockFormat b = read->findBlockByNumber(1).blockFormat();
    EXPECT_EQ(b.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    EXPECT_EQ(b.leftMargin(), 36);
    EXPECT_EQ(b.rightMargin(), 18);
    EXPECT_EQ(b.textIndent(), -18);
    ASSERT_EQ(b.tabPositions().size(), 2);
    EXPECT_EQ(b.tabPositions()[1].position, 144);
    EXPECT_EQ(b.tabPositions()[1].type, QTextOption::RightTab);
    EXPECT_EQ(read->findBlockByNumber(1).text(), QStringLiteral("a\tb"));
    EXPECT_EQ(read->findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
}

TEST(RtfRoundTrip, SpecialCharactersAndUnicodeSurvive)
{
    const QString text = QStringLiteral("Caf\u00e9 \u20ac {braces} \\slash \u4e2d\u6587 ") +
                         QString::fromUcs4(U"\U0001F600") + QChar(QChar::LineSeparator) +
                         QStringLiteral("next") + QChar(0x000C) + QChar(0x00A0);
    QTextDocument document;
    QTextCursor(&document).insertText(text);
    const auto read = roundTrip(document);
    EXPECT_EQ(read->findBlockByNumber(0).text(), text);
    EXPECT_EQ(read->blockCount(), 1);
}

TEST(RtfRoundTrip, TableKeepsCellsBordersAndBackgrounds)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("Before"));
    QTextTableFormat format;
    format.setBorder(1);
    format.setColumnWidthConstraints(
        {QTextLength(QTextLength::FixedLength, 100), QTextLength(QTextLength::FixedLength, 200)});
    QTextTable* table = cursor.insertTable(2, 2, format);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("A1"));
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("B1"));
    QTextCursor b2 = table->cellAt(1, 1).firstCursorPosition();
    b2.insertText(QStringLiteral("B2 first"));
    b2.insertBlock();
    b2.insertText(QStringLiteral("B2 second"));
    QTextTableCellFormat shaded = table->cellAt(1, 0).format().toTableCellFormat();
    shaded.setBackground(QColor(0xCC, 0xDD, 0xEE));
    table->cellAt(1, 0).setFormat(shaded);
    cursor = table->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
    cursor.insertText(QStringLiteral("After"));

    const auto read = roundTrip(document);
    QTextTable* readTable = nullptr;
    for (QTextFrame* frame : read->rootFrame()->childFrames())
        readTable = readTable ? readTable : qobject_cast<QTextTable*>(frame);
    ASSERT_NE(readTable, nullptr);
    EXPECT_EQ(readTable->rows(), 2);
    EXPECT_EQ(readTable->columns(), 2);
    EXPECT_GT(readTable->format().border(), 0);
    const auto cellText = [&](int r, int c) {
        QTextCursor at = readTable->cellAt(r, c).firstCursorPosition();
        at.setPosition(readTable->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return at.selectedText();
    };
    EXPECT_EQ(cellText(0, 0), QStringLiteral("A1"));
    EXPECT_EQ(cellText(0, 1), QStringLiteral("B1"));
    EXPECT_EQ(cellText(1, 1),
              QStringLiteral("B2 first") + QChar(QChar::ParagraphSeparator) + QStringLiteral("B2 second"));
    EXPECT_EQ(readTable->cellAt(1, 0).format().background().color(), QColor(0xCC, 0xDD, 0xEE));
    EXPECT_EQ(readTable->format().columnWidthConstraints()[1].rawValue(), 200);
    EXPECT_EQ(read->firstBlock().text(), QStringLiteral("Before"));
    EXPECT_EQ(read->lastBlock().text(), QStringLiteral("After"));
}

TEST(RtfRoundTrip, PictureKeepsBytesAndSize)
{
    const QByteArray png = pngBytes(4, 3);
    const RtfPictureSource source = [&](const QTextDocument&,
                                        const QTextCharFormat& format) -> std::optional<RtfPicture> {
        if (format.objectType() != QTextFormat::UserObject + 7)
            return std::nullopt;
        return RtfPicture{png, QSizeF(40, 30)};
    };
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("x"));
    QTextCharFormat object;
    object.setObjectType(QTextFormat::UserObject + 7);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), object);
    cursor.insertText(QStringLiteral("y"), QTextCharFormat());

    std::vector<RtfPicture> seen;
    const RtfPictureMaker maker = [&](QTextDocument&, const RtfPicture& picture) {
        seen.push_back(picture);
        QTextCharFormat format;
        format.setObjectType(QTextFormat::UserObject + 7);
        return format;
    };
    const auto read = RtfReader::read(RtfWriter::write(document, source), maker);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].data, png);
    EXPECT_EQ(seen[0].size, QSizeF(40, 30));
    EXPECT_EQ(read->toPlainText(),
              QStringLiteral("x") + QChar(QChar::ObjectReplacementCharacter) + QStringLiteral("y"));
}

TEST(RtfReader, ReadsOfficeSuiteOutput)
{
    // As another office program writes it: code-page bytes, \u with
    // fallbacks under \uc2, a picture given twice, a link field, a
    // stylesheet and an unknown optional destination to skip.
    const QByteArray png = pngBytes(2, 2);
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}"
        "{\\f1\\fswiss Liberation Sans{\\*\\falt Arial};}}"
        "{\\colortbl;\\red255\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}{\\*\\generator Something;}"
        "{\\info{\\title Hidden}}\n"
        "\\pard\\plain\\f1\\fs28 Caf\\'e9 \\'80 {\\uc2\\u8364\\'3f\\'3f!}\\par\n"
        "\\pard\\plain {\\cf1\\b "
        "red}{\\*\\shppict{"
        "\\pict\\pngblip\\picw2\\pich2\\picwgoal800\\pichgoal800\\picscalex50\\picscaley50 " +
        png.toHex() +
        "}}{\\nonshppict{\\pict\\wmetafile8 0102}}"
        "{\\field{\\*\\fldinst HYPERLINK \"https://example.org\"}{\\fldrslt {\\ul link}}} end\\par\n"
        "{\\header \\pard header text\\par}\\pard last}";
    std::vector<RtfPicture> pictures;
    const auto read = RtfReader::read(rtf, [&](QTextDocument&, const RtfPicture& p) {
        pictures.push_back(p);
        return QTextCharFormat();
    });
    ASSERT_EQ(read->blockCount(), 3);
    EXPECT_EQ(read->findBlockByNumber(0).text(), QStringLiteral("Caf\u00e9 \u20ac \u20ac!"));
    const QTextCharFormat first = charsOf(*read, 0, 0);
    EXPECT_EQ(first.fontFamilies().toStringList(), QStringList{QStringLiteral("Liberation Sans")});
    EXPECT_EQ(first.fontPointSize(), 14);
    EXPECT_EQ(read->findBlockByNumber(1).text(),
              QStringLiteral("red") + QChar(QChar::ObjectReplacementCharacter) + QStringLiteral("link end"));
    EXPECT_EQ(charsOf(*read, 1, 0).foreground().color(), QColor(Qt::red));
    EXPECT_TRUE(charsOf(*read, 1, 0).fontWeight() >= QFont::Bold);
    EXPECT_EQ(charsOf(*read, 1, 4).anchorHref(), QStringLiteral("https://example.org"));
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].data, png);
    EXPECT_EQ(pictures[0].size, QSizeF(20, 20));
    EXPECT_EQ(read->findBlockByNumber(2).text(), QStringLiteral("last"));
}

TEST(RtfReader, HostileAndDamagedInput)
{
    EXPECT_THROW(RtfReader::read("plain text"), RtfError);
    EXPECT_THROW(RtfReader::read(""), RtfError);
    // Cut off, unbalanced, deeply nested, a huge \bin: read as far as it goes.
    EXPECT_EQ(RtfReader::read("{\\rtf1 abc")->toPlainText(), QStringLiteral("abc"));
    EXPECT_EQ(RtfReader::read("{\\rtf1 a}}}b")->toPlainText(), QStringLiteral("a\nb"));
    const QByteArray deep = "{\\rtf1 " + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "}";
    EXPECT_EQ(RtfReader::read(deep)->toPlainText(), QStringLiteral("x"));
    EXPECT_EQ(RtfReader::read("{\\rtf1 a\\bin999999999 b}")->toPlainText(), QStringLiteral("a"));
    EXPECT_EQ(RtfReader::read("{\\rtf1 \\u-10179?\\u-8704?\\fs99999999999999 z}")->toPlainText(),
              QString::fromUcs4(U"\U0001F600") + QStringLiteral("z"));
}

} // namespace
} // namespace tarno
