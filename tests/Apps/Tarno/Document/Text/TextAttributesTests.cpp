/*
 * Pins down the helpers that hang named values on Qt text formats, and the text, colour and style
 * lookups beside them. The key tests go from the list of keys to the numbers they are stored
 * under, then to reading and writing values on characters and paragraphs. The other tests feed
 * literal inputs to one function or class and compare the result with a written expectation. Each
 * test builds its own formats or document, so they share no state and run in any order. One test
 * reads the source tree from disk and so needs the checkout beside the fixtures folder.
 */
#include "Document/Text/Attachments.h"
#include "Document/Text/CanonicalText.h"
#include "Document/Text/CheckBoxAttachment.h"
#include "Document/Text/ColorHex.h"
#include "Document/Text/DisplayOnlyText.h"
#include "Document/Text/FormulaAttachment.h"
#include "Document/Text/KeptElements.h"
#include "Document/Text/KeptPropertyValues.h"
#include "Document/Text/ParagraphStyleCatalog.h"
#include "Document/Text/SectionBreaks.h"
#include "Document/Text/TextAttributes.h"
#include "Platform/TableRowHeight.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace tarno;

TEST(TextKeysTest, NamesAreTheRawValuesAndLookUpExactly)
{
    // The count is written out, so a key added to or taken from the engine's set fails here until
    // this number is changed too.
    EXPECT_EQ(engineKeys().size(), 9u);
    for (const TextKey& key : allTextKeys()) {
        ASSERT_NE(textKeyNamed(key.qName()), nullptr) << key.name;
        EXPECT_EQ(textKeyNamed(key.qName())->id, key.id);
        // Qt keeps the numbers below UserProperty for its own format properties; a key down there
        // would overwrite one of them.
        EXPECT_GE(key.id, int(QTextFormat::UserProperty));
    }
    EXPECT_EQ(textKeyNamed(u"tarnoparagraphbg"), nullptr);
    EXPECT_EQ(TextKeys::footnoteId.qName(), QStringLiteral("TarnoFootnoteID"));
}

// Two attributes under one property number overwrite each other on any
// format both lie on (a comment laid over a formula took its picture away).
TEST(TextKeysTest, EveryDeclaredAttributeHasItsOwnPropertyNumber)
{
    std::vector<std::pair<int, std::string>> declared;
    for (const TextKey& key : allTextKeys())
        declared.emplace_back(key.id, std::string(key.name));
    // These constants are not part of allTextKeys(), so they are listed by hand. A new property
    // number declared outside that list has to be added here, or a clash with it goes unnoticed.
    const std::pair<int, const char*> others[] = {
        {imageRunProperty, "imageRun"},
        {pictureTakesNoRoomProperty, "pictureTakesNoRoom"},
        {pictureWrapsTextProperty, "pictureWrapsText"},
        {FormulaProperties::svg, "formulaSvg"},
        {FormulaProperties::descent, "formulaDescent"},
        {FormulaProperties::followsTextColor, "formulaFollowsTextColor"},
        {CheckBoxProperties::checked, "checkBoxChecked"},
        {CheckBoxProperties::size, "checkBoxSize"},
        {keptElementsProperty, "keptElements"},
        {shownByKeptProperty, "shownByKept"},
        {keptRunPropertiesProperty, "keptRunProperties"},
        {keptParagraphPropertiesProperty, "keptParagraphProperties"},
        {keptTablePropertiesProperty, "keptTableProperties"},
        {keptRowPropertiesProperty, "keptRowProperties"},
        {keptCellPropertiesProperty, "keptCellProperties"},
        {sectionProperty, "section"},
        {TextFlags::displayOnly, "displayOnly"},
        {tableRowHeightProperty, "tableRowHeight"},
    };
    for (const auto& [id, name] : others)
        declared.emplace_back(id, name);
    std::map<int, std::string> byNumber;
    for (const auto& [id, name] : declared) {
        // emplace leaves an existing entry alone, so on a clash "at" points to the first holder of
        // the number and the message names both attributes.
        const auto [at, added] = byNumber.emplace(id, name);
        EXPECT_TRUE(added) << name << " has the number of " << at->second;
    }
}

