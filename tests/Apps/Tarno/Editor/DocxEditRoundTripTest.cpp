// A .docx opened into the editor, edited by typing on page 2, saved and read
// again: the typed word is there and nothing else moved.

#include "EditorHostSupport.h"

#include "Document/DocumentRoundtrip.h"
#include "Document/TarnoDocument.h"
#include "TarnoEngine/DocxParser.h"

#include <QTextBlock>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using test::EditorHost;

// Joins the text of the TextRun entries alone. Any other kind of run adds nothing, so two
// paragraphs that differ only in such runs give the same string here.
std::string paragraphText(const Paragraph& paragraph)
{
    std::string text;
    for (const Run& run : paragraph.runs) {
        if (const auto* textRun = std::get_if<TextRun>(&run)) {
            text += textRun->text;
        }
    }
    return text;
}

// Builds 40 paragraphs, each a bold opening followed by a plain run of at most 300 characters and
// a full stop. That is meant to overflow one page, which the test asserts before it relies on it.
RichDocument longLetter()
{
    std::vector<Paragraph> paragraphs;
    for (int n = 0; n < 40; ++n) {
        Paragraph paragraph;
        CharacterStyle plain;
        plain.fontName = "Liberation Serif";
        plain.fontSize = 12;
        CharacterStyle bold = plain;
        bold.isBold = true;
        paragraph.runs.emplace_back(TextRun{"Paragraph " + std::to_string(n) + " opens ", bold});
        paragraph.runs.emplace_back(
            TextRun{test::generatedParagraph(n).left(300).toStdString() + ".", plain});
        // Paragraphs 4, 13, 22 and 31 are centred, so a paragraph style that slips to a neighbour
        // shows up in the comparison.
        if (n % 9 == 4) {
            paragraph.style.alignment = ParagraphStyle::TextAlignment::center;
        }
        paragraphs.push_back(std::move(paragraph));
    }
    return RichDocument::fromParagraphs(std::move(paragraphs));
}

TEST(DocxEditRoundTripTest, AWordTypedOnPageTwoIsSavedAndNothingElseChanges)
{
    test::ensureApp();
    installFontSubstitutions();
    // The letter goes through the writer and the parser once before anything is compared. Whatever
    // that first pass normalises is then already in `opened`, and later differences come from the
    // edit or the second save.
    const RichDocument opened = DocxParser::parse(DocxParser::writeToData(longLetter()));
    auto text = std::shared_ptr<QTextDocument>(TarnoDocument::attributedString(opened).release());
    EditorHost host(text);
    host.make();
    ASSERT_GE(host.layout()->pageCount(), 2);

    // The first paragraph that starts on page 2.
    QTextBlock target = host.storage()->begin();
    // Pages count from 0, so this passes over every paragraph whose first character is on the
    // first page, including one that runs on to the second.
    while (target.isValid() && host.layout()->pageOfPosition(target.position()) < 1) {
        target = target.next();
    }
    ASSERT_TRUE(target.isValid());
    // Typing "Zebra " adds no paragraph, so this number indexes the same paragraph in both lists
    // compared at the end.
    const int edited = target.blockNumber();
    host.setCursor(target.position());
    QTest::keyClicks(host.view.get(), QStringLiteral("Zebra "));
    // Five letters and a space are six key presses, and each counts as one change.
    EXPECT_EQ(host.changeCount, 6);

    // Saving reads the document's text, which is the editor's own by now.
    const RichDocument saved = DocumentRoundtrip::richDocument(*host.documentText, &opened);
    const RichDocument reopened = DocxParser::parse(DocxParser::writeToData(saved));

    const std::vector<Paragraph> before = opened.paragraphs();
    const std::vector<Paragraph> after = reopened.paragraphs();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        // The edited paragraph is compared by text and paragraph style only, which leaves open how
        // the typed word is divided into runs. The others must match in full.
        if (int(i) == edited) {
            EXPECT_EQ(paragraphText(after[i]), "Zebra " + paragraphText(before[i]));
            EXPECT_EQ(after[i].style, before[i].style);
        } else {
            EXPECT_EQ(after[i], before[i]);
        }
    }
}

// Words typed into a paragraph the file hides are shown, and saved shown:
// nothing typed goes out of sight.
TEST(DocxEditRoundTripTest, WordsTypedIntoHiddenTextAreShownAndSavedShown)
{
    test::ensureApp();
    installFontSubstitutions();
    CharacterStyle hidden;
    hidden.isHidden = true;
    Paragraph instructions;
    instructions.runs.emplace_back(TextRun{"Describe the design.", hidden});
    // The paragraph mark is hidden as well as the run, so the paragraph takes up no line of its
    // own until visible words are typed into it.
    instructions.style.markStyle = MarkStyle(hidden);
    std::vector<Paragraph> paragraphs{Paragraph{{TextRun{"Before", {}}}, {}}, instructions,
                                      Paragraph{{TextRun{"After", {}}}, {}}};
    const RichDocument opened =
        DocxParser::parse(DocxParser::writeToData(RichDocument::fromParagraphs(std::move(paragraphs))));
    auto text = std::shared_ptr<QTextDocument>(TarnoDocument::attributedString(opened).release());
    EditorHost host(text);
    host.make();
    const QTextBlock block = host.storage()->findBlockByNumber(1);
    ASSERT_EQ(block.text(), QStringLiteral("Describe the design."));
    const QTextBlock after = block.next();
    // The distance between the two neighbours' first lines is measured, not one position, so a
    // shift of the whole text would not count.
    const qreal before = after.layout()->lineAt(0).y() - block.previous().layout()->lineAt(0).y();

    // A block's length includes its paragraph separator. The 20 characters here give a length of
    // 21, so subtracting 1 puts the cursor right after the last one.
    host.setCursor(block.position() + block.length() - 1);
    QTest::keyClicks(host.view.get(), QStringLiteral(" Typed"));
    // The paragraph now shows, so the one after it moves down a line.
    EXPECT_GT(after.layout()->lineAt(0).y() - block.previous().layout()->lineAt(0).y(), before + 5);

    const RichDocument saved = DocumentRoundtrip::richDocument(*host.documentText, &opened);
    const std::vector<Paragraph> reopened = DocxParser::parse(DocxParser::writeToData(saved)).paragraphs();
    ASSERT_EQ(reopened.size(), 3u);
    const Paragraph& edited = reopened[1];
    ASSERT_FALSE(edited.runs.empty());
    // The typed words differ from the old text in being shown, so they must come back as a
    // separate last run while the first run stays hidden.
    const auto* typed = std::get_if<TextRun>(&edited.runs.back());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->text, " Typed");
    EXPECT_FALSE(typed->style.isHidden);
    EXPECT_TRUE(std::get<TextRun>(edited.runs.front()).style.isHidden);
}

} // namespace
} // namespace tarno
