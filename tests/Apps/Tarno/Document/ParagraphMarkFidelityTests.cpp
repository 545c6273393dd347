// What a DOCX states about its paragraph marks, its symbols and the style
// of its page numbers survives being opened, edited and saved again: list
// numbers and empty paragraphs keep the size of their marks in the saved
// file, a symbol font's character stays a w:sym, and a page number style
// shown as decimal keeps its name. The office suite, where installed, sets
// the saved file on as many pages as the original, its numbers in the size
// of their marks.

#include "../../../Core/TarnoEngine/ExternalTool.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/Attachments.h"
#include "DocumentTestSupport.h"
#include "FormatKit/OOXMLArchive.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"
#include "TarnoEngine/DocxParser.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using suitefidelity::open;
using suitefidelity::savedAfterTyping;

constexpr int itemCount = 50;

const std::string verdana9 = R"(<w:rFonts w:ascii="Verdana" w:hAnsi="Verdana"/><w:sz w:val="18"/>)";

// Fifty numbered items in 9-point Verdana, each followed by an empty
// paragraph whose mark is 9-point Verdana too, over a 12-point style: the
// marks decide the lines' heights, in the suite two pages, where marks of
// the style's size would need three.
Bytes markedList()
{
    const std::string styles =
        R"(<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="24"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>)"
        R"(<w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>)"
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)";
    const std::string numbering =
        R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/>)"
        R"(<w:lvlText w:val="%1."/><w:lvlJc w:val="left"/><w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr>)"
        R"(</w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";
    std::string body;
    for (int k = 1; k <= itemCount; ++k) {
        body += R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr><w:rPr>)" +
                verdana9 + R"(</w:rPr></w:pPr><w:r><w:rPr>)" + verdana9 + "</w:rPr><w:t>Item " +
                std::to_string(k) + R"(</w:t></w:r></w:p><w:p><w:pPr><w:rPr>)" + verdana9 +
                "</w:rPr></w:pPr></w:p>";
    }
    body +=
        R"(<w:p><w:r><w:t>Tick </w:t><w:sym w:font="Wingdings" w:char="F097"/></w:r></w:p>)"
        R"(<w:sectPr><w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" )"
        R"(w:left="1440" w:header="720" w:footer="720" w:gutter="0"/>)"
        R"(<w:pgNumType w:fmt="arabicAbjad"/></w:sectPr>)";
    return suitefidelity::wordPackage(body, styles, numbering);
}

std::string documentPart(const Bytes& package)
{
    const Bytes part = OOXMLArchive(package).readPart("word/document.xml");
    return std::string(part.begin(), part.end());
}

TEST(ParagraphMarkFidelity, MarksSymbolsAndPageNumberNamesSurviveAnEditedSave)
{
    TarnoDocument opened = open(markedList(), ContentType::docx());
    const Bytes saved = savedAfterTyping(opened, ContentType::docx());
    const RichDocument reread = DocxParser::parse(saved);
    std::size_t marked = 0;
    for (const DocumentBlock& block : reread.blocks) {
        const auto* paragraph = std::get_if<Paragraph>(&block);
        if (!paragraph || !paragraph->style.markStyle)
            continue;
        if (paragraph->style.markStyle->fontName == "Verdana" && paragraph->style.markStyle->fontSize == 9)
            ++marked;
    }
    EXPECT_EQ(marked, std::size_t(2 * itemCount));
    const std::string xml = documentPart(saved);
    EXPECT_NE(xml.find(R"(<w:sym w:font="Wingdings" w:char="F097"/>)"), std::string::npos);
    EXPECT_EQ(xml.find("\xEF\x82\x97"), std::string::npos);
    EXPECT_NE(xml.find(R"(<w:pgNumType w:fmt="arabicAbjad"/>)"), std::string::npos);
    EXPECT_EQ(reread.pageNumbering.formatName, "arabicAbjad");
}

TEST(ParagraphMarkFidelity, TheSuiteSetsTheSavedListInTheSizeOfItsMarks)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice || !testing::findTool("pdfinfo") || !testing::findTool("pdftotext"))
        GTEST_SKIP() << "the office suite or poppler-utils is not installed";
    TarnoDocument opened = open(markedList(), ContentType::docx());
    suitefidelity::SuiteRun suite;
    suite.add("marks-original.docx", markedList());
    suite.add("marks-saved.docx", savedAfterTyping(opened, ContentType::docx()));
    ASSERT_TRUE(suite.convert(*soffice, "pdf"));
    const auto originalPages = suitefidelity::suitePages(suite.convertedPath("marks-original.docx"));
    ASSERT_FALSE(originalPages.empty());
    EXPECT_EQ(suitefidelity::suitePages(suite.convertedPath("marks-saved.docx")).size(),
              originalPages.size());
    // The first number is as tall as the text beside it.
    const std::vector<suitefidelity::PdfWord> words =
        suitefidelity::pdfWords(suite.convertedPath("marks-saved.docx"));
    const auto find = [&](const QString& text) {
        return std::find_if(words.begin(), words.end(),
                            [&](const suitefidelity::PdfWord& word) { return word.text == text; });
    };
    const auto number = find(QStringLiteral("1."));
    const auto item = find(QStringLiteral("Item"));
    ASSERT_NE(number, words.end());
    ASSERT_NE(item, words.end());
    EXPECT_NEAR(number->bottom - number->top, item->bottom - item->top, 0.5);
}

TEST(ParagraphMarkFidelity, TextBesideAPictureOnItsOwnLineKeepsTheBodyFaceThroughADocxSave)
{
    // A new document's text, then a picture on a line of its own, inserted
    // as the editor inserts one: its line's mark in the text's face.
    TarnoDocument written;
    QTextDocument& text = *written.attributedText;
    const QTextCharFormat body = text.firstBlock().charFormat();
    ASSERT_FALSE(body.fontFamilies().toStringList().isEmpty());
    QTextCursor cursor(&text);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("Body text"), body);
    cursor.insertBlock(objectParagraphFormat(), body);
    cursor.insertText(
        QString(QChar::ObjectReplacementCharacter),
        insertedImageFormat(ImageRun::withData(test::pngBytes(8, 8, Qt::blue), 40, 40), QSizeF(40, 40)));

    TarnoDocument reopened =
        open(suitefidelity::savedAfterEdit(written, ContentType::docx()), ContentType::docx());
    const QTextDocument& read = *reopened.attributedText;
    QTextBlock pictureLine = read.firstBlock();
    while (pictureLine.isValid() && pictureLine.text() != QString(QChar::ObjectReplacementCharacter))
        pictureLine = pictureLine.next();
    ASSERT_TRUE(pictureLine.isValid());
    const QFont typed = textFormatBesideObject(read, pictureLine).font();
    EXPECT_EQ(typed.family(), body.font().family());
    EXPECT_EQ(typed.pointSizeF(), body.font().pointSizeF());
}

} // namespace
} // namespace tarno
