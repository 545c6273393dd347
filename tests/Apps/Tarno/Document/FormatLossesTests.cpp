// What saving in place in a format that keeps less would drop: each edit of
// an opened Markdown or RTF file is checked against the format's real
// writer and reader, so the check agrees with what a save would lose.

#include "Document/DocumentFileIO.h"
#include "Document/FormatLosses.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/FieldSpans.h"
#include "Document/Text/FormulaAttachment.h"
#include "Document/Text/ParagraphStyleCatalog.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextColors.h"
#include "DocumentTestSupport.h"
#include "Platform/ContentType.h"
#include "ShapesDocx.h"

#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace tarno {
namespace {

// A Markdown file with the constructs its reader gives a look of their
// own: headings, emphasis, a link, code, lists, a task, quotes, a callout, a
// table, code blocks with an empty line, a rule, a term, a formula, a
// missing picture, a note.
const char* const markdownFile = "# Notes\n\n## Part\n\n"
                                 "Some **bold**, ~~gone~~, a [link](https://example.org/) and `code`.\n\n"
                                 "- one\n  - deeper\n- two\n\n1. first\n\n- [x] done\n- [ ] todo\n\n"
                                 "> A quote\n\n> [!WARNING]\n> Careful\n\n"
                                 "| a | b |\n|---|---|\n| c | d |\n\n"
                                 "```cpp\nint x = 1;\n\nint y = 2;\n```\n\n```\nplain\n\ncode\n```\n\n"
                                 "---\n\nTerm\n: Its definition\n\n"
                                 "Text with a note[^1], $x^2$ and ![pic](missing.png).\n\n"
                                 "The word Zword here.\n\n"
                                 "[^1]: The note.\n";

// Like the Markdown sample it holds the word Zword exactly once, which lets the same edits run on
// both files.
const char* const rtfFile = "{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;}\\f0\\fs24 "
                            "A first line.\\par The word Zword here.\\par}";

// Returns the marker word selected, or a null cursor when it is gone. The edits start from it and
// the checks look for it again after a save, so an edit must leave the word in the text.
QTextCursor word(QTextDocument& text)
{
    return text.find(QStringLiteral("Zword"));
}

// The new format holds only what the callback sets. Merging it leaves the word's other properties
// as they were, so each edit changes one thing and a reported loss can be traced to it.
void mergeOnWord(QTextDocument& text, const std::function<void(QTextCharFormat&)>& set)
{
    QTextCharFormat format;
    set(format);
    word(text).mergeCharFormat(format);
}

// A paragraph format applies to the whole block, although the cursor selects only the word.
void mergeOnParagraph(QTextDocument& text, const std::function<void(QTextBlockFormat&)>& set)
{
    QTextBlockFormat format;
    set(format);
    word(text).mergeBlockFormat(format);
}

// A new paragraph after the word's, as Return there makes it.
QTextCursor paragraphAfterWord(QTextDocument& text)
{
    QTextCursor cursor = word(text);
    cursor.clearSelection();
    cursor.movePosition(QTextCursor::EndOfBlock);
    // The new block takes over the paragraph and character format at the cursor, so what is
    // inserted there starts from the look of the word's paragraph.
    cursor.insertBlock();
    return cursor;
}

// Reads the format of the word's first letter. A cursor reports the format of the character before
// it, so at the start of the word it would describe the space in front; one position further it
// describes the Z. A missing word gives an empty format, in which the property checks fail.
QTextCharFormat wordFormat(QTextDocument& text)
{
    const QTextCursor found = word(text);
    if (found.isNull())
        return {};
    QTextCursor inside(&text);
    inside.setPosition(found.selectionStart() + 1);
    return inside.charFormat();
}

QTextBlockFormat wordParagraph(QTextDocument& text)
{
    const QTextCursor found = word(text);
    return found.isNull() ? QTextBlockFormat() : found.block().blockFormat();
}

// Walks the fragments of every block. The blocks inside table cells belong to the same chain, so
// tables are covered as well.
bool anyCharacter(const QTextDocument& text, const std::function<bool(const QTextCharFormat&)>& holds)
{
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (holds(it.fragment().charFormat()))
                return true;
        }
    }
    return false;
}

