// What RTF says of a paragraph beyond its look, written and read back: the
// style it is of and its outline level, and the frame it stands in.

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

// The extras of each paragraph read, in order.
std::vector<RtfParagraphExtras> extrasRead(const QByteArray& rtf, QStringList* texts = nullptr)
{
    std::vector<RtfParagraphExtras> seen;
    const auto read =
        RtfReader::read(rtf, {}, [&](const RtfParagraphExtras& extras, QTextBlockFormat&, QTextCharFormat&) {
            seen.push_back(extras);
            return QString();
        });
    if (texts) {
        for (QTextBlock block = read->begin(); block.isValid(); block = block.next())
            *texts << block.text();
    }
    return seen;
}

TEST(RtfParagraphStyles, StylesAndOutlineLevelsGoThroughTheStyleSheet)
{
    const auto document = paragraphsDocument({"Chapter", "Text", "Section", "Quoted", "Next chapter"});
    const auto styled = [](const char* name, std::optional<int> level) {
        RtfParagraphExtras extras;
        extras.styleName = QString::fromLatin1(name);
        extras.outlineLevel = level;
        return extras;
    };
    std::vector<RtfParagraphExtras> written{styled("heading 1", 0),
                                            {},
                                            styled("heading 2", 1),
                                            styled("Quote", std::nullopt),
                                            styled("heading 1", 0)};
    // A numbered section: its style says its list level too, which a
    // reader may take for the text's last paragraph in place of its own.
    written[2].list = RtfList{RtfList::Numbering::decimal, {}, 1, 1, 0};
    const QByteArray rtf = RtfWriter::write(
        *document, {}, [&](const QTextBlock& block) { return written[std::size_t(block.blockNumber())]; });
    // Each style once in the sheet, with its level; each paragraph names it.
    EXPECT_TRUE(rtf.contains("{\\stylesheet{\\s0 Normal;}{\\s1\\sbasedon0\\snext0\\outlinelevel0 heading 1;}"
                             "{\\s2\\sbasedon0\\snext0\\ilvl1\\outlinelevel1 heading 2;}"
                             "{\\s3\\sbasedon0\\snext0 Quote;}}"))
        << rtf.toStdString();
    EXPECT_EQ(rtf.count("\\pard\\s1\\outlinelevel0"), 2);

    QStringList texts;
    const std::vector<RtfParagraphExtras> read = extrasRead(rtf, &texts);
    EXPECT_EQ(texts, QStringList({"Chapter", "Text", "Section", "Quoted", "Next chapter"}));
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        // A paragraph of no style of its own is of the sheet's first.
        EXPECT_EQ(read[i].styleName, i == 1 ? QStringLiteral("Normal") : written[i].styleName);
        EXPECT_EQ(read[i].outlineLevel, written[i].outlineLevel);
    }
    // Text without styles writes no style sheet.
    EXPECT_FALSE(RtfWriter::write(*paragraphsDocument({"Plain"})).contains("stylesheet"));
}

TEST(RtfParagraphStyles, ReadsTheStyleSheetsOfOtherWriters)
{
    // As word processors write them: Normal without a number, a character
    // style that is no paragraph's, a level stated by the style alone, by
    // the paragraph alone, and a paragraph that says it is body text.
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}}"
                           "{\\stylesheet{\\ql\\fs24\\snext0 "
                           "Normal;}{\\s1\\ql\\outlinelevel0\\b\\fs32\\sbasedon0\\snext0 heading 1;}"
                           "{\\*\\cs10\\additive Default Paragraph Font;}{\\s2\\sbasedon0 Caption;}"
                           "{\\s3\\outlinelevel2{\\*\\keycode \\shift F3} heading 3}}\n"
                           "\\pard\\plain\\s1\\b\\fs32 First\\par\n"
                           "\\pard\\plain Body\\par\n"
                           "\\pard\\plain\\s2\\outlinelevel1 Promoted caption\\par\n"
                           "\\pard\\plain\\s3 Third\\par\n"
                           "\\pard\\plain\\s1\\outlinelevel9 Demoted\\par}";
    QStringList texts;
    const std::vector<RtfParagraphExtras> read = extrasRead(rtf, &texts);
    EXPECT_EQ(texts, QStringList({"First", "Body", "Promoted caption", "Third", "Demoted"}));
    ASSERT_EQ(read.size(), 5u);
    const std::pair<QString, std::optional<int>> expected[] = {{"heading 1", 0},
                                                               {"Normal", std::nullopt},
                                                               {"Caption", 1},
                                                               {"heading 3", 2},
                                                               {"heading 1", std::nullopt}};
    for (std::size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(texts.value(qsizetype(i)).toStdString());
        EXPECT_EQ(read[i].styleName, expected[i].first);
        EXPECT_EQ(read[i].outlineLevel, expected[i].second);
    }
}

TEST(RtfParagraphStyles, AFrameKeepsItsPlacement)
{
    const auto document = paragraphsDocument({"Text", "Note at the foot", "Boxed"});
    RtfFrame foot;
    foot.width = 489.6;
    foot.horizontalFrom = RtfFrame::From::page;
    foot.x = 59.8;
    foot.verticalFrom = RtfFrame::From::margin;
    foot.vertical = RtfFrame::Place::end;
    foot.horizontalSpace = 9;
    RtfFrame boxed;
    boxed.height = 40;
    boxed.exactHeight = true;
    boxed.horizontal = RtfFrame::Place::center;
    boxed.verticalFrom = RtfFrame::From::page;
    boxed.y = 100;
    boxed.noWrap = true;
    std::vector<RtfParagraphExtras> written(3);
    written[1].frame = foot;
    written[2].frame = boxed;
    const QByteArray rtf = RtfWriter::write(
        *document, {}, [&](const QTextBlock& block) { return written[std::size_t(block.blockNumber())]; });
    EXPECT_TRUE(rtf.contains("\\absw9792\\phpg\\posx1196\\pvmrg\\posyb\\dfrmtxtx180")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\absh-800\\phcol\\posxc\\pvpg\\posy2000\\nowrap")) << rtf.toStdString();
    const std::vector<RtfParagraphExtras> read = extrasRead(rtf);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_FALSE(read[0].frame);
    EXPECT_EQ(read[1].frame, foot);
    EXPECT_EQ(read[2].frame, boxed);
}

} // namespace
} // namespace tarno
