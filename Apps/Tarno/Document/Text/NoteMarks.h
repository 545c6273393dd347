#pragma once

// How footnote markers and comment marks look in the editor's text. The
// renderer of opened documents and the commands that add notes write them
// through these functions, so a note made either way reads the same to the
// page drawing, the note editors and saving.

#include <QString>
#include <QTextCharFormat>

#include <optional>
#include <vector>

class QTextCursor;
class QTextDocument;

namespace tarno {

// The text a new footnote holds until the user writes one.
QString footnotePlaceholderText();

// The marker of footnote `number` (among all markers): `base` (the text's
// format there) set in the system font at 9 points, raised, in the link
// colour, carrying the footnote keys and a new stable id, and `mark` when
// the note shows a mark of its own in place of a number.
QTextCharFormat footnoteMarkerFormat(const QTextCharFormat& base, int number, const QString& noteText,
                                     const QString& mark = {});
// The marker of endnote `number` (shown as a lower-case roman numeral): as a
// footnote's, with the endnote keys instead.
QTextCharFormat endnoteMarkerFormat(const QTextCharFormat& base, int number, const QString& noteText);
// Turns text raised or lowered by a baseline offset (every note marker)
// into plain superscript, for writers that know superscript but no raised
// baseline (HTML). Only for a copy of the text that is written and thrown
// away.
void raisedTextAsSuperscript(QTextDocument& text);
// A new stable id for a footnote marker: an upper-case UUID without braces.
QString newNoteId();

// `format` without anything that makes a footnote or endnote marker: the
// note keys, the raising, and the marker's own font and colour, which are taken
// from `plain` (the text before the marker).
QTextCharFormat withoutMarker(const QTextCharFormat& format, const QTextCharFormat& plain);
// The format typing at `position` should take when the character before it
// is a footnote or endnote marker: the format before that marker, with nothing of the
// marker. Nothing to change (std::nullopt) when the character before is no
// marker.
std::optional<QTextCharFormat> typingFormatBesideMarker(QTextDocument& text, int position);
// The format text typed (or a paragraph begun) at a caret at `position`
// takes, the caret holding `typing`: nothing of a note marker, and nothing
// of a link or comment that ends there. Their keys name one marker, link or
// comment, never the text written beside it; nor of a table of contents
// whose edge the caret is at. Typed text is never hidden.
QTextCharFormat typingFormatAt(QTextDocument& text, int position, const QTextCharFormat& typing);

// A footnote marker as the text holds it: a maximal run of characters with
// the same footnote number and id, within one paragraph.
struct FootnoteRun
{
    int from = 0;
    int to = 0;
    int number = 0;
    QString uid;
    QString text;
    // The mark it shows in place of a number, empty for a numbered one.
    QString mark;
    // What it shows: its mark, or its number among the numbered markers.
    QString label;
};
// Every marker of the text (table cells included), in text order. Markers
// whose number is not an integer are not listed.
std::vector<FootnoteRun> footnoteRuns(const QTextDocument& text);
// Numbers every marker of the cursor's text 1, 2, 3... in text order, and
// has it show its label; a marker that shares another's id (a copy) gets
// an id of its own. Moves `edit`; the caller owns the edit block. Returns
// whether anything changed.
bool renumberFootnoteMarkers(QTextCursor& edit);
// Gives every marker of `text` a new id: markers pasted from it are notes
// of their own, holding a copy of their notes' texts. Returns whether it
// holds any marker.
bool giveFootnoteMarkersNewIds(QTextDocument& text);

// One comment's keys, as they lie on every character of its range.
struct CommentMark
{
    QString text;
    QString id;
    QString author;
    QString date;
    QString initials;

    bool operator==(const CommentMark&) const = default;
};

// A comment as one character holds it: over the character, or anchored with
// no range just before or just after it.
struct CommentAtCharacter
{
    enum class Place
    {
        covers,
        before,
        after
    };
    CommentMark mark;
    Place place = Place::covers;
};
// Every comment at a character of `format`, in the order they were laid on
// it: the anchors before the character, the comments over it (the one on
// top, which the comment keys name, last), then the anchors after it.
std::vector<CommentAtCharacter> commentsAtCharacter(const QTextCharFormat& format);
// How many comments one character holds at most. A character's comments
// live in its format, which the text keeps for as long as it is open, so
// thousands of comments over one word (only a made-up file has them) would
// make each format of that word megabytes; review rarely stacks more than a
// few on one word.
inline constexpr int maxCommentsPerCharacter = 16;

// One comment to lay on the text: over [from, to), or with no range
// (`point`) at `from`, anchored on the character after it, or at a
// paragraph's end on the character before. In an empty paragraph a point
// goes to the end of the nearest text before, else the start of the text
// after.
struct CommentPlacement
{
    CommentMark mark;
    int from = 0;
    int to = 0;
    bool point = false;
};
// Lays the comments on the text as if one after another, each on top of
// those before it and of any already there, which stay beneath it
// (overlapping and nested ranges, and replies over their comment's range,
// all keep theirs). A character keeps the first maxCommentsPerCharacter.
// One pass, each character's format set once. Returns, for each
// placement, whether any character holds it (an anchor in a paragraph with
// no character has none). The caller owns the edit block.
std::vector<bool> layComments(QTextDocument& text, const std::vector<CommentPlacement>& placements);

// Marks [from, to) as commented: the four keys, and the comment's highlight
// and underline where the text has no highlight or underline of its own (so
// that saving and removing can tell the mark from the user's formatting).
// The caller owns the edit block.
void markComment(QTextDocument& text, int from, int to, const CommentMark& mark);
// Removes from [from, to) a comment's own marks: its keys and the comment
// highlight and underline, never a highlight or underline the user set.
// With `commentText` only the pieces of that comment. The caller owns the
// edit block.
void removeCommentMarks(QTextDocument& text, int from, int to, const QString& commentText = {});
// `format` without any comment mark.
QTextCharFormat withoutCommentMarks(QTextCharFormat format);

// Makes `text` what a header or footer holds, where no file format keeps a
// note or a comment: every comment leaves its range, and every note marker
// becomes the number it shows, written as a save of a zone writes it
// (superscript, the marker's size and colour, no font of its own).
void keepNoNotesOrComments(QTextDocument& text);

} // namespace tarno