// Null both when the text isn't found and when it stands outside a table. In nested tables it is
// the inner one that is returned.
const QTextTable* tableHolding(QTextDocument& text, const QString& cellText)
{
    const QTextCursor found = text.find(cellText);
    return found.isNull() ? nullptr : found.currentTable();
}

// One change a user can make, with the test that recognises it. The check runs twice, right after
// the edit and after saving and reading back, so it has to accept the form in which a reader
// returns the feature as well as the one the edit made.
struct Edit
{
    const char* name;
    std::function<void(QTextDocument&)> apply;
    // True while the text still shows what the edit made.
    std::function<bool(QTextDocument&)> shows;
    // The expected result for each format. It is compared both with what savingLosesContent says
    // and with what a real save does, so a wrong value here fails at least one of the two.
    bool markdownLoses;
    bool rtfLoses;
};

std::vector<Edit> edits()
{
    const QColor red(0xE0, 0x20, 0x20);
    // Colours are compared through rgb(), at 8 bits a channel. The floating-point components are
    // held more finely than that and needn't come back from a file bit for bit.
    const QColor highlight = QColor::fromRgbF(1.0f, 0.95f, 0.4f);
    return {
        {"typing", [](QTextDocument& t) { word(t).insertText(QStringLiteral("Zword and more")); },
         [](QTextDocument& t) { return !t.find(QStringLiteral("Zword and more")).isNull(); }, false, false},
        {"bold", [](QTextDocument& t) { mergeOnWord(t, [](auto& f) { f.setFontWeight(QFont::Bold); }); },
         [](QTextDocument& t) { return wordFormat(t).fontWeight() >= QFont::DemiBold; }, false, false},
        {"strikethrough", [](QTextDocument& t) { mergeOnWord(t, [](auto& f) { f.setFontStrikeOut(true); }); },
         [](QTextDocument& t) { return wordFormat(t).fontStrikeOut(); }, false, false},
        {"link",
         [](QTextDocument& t) {
             // A link brings its own colour and underline. Markdown loses both when they stand
             // alone, as the edits further down show, yet a link must not count as a loss, so the
             // check has to recognise this look as part of the link.
             mergeOnWord(t, [](auto& f) {
                 f.setAnchor(true);
                 f.setAnchorHref(QStringLiteral("https://example.com/"));
                 f.setForeground(linkColor());
                 f.setFontUnderline(true);
             });
         },
         [](QTextDocument& t) {
             return wordFormat(t).anchorHref() == QStringLiteral("https://example.com/");
         },
         false, false},
        {"heading",
         [](QTextDocument& t) {
             // A heading is the style's name on the paragraph together with the font, size and
             // weight on its characters. The whole paragraph is selected first, so that the look
             // covers all of it. Alone, font and size are losses in Markdown; as the look of a
             // heading they aren't.
             const ParagraphStyleDef* def = paragraphStyleNamed(QStringLiteral("Heading 2"));
             QTextCursor cursor = word(t);
             cursor.movePosition(QTextCursor::StartOfBlock);
             cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
             QTextCharFormat format;
             format.setFontFamilies(QStringList{def->fontFamily});
             format.setFontPointSize(def->fontSize);
             format.setFontWeight(QFont::Bold);
             cursor.mergeCharFormat(format);
             setParagraphValue(cursor, TextKeys::paragraphStyleName, def->name);
         },
         [](QTextDocument& t) {
             // Recognised by size and weight rather than by the style's name, which lets the check
             // work on whatever a reader builds.
             const QTextCharFormat format = wordFormat(t);
             return format.fontPointSize() == paragraphStyleNamed(QStringLiteral("Heading 2"))->fontSize &&
                    format.fontWeight() >= QFont::DemiBold;
         },
         false, false},
        {"bullet item",
         [](QTextDocument& t) {
             QTextCursor cursor = word(t);
             cursor.movePosition(QTextCursor::StartOfBlock);
             // A list item has its marker as real text, a bullet and a tab, besides the list value
             // on the paragraph. The margins hang the marker: lines start at 36 and the first one
             // 18 further left. The same left margin without the list value is the "indent" edit,
             // which Markdown does lose.
             cursor.insertText(QStringLiteral("\u2022\t"));
             setParagraphValue(cursor, TextKeys::tarnoListType, QStringLiteral("bullet:0"));
             QTextBlockFormat indent;
             indent.setLeftMargin(36);
             indent.setTextIndent(-18);
             cursor.mergeBlockFormat(indent);
         },
         [](QTextDocument& t) {
             const QTextCursor found = word(t);
             return !found.isNull() && paragraphString(found.block(), TextKeys::tarnoListType).has_value();
         },
         false, false},
        {"table",
         [](QTextDocument& t) {
             // The text goes into the last cell of a 2 by 2 table, and the check finds the table
             // again through it.
             paragraphAfterWord(t).insertTable(2, 2)->cellAt(1, 1).firstCursorPosition().insertText(
                 QStringLiteral("Cell"));
         },
         [](QTextDocument& t) { return tableHolding(t, QStringLiteral("Cell")) != nullptr; }, false, false},
        {"picture",
         [](QTextDocument& t) {
             // An inline object occupies one object replacement character in the text; its format
             // carries the picture.
             const ImageRun run = ImageRun::withData(test::pngBytes(8, 8, Qt::blue), 8, 8);
             paragraphAfterWord(t).insertText(QString(QChar::ObjectReplacementCharacter),
                                              lazyImageFormat(run, QSizeF(8, 8)));
         },
         [](QTextDocument& t) { return anyCharacter(t, [](const auto& f) { return isPicture(f); }); }, false,
         false},
        {"text colour", [red](QTextDocument& t) { mergeOnWord(t, [red](auto& f) { f.setForeground(red); }); },
         [red](QTextDocument& t) { return wordFormat(t).foreground().color().rgb() == red.rgb(); }, true,
         false},
        {"highlight",
         [highlight](QTextDocument& t) {
             mergeOnWord(t, [highlight](auto& f) { f.setBackground(highlight); });
         },
         [highlight](QTextDocument& t) {
             return wordFormat(t).background().color().rgb() == highlight.rgb();
         },
         true, false},
        {"underline", [](QTextDocument& t) { mergeOnWord(t, [](auto& f) { f.setFontUnderline(true); }); },
         [](QTextDocument& t) { return wordFormat(t).fontUnderline(); }, true, false},
        {"font",
         [](QTextDocument& t) {
             mergeOnWord(t,
                         [](auto& f) { f.setFontFamilies(QStringList{QStringLiteral("Liberation Serif")}); });
         },
         [](QTextDocument& t) {
             // Only the first family is compared, so fallback families added by a reader don't
             // matter. value(0) gives an empty string when no family is set.
             return wordFormat(t).fontFamilies().toStringList().value(0) ==
                    QStringLiteral("Liberation Serif");
         },
         true, false},
        {"size", [](QTextDocument& t) { mergeOnWord(t, [](auto& f) { f.setFontPointSize(23); }); },
         [](QTextDocument& t) { return wordFormat(t).fontPointSize() == 23; }, true, false},
        {"superscript",
         [](QTextDocument& t) {
             mergeOnWord(t, [](auto& f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); });
         },
         [](QTextDocument& t) {
             return wordFormat(t).verticalAlignment() == QTextCharFormat::AlignSuperScript;
         },
         true, false},
        {"centred",
         [](QTextDocument& t) { mergeOnParagraph(t, [](auto& f) { f.setAlignment(Qt::AlignHCenter); }); },
         [](QTextDocument& t) { return (wordParagraph(t).alignment() & Qt::AlignHCenter) != 0; }, true,
         false},
        {"indent", [](QTextDocument& t) { mergeOnParagraph(t, [](auto& f) { f.setLeftMargin(36); }); },
         [](QTextDocument& t) { return wordParagraph(t).leftMargin() >= 36; }, true, false},
        {"paragraph shading",
         [](QTextDocument& t) {
             setParagraphValue(word(t), TextKeys::tarnoParagraphBg, QStringLiteral("FFEE99"));
         },
         [](QTextDocument& t) {
             const QTextCursor found = word(t);
             return !found.isNull() && paragraphString(found.block(), TextKeys::tarnoParagraphBg).has_value();
         },
         true, false},
        {"merged cells",
         [](QTextDocument& t) {
             // Merging one row by two columns from cell (0, 0) turns the top row into a single
             // cell. The text is inserted afterwards, and the check looks up the cell around it
             // and expects a column span of 2.
             QTextTable* table = paragraphAfterWord(t).insertTable(2, 2);
             table->mergeCells(0, 0, 1, 2);
             table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Wide"));
         },
         [](QTextDocument& t) {
             const QTextCursor found = t.find(QStringLiteral("Wide"));
             return !found.isNull() && found.currentTable() &&
                    found.currentTable()->cellAt(found.position()).columnSpan() == 2;
         },
         true, false},
        {"table in a table",
         [](QTextDocument& t) {
             // The inner table is inserted at the start of the outer one's first cell, which makes
             // the outer table its parent frame.
             QTextTable* outer = paragraphAfterWord(t).insertTable(1, 2);
             QTextCursor inCell = outer->cellAt(0, 0).firstCursorPosition();
             inCell.insertTable(1, 2)->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("Inner"));
         },
         [](QTextDocument& t) {
             // A table at the top level has the root frame as its parent. If a reader moves the
             // inner table out of the cell or turns it into text, this no longer holds.
             const QTextTable* table = tableHolding(t, QStringLiteral("Inner"));
             return table && table->parentFrame() != t.rootFrame();
         },
         true, false},
        {"footnote",
         [](QTextDocument& t) {
             // The note's text travels in the format of its mark. The number is 2 because the
             // Markdown sample already has a note 1. The check looks only at the text, so a reader
             // may number the notes anew.
             QTextCursor cursor = word(t);
             cursor.clearSelection();
             QTextCharFormat mark;
             mark.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
             setValue(mark, TextKeys::footnoteId, 2);
             setValue(mark, TextKeys::footnoteText, QStringLiteral("Another note"));
             cursor.insertText(QStringLiteral("2"), mark);
         },
         [](QTextDocument& t) {
             return anyCharacter(t, [](const auto& f) {
                 return stringValue(f, TextKeys::footnoteText) == QStringLiteral("Another note");
             });
         },
         false, false},
        {"rule",
         [](QTextDocument& t) {
             paragraphAfterWord(t).insertText(QString(QChar::ObjectReplacementCharacter),
                                              horizontalRuleFormat());
         },
         [](QTextDocument& t) {
             // Markdown reads a rule back as a line of its own, RTF as the
             // line under its paragraph.
             const auto underlined = [&] {
                 // Only an empty paragraph counts, so a border under ordinary text isn't mistaken
                 // for a rule.
                 for (QTextBlock block = t.begin(); block.isValid(); block = block.next()) {
                     if (block.text().isEmpty() && paragraphString(block, TextKeys::tarnoBottomBorder))
                         return true;
                 }
                 return false;
             };
             // Any of three forms will do: the inserted object, a line containing twenty U+2500
             // characters, or the border under an empty paragraph.
             return anyCharacter(t, [](const auto& f) { return isHorizontalRule(f); }) ||
                    t.toPlainText().contains(QString(20, QChar(0x2500))) || underlined();
         },
         false, false},
        {"comment",
         [](QTextDocument& t) {
             mergeOnWord(t, [](auto& f) {
                 setValue(f, TextKeys::comment, QStringLiteral("Check this"));
                 setValue(f, TextKeys::commentId, QStringLiteral("c1"));
             });
         },
         [](QTextDocument& t) {
             return anyCharacter(t, [](const auto& f) {
                 return stringValue(f, TextKeys::comment) == QStringLiteral("Check this");
             });
         },
         true, false},
        {"comment at a point",
         [](QTextDocument& t) {
             // Such comments are kept as a JSON list under a key separate from that of a comment
             // on a range, so they are an edit of their own.
             mergeOnWord(t, [](auto& f) {
                 setValue(f, TextKeys::moreComments,
                          QStringLiteral(R"([{"id":"c2","text":"Here","author":"A","at":"before"}])"));
             });
         },
         [](QTextDocument& t) {
             return anyCharacter(t, [](const auto& f) {
                 // Most characters lack the key; the empty string in its place simply doesn't
                 // match.
                 return stringValue(f, TextKeys::moreComments).value_or(QString()).contains(QLatin1String("Here"));
             });
         },
         true, false},
        {"paragraph border",
         [](QTextDocument& t) {
             setParagraphValue(word(t), TextKeys::tarnoTopBorder, QStringLiteral("C00000:12"));
         },
         [](QTextDocument& t) {
             const QTextCursor found = word(t);
             return !found.isNull() && paragraphString(found.block(), TextKeys::tarnoTopBorder).has_value();
         },
         true, false},
        {"formula",
         [](QTextDocument& t) {
             // A minimal SVG and a fixed size are enough, since no test looks at the drawing. The
             // source "x^2" is what a format can keep.
             const FormulaImage image{
                 QByteArray("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 900 900'/>"), QSizeF(9, 9),
                 0};
             QTextCursor cursor = word(t);
             cursor.clearSelection();
             cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                               formulaFormat(image, QStringLiteral("x^2"), QColor()));
         },
         [](QTextDocument& t) {
             // A reader may bring the formula back as an object or as its source text. RTF does
             // neither, so this is the one edit here that Markdown keeps and RTF loses.
             return anyCharacter(t, [](const auto& f) { return isFormula(f); }) ||
                    t.toPlainText().contains(QStringLiteral("x^2"));
         },
         false, true},
    };
}