// The numbers are given out by one list, one after another. A number
// written anywhere else, even one free when written, may meet one the list
// gives out later, so no other code names UserProperty.
TEST(TextKeysTest, PropertyNumbersComeFromTheOneListAlone)
{
    // Two steps up from the fixtures folder, as from /r/tests/Fixtures to /r. The path must not
    // end in a slash, since the first parent_path() would then drop only the slash.
    const std::filesystem::path root = std::filesystem::path(TARNO_FIXTURES_DIR).parent_path().parent_path();
    std::vector<std::string> naming;
    // The tests folder is not searched: this very file names UserProperty in code.
    for (const char* folder : {"Apps", "Shared", "Core"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
                continue;
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                // Only the part of the line before "//" counts, so a mention in a line comment is
                // allowed; with no "//" find gives npos and substr keeps the whole line. A mention
                // inside a block comment still counts.
                if (line.substr(0, line.find("//")).find("UserProperty") != std::string::npos)
                    naming.push_back(std::filesystem::relative(entry.path(), root).string() + ":" +
                                     std::to_string(number));
            }
        }
    }
    // An assertion that ends the test, because front() below needs an element. On failure it
    // prints each place found as path:line.
    ASSERT_EQ(naming.size(), 1u) << ::testing::PrintToString(naming);
    EXPECT_EQ(naming.front().substr(0, naming.front().find(':')), "Shared/Platform/TextPropertyIds.h");
}

TEST(TextKeysTest, AValueOfTheWrongTypeCountsAsAbsent)
{
    QTextCharFormat format;
    // setProperty is called directly to store values of the wrong type. QVariant could convert the
    // string "12" to the number 12, so these checks show that the readers compare the stored type
    // and do not convert.
    format.setProperty(TextKeys::footnoteId.id, QStringLiteral("12"));
    format.setProperty(TextKeys::tarnoLeftBorder.id, 12);
    format.setProperty(TextKeys::tocBlock.id, 1);
    EXPECT_FALSE(intValue(format, TextKeys::footnoteId));
    EXPECT_FALSE(stringValue(format, TextKeys::tarnoLeftBorder));
    EXPECT_FALSE(boolValue(format, TextKeys::tocBlock));
    // Writing through setValue replaces the string left under the same number, and the value then
    // reads back as an integer.
    setValue(format, TextKeys::footnoteId, 12);
    EXPECT_EQ(intValue(format, TextKeys::footnoteId), 12);
}

TEST(TextKeysTest, ParagraphKeysAreReadAtTheFirstCharacter)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat plain;
    QTextCharFormat keyed;
    setValue(keyed, TextKeys::tarnoParagraphBg, QStringLiteral("E8F0FE"));
    cursor.insertText(QStringLiteral("a"), plain);
    cursor.insertText(QStringLiteral("b"), keyed); // from the second character only
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("c"), keyed);
    cursor.insertBlock();

    EXPECT_FALSE(paragraphString(document.findBlockByNumber(0), TextKeys::tarnoParagraphBg));
    EXPECT_EQ(paragraphString(document.findBlockByNumber(1), TextKeys::tarnoParagraphBg),
              QStringLiteral("E8F0FE"));

    // Set on an empty paragraph: block format, block char format; typed text inherits it.
    QTextCursor last(document.findBlockByNumber(2));
    // A different key from the one above: insertBlock() carries the current character format into
    // the new block, so the background key could already be there without this call.
    setParagraphValue(last, TextKeys::tarnoLeftBorder, QStringLiteral("888888:12"));
    EXPECT_EQ(paragraphString(document.findBlockByNumber(2), TextKeys::tarnoLeftBorder),
              QStringLiteral("888888:12"));
    EXPECT_EQ(stringValue(document.findBlockByNumber(2).blockFormat(), TextKeys::tarnoLeftBorder),
              QStringLiteral("888888:12"));
    // No format is passed to insertText, so the typed characters take theirs from the empty
    // block's character format. This fails if setParagraphValue writes the block format alone.
    QTextCursor typing(document.findBlockByNumber(2));
    typing.insertText(QStringLiteral("typed"));
    EXPECT_EQ(stringValue(firstCharacterFormat(document.findBlockByNumber(2)), TextKeys::tarnoLeftBorder),
              QStringLiteral("888888:12"));

    // By now the value lies on the typed characters as well as on the block format, so clearing
    // only one of them could leave the paragraph still showing it.
    clearParagraphValue(QTextCursor(document.findBlockByNumber(2)), TextKeys::tarnoLeftBorder);
    EXPECT_FALSE(paragraphString(document.findBlockByNumber(2), TextKeys::tarnoLeftBorder));
}

