// Shading and borders set by the commands, saved to DOCX, ODT and RTF and
// read back: every side survives, and the sides left unnamed stay absent.

#include "CommandTestSupport.h"
#include "Commands/ParagraphCommands.h"
#include "Document/DocumentRoundtrip.h"
#include "Document/DocumentRtf.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/TextAttributes.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/ODTParser.h"
#include "TarnoEngine/ODTWriter.h"

#include <QTextBlock>

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

namespace tarno::test {
namespace {

namespace C = RichTextCommands;

// The order of the five entries is fixed: shading, top, left, bottom, right. The expected lists in
// the test and the side indices in `spaced` rely on it, so a change here has to be made there too.
// An absent attribute shows as nullopt, which keeps "not set" apart from any stored string.
std::vector<std::optional<QString>> decorationOf(const QTextBlock& block)
{
    return {paragraphString(block, TextKeys::tarnoParagraphBg),
            paragraphString(block, TextKeys::tarnoTopBorder),
            paragraphString(block, TextKeys::tarnoLeftBorder),
            paragraphString(block, TextKeys::tarnoBottomBorder),
            paragraphString(block, TextKeys::tarnoRightBorder)};
}

// Takes the first paragraph whose whole text equals `wanted`, copies it into the caller's `found`
// and returns a pointer to that copy, so the result can go straight into ASSERT_TRUE. With no
// match it returns null and leaves `found` as it was.
const QTextBlock* blockWithText(const QTextDocument& text, const QString& wanted, QTextBlock& found)
{
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        if (block.text() == wanted) {
            found = block;
            return &found;
        }
    }
    return nullptr;
}

TEST(BordersRoundTrip, ShadingAndEverySideSurviveSaving)
{
    installFontSubstitutions();
    EditorWindow window(textOfRuns({{"boxed\nruled\nplain", fontFormat(QStringLiteral("Helvetica"), 12)}}));
    // "boxed" fills positions 0 to 4 and its paragraph end is 5, so "ruled" starts at 6. Caret 2
    // therefore decorates the first paragraph and caret 8 the second, while "plain" is left alone
    // as the control.
    window.host.setCursor(2);
    C::setParagraphShading(QColor(0xE8, 0xF0, 0xFE));
    C::setParagraphBorder(QColor(0x42, 0x85, 0xF4), 1.5, QStringLiteral("all"));
    window.host.setCursor(8);
    C::setParagraphBorder(QColor(0x99, 0x99, 0x99), 0.5, QStringLiteral("bottom"));

    // The stored width is in eighths of a point: 1.5 pt gives 12 here, and the 0.5 pt of the
    // second paragraph gives 4.
    const QString box = QStringLiteral("4285F4:12");
    const std::vector<std::optional<QString>> boxed = {QStringLiteral("E8F0FE"), box, box, box, box};
    const std::vector<std::optional<QString>> ruled = {std::nullopt, std::nullopt, std::nullopt,
                                                       QStringLiteral("999999:4"), std::nullopt};
    const QTextDocument& edited = *window.host.documentText;
    QTextBlock block;
    // Checked before any saving, so a failure here points to the commands and a later one to a
    // file format.
    ASSERT_TRUE(blockWithText(edited, QStringLiteral("boxed"), block));
    ASSERT_EQ(decorationOf(block), boxed);

    struct Format
    {
        const char* name;
        std::function<std::unique_ptr<QTextDocument>(const QTextDocument&)> throughFile;
    };
    const std::vector<Format> formats = {
        {"docx",
         [](const QTextDocument& text) {
             const RichDocument saved = DocumentRoundtrip::richDocument(text);
             return TarnoDocument::attributedString(DocxParser::parse(DocxParser::writeToData(saved)));
         }},
        {"odt",
         [](const QTextDocument& text) {
             const RichDocument saved = DocumentRoundtrip::richDocument(text);
             return TarnoDocument::attributedString(ODTParser::parse(ODTWriter::writeToData(saved)));
         }},
        {"rtf", [](const QTextDocument& text) { return readRtfText(writeRtfText(text)); }},
    };
    // A DOCX keeps its top and bottom borders a point from the text, and
    // says so: reopened, they stand there.
    const auto spaced = [](std::vector<std::optional<QString>> sides) {
        // Indices 1 and 3 are top and bottom in the order of decorationOf. Only a side that is
        // present gets the suffix: "999999:4" becomes "999999:4:1", while the absent top of
        // "ruled" stays nullopt.
        for (const std::size_t side : {std::size_t(1), std::size_t(3)})
            if (sides[side])
                *sides[side] += QStringLiteral(":1");
        return sides;
    };
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        const bool docx = std::string_view(format.name) == "docx";
        // Each format starts from the edited text, not from the result of the format before, so a
        // loss in one cannot show up in the next.
        const std::unique_ptr<QTextDocument> reopened = format.throughFile(edited);
        ASSERT_TRUE(reopened);
        ASSERT_TRUE(blockWithText(*reopened, QStringLiteral("boxed"), block));
        EXPECT_EQ(decorationOf(block), docx ? spaced(boxed) : boxed);
        ASSERT_TRUE(blockWithText(*reopened, QStringLiteral("ruled"), block));
        EXPECT_EQ(decorationOf(block), docx ? spaced(ruled) : ruled);
        ASSERT_TRUE(blockWithText(*reopened, QStringLiteral("plain"), block));
        // Five empty optionals: no shading or border may leak from the neighbours into the
        // undecorated paragraph.
        EXPECT_EQ(decorationOf(block), std::vector<std::optional<QString>>(5));
    }
}

} // namespace
} // namespace tarno::test