struct Format
{
    const char* name;
    QString fileName;
    const char* contents;
    ContentType type;
    // Points to the column of expected results for this format, so the test can read it as
    // edit.*(format.loses) without asking which format it is handling.
    bool Edit::*loses;
};

// What the save dialog names for each edit a Markdown save drops.
QString markdownNamed(const std::string& edit)
{
    // The keys are names from edits(), one for each edit marked as lost in Markdown. A lost edit
    // without an entry gives an empty name, and the comparison of the whole sentence then fails.
    // Both kinds of comment share one name.
    static const std::map<std::string, QString> names = {
        {"text colour", QStringLiteral("text colour")},
        {"highlight", QStringLiteral("highlighting")},
        {"underline", QStringLiteral("underlining")},
        {"font", QStringLiteral("fonts")},
        {"size", QStringLiteral("font sizes")},
        {"superscript", QStringLiteral("raised or lowered text")},
        {"centred", QStringLiteral("alignment")},
        {"indent", QStringLiteral("indents")},
        {"paragraph shading", QStringLiteral("shading")},
        {"paragraph border", QStringLiteral("borders")},
        {"merged cells", QStringLiteral("merged cells")},
        {"table in a table", QStringLiteral("tables inside tables")},
        {"comment", QStringLiteral("comments")},
        {"comment at a point", QStringLiteral("comments")},
    };
    const auto found = names.find(edit);
    return found == names.end() ? QString() : found->second;
}

