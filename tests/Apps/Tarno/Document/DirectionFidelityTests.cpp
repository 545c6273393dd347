// Right-to-left text keeps its direction through a save: paragraphs that
// run right to left (their own or their style's), runs of either direction
// in them with the complex-script face and size their file gives, and a
// left-to-right paragraph beside them. Saved as DOCX, ODT and RTF after an
// edit, read again, and read by the office suite as the original is.

#include "SuiteFidelity.h"

#include "Document/Text/TextAttributes.h"
#include "FormatKit/OOXMLArchive.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using namespace suitefidelity;

const QString greeting = QStringLiteral("سلام دنیا ");
const QString version = QStringLiteral("Tarno 2.1 ");
const QString closing = QStringLiteral("پایان.");
const QString second = QStringLiteral("متن دوم.");

// Complex-script text is 14 points in its own face, other text 12.
const std::string styles =
    R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="DejaVu Sans" w:hAnsi="DejaVu Sans" )"
    R"(w:cs="DejaVu Serif"/><w:sz w:val="24"/><w:szCs w:val="28"/></w:rPr></w:rPrDefault></w:docDefaults>)"
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Persian"><w:name w:val="Persian"/><w:basedOn w:val="Normal"/>)"
    R"(<w:pPr><w:bidi/><w:jc w:val="both"/></w:pPr></w:style>)";

// A paragraph that is right to left itself, holding a left-to-right run;
// one that is so by its style, indented at its start; a left-to-right one.
Bytes twoParagraphsDocx()
{
    const auto run = [](const QString& text, bool rightToLeft) {
        return "<w:r>" + std::string(rightToLeft ? "<w:rPr><w:rtl/></w:rPr>" : "") +
               R"(<w:t xml:space="preserve">)" + text.toStdString() + "</w:t></w:r>";
    };
    return wordPackage(
        "<w:p><w:pPr><w:bidi/></w:pPr>" + run(greeting, true) + run(version, false) + run(closing, true) +
            "</w:p>" + R"(<w:p><w:pPr><w:pStyle w:val="Persian"/><w:ind w:left="720"/></w:pPr>)" +
            run(second, true) + "</w:p><w:p>" + run(QStringLiteral("Plain text."), false) + "</w:p>",
        styles);
}

QTextCharFormat formatOf(const QTextBlock& block, const QString& text)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().text().contains(text.trimmed()))
            return it.fragment().charFormat();
    }
    ADD_FAILURE() << "no fragment holds " << text.toStdString();
    return {};
}

