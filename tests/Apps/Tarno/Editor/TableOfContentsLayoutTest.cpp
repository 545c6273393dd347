// A table of contents as a word processor builds it into a DOCX file: each
// entry a link to its heading in the contents' paragraph style, with a
// dotted leader to the page number at a right stop near the margin. The
// entries look as those styles say, and each number stays on its entry's
// line with the leader running up to it.

#include "../Document/SuiteFidelity.h"
#include "EditorTestSupport.h"
#include "OpenedDocument.h"

#include <QFontDatabase>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace tarno {
namespace {

// The toc styles of a Japanese document: a face with no bold or italic of
// its own, which the font system emboldens and slants, its numbers' ink
// reaching past their advance.
constexpr std::string_view contentsStyles =
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="a"><w:name w:val="Normal"/>)"
    R"(<w:pPr><w:jc w:val="both"/></w:pPr><w:rPr><w:rFonts w:ascii="游明朝" w:hAnsi="游明朝" w:eastAsia="游明朝"/>)"
    R"(<w:sz w:val="21"/></w:rPr></w:style>)"
    R"(<w:style w:type="character" w:styleId="a5"><w:name w:val="Hyperlink"/>)"
    R"(<w:rPr><w:color w:val="0563C1"/><w:u w:val="single"/></w:rPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="11"><w:name w:val="toc 1"/><w:basedOn w:val="a"/>)"
    R"(<w:pPr><w:tabs><w:tab w:val="left" w:pos="1050"/><w:tab w:val="right" w:leader="dot" w:pos="8488"/></w:tabs>)"
    R"(<w:spacing w:before="120"/><w:jc w:val="left"/></w:pPr><w:rPr><w:b/><w:i/><w:sz w:val="24"/></w:rPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="21"><w:name w:val="toc 2"/><w:basedOn w:val="a"/>)"
    R"(<w:pPr><w:tabs><w:tab w:val="left" w:pos="1260"/><w:tab w:val="right" w:leader="dot" w:pos="8488"/></w:tabs>)"
    R"(<w:spacing w:before="120"/><w:ind w:left="210"/><w:jc w:val="left"/></w:pPr>)"
    R"(<w:rPr><w:b/><w:sz w:val="22"/></w:rPr></w:style>)";

// The face is a Japanese one: a face for Japanese stands in for it.
constexpr std::string_view contentsFonts =
    R"(<w:font w:name="游明朝"><w:charset w:val="80"/><w:family w:val="roman"/></w:font>)";

// One entry: its number and title linked to the heading, a tab, the page.
std::string entry(std::string_view style, std::string_view number, std::string_view title,
                  std::string_view page, std::string_view field = {})
{
    const std::string link = R"(<w:r><w:rPr><w:rStyle w:val="a5"/><w:noProof/></w:rPr><w:t>)";
    return "<w:p><w:pPr><w:pStyle w:val=\"" + std::string(style) + "\"/></w:pPr>" + std::string(field) +
           R"(<w:hyperlink w:anchor="_Toc1" w:history="1">)" + link + std::string(number) +
           R"(</w:t></w:r><w:r><w:rPr><w:b w:val="0"/><w:i w:val="0"/><w:noProof/><w:sz w:val="21"/></w:rPr><w:tab/></w:r>)" +
           link + std::string(title) +
           R"(</w:t></w:r><w:r><w:rPr><w:noProof/><w:webHidden/></w:rPr><w:tab/></w:r>)" +
           R"(<w:r><w:rPr><w:noProof/><w:webHidden/></w:rPr><w:t>)" + std::string(page) +
           "</w:t></w:r></w:hyperlink></w:p>";
}

} // namespace

TEST(TableOfContentsLayout, PageNumbersStayOnTheirEntriesLinesAfterTheirLeaders)
{
    test::ensureApp();
    if (QFontDatabase::families(QFontDatabase::Japanese).isEmpty())
        GTEST_SKIP() << "no face for Japanese is installed";
    const std::string fieldStart =
        R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r>)"
        R"(<w:r><w:instrText xml:space="preserve"> TOC \o "1-3" \h \z \u </w:instrText></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r>)";
    const std::string body =
        entry("11", "第１章", "Hello", "2", fieldStart) + entry("21", "第１節", "World", "2") +
        entry("11", "第２章", "こんにちは", "3") + entry("21", "第１節", "世界", "3") +
        R"(<w:p><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)"
        R"(<w:p><w:r><w:rPr><w:rStyle w:val="a5"/></w:rPr><w:t>Linked elsewhere</w:t></w:r></w:p>)"
        R"(<w:sectPr><w:pgSz w:w="11900" w:h="16840"/>)"
        R"(<w:pgMar w:top="1985" w:right="1701" w:bottom="1701" w:left="1701" w:header="851" w:footer="992" w:gutter="0"/>)"
        R"(</w:sectPr>)";
    test::OpenedDocument opened(suitefidelity::wordPackage(body, contentsStyles, {}, {}, {}, contentsFonts));
    opened.layout->complete();
    const QImage page = opened.drawnPage(0);
    // The right stop at 8488 twips from the text area's left edge (1701).
    const qreal stop = (1701 + 8488) / 20.0;

    for (int index = 0; index < 4; ++index) {
        const QTextBlock block = opened.block(index);
        SCOPED_TRACE(block.text().toStdString());
        const QTextLayout* layout = block.layout();
        ASSERT_TRUE(layout);
        ASSERT_EQ(layout->lineCount(), 1);
        const QTextLine line = layout->lineAt(0);
        const int end = block.length() - 1;
        EXPECT_NEAR(line.cursorToX(end), stop, 1);

        // The entry shows the contents' style, not the link's.
        QTextCursor title(block);
        title.setPosition(block.position() + block.text().indexOf(u'\t') + 2);
        const QTextCharFormat look = title.charFormat();
        EXPECT_FALSE(look.fontUnderline());
        EXPECT_NE(look.foreground().color(), QColor(0x05, 0x63, 0xC1));

        // Dots run from the title to the number, lined up down the page, so
        // ending up to a few dots' width short of it.
        const qreal numberLeft = line.cursorToX(end - 1);
        const qreal top = layout->position().y() + line.y();
        int lastInk = -1;
        for (int y = int(top); y < int(top + line.height()); ++y) {
            for (int x = int(numberLeft) - 1; x > lastInk && x > int(numberLeft) - 100; --x) {
                if (qGray(page.pixel(x, y)) < 160) {
                    lastInk = x;
                    break;
                }
            }
        }
        EXPECT_GT(lastInk, numberLeft - 12) << "the number's left edge at " << numberLeft;
    }

    // A link's style elsewhere still shows.
    QTextCursor elsewhere(opened.blockStarting(QStringLiteral("Linked elsewhere")));
    elsewhere.movePosition(QTextCursor::NextCharacter);
    EXPECT_TRUE(elsewhere.charFormat().fontUnderline());
    EXPECT_EQ(elsewhere.charFormat().foreground().color(), QColor(0x05, 0x63, 0xC1));
}

} // namespace tarno