// Opened and edited, the check says whether the edit is lost, and a real
// save and reading back agrees: what is held back is what the save drops.
// The save dialog names what Markdown drops.
TEST(FormatLosses, HeldExactlyWhenTheSaveDropsTheEdit)
{
    for (const auto& format : std::vector<Format>{
             {"Markdown", QStringLiteral("notes.md"), markdownFile, ContentType::markdown(),
              &Edit::markdownLoses},
             {"RTF", QStringLiteral("notes.rtf"), rtfFile, ContentType::rtf(), &Edit::rtfLoses}}) {
        // Each edit gets its own folder, file and document, so the edits can't add up and a loss
        // belongs to the edit in the trace.
        for (const Edit& edit : edits()) {
            SCOPED_TRACE(std::string(format.name) + ": " + edit.name);
            QTemporaryDir folder;
            const QString path = folder.filePath(format.fileName);
            writeFileAtomically(path, Bytes(format.contents, format.contents + std::strlen(format.contents)));
            TarnoDocument document(ReadConfiguration::fromFile(path));
            // The untouched file is the baseline. The looks its reader gives to headings, links or
            // code must not be taken for formatting that a save would drop.
            EXPECT_FALSE(savingLosesContent(document, format.type)) << "as opened";

            edit.apply(*document.attributedText);
            // The edit went straight to the text, so the count of changes is raised by hand.
            document.changeCount += 1;
            // Stops here if the edit left no trace, because the checks after it would then say
            // nothing about saving.
            ASSERT_TRUE(edit.shows(*document.attributedText));
            const bool loses = edit.*(format.loses);
            // For example, underlining is lost in Markdown and kept in RTF, so the same edit must
            // give true in one pass of the outer loop and false in the other.
            EXPECT_EQ(savingLosesContent(document, format.type), loses);
            if (format.type == ContentType::markdown()) {
                // For an edit that is kept this is empty and isn't used; the expected sentence is
                // then the empty string.
                const QString named = markdownNamed(edit.name);
                EXPECT_EQ(
                    namedSavingLosses(document, format.type).toStdString(),
                    loses ? QStringLiteral("This document's %1 will be left out.").arg(named).toStdString()
                          : std::string());
            }

            // Written over the file it was opened from, as a save in place does, then read again
            // as a new document.
            document.snapshot().writeFile(path, format.type);
            TarnoDocument reread(ReadConfiguration::fromFile(path));
            // The real outcome has to be the opposite of the prediction: a lost edit no longer
            // shows, a kept one still does. This ties the check to what the writer and reader
            // actually do.
            EXPECT_EQ(edit.shows(*reread.attributedText), !loses) << "after a save";
        }
    }
}