TEST(TextKeysTest, ListTypeValuesComeApartIntoKindAndLevel)
{
    struct Case
    {
        const char* value;
        std::optional<std::pair<const char*, int>> expected;
    };
    // A value needs a kind that is not empty, a colon and a numeric level; "bullet" lacks the
    // colon, "bullet:x" the number and ":3" the kind. Level 0 is valid and must not be taken for a
    // missing one.
    const Case cases[] = {
        {"numbered:2", std::pair{"numbered", 2}},
        {"task:0", std::pair{"task", 0}},
        {"bullet", std::nullopt},
        {"bullet:x", std::nullopt},
        {":3", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const auto parsed = parseListType(QString::fromLatin1(c.value));
        // Ends the test on a mismatch, so that c.expected is not read below while empty.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->kind, QString::fromLatin1(c.expected->first));
            EXPECT_EQ(parsed->level, c.expected->second);
        }
    }
}

TEST(CanonicalTextTest, JoinsBlocksWithoutFrameCharactersAndMapsPositions)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    // QTextDocument::toPlainText() would turn the line separator into a newline and the no-break
    // space into a plain space. The canonical text keeps both, so a newline in it stands for a
    // paragraph's end.
    cursor.insertText(QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b") + QChar(0x00A0));
    QTextTable* table = cursor.insertTable(1, 2);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("x"));
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("yz"));
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("end"));

    const CanonicalText text(document);
    EXPECT_EQ(text.text(), QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b") + QChar(0x00A0) +
                               QStringLiteral("\nx\nyz\nend"));
    EXPECT_EQ(text.paragraphCount(), 4);
    for (int offset = 0; offset <= text.text().size(); ++offset) {
        // The loop also tries the offset just past the text, 13 here, where there is no character
        // to look at; the clamp looks at the last one instead, so the end position is checked too.
        // Offsets on a newline are not held to the round trip.
        if (text.text().at(std::min(offset, int(text.text().size()) - 1)) == QLatin1Char('\n'))
            continue;
        const int position = text.positionAt(offset);
        EXPECT_EQ(text.offsetAt(position), offset) << offset;
    }
    // "y" in the document is the character at the mapped position.
    const int y = int(text.text().indexOf(QLatin1Char('y')));
    EXPECT_EQ(document.characterAt(text.positionAt(y)), QLatin1Char('y'));
}

TEST(CanonicalTextTest, AFinalEmptyBlockIsNoParagraph)
{
    struct Case
    {
        const char* plain;
        int paragraphs;
    };
    // insertText starts a new block at each newline. "abc\n" makes two blocks, and the empty last
    // one is not counted, giving 1; in "a\n\nb" the empty block lies in the middle and counts,
    // giving 3. The text keeps its closing newline either way.
    for (const Case& c : {Case{"", 0}, Case{"abc", 1}, Case{"abc\n", 1}, Case{"a\n\nb", 3}, Case{"\n", 1}}) {
        SCOPED_TRACE(c.plain);
        QTextDocument document;
        QTextCursor(&document).insertText(QString::fromLatin1(c.plain));
        const CanonicalText text(document);
        EXPECT_EQ(text.text(), QString::fromLatin1(c.plain));
        EXPECT_EQ(text.paragraphCount(), c.paragraphs);
    }
}

