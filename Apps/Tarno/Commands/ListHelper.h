#pragma once

// List paragraphs as the editor keeps them: a literal marker and a TAB at the
// start of the text, the marker format ("{disc}", "{decimal}", ...) and the
// start number on the block, the head indent 36 points a level. Two
// paragraphs belong to the same list when their formats are equal. These
// helpers make, recognise, renumber and remove the markers; the callers own
// the edit block, so a command and its renumbering are one undo step.

#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>

#include <optional>

class QTextDocument;

namespace tarno::ListHelper {

// The head indent of one list level, in points.
inline constexpr qreal levelIndent = 36;

// Where a marker is looked for. In a list paragraph every bullet the
// program writes counts when a TAB follows it (the level bullets "◦", "▪",
// "‣" included); elsewhere only the four bullets a list format writes do.
enum class MarkerContext
{
    anyText,
    listParagraph
};

// The marker at the start of a paragraph's text (line ends trimmed first),
// without the TAB after it: a bullet glyph, or digits, letters or roman
// numerals followed by "." or ")". Nothing when there is none.
std::optional<QString> extractMarkerPrefix(const QString& text,
                                           MarkerContext context = MarkerContext::anyText);

bool isBulletFormat(const QString& format);
// "•" for "{disc}" and "{circle}", "■" for "{box}" and "{square}", "✓" for
// "{check}", "–" for "{hyphen}", "•" for anything else.
QString bulletMarker(const QString& format);
// Letters in bijective base 26 (1 "a", 27 "aa"); "?" below 1.
QString alphaLabel(int number, bool uppercase);
// Roman numerals (4 "IV"); empty below 1.
QString romanNumeral(int number, bool uppercase);
// The label of the format followed by "."; decimal for formats without a
// label of their own.
QString numberedMarker(const QString& format, int itemNumber);
// The numbered format of each nesting level, repeating every three.
const QStringList& numberedLevelFormats();

// The marker format of a paragraph's list; nothing outside a list.
std::optional<QString> listFormat(const QTextBlock& block);
// The 0-based nesting level: head indent / 36 rounded, less one.
int listLevel(const QTextBlock& block);
// The marker a list item of the format shows at a level: the format's own
// glyph or label at level 0, the level's bullet or numbered format deeper.
QString markerForLevel(const QString& format, int level, int itemNumber);

// How many paragraphs before `upTo` belong to a list of the format.
int countListItems(const QTextDocument* document, int upTo, const QString& format);
// How many paragraphs of the list's run, from its first up to and including
// `block`, belong to a list of the format: the same count for an item of an
// uninterrupted run without walking the text in front of it.
int countRunItems(const QTextBlock& block, const QString& format);

// Which markers a renumbering rewrites. The editor's own (followed by a
// TAB) follow every edit; the markers an opened file gave its items keep the
// file's numbering until the user restarts their list, and then take the new
// numbers in their own form: a label that shows the levels above ("3.1")
// shows the new number of its item above, and an item deeper than the list's
// first level keeps its own number.
enum class Renumbering
{
    editorMarkers,
    allMarkers
};

// Rewrites the numbered markers of the list run around a position, counting
// each level on its own. Bullet lists are left alone.
void renumberList(QTextCursor& edit, int around, Renumbering which = Renumbering::editorMarkers);

// The list properties of a format on a block format at a level (marker
// format, head indent, hanging first line, a tab at the head indent).
void setListProperties(QTextBlockFormat& format, const QString& markerFormat, int level);
// Takes the list, its indents and its start number off a block format.
void clearListProperties(QTextBlockFormat& format);

// Writes the list's kind and level where saving reads them (or takes them
// off without a format).
void markListType(QTextCursor& edit, const QTextBlock& block, const std::optional<QString>& format,
                  int level);

// Takes one paragraph out of its list: its marker and TAB go (when a TAB
// follows the marker), then the list and both indents; tab stops stay.
void removeListFromParagraph(QTextCursor& edit, const QTextBlock& block);
// Only the list properties and indents of every paragraph in [from, to).
void resetListStyle(QTextCursor& edit, int from, int to);

} // namespace tarno::ListHelper