// What the editor shows: the direction of each paragraph, the indent at
// the start of the second, and each run's direction and size.
void expectShown(const TarnoDocument& document, bool keepsRunDirection)
{
    const QTextDocument& text = *document.attributedText;
    ASSERT_GE(text.blockCount(), 3);
    const QTextBlock first = text.findBlockByNumber(0);
    const QTextBlock styled = text.findBlockByNumber(1);
    const QTextBlock plain = text.findBlockByNumber(2);
    EXPECT_EQ(first.text(), greeting + version + closing);
    EXPECT_EQ(first.blockFormat().layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(styled.blockFormat().layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(plain.blockFormat().layoutDirection(), Qt::LeftToRight);
    // The start of a right-to-left paragraph is the page's right.
    EXPECT_EQ(styled.blockFormat().rightMargin(), 36);
    EXPECT_EQ(styled.blockFormat().leftMargin(), 0);
    for (const auto& [block, run, rightToLeft, size] :
         {std::tuple{first, greeting, true, 14.0}, std::tuple{first, version, false, 12.0},
          std::tuple{first, closing, true, 14.0}, std::tuple{styled, second, true, 14.0}}) {
        SCOPED_TRACE(run.toStdString());
        const QTextCharFormat format = formatOf(block, run);
        EXPECT_EQ(format.fontPointSize(), size);
        if (keepsRunDirection)
            EXPECT_EQ(boolValue(format, TextKeys::rightToLeftRun), rightToLeft);
    }
}

TEST(DirectionFidelity, OpenedParagraphsAndRunsShowTheirDirection)
{
    expectShown(open(twoParagraphsDocx(), ContentType::docx()), true);
}

TEST(DirectionFidelity, ASaveAsDocxOrOdtKeepsTheDirection)
{
    TarnoDocument opened = open(twoParagraphsDocx(), ContentType::docx());
    const Bytes docx = savedAfterEdit(opened, ContentType::docx());
    const std::string body = fixture::toString(OOXMLArchive(docx).readPart("word/document.xml"));
    EXPECT_EQ(QString::fromStdString(body).count(QStringLiteral("<w:bidi/>")), 2) << body;
    EXPECT_EQ(QString::fromStdString(body).count(QStringLiteral("<w:rtl/>")), 3) << body;
    TarnoDocument fromDocx = open(docx, ContentType::docx());
    {
        SCOPED_TRACE("docx");
        expectShown(fromDocx, true);
        // And a second save changes nothing more.
        expectShown(open(savedAfterEdit(fromDocx, ContentType::docx()), ContentType::docx()), true);
    }
    const Bytes odt = savedAfterEdit(opened, ContentType::odt());
    const std::string content = fixture::toString(OOXMLArchive(odt).readPart("content.xml"));
    EXPECT_NE(content.find(R"(style:writing-mode="rl-tb")"), std::string::npos) << content;
    TarnoDocument fromOdt = open(odt, ContentType::odt());
    {
        SCOPED_TRACE("odt");
        // The format has no direction of a run of its own.
        expectShown(fromOdt, false);
        expectShown(open(savedAfterEdit(fromOdt, ContentType::odt()), ContentType::odt()), false);
    }
}

TEST(DirectionFidelity, ASaveAsRtfKeepsTheDirectionAndTheComplexScriptSizes)
{
    TarnoDocument opened = open(twoParagraphsDocx(), ContentType::docx());
    const Bytes rtf = savedAfterEdit(opened, ContentType::rtf());
    TarnoDocument fromRtf = open(rtf, ContentType::rtf());
    expectShown(fromRtf, true);
    expectShown(open(savedAfterEdit(fromRtf, ContentType::rtf()), ContentType::rtf()), true);
}

// Text that states no direction (Markdown, a new document) runs as its
// letters do; a save says so.
TEST(DirectionFidelity, TextOfNoStatedDirectionIsSavedAsItIsShown)
{
    const QByteArray markdown = (greeting + closing + QStringLiteral("\n\nPlain text.\n")).toUtf8();
    TarnoDocument document = open(Bytes(markdown.begin(), markdown.end()), ContentType::markdown());
    ASSERT_EQ(document.attributedText->begin().textDirection(), Qt::RightToLeft);
    for (const ContentType& type : {ContentType::docx(), ContentType::odt()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        const TarnoDocument saved = open(savedAfterEdit(document, type), type);
        EXPECT_EQ(saved.attributedText->begin().blockFormat().layoutDirection(), Qt::RightToLeft);
        const QTextBlock plain = saved.attributedText->findBlockByNumber(1);
        ASSERT_EQ(plain.text(), QStringLiteral("Plain text."));
        EXPECT_EQ(plain.blockFormat().layoutDirection(), Qt::LeftToRight);
    }
}

// Each paragraph's direction and alignment as the suite's web page says.
QStringList paragraphDirections(const std::string& html)
{
    QStringList found;
    static const QRegularExpression paragraph(QStringLiteral("<p( [^>]*)?>"));
    static const QRegularExpression direction(QStringLiteral("dir=\"([a-z]+)\""));
    static const QRegularExpression alignment(QStringLiteral("align=\"([a-z]+)\""));
    for (auto match = paragraph.globalMatch(QString::fromStdString(html)); match.hasNext();) {
        const QString tag = match.next().captured(0);
        const auto dir = direction.match(tag);
        const auto align = alignment.match(tag);
        found << (dir.hasMatch() ? dir.captured(1) : QStringLiteral("ltr")) + QLatin1Char(' ') +
                     (align.hasMatch() ? align.captured(1) : QStringLiteral("left"));
    }
    return found;
}

// The size the suite's web page sets `word` in: the last one named before it.
QString sizeOf(const std::string& html, const QString& word)
{
    const QString page = QString::fromStdString(html);
    static const QRegularExpression size(QStringLiteral("font-size: ([0-9.]+pt)"));
    QString found;
    for (auto match = size.globalMatch(page.left(page.indexOf(word))); match.hasNext();)
        found = match.next().captured(1);
    return found;
}

TEST(DirectionFidelity, TheOfficeSuiteReadsTheSavesAsTheOriginal)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    SuiteRun suite;
    suite.addOriginalAndSaves(twoParagraphsDocx());
    TarnoDocument opened = open(twoParagraphsDocx(), ContentType::docx());
    suite.add("rtf-save.rtf", savedAfterEdit(opened, ContentType::rtf()));
    ASSERT_TRUE(suite.convert(*soffice, "html"));
    const QStringList original = paragraphDirections(suite.converted("original.docx"));
    ASSERT_EQ(original.size(), 3) << suite.converted("original.docx");
    EXPECT_EQ(original.front(), QStringLiteral("rtl right"));
    const QString word = closing.chopped(1);
    ASSERT_EQ(sizeOf(suite.converted("original.docx"), word), QStringLiteral("14pt"));
    for (const char* name : {"docx-save.docx", "odt-save.odt", "rtf-save.rtf"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(paragraphDirections(suite.converted(name)), original) << suite.converted(name);
        // Complex-script text in its own size.
        EXPECT_EQ(sizeOf(suite.converted(name), word), QStringLiteral("14pt"));
    }
}

} // namespace
} // namespace tarno