// Headers and footers, whichever pages they are for, are named with the rest
// of what a Markdown save drops, in one list.
TEST(FormatLosses, MarkdownNamesTheHeaderAndFooterWithTheRest)
{
    struct Case
    {
        const char* name;
        std::vector<HeaderFooterZone> zones;
        bool coloured;
        const char* named;
    };
    // The page a zone is for leaves no trace in the name: a first page's footer is just "footer".
    // The three lengths cover the ways of joining: one name alone, two with "and", three with
    // commas and a final "and". Headers and footers come before the formatting.
    const Case cases[] = {
        {"a header", {HeaderFooterZone::header}, false, "header"},
        {"a first page's footer", {HeaderFooterZone::firstPageFooter}, true, "footer and text colour"},
        {"both, and text colour",
         {HeaderFooterZone::evenHeader, HeaderFooterZone::footer},
         true,
         "header, footer, and text colour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TarnoDocument document(ReadConfiguration{
            ContentType::markdown(), Bytes(markdownFile, markdownFile + std::strlen(markdownFile)),
            QStringLiteral("notes.md")});
        // Without the zones and the colour nothing may be named, so whatever is named below comes
        // from this case.
        EXPECT_TRUE(namedSavingLosses(document, ContentType::markdown()).isEmpty());
        for (const HeaderFooterZone zone : c.zones)
            document.zoneText(zone) = std::make_shared<QTextDocument>(QStringLiteral("Running text"));
        if (c.coloured)
            mergeOnWord(*document.attributedText, [](auto& f) { f.setForeground(QColor(0xE0, 0x20, 0x20)); });
        EXPECT_TRUE(savingLosesContent(document, ContentType::markdown()));
        EXPECT_EQ(namedSavingLosses(document, ContentType::markdown()).toStdString(),
                  "This document's " + std::string(c.named) + " will be left out.");
    }
}

