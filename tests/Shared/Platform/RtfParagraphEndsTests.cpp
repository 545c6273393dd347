// How RTF saves end their text and say a paragraph's direction: the last
// paragraph ends as every other and reads back once; among right-to-left
// text, a left-to-right paragraph says so, which readers would otherwise
// take from what holds it.

#include "Platform/RtfReader.h"
#include "Platform/RtfWriter.h"
#include "ParagraphsDocument.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using test::paragraphsDocument;

TEST(RtfParagraphEnds, TheLastParagraphEndsAsEveryOtherAndReadsBackOnce)
{
    // However the text ends: with text, or with the empty paragraph the
    // text keeps at its end, left open so that readers drop it.
    const struct
    {
        QStringList written;
        qsizetype ends;
        QStringList read;
    } cases[] = {
        {{"One", "Two"}, 2, {"One", "Two"}},
        {{"Only"}, 1, {"Only"}},
        {{"One", ""}, 1, {"One"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written.join(u'|').toStdString());
        const QByteArray rtf = RtfWriter::write(*paragraphsDocument(c.written));
        EXPECT_EQ(rtf.count("\\par\n"), c.ends) << rtf.toStdString();
        QStringList texts;
        const auto read = RtfReader::read(rtf);
        for (QTextBlock block = read->begin(); block.isValid(); block = block.next())
            texts << block.text();
        EXPECT_EQ(texts, c.read);
    }
}

TEST(RtfParagraphEnds, LeftToRightParagraphsSaySoAmongRightToLeftText)
{
    const auto withDirections = [](bool rightToLeftFirst) {
        auto document = paragraphsDocument({"\u0645\u0631\u062D\u0628\u0627", "24 March 2010"});
        QTextCursor cursor(document->begin());
        QTextBlockFormat format;
        format.setLayoutDirection(rightToLeftFirst ? Qt::RightToLeft : Qt::LeftToRight);
        cursor.setBlockFormat(format);
        QTextCursor second(document->findBlockByNumber(1));
        format.setLayoutDirection(Qt::LeftToRight);
        second.setBlockFormat(format);
        return document;
    };
    const QByteArray mixed = RtfWriter::write(*withDirections(true));
    EXPECT_TRUE(mixed.contains("\\pard\\rtlpar")) << mixed.toStdString();
    EXPECT_TRUE(mixed.contains("\\pard\\ltrpar")) << mixed.toStdString();
    const auto read = RtfReader::read(mixed);
    EXPECT_EQ(read->findBlockByNumber(1).textDirection(), Qt::LeftToRight);
    // Left-to-right text alone leaves the direction unsaid, as readers take it.
    EXPECT_FALSE(RtfWriter::write(*withDirections(false)).contains("\\ltrpar"));
}

} // namespace
} // namespace tarno
