#pragma once

// The editor's text vocabulary: every custom attribute that the application
// keeps in a QTextDocument, declared once with its property id (numbered in
// Platform/TextPropertyIds.h), its name and its value type. Everything that
// reads or writes the editor's text (the renderer from the model, the
// conversion back, the Markdown importer and writer, the paged view, the
// commands) goes through these declarations.
//
// Where each key lives
// --------------------
// * Character keys (TarnoParagraphStyleName, the comment, footnote,
//   table-of-contents, section-break, image-wrap and image-source keys,
//   tarnoMathLatex) are QTextCharFormat properties of the characters they
//   describe.
// * The engine keys describe whole paragraphs. A writer puts each of
//   them on THREE places at once: the block format (the paged view draws
//   shading and borders from it), the block's char format (so that text typed
//   into an empty paragraph inherits it) and the char format of every
//   character of the paragraph. Use setParagraphValue() / clearParagraphValue()
//   on a cursor, or setValue() on both formats while building text.
// * A reader takes "the attributes at the paragraph's first character":
//   firstCharacterFormat() is the format of the block's first fragment, or the
//   block's char format when the block is empty. paragraphValue() reads a key
//   there first and falls back to the block format, so text written by any of
//   the writers above reads the same. A key that starts only at the second
//   character has no effect on the paragraph.
// * List blocks: the marker format ("{disc}", "{decimal}", ...) and the start
//   number are block-format properties (listMarkerFormat, listStart). Markers
//   themselves are literal text; QTextList is never used.
// * Documents made by the renderer carry two document-level notes as QObject
//   properties of the QTextDocument: the ids of the comments and footnotes of
//   the model that could not be placed in the text (see unplacedCommentIds).
//
// A value of the wrong type counts as absent: every typed getter returns
// std::nullopt (or false) for it.

#include "Platform/TextPropertyIds.h"

#include <QString>
#include <QTextFormat>

#include <memory>
#include <optional>
#include <span>
#include <string_view>

class QTextBlock;
class QTextCursor;
class QTextDocument;

namespace tarno {

// One custom attribute: its QTextFormat property id and its name. The name is
// the key's raw value in every file and clipboard format that names keys.
struct TextKey
{
    enum class ValueType
    {
        string,
        integer,
        boolean,
        number
    };

    int id;
    std::string_view name;
    ValueType type;