// Word 97-2004 is written through DOCX: what RTF loses (a table in a
// table, a formula) does not send its save elsewhere.
TEST(FormatLosses, Word97KeepsWhatDocxKeeps)
{
    // Runs every edit, including those that Markdown or RTF loses, and expects no loss for any.
    // The document is opened from RTF but checked against another type, so the answer must follow
    // the format being written, not the one it came from.
    for (const Edit& edit : edits()) {
        SCOPED_TRACE(edit.name);
        TarnoDocument document(ReadConfiguration{
            ContentType::rtf(), Bytes(rtfFile, rtfFile + std::strlen(rtfFile)), QStringLiteral("a.rtf")});
        edit.apply(*document.attributedText);
        EXPECT_FALSE(savingLosesContent(document, ContentType::doc()));
    }
}

// A Word 97-2004 file is written by the office suite from a DOCX: the
// fields it does not know, or knows only under another name, lose what
// they show, and the save names them.
TEST(FormatLosses, Word97LosesWhatFieldsItDoesNotKeepShow)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> instructions;
        const char* named; // none: nothing is lost
    };
    // Names are given once and in upper case: "IF" and "if" together appear as a single IF.
    // Arguments are left out, as "INCLUDETEXT a.docx" shows, and the order is that of the fields.
    // The French "TM" is reported, while the TOC it corresponds to is kept.
    const Case cases[] = {
        {"a table of contents and page references", {R"(TOC \o "1-3" \h)", R"(PAGEREF _Toc1 \h)"}, nullptr},
        {"an author and a formula", {" AUTHOR ", "=2+2"}, nullptr},
        {"a table of contents named in French", {R"(TM \o "1-3")", "PAGEREF _Toc1"}, "TM"},
        {"a condition twice and an included text",
         {R"(IF 1 = 1 "yes")", "if 2 = 2", "INCLUDETEXT a.docx"},
         "IF, INCLUDETEXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TarnoDocument document(ReadConfiguration{
            ContentType::rtf(), Bytes(rtfFile, rtfFile + std::strlen(rtfFile)), QStringLiteral("a.rtf")});
        std::vector<FieldSpan> fields;
        // The ids come from the number of fields already in the list, f0, f1 and so on, so two
        // fields with the same instruction still count as separate fields.
        for (const char* instruction : c.instructions)
            fields.push_back({"f" + std::to_string(fields.size()), instruction, {}});
        // Nested, on one word.
        mergeOnWord(*document.attributedText, [&](QTextCharFormat& format) {
            setValue(format, TextKeys::fieldSpans, fieldSpansValue(fields));
        });
        EXPECT_EQ(savingLosesContent(document, ContentType::doc()), c.named != nullptr);
        // The same fields are no loss in DOCX, so the result depends on the target format and not
        // on the fields being present.
        EXPECT_FALSE(savingLosesContent(document, ContentType::docx()));
        const QString named = namedSavingLosses(document, ContentType::doc());
        // Only the end of the sentence is compared, from the colon on, as in ": IF, INCLUDETEXT.",
        // which leaves its opening words free to change.
        if (c.named)
            EXPECT_TRUE(named.endsWith(QStringLiteral(": %1.").arg(QLatin1String(c.named))))
                << named.toStdString();
        else
            EXPECT_TRUE(named.isEmpty()) << named.toStdString();
        EXPECT_TRUE(namedSavingLosses(document, ContentType::docx()).isEmpty());
    }
}