TEST(ColorHexTest, ReadsAndWritesSixDigitStrings)
{
    struct Case
    {
        QString input;
        std::optional<QString> hex;
    };
    // Surrounding white space and a single "#" are dropped, and six characters must remain.
    // Characters that are not hex digits do not reject the string: the number is read up to the
    // first of them, so "12345G" gives 0x12345, written 012345, and "GGGGGG" gives 0. A leading 0x
    // is taken as a prefix.
    const Case cases[] = {
        {QStringLiteral("#4285F4"), QStringLiteral("4285F4")},
        {QStringLiteral("4285F4"), QStringLiteral("4285F4")},
        {QStringLiteral(" 4285f4\n"), QStringLiteral("4285F4")},
        {QStringLiteral("#FFF"), std::nullopt},
        {QStringLiteral("4285F"), std::nullopt},
        {QStringLiteral("4285F4A"), std::nullopt},
        {QStringLiteral("##4285F4"), std::nullopt},
        {QStringLiteral("GGGGGG"), QStringLiteral("000000")},
        {QStringLiteral("12345G"), QStringLiteral("012345")},
        {QStringLiteral("0x1234"), QStringLiteral("001234")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        const std::optional<QColor> color = colorFromHexString(c.input);
        ASSERT_EQ(color.has_value(), c.hex.has_value());
        if (color) {
            EXPECT_EQ(hexString(*color), *c.hex);
        }
    }
    // Takes red and green through all 256 byte values, with blue at half of red, to show that
    // reading and writing lose nothing. For v = 200 the string is C83764.
    for (int v = 0; v < 256; ++v) {
        const QString hex = QStringLiteral("%1%2%3")
                                .arg(v, 2, 16, QLatin1Char('0'))
                                .arg(255 - v, 2, 16, QLatin1Char('0'))
                                .arg(v / 2, 2, 16, QLatin1Char('0'))
                                .toUpper();
        EXPECT_EQ(hexString(*colorFromHexString(hex)), hex);
    }
    // Components are cut down, not rounded: 0.5 * 255 = 127.5 becomes 7F, 25.5 becomes 19 and
    // 178.5 becomes B2.
    EXPECT_EQ(hexString(QColor::fromRgbF(0.5f, 0.1f, 0.7f)), QStringLiteral("7F19B2"));
    // Alpha has no place in the six digits and is dropped.
    EXPECT_EQ(hexString(QColor::fromRgbF(1, 0, 0, 0.5f)), QStringLiteral("FF0000"));
    // Components outside 0 to 1 are clamped to FF and 00, while 0.999 * 255 = 254.7 is still cut
    // down to FE.
    EXPECT_EQ(hexString(QColor::fromRgbF(1.2f, -0.2f, 0.999f)), QStringLiteral("FF00FE"));
}

TEST(ParagraphStyleCatalogTest, FourteenEntriesInOrder)
{
    const auto styles = paragraphStyles();
    // Has to stop the test on a wrong size, since styles[13] below would read past the end of a
    // shorter list.
    ASSERT_EQ(styles.size(), 14u);
    EXPECT_EQ(styles[0].name, QStringLiteral("Body"));
    EXPECT_EQ(styles[13].name, QStringLiteral("Callout: Danger"));
    const ParagraphStyleDef* quote = paragraphStyleNamed(QStringLiteral("Quote"));
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(quote->fontFamily, QStringLiteral("Georgia"));
    EXPECT_TRUE(quote->isItalic);
    EXPECT_EQ(quote->textColor, ParagraphStyleDef::TextColor::secondaryLabel);
    // Style names are matched with their case.
    EXPECT_EQ(paragraphStyleNamed(QStringLiteral("heading 1")), nullptr);
    EXPECT_EQ(paragraphStyleNamed(QStringLiteral("Caption"))->alignment, Qt::AlignHCenter);
    EXPECT_EQ(styleNameForHeadingLevel(1), QStringLiteral("Title"));
    // Title takes level 1, so a numbered heading lies one level below its number: "Heading 4" is
    // level 5. Level 6 has no style and gives an empty name.
    EXPECT_EQ(headingLevelForStyleName(QStringLiteral("Heading 4")), 5);
    EXPECT_TRUE(styleNameForHeadingLevel(6).isEmpty());
}
