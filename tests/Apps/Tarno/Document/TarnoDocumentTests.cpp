/*
 * Checks what a document starts from: stored preferences, plain text or the bytes of a DOCX file.
 * The preference tests write values to a settings file of their own, then read them back through
 * `Preferences` or through a new document's page, margins and typing formats. The others compare
 * plain text with the document model in both directions, and follow an opened file whose text
 * comes from its model until an edit is reported with `textDidChange`. The last one covers the
 * messages for a file that is too large.
 */
#include "DocumentTestSupport.h"

#include "Document/DocumentFileIO.h"
#include "Document/Preferences.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/TextAttributes.h"
#include "Platform/ContentType.h"
#include "TarnoEngine/DocxParser.h"

#include <QFontDatabase>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>

#include <gtest/gtest.h>

using namespace tarno;
using namespace tarno::test;

namespace {

// The test framework makes a new fixture for each test, so every test has its own directory and
// leaves the user's settings alone.
class PreferencesFixture : public ::testing::Test
{
protected:
    // All calls in a test use the same file and clear it first, so a value left out of `values` is
    // unset even if an earlier call stored it. An object from an earlier call shares that file and
    // shouldn't be relied on afterwards.
    std::unique_ptr<Preferences> makePreferences(const std::map<QString, QVariant>& values)
    {
        auto settings =
            std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        settings->clear();
        for (const auto& [key, value] : values)
            settings->setValue(key, value);
        // The settings object is handed over with its values in place, so storing them happens
        // before `Preferences` exists and can't raise its `changed` signal.
        return std::make_unique<Preferences>(std::move(settings));
    }

private:
    // Outlives the test's local objects, so the settings are closed before their directory is
    // deleted.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(PreferencesFixture, DefaultsAndAStoredZeroMeanUnset)
{
    // An empty map leaves nothing stored, so each value below is the built-in fallback.
    auto preferences = makePreferences({});
    EXPECT_TRUE(preferences->showWordCount());
    EXPECT_EQ(preferences->autoSaveInterval(), 30);
    EXPECT_FALSE(preferences->grammarCheckEnabled());
    EXPECT_EQ(preferences->newWindowBehavior(), QStringLiteral("welcome"));
    EXPECT_EQ(preferences->defaultZoom(), 100);
    EXPECT_EQ(preferences->defaultFontName(), defaultSansFamily());
    EXPECT_TRUE(QFontDatabase::hasFamily(defaultSansFamily()));
    EXPECT_NE(defaultSansFamily(), QStringLiteral("SF Pro"));
    EXPECT_EQ(preferences->defaultLineSpacing(), 1.5);
    EXPECT_EQ(preferences->defaultHeaderHeight(), 50);
    EXPECT_EQ(preferences->measurementUnit(), QStringLiteral("in"));
    EXPECT_TRUE(preferences->dimWhileWriting());

    // A zero counts as unset for the number 0 and for the text "0" alike, giving 14 and 72. A
    // stored false is a real value and must not be mistaken for unset: spell checking stays off.
    preferences = makePreferences({{"defaultFontSize", 0},
                                   {"defaultZoom", 150},
                                   {"spellCheckEnabled", false},
                                   {"defaultMarginTop", "0"}});
    EXPECT_EQ(preferences->defaultFontSize(), 14);
    EXPECT_EQ(preferences->defaultZoom(), 150);
    EXPECT_FALSE(preferences->spellCheckEnabled());
    EXPECT_EQ(preferences->defaultMarginTop(), 72);
}

TEST_F(PreferencesFixture, WritesSignalTheChangedKey)
{
    auto preferences = makePreferences({});
    // The spy records only what is emitted after it is made, so it has to come before the first
    // write.
    QSignalSpy spy(preferences.get(), &Preferences::changed);
    preferences->setValue(QStringLiteral("defaultZoom"), 125);
    preferences->setValue(QStringLiteral("defaultZoom"), 125); // unchanged: no signal
    preferences->remove(QStringLiteral("dimWhileWriting"));    // absent: no signal
    preferences->setValue(QStringLiteral("dimWhileWriting"), false);
    // Four calls give two signals, in the order of the writes. The count is asserted first because
    // reading entry 1 of a shorter list would be out of range.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("defaultZoom"));
    EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("dimWhileWriting"));
    EXPECT_EQ(preferences->defaultZoom(), 125);
}

TEST_F(PreferencesFixture, NewDocumentPageAndMarginsFromThePreferences)
{
    struct Case
    {
        std::map<QString, QVariant> values;
        double width, height, top, left;
    };
    // Legal in landscape swaps 612 by 1008 into 1008 by 612. A stored size that isn't known, such
    // as "B5", gives 612 by 792, not the 595 by 842 of an unset one, and lower-case "landscape"
    // doesn't turn the page. With custom margins a top of 0 falls back to 72 while a left of 50 is
    // kept.
    const Case cases[] = {
        {{}, 595, 842, 72, 72},
        {{{"defaultPageSize", "Legal"}, {"defaultOrientation", "Landscape"}}, 1008, 612, 72, 72},
        {{{"defaultPageSize", "letter"}}, 612, 792, 72, 72},
        {{{"defaultPageSize", "B5"}, {"defaultOrientation", "landscape"}}, 612, 792, 72, 72},
        {{{"defaultMarginPreset", "Custom"}, {"defaultMarginTop", 0}, {"defaultMarginLeft", 50}},
         595,
         842,
         72,
         50},
        {{{"defaultMarginPreset", "wide"}}, 595, 842, 72, 72},
        {{{"defaultMarginPreset", "Narrow"}}, 595, 842, 36, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // The preferences are a temporary that is gone after this statement, so the document has
        // to take its sizes from them while it is constructed.
        const TarnoDocument document(*makePreferences(c.values));
        EXPECT_EQ(document.pageWidth, c.width);
        EXPECT_EQ(document.pageHeight, c.height);
        EXPECT_EQ(document.marginTop, c.top);
        EXPECT_EQ(document.marginLeft, c.left);
        // A new document has no edits to save and no model, as no file was read.
        EXPECT_EQ(document.changeCount, 0);
        EXPECT_FALSE(document.richDocument);
    }
}

TEST_F(PreferencesFixture, ANewDocumentIsWrittenInAnInstalledFamilyThatItsFileNames)
{
    const QString family = defaultSansFamily();
    ASSERT_TRUE(QFontDatabase::hasFamily(family));
    TarnoDocument blank(*makePreferences({}));
    QTextCursor(blank.attributedText.get()).insertText(QStringLiteral("Hello"));
    // The text went in through a bare cursor, so the test counts the edit itself before asking for
    // the file.
    blank.changeCount += 1;
    const RichDocument saved = DocxParser::parse(blank.fileWrapper(ContentType::docx()));
    QStringList written;
    for (const Paragraph& paragraph : saved.paragraphs()) {
        for (const tarno::Run& run : paragraph.runs) {
            // Runs that name no font are skipped, so a save that leaves the family out gives an
            // empty list and fails below, just as a second, different family would.
            if (const auto* text = std::get_if<TextRun>(&run); text && text->style.fontName)
                written.push_back(QString::fromStdString(*text->style.fontName));
        }
    }
    EXPECT_EQ(written, QStringList{family});
    // A family the user chose, installed or not, stays as chosen.
    EXPECT_EQ(makePreferences({{"defaultFontName", "SF Pro"}})->defaultFontName(), QStringLiteral("SF Pro"));
}

TEST_F(PreferencesFixture, NewDocumentTypingAttributes)
{
    const TarnoDocument blank(*makePreferences({{"defaultFontSize", 0}}));
    ASSERT_TRUE(blank.attributedText);
    EXPECT_TRUE(CanonicalText(*blank.attributedText).text().isEmpty());
    // In an empty document the cursor's formats are those the first typed characters will take, so
    // they show the defaults without any text.
    const QTextCursor cursor(blank.attributedText.get());
    EXPECT_EQ(cursor.charFormat().fontPointSize(), 14);
    EXPECT_EQ(cursor.charFormat().fontFamilies().toStringList(), QStringList{defaultSansFamily()});
    // With no colour set, the text can follow the palette of the view that shows it instead of
    // being fixed to one colour.
    EXPECT_FALSE(cursor.charFormat().hasProperty(QTextFormat::ForegroundBrush));
    // The line height is a percentage: the default spacing of 1.5 becomes 150.
    EXPECT_EQ(cursor.blockFormat().lineHeight(), 150);
    EXPECT_EQ(cursor.blockFormat().bottomMargin(), 8);

    // The preference keeps the name of a font that isn't installed; the replacement by the system
    // family happens when the text is made.
    const auto unknownFont = TarnoDocument::defaultAttributedString(
        "x", *makePreferences({{"defaultFontName", "No Such Font 123"}}));
    EXPECT_EQ(firstCharacterFormat(unknownFont->firstBlock()).fontFamilies().toStringList(),
              QStringList{systemFontFamily()});
}

TEST(TarnoDocumentTest, PlainTextModels)
{
    // Empty text still gives one paragraph holding one empty run, so there is a place to type.
    const RichDocument empty = TarnoDocument::richDocumentFromPlainText(QString());
    ASSERT_EQ(empty.paragraphs().size(), 1u);
    EXPECT_EQ(empty.paragraphs()[0].runs, std::vector<tarno::Run>{TextRun{}});
    EXPECT_EQ(empty.paragraphs()[0].style, ParagraphStyle{});
    // A line break at the end opens another paragraph: "a", "b" and an empty third.
    const RichDocument lines = TarnoDocument::richDocumentFromPlainText(QStringLiteral("a\nb\n"));
    ASSERT_EQ(lines.paragraphs().size(), 3u);
    EXPECT_EQ(runText(lines.paragraphs()[2]), "");

    // A document of nothing but a table has no plain text.
    EXPECT_EQ(TarnoDocument::extractPlainText(RichDocument({DocTable{{TableRow{{cell("x")}}}, true}})),
              QString());
    // A footnote reference adds nothing, an image stands as "[image]" and a tab as a tab
    // character. Paragraphs are joined by a line break, with none after the last.
    const RichDocument mixed(
        {paragraph({textRun("x"), FootnoteReference{"1"}, ImageRun::withData({}, 1, 1), Tab{}, textRun("y")}),
         paragraph("z")});
    EXPECT_EQ(TarnoDocument::extractPlainText(mixed), QStringLiteral("x[image]\ty\nz"));
}

// An opened file's plain text is its model's, one line per paragraph and
// none for tables; an edit before it was first read gives the editor's text.
TEST(TarnoDocumentTest, AnOpenedFilesPlainTextIsItsModelsUntilAnEdit)
{
    const RichDocument model({paragraph({textRun("x"), Tab{}, textRun("y")}),
                              DocTable{{TableRow{{cell("cell")}}}, true}, paragraph("z")});
    const Bytes docx = DocxParser::writeToData(model);
    const TarnoDocument opened(ReadConfiguration{ContentType::docx(), docx, QStringLiteral("a.docx")});
    // The table between the two paragraphs leaves no empty line behind.
    EXPECT_EQ(opened.text(), QStringLiteral("x\ty\nz"));

    // A second document is opened from the same bytes because `text()` was already read on the
    // first, and this case needs the edit to come before any reading.
    TarnoDocument edited(ReadConfiguration{ContentType::docx(), docx, QStringLiteral("a.docx")});
    QTextCursor(edited.attributedText.get()).insertText(QStringLiteral("new "));
    // Reports the cursor's edit to the document; the checks below expect the editor's text from
    // here on.
    edited.textDidChange();
    EXPECT_TRUE(edited.text().startsWith(QStringLiteral("new x\ty")));
    // The model's plain text leaves tables out, so finding the cell's text proves that the
    // editor's text was used.
    EXPECT_TRUE(edited.text().contains(QStringLiteral("cell")));
}

// The file's name appears in `what()` alone, while the failure reason is a general sentence
// without it.
TEST(TarnoDocumentTest, FileTooLargeTexts)
{
    const DocumentOpenError error = DocumentOpenError::fileTooLarge(QStringLiteral("big.docx"));
    EXPECT_STREQ(error.what(), "File too large: \"big.docx\"");
    EXPECT_EQ(error.failureReason(), QStringLiteral("The file exceeds the maximum size Tarno can open."));
}