// The shapes an opened DOCX brought are written back by a DOCX save alone:
// every other format names, by kind and count, what it leaves out.
TEST(FormatLosses, EachFormatButWordNamesTheShapesItLeavesOut)
{
    const TarnoDocument opened(
        ReadConfiguration{ContentType::docx(), test::docxWithShapes(), QStringLiteral("shapes")});
    const QString all =
        QStringLiteral("1 piece of shaped text, 1 text box frame (its text stays), and 1 drawing");
    // DOCX and the Word 97-2004 format, which is written through it, leave nothing out and expect
    // an empty string. The other four expect the same full list.
    const std::pair<ContentType, QString> cases[] = {
        {ContentType::docx(), {}}, {ContentType::doc(), {}},       {ContentType::odt(), all},
        {ContentType::rtf(), all}, {ContentType::markdown(), all}, {ContentType::plainText(), all},
    };
    for (const auto& [type, expected] : cases) {
        SCOPED_TRACE(type.identifier().toStdString());
        EXPECT_EQ(shapesLeftOut(opened, type), expected);
    }
    // Without the box and the line, one kind is named alone.
    TarnoDocument edited(
        ReadConfiguration{ContentType::docx(), test::docxWithShapes(), QStringLiteral("shapes")});
    // Selects from the start of the second paragraph to the end of the document and removes it, so
    // only the first paragraph keeps its content.
    QTextCursor cursor(edited.attributedText.get());
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // The second paragraph survives as an empty block with its old format. Clearing that format
    // removes whatever the paragraph itself still carried, so that only the shaped text is left to
    // count.
    cursor.setBlockFormat({});
    EXPECT_EQ(shapesLeftOut(edited, ContentType::odt()), QStringLiteral("1 piece of shaped text"));
}

} // namespace
} // namespace tarno