    QString qName() const { return QString::fromLatin1(name.data(), qsizetype(name.size())); }
};

namespace TextKeys {
using VT = TextKey::ValueType;
namespace Id = TextPropertyId;

// Engine keys (paragraph level). Value formats:
//   tarnoParagraphBg      "RRGGBB"
//   tarno*Border          "RRGGBB:size", size in eighths of a point; top
//                         and bottom may add ":space", points between the
//                         text and the border
//   tarnoListType         "bullet|numbered|task:level", level from 0
//   tarnoCodeLanguage     the word after the opening fence
//   tarnoTaskListState    "checked" or "unchecked"
//   tarnoBlockquoteLevel  integer, 1 for a single ">"
inline constexpr TextKey tarnoParagraphBg{Id::tarnoParagraphBg, "tarnoParagraphBg", VT::string};
inline constexpr TextKey tarnoTopBorder{Id::tarnoTopBorder, "tarnoTopBorder", VT::string};
inline constexpr TextKey tarnoLeftBorder{Id::tarnoLeftBorder, "tarnoLeftBorder", VT::string};
inline constexpr TextKey tarnoBottomBorder{Id::tarnoBottomBorder, "tarnoBottomBorder", VT::string};
inline constexpr TextKey tarnoListType{Id::tarnoListType, "tarnoListType", VT::string};
inline constexpr TextKey tarnoCodeLanguage{Id::tarnoCodeLanguage, "tarnoCodeLanguage", VT::string};
inline constexpr TextKey tarnoTaskListState{Id::tarnoTaskListState, "tarnoTaskListState", VT::string};
inline constexpr TextKey tarnoBlockquoteLevel{Id::tarnoBlockquoteLevel, "tarnoBlockquoteLevel", VT::integer};
inline constexpr TextKey tarnoRightBorder{Id::tarnoRightBorder, "tarnoRightBorder", VT::string};

// Application character keys.
// The catalogue name of the paragraph style applied to these characters.
inline constexpr TextKey paragraphStyleName{Id::paragraphStyleName, "TarnoParagraphStyleName", VT::string};
// A commented range: text, id (UUID string), author, ISO 8601 date, on every
// character of the range.
inline constexpr TextKey comment{Id::comment, "TarnoComment", VT::string};
inline constexpr TextKey commentId{Id::commentId, "TarnoCommentID", VT::string};
inline constexpr TextKey commentAuthor{Id::commentAuthor, "TarnoCommentAuthor", VT::string};
inline constexpr TextKey commentDate{Id::commentDate, "TarnoCommentDate", VT::string};
// The initials of the comment's author, where the file gave them.
inline constexpr TextKey commentInitials{Id::commentInitials, "TarnoCommentInitials", VT::string};
// The further comments at a character, which the keys above (the comment on
// top) do not show: comments whose ranges overlap or nest, and comments
// anchored just before or after the character with no range. A JSON array
// of objects with "id", "text", "author", "date", "initials" and, for an
// anchor, "at": "before" or "after".
inline constexpr TextKey moreComments{Id::moreComments, "TarnoMoreComments", VT::string};
// A footnote marker: its number among the markers (from 1, in text order)
// and the note's text (paragraphs of the note separated by "\n"), on the
// marker's characters. The marker shows its number among those without a
// mark of their own (footnoteMark).
inline constexpr TextKey footnoteId{Id::footnoteId, "TarnoFootnoteID", VT::integer};
inline constexpr TextKey footnoteText{Id::footnoteText, "TarnoFootnoteText", VT::string};
// True on every character of an inserted table of contents.
inline constexpr TextKey tocBlock{Id::tocBlock, "TarnoToCBlock", VT::boolean};
// True on the U+001D of a section break.
inline constexpr TextKey sectionBreak{Id::sectionBreak, "TarnoSectionBreak", VT::boolean};
// "inline", "break", "tight" or "behind", over a picture's paragraph.
inline constexpr TextKey imageWrapMode{Id::imageWrapMode, "TarnoImageWrapMode", VT::string};
// The trimmed LaTeX source, on the object character of a typeset formula.
inline constexpr TextKey mathLatex{Id::mathLatex, "tarnoMathLatex", VT::string};
// The source an imported Markdown image names, as written, on the characters
// of its placeholder text ("[Image: alt]"), which alone would lose it.
inline constexpr TextKey imageSource{Id::imageSource, "TarnoImageSource", VT::string};
// A footnote marker's stable id (an upper-case UUID): the note editor finds
// its note by it whatever number the marker shows by then. Never saved.
inline constexpr TextKey footnoteUid{Id::footnoteUid, "TarnoFootnoteUID", VT::string};
// The mark a footnote marker shows in place of a number ("*"), on its
// characters, which hold that mark. Its number still tells the notes apart
// in text order; the numbers the others show count on past it.
inline constexpr TextKey footnoteMark{Id::footnoteMark, "TarnoFootnoteMark", VT::string};
// An endnote marker: its number in the endnotes' own series (from 1, in text
// order) and the note's text, as the footnote keys hold theirs.
inline constexpr TextKey endnoteId{Id::endnoteId, "TarnoEndnoteID", VT::integer};
inline constexpr TextKey endnoteText{Id::endnoteText, "TarnoEndnoteText", VT::string};

// True on the characters of a right-to-left run: their digits and
// punctuation read in its direction in the files that say so. The paragraph's
// own direction is its block's layout direction.
inline constexpr TextKey rightToLeftRun{Id::rightToLeftRun, "TarnoRightToLeftRun", VT::boolean};
// True on hidden characters (and on the mark of a hidden paragraph): kept
// and saved, but not drawn.
inline constexpr TextKey hiddenText{Id::hiddenText, "TarnoHiddenText", VT::boolean};
// Looks of letters Qt has no property for, on the characters that have
// them (see RunEffects.h): a second strike line, a shadow, hollow letters,
// and letters embossed on or engraved into the page.
inline constexpr TextKey doubleStrike{Id::doubleStrike, "TarnoDoubleStrike", VT::boolean};
inline constexpr TextKey textShadow{Id::textShadow, "TarnoTextShadow", VT::boolean};
inline constexpr TextKey textOutline{Id::textOutline, "TarnoTextOutline", VT::boolean};
inline constexpr TextKey embossedText{Id::embossedText, "TarnoEmbossedText", VT::boolean};
inline constexpr TextKey engravedText{Id::engravedText, "TarnoEngravedText", VT::boolean};
// Small capitals stated beside the capitals the characters show.
inline constexpr TextKey smallCapsBeneathCapitals{Id::smallCapsBeneathCapitals,
                                                  "TarnoSmallCapsBeneathCapitals", VT::boolean};
// The fields an opened file had around these characters, which they are the
// last result of (FieldSpans.h writes and reads the value), and the names of
// the bookmarks that start at them, separated by U+001E.
inline constexpr TextKey fieldSpans{Id::fieldSpans, "TarnoFieldSpans", VT::string};
inline constexpr TextKey bookmarkNames{Id::bookmarkNames, "TarnoBookmarkNames", VT::string};

// Block-format properties of list paragraphs.
inline constexpr TextKey listMarkerFormat{Id::listMarkerFormat, "TarnoListMarkerFormat", VT::string};
inline constexpr TextKey listStart{Id::listStart, "TarnoListStart", VT::integer};
// The label of an item as its file defines the item's level ("%1.%2."; see
// ParagraphStyle::listLabel), on items whose marker the renderer drew from
// it; empty on an item shown without a label.
inline constexpr TextKey listLabel{Id::listLabel, "TarnoListLabel", VT::string};
// On items whose marker the renderer drew as their file numbers them: the
// editor neither renumbers it nor reads it as one of its own.
inline constexpr TextKey fileListMarker{Id::fileListMarker, "TarnoFileListMarker", VT::boolean};
// On items whose level their file numbers in legal style
// (ParagraphStyle::legalNumbering), which a save gives back.
inline constexpr TextKey listLegal{Id::listLegal, "TarnoListLegal", VT::boolean};
// The face of an item's label where its look rests on it
// (ParagraphStyle::listLabelFont), which a save gives back.
inline constexpr TextKey listLabelFont{Id::listLabelFont, "TarnoListLabelFont", VT::string};
// On the first item of a run of items that goes on counting from the run of
// its list before it, past the paragraphs between them: a paragraph that
// took itself out of the list (Return on an empty item) interrupts the list
// without restarting it.
inline constexpr TextKey listContinues{Id::listContinues, "TarnoListContinues", VT::boolean};
// Block-format flag of the empty block that QTextDocument keeps before a
// table at the start of the text and between two tables. The renderer sets
// it on blocks it leaves unused; while such a block stays empty it is no
// paragraph of the document.
inline constexpr TextKey frameSeparator{Id::frameSeparator, "TarnoFrameSeparator", VT::boolean};
// Block-format numbers (points): the model's spacing before and after where
// the renderer shows another value (headings get minimum spacing). Saving
// writes the model's value back as long as the block still shows what the
// renderer made of it.
inline constexpr TextKey sourceSpacingBefore{Id::sourceSpacingBefore, "TarnoSourceSpacingBefore", VT::number};
inline constexpr TextKey sourceSpacingAfter{Id::sourceSpacingAfter, "TarnoSourceSpacingAfter", VT::number};
// Block-format string: the paragraph's own tab stops as the file gave them
// (see TabStopValues.h); a block without it has the default stops.
inline constexpr TextKey tabStops{Id::tabStops, "TarnoTabStops", VT::string};
// Table-format flag: a row too tall for what is left of its page starts
// there and goes on on the next, as a file's table's rows do; a table
// without it moves such a row whole to the next page.
inline constexpr TextKey rowsMayBreak{Id::rowsMayBreak, "TarnoRowsMayBreak", VT::boolean};
// Table-format string: the room inside the cells as the table's file states
// it for the whole table, "top left bottom right" in points; a table
// without it states none (one made here). A save writes it as the table's
// and what a cell has beyond it as the cell's own.
inline constexpr TextKey fileCellMargins{Id::fileCellMargins, "TarnoFileCellMargins", VT::string};
// Table-format number (points): how far the file's indent lies beyond the
// one the table is shown with (a table in a cell stands inside it); a save
// adds it back.
inline constexpr TextKey tableIndentBeyond{Id::tableIndentBeyond, "TarnoTableIndentBeyond", VT::number};
// Block-format flag: in a section with a line grid the paragraph's lines
// keep their own heights instead of whole pitches.
inline constexpr TextKey offLineGrid{Id::offLineGrid, "TarnoOffLineGrid", VT::boolean};
// Block-format string: the frame the paragraph is set in, as its file
// placed it (see FramePlacementValue.h); a block without it stands in the
// column.
inline constexpr TextKey paragraphFrame{Id::paragraphFrame, "TarnoParagraphFrame", VT::string};
// Block-format flags: the space before or after is the automatic one
// (the margin shows it) while the margin is autoSpacingPoints; the
// margin's source value is kept as for headings, in sourceSpacingBefore
// and sourceSpacingAfter.
inline constexpr TextKey autoSpacingBefore{Id::autoSpacingBefore, "TarnoAutoSpacingBefore", VT::boolean};
inline constexpr TextKey autoSpacingAfter{Id::autoSpacingAfter, "TarnoAutoSpacingAfter", VT::boolean};
// Block-format flag: next to a paragraph of the same style the block
// drops its own space on that side.
inline constexpr TextKey contextualSpacing{Id::contextualSpacing, "TarnoContextualSpacing", VT::boolean};
// Block-format string: the name its file gives the paragraph's style,
// which contextualSpacing compares; a block without it is of the style
// its TarnoParagraphStyleName names, or of none.
inline constexpr TextKey fileParagraphStyle{Id::fileParagraphStyle, "TarnoFileParagraphStyle", VT::string};
// Block-format flag: the block's space before and the space after the
// block above it overlap, only the larger showing.
inline constexpr TextKey largerSpacingBefore{Id::largerSpacingBefore, "TarnoLargerSpacingBefore",
                                             VT::boolean};
// Block-format flag: the block's lines leave out the gap their fonts ask
// for between lines.
inline constexpr TextKey linesWithoutFontGap{Id::linesWithoutFontGap, "TarnoLinesWithoutFontGap",
                                             VT::boolean};
// Block-format flag: the U+000C the block starts with is no character of
// its text but the paragraph starting a page, as its file (or its style)
// says; a save writes it as that property of the paragraph.
inline constexpr TextKey startsPage{Id::startsPage, "TarnoStartsPage", VT::boolean};
// Block-format string: the face the paragraph's style gives its text (see
// StyleFontValue.h); a line of nothing but spaces is as tall as it. A block
// without it sets such a line by its spaces.
inline constexpr TextKey styleFont{Id::styleFont, "TarnoStyleFont", VT::string};
// Flag on a block's char format that is its file's paragraph mark: its face,
// size and looks are saved back as the mark's.
inline constexpr TextKey paragraphMark{Id::paragraphMark, "TarnoParagraphMark", VT::boolean};
} // namespace TextKeys

// The nine engine keys, in declaration order.
std::span<const TextKey> engineKeys();
// Every key above.
std::span<const TextKey> allTextKeys();
// The key with this name (exact, case-sensitive), or null.
const TextKey* textKeyNamed(QStringView name);

// Typed access. A value of another type than asked for counts as absent.
std::optional<QString> stringValue(const QTextFormat& format, const TextKey& key);
std::optional<int> intValue(const QTextFormat& format, const TextKey& key);
bool boolValue(const QTextFormat& format, const TextKey& key);
std::optional<double> numberValue(const QTextFormat& format, const TextKey& key);
bool hasValue(const QTextFormat& format, const TextKey& key);
void setValue(QTextFormat& format, const TextKey& key, const QString& value);
void setValue(QTextFormat& format, const TextKey& key, int value);
void setValue(QTextFormat& format, const TextKey& key, bool value);
void setValue(QTextFormat& format, const TextKey& key, double value);
void clearValue(QTextFormat& format, const TextKey& key);

// The attributes at a paragraph's first character: the first fragment's
// format, or the block's char format when the block has no text.
QTextCharFormat firstCharacterFormat(const QTextBlock& block);
// A paragraph-level key: read at the first character, else in the block format.
std::optional<QString> paragraphString(const QTextBlock& block, const TextKey& key);
std::optional<int> paragraphInt(const QTextBlock& block, const TextKey& key);
// Sets or clears a paragraph-level key on every block the cursor's selection
// touches (the block format, the block char format and all its characters).
// The caller owns the edit block.
void setParagraphValue(const QTextCursor& cursor, const TextKey& key, const QString& value);
void clearParagraphValue(const QTextCursor& cursor, const TextKey& key);

// A tarnoListType value taken apart: "numbered:2" is kind "numbered" at
// level 2. Absent unless the value starts with a kind, a colon and a whole
// number.
struct ListTypeValue
{
    QString kind;
    int level = 0;
};
std::optional<ListTypeValue> parseListType(const QString& value);
// The value of a bullet or numbered list paragraph at a level.
QString listTypeValue(bool bullet, int level);

// Document-level notes written by the renderer (QObject properties of the
// QTextDocument): the model's comment and footnote ids that no character of
// the text carries because the renderer could not place them. Saving carries
// exactly these over from the opened model; everything else comes from the
// text, so what the user deleted stays deleted.
QStringList unplacedCommentIds(const QTextDocument& document);
void setUnplacedCommentIds(QTextDocument& document, const QStringList& ids);
QStringList unplacedFootnoteIds(const QTextDocument& document);
void setUnplacedFootnoteIds(QTextDocument& document, const QStringList& ids);
// Whether the text says which notes it does not show (an empty list too).
bool recordsUnplacedFootnotes(const QTextDocument& document);
// QTextDocument::clone() with the formats of the text's first paragraph,
// which Qt's copy leaves out where a table follows that paragraph: the mark
// that it is only there for the table would be lost, and a save would
// write an empty paragraph above the table.
std::unique_ptr<QTextDocument> cloneText(const QTextDocument& document);
// A copy of the text that keeps those notes: QTextDocument::clone() copies
// the characters alone, and a save of the bare copy would drop every
// comment and footnote the text could not place.
std::unique_ptr<QTextDocument> cloneWithUnplacedNotes(const QTextDocument& document);

} // namespace tarno
