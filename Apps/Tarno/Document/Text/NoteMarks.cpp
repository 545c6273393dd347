/*
 * Stores footnotes, endnotes and comments as properties of the character formats in a
 * QTextDocument, and reads them back from there. Most edits work in two steps: piecesOf copies out
 * the formats of a range, the copies are changed, and applyPieces writes them back. Footnote
 * markers are found by footnoteRuns, whose list drives both renumbering and the giving of new ids.
 * A character keeps one comment in keys of its own and the others in a JSON list, and layComments
 * spreads many comments over the text in one pass. The typing format functions decide which of
 * these marks newly typed text may inherit.
 */
#include "Document/Text/NoteMarks.h"

#include "Document/Text/Attachments.h"
#include "Document/Text/ColorHex.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextColors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUuid>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

namespace tarno {

namespace {

constexpr double markerPointSize = 9;
// How far a marker's baseline sits above the line's, in percent of the
// marker's own font height: its top then meets the body text's capitals.
constexpr double markerRaisePercent = 33;

// A brush without a style still reports a colour, so the style is tested first; otherwise an unset
// background could pass for a black one.
bool sameColor(const QBrush& brush, const QColor& color)
{
    return brush.style() != Qt::NoBrush && brush.color().rgba() == color.rgba();
}

// The fragments of [from, to), cut at its edges, with their formats.
struct Piece
{
    int from;
    int to;
    QTextCharFormat format;
};

std::vector<Piece> piecesOf(QTextDocument& text, int from, int to)
{
    // Collected first: changing formats splits and merges the fragments.
    std::vector<Piece> pieces;
    // Fragments hold no paragraph breaks, so a range over several paragraphs gives pieces for
    // their characters but none for the breaks between them.
    for (QTextBlock block = text.findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = std::max(from, fragment.position());
            const int end = std::min(to, fragment.position() + fragment.length());
            // The walk visits whole blocks, so fragments outside the range turn up too, and for
            // them the clipped start is not below the end. With the range 5 to 12, a fragment from
            // 3 to 9 gives the piece 5 to 9, and one from 0 to 3 gives none.
            if (start < end) {
                pieces.push_back({start, end, fragment.charFormat()});
            }
        }
    }
    return pieces;
}

// Positions stay valid through the loop because formatting changes no text length. Pieces must not
// be used after text was inserted or removed.
void applyPieces(QTextDocument& text, const std::vector<Piece>& pieces)
{
    QTextCursor cursor(&text);
    for (const Piece& piece : pieces) {
        cursor.setPosition(piece.from);
        cursor.setPosition(piece.to, QTextCursor::KeepAnchor);
        // Replaces the whole format instead of merging, since a merge could not take away the
        // properties a caller has cleared.
        cursor.setCharFormat(piece.format);
    }
}

// How every note marker looks, over the text's format where it stands.
QTextCharFormat markerLook(const QTextCharFormat& base)
{
    QTextCharFormat format = base;
    format.setFontFamilies({systemFontFamily()});
    format.setFontPointSize(markerPointSize);
    format.setForeground(linkColor());
    // Raised by a baseline offset, not as superscript: Qt draws superscript
    // at two thirds of its size, which would make the 9-point number a
    // 6-point one, too small to read or click.
    format.clearProperty(QTextFormat::TextVerticalAlignment);
    format.setBaselineOffset(markerRaisePercent);
    return format;
}

// A background that only repeats the shading of its paragraph (a file gives
// the text of a shaded paragraph that colour) is the paragraph's, not the
// text's: a comment's highlight shows over it.
void leaveShadingToParagraph(QTextCharFormat& format, const QTextBlock& paragraph)
{
    const std::optional<QString> shading = stringValue(paragraph.blockFormat(), TextKeys::tarnoParagraphBg);
    // Compared without regard to case, so "#FFEEAA" and "#ffeeaa" count as the same shading.
    if (shading && format.background().style() != Qt::NoBrush &&
        hexString(format.background().color()).compare(*shading, Qt::CaseInsensitive) == 0) {
        format.clearBackground();
    }
}

// The further comments of a character (see TextKeys::moreComments).
QJsonArray moreCommentsOf(const QTextCharFormat& format)
{
    const std::optional<QString> json = stringValue(format, TextKeys::moreComments);
    // Text that is no JSON array gives an empty array, so callers need no error path.
    return json ? QJsonDocument::fromJson(json->toUtf8()).array() : QJsonArray();
}

void setMoreComments(QTextCharFormat& format, const QJsonArray& comments)
{
    // An empty list removes the key instead of storing "[]", so a format changed here carries the
    // key only when there are further comments.
    if (comments.isEmpty())
        clearValue(format, TextKeys::moreComments);
    else
        setValue(format, TextKeys::moreComments,
                 QString::fromUtf8(QJsonDocument(comments).toJson(QJsonDocument::Compact)));
}

QJsonObject commentRecord(const CommentMark& mark, const QString& at = {})
{
    QJsonObject record{{QStringLiteral("id"), mark.id},
                       {QStringLiteral("text"), mark.text},
                       {QStringLiteral("author"), mark.author},
                       {QStringLiteral("date"), mark.date},
                       {QStringLiteral("initials"), mark.initials}};
    // A missing "at" means that the comment covers the character. Both commentsAtCharacter and
    // typingFormatAt rely on this to tell a range from a point.
    if (!at.isEmpty())
        record.insert(QStringLiteral("at"), at);
    return record;
}

CommentMark markOfRecord(const QJsonObject& record)
{
    // The values follow the field order of CommentMark, with the text before the id. Fields
    // missing from the record become empty strings.
    return {record.value(QStringLiteral("text")).toString(), record.value(QStringLiteral("id")).toString(),
            record.value(QStringLiteral("author")).toString(),
            record.value(QStringLiteral("date")).toString(),
            record.value(QStringLiteral("initials")).toString()};
}

std::optional<CommentMark> topCommentOf(const QTextCharFormat& format)
{
    const std::optional<QString> text = stringValue(format, TextKeys::comment);
    // The comment text decides whether there is a top comment at all; an id or author without it
    // is ignored.
    if (!text)
        return std::nullopt;
    return CommentMark{*text, stringValue(format, TextKeys::commentId).value_or(QString()),
                       stringValue(format, TextKeys::commentAuthor).value_or(QString()),
                       stringValue(format, TextKeys::commentDate).value_or(QString()),
                       stringValue(format, TextKeys::commentInitials).value_or(QString())};
}

// Empty author, date and initials are not written, so values of an earlier comment would remain.
// Callers clear the old keys first: markComment through withoutCommentMarks, layOn with its own
// loop.
void setTopComment(QTextCharFormat& format, const CommentMark& mark)
{
    setValue(format, TextKeys::comment, mark.text);
    setValue(format, TextKeys::commentId, mark.id);
    if (!mark.author.isEmpty()) {
        setValue(format, TextKeys::commentAuthor, mark.author);
    }
    if (!mark.date.isEmpty()) {
        setValue(format, TextKeys::commentDate, mark.date);
    }
    if (!mark.initials.isEmpty()) {
        setValue(format, TextKeys::commentInitials, mark.initials);
    }
    // An underline the text already has is kept in its own colour, as is a background below.
    // withoutCommentMarks later tells the comment's look from the text's by these colours.
    if (!format.fontUnderline()) {
        format.setFontUnderline(true);
        format.setUnderlineColor(commentUnderlineColor());
    }
    if (!format.hasProperty(QTextFormat::BackgroundBrush)) {
        format.setBackground(commentHighlightColor());
    }
}

QTextCharFormat formatOfCharacter(QTextDocument& text, int position)
{
    QTextCursor cursor(&text);
    // A cursor reports the format of the character before it, so it has to stand one place after
    // the character asked for.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// Whether the character at `position` belongs to a table of contents; a
// paragraph break belongs to it by the format of the paragraph it begins.
bool inTableOfContents(QTextDocument& text, int position)
{
    // The last position is the document's closing paragraph break, which begins no further
    // paragraph; stopping before it also guarantees that block.next() below is valid for a break.
    if (position < 0 || position >= text.characterCount() - 1) {
        return false;
    }
    const QTextBlock block = text.findBlock(position);
    const QTextCharFormat format = position == block.position() + block.length() - 1
                                       ? block.next().charFormat()
                                       : formatOfCharacter(text, position);
    return boolValue(format, TextKeys::tocBlock);
}

} // namespace

QString footnotePlaceholderText()
{
    return QStringLiteral("Footnote text");
}

QString newNoteId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Gives a new id on each call, so a marker written in several parts must reuse one format. With
// two calls footnoteRuns would see two ids and count two notes.
QTextCharFormat footnoteMarkerFormat(const QTextCharFormat& base, int number, const QString& noteText,
                                     const QString& mark)
{
    QTextCharFormat format = markerLook(base);
    setValue(format, TextKeys::footnoteId, number);
    setValue(format, TextKeys::footnoteText, noteText);
    setValue(format, TextKeys::footnoteUid, newNoteId());
    // Without this key footnoteRuns numbers the marker; with it the mark itself is the label and
    // the marker takes no number.
    if (!mark.isEmpty())
        setValue(format, TextKeys::footnoteMark, mark);
    return format;
}

QTextCharFormat endnoteMarkerFormat(const QTextCharFormat& base, int number, const QString& noteText)
{
    QTextCharFormat format = markerLook(base);
    setValue(format, TextKeys::endnoteId, number);
    setValue(format, TextKeys::endnoteText, noteText);
    return format;
}

void raisedTextAsSuperscript(QTextDocument& text)
{
    std::vector<Piece> pieces = piecesOf(text, 0, text.characterCount());
    // Pieces at the normal baseline are dropped, so only raised or lowered text is written back.
    std::erase_if(pieces, [](const Piece& piece) { return piece.format.baselineOffset() == 0; });
    for (Piece& piece : pieces) {
        // The sign has to be read before the offset is cleared on the next line.
        const bool raised = piece.format.baselineOffset() > 0;
        piece.format.clearProperty(QTextFormat::TextBaselineOffset);
        piece.format.setVerticalAlignment(raised ? QTextCharFormat::AlignSuperScript
                                                 : QTextCharFormat::AlignSubScript);
    }
    applyPieces(text, pieces);
}

namespace {

void clearNoteKeys(QTextCharFormat& format)
{
    for (const TextKey* key : {&TextKeys::footnoteId, &TextKeys::footnoteText, &TextKeys::footnoteUid,
                               &TextKeys::footnoteMark, &TextKeys::endnoteId, &TextKeys::endnoteText}) {
        clearValue(format, *key);
    }
}

} // namespace

// Undoes what markerLook and the note keys add to a format, while other properties, such as bold
// or a comment, stay. `plain` supplies the font, size and colour that the text has without a
// marker.
QTextCharFormat withoutMarker(const QTextCharFormat& format, const QTextCharFormat& plain)
{
    QTextCharFormat result = format;
    clearNoteKeys(result);
    result.clearProperty(QTextFormat::TextVerticalAlignment);
    result.clearProperty(QTextFormat::TextBaselineOffset);
    for (const int property : {int(QTextFormat::FontFamilies), int(QTextFormat::FontPointSize),
                               int(QTextFormat::ForegroundBrush)}) {
        // A property `plain` lacks is cleared rather than left, since otherwise the marker's small
        // size or link colour would remain.
        if (plain.hasProperty(property)) {
            result.setProperty(property, plain.property(property));
        } else {
            result.clearProperty(property);
        }
    }
    return result;
}

// Gives a format when the character before `position` is part of a note marker, and nothing
// otherwise. In a paragraph starting at 0 that holds "abc" and the marker "12", position 5 walks
// back from 4 to 3 and takes the look of "c" at 2.
std::optional<QTextCharFormat> typingFormatBesideMarker(QTextDocument& text, int position)
{
    const QTextBlock block = text.findBlock(position);
    // At the start of a paragraph the character before is the previous paragraph's break, so there
    // is no marker to stand beside.
    if (!block.isValid() || position <= block.position()) {
        return std::nullopt;
    }
    const auto isMarker = [](const QTextCharFormat& format) {
        return hasValue(format, TextKeys::footnoteId) || hasValue(format, TextKeys::endnoteId);
    };
    const QTextCharFormat before = formatOfCharacter(text, position - 1);
    if (!isMarker(before)) {
        return std::nullopt;
    }
    // Back over the marker (and any marker right before it) to the text the
    // user wrote there.
    int start = position - 1;
    while (start > block.position() && isMarker(formatOfCharacter(text, start - 1))) {
        --start;
    }
    // A marker that opens its paragraph has no text before it, so the paragraph's own character
    // format stands in.
    const QTextCharFormat plain =
        start > block.position() ? formatOfCharacter(text, start - 1) : block.charFormat();
    return withoutMarker(before, withoutMarker(plain, plain));
}

// Starts from `typing` and takes away, one after another, the marks that must not spread to new
// text. A comment or link is kept only if the character after `position` carries it too, which
// means the typing happens inside it and not at its end.
QTextCharFormat typingFormatAt(QTextDocument& text, int position, const QTextCharFormat& typing)
{
    if (auto plain = typingFormatBesideMarker(text, position)) {
        plain->clearProperty(TextKeys::hiddenText.id);
        return *plain;
    }
    QTextCharFormat result = typing;
    if (hasValue(result, TextKeys::footnoteId) || hasValue(result, TextKeys::endnoteId)) {
        // A marker's format carried into a new paragraph.
        result = withoutMarker(result, withoutMarker(result, result));
    }
    const QTextBlock block = text.findBlock(position);
    if (isFacelessObject(result))
        result = textFormatBesideObject(text, block);
    // The paragraph break counts as the end. The empty format used for `next` then matches no link
    // or comment id, so typing at the end of a paragraph does not extend them.
    const bool atEnd = !block.isValid() || position >= block.position() + block.length() - 1;
    const QTextCharFormat next = atEnd ? QTextCharFormat() : formatOfCharacter(text, position);
    const std::optional<QString> comment = stringValue(result, TextKeys::commentId);
    // Inside a comment the next character has the same id and the marks stay. After its last
    // character the ids differ, and the comment goes together with its highlight and underline.
    if ((comment || hasValue(result, TextKeys::comment)) &&
        stringValue(next, TextKeys::commentId) != comment) {
        result = withoutCommentMarks(result);
    }
    // A comment with no range stands beside one character; typed text is not
    // at its place.
    if (hasValue(result, TextKeys::moreComments)) {
        QJsonArray kept;
        for (const QJsonValue& value : moreCommentsOf(result)) {
            if (!value.toObject().contains(QStringLiteral("at")))
                kept.append(value);
        }
        // If every further comment was a point, `kept` is empty and the key itself is removed.
        setMoreComments(result, kept);
    }
    // The address is compared as well, so text typed between two different links belongs to
    // neither.
    if (result.isAnchor() && !(next.isAnchor() && next.anchorHref() == result.anchorHref())) {
        result.clearProperty(QTextFormat::IsAnchor);
        result.clearProperty(QTextFormat::AnchorHref);
        result.clearProperty(QTextFormat::AnchorName);
        // The link's own look goes with it; a colour or underline of the
        // text's own stays.
        if (result.foreground().style() != Qt::NoBrush && result.foreground().color() == linkColor()) {
            result.clearForeground();
        }
        if (result.fontUnderline() && result.underlineColor() == linkColor()) {
            result.clearProperty(QTextFormat::TextUnderlineStyle);
            result.clearProperty(QTextFormat::FontUnderline);
            result.clearProperty(QTextFormat::TextUnderlineColor);
        }
    }
    // Text typed at the edge of a table of contents (a title above it, a
    // line below it) is the user's own, which rebuilding the table keeps;
    // only what is typed within the table is part of it.
    if (hasValue(result, TextKeys::tocBlock) &&
        !(inTableOfContents(text, position - 1) && inTableOfContents(text, position))) {
        clearValue(result, TextKeys::tocBlock);
    }
    // What the user types is shown, even beside or in hidden text.
    result.clearProperty(TextKeys::hiddenText.id);
    return result;
}

// Lists the footnote markers in document order, one run for each. A marker may be split into
// several fragments by formatting, so touching fragments with the same number and id are joined
// again.
std::vector<FootnoteRun> footnoteRuns(const QTextDocument& text)
{
    std::vector<FootnoteRun> runs;
    int numbered = 0;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        // Reset for each paragraph, so a run never reaches across a paragraph break. It turns true
        // only after a run was added, which keeps runs.back() valid below.
        bool open = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const std::optional<int> number = intValue(format, TextKeys::footnoteId);
            if (!number) {
                open = false;
                continue;
            }
            const QString uid = stringValue(format, TextKeys::footnoteUid).value_or(QString());
            if (open && runs.back().number == *number && runs.back().uid == uid &&
                runs.back().to == fragment.position()) {
                runs.back().to += fragment.length();
                continue;
            }
            QString mark = stringValue(format, TextKeys::footnoteMark).value_or(QString());
            // The counter moves only for markers without a mark of their own: an automatic one,
            // one marked "*" and another automatic one are labelled "1", "*" and "2".
            QString label = mark.isEmpty() ? QString::number(++numbered) : mark;
            runs.push_back({fragment.position(), fragment.position() + fragment.length(), *number, uid,
                            stringValue(format, TextKeys::footnoteText).value_or(QString()), std::move(mark),
                            std::move(label)});
            open = true;
        }
    }
    return runs;
}

// Brings the stored number, the id and the visible text of each footnote marker in line with its
// place in the document. Returns whether anything changed; markers that are already right are not
// touched.
bool renumberFootnoteMarkers(QTextCursor& edit)
{
    const std::vector<FootnoteRun> runs = footnoteRuns(*edit.document());
    QSet<QString> seen;
    int shift = 0; // a number that gains or loses a digit moves every later marker
    bool changed = false;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const FootnoteRun& run = runs[i];
        // This counts every marker, also those with their own mark, so it can differ from the
        // label: after "1" and "*", the third marker stores 3 and shows "2".
        const int number = int(i) + 1;
        // Of several markers with the same id, the first in the document keeps it and the later
        // ones get new ids.
        const bool newId = run.uid.isEmpty() || seen.contains(run.uid);
        if (!newId) {
            seen.insert(run.uid);
        }
        // The runs were measured before the first edit, so their positions must be moved by what
        // the earlier replacements added or removed.
        const int from = run.from + shift;
        const int to = run.to + shift;
        edit.setPosition(from);
        edit.setPosition(to, QTextCursor::KeepAnchor);
        const bool shown = edit.selectedText() == run.label;
        if (run.number == number && !newId && shown) {
            continue;
        }
        edit.setPosition(from);
        // Selects one character to read the format of the marker's first character, which the
        // whole new label then takes.
        edit.setPosition(from + 1, QTextCursor::KeepAnchor);
        QTextCharFormat format = edit.charFormat();
        setValue(format, TextKeys::footnoteId, number);
        if (newId) {
            const QString uid = newNoteId();
            seen.insert(uid);
            setValue(format, TextKeys::footnoteUid, uid);
        }
        edit.setPosition(from);
        edit.setPosition(to, QTextCursor::KeepAnchor);
        edit.insertText(run.label, format);
        // Replacing "9" by "10" adds 2 - 1 = 1 to every later position.
        shift += int(run.label.size()) - (to - from);
        changed = true;
    }
    return changed;
}

// Merges in nothing but the id, so the look and the other note keys stay. One id is set over a
// whole run, which keeps its fragments a single marker for footnoteRuns. True means that the text
// has at least one footnote marker.
bool giveFootnoteMarkersNewIds(QTextDocument& text)
{
    const std::vector<FootnoteRun> runs = footnoteRuns(text);
    QTextCursor cursor(&text);
    for (const FootnoteRun& run : runs) {
        QTextCharFormat id;
        setValue(id, TextKeys::footnoteUid, newNoteId());
        cursor.setPosition(run.from);
        cursor.setPosition(run.to, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(id);
    }
    return !runs.empty();
}

void markComment(QTextDocument& text, int from, int to, const CommentMark& mark)
{
    std::vector<Piece> pieces = piecesOf(text, from, to);
    for (Piece& piece : pieces) {
        QTextCharFormat& format = piece.format;
        // A comment over an older one's range replaces its marks there.
        format = withoutCommentMarks(format);
        // Has to come before setTopComment, which adds no highlight where a background is still
        // set.
        leaveShadingToParagraph(format, text.findBlock(piece.from));
        setTopComment(format, mark);
    }
    applyPieces(text, pieces);
}

// Unpacks the comments of one character in reading order: points before it, comments covering it,
// points after it.
std::vector<CommentAtCharacter> commentsAtCharacter(const QTextCharFormat& format)
{
    std::vector<CommentAtCharacter> before;
    std::vector<CommentAtCharacter> covering;
    std::vector<CommentAtCharacter> after;
    for (const QJsonValue& value : moreCommentsOf(format)) {
        const QJsonObject record = value.toObject();
        const QString at = record.value(QStringLiteral("at")).toString();
        if (at == QLatin1String("before"))
            before.push_back({markOfRecord(record), CommentAtCharacter::Place::before});
        else if (at == QLatin1String("after"))
            after.push_back({markOfRecord(record), CommentAtCharacter::Place::after});
        else
            covering.push_back({markOfRecord(record), CommentAtCharacter::Place::covers});
    }
    // The top comment goes last among the covering ones, because layOn moves the older top into
    // the list whenever a later comment covers the same character.
    if (auto top = topCommentOf(format))
        covering.push_back({std::move(*top), CommentAtCharacter::Place::covers});
    before.insert(before.end(), covering.begin(), covering.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

namespace {

// Where a placement lies: its characters [from, to) and how it stands at
// them; nothing for an anchor in a paragraph with no character.
struct PlacementSpan
{
    int from = 0;
    int to = 0;
    CommentAtCharacter::Place place = CommentAtCharacter::Place::covers;
};

// Reduces a placement to the characters that will carry it. A range keeps its own ends, while a
// point is tied to a single character: the one after it, or at the end of a paragraph the one
// before it.
std::optional<PlacementSpan> spanOf(QTextDocument& text, const CommentPlacement& placement)
{
    if (!placement.point) {
        // An empty or reversed range has no character to carry the comment.
        if (placement.from >= placement.to)
            return std::nullopt;
        return PlacementSpan{placement.from, placement.to, CommentAtCharacter::Place::covers};
    }
    QTextBlock block = text.findBlock(placement.from);
    if (!block.isValid())
        return std::nullopt;
    int position = placement.from;
    // A block's length includes its paragraph break, so 1 means no text. Several empty paragraphs
    // in a row are skipped in the loops below.
    if (block.length() <= 1) {
        // An empty paragraph holds no character: the place is the end of
        // the text before it, or the start of the text after it.
        QTextBlock nearest = block.previous();
        while (nearest.isValid() && nearest.length() <= 1)
            nearest = nearest.previous();
        if (nearest.isValid()) {
            // This is the position of the paragraph break, so the check further down turns it into
            // "after" the last character. For a paragraph at 10 with three characters it is 13,
            // and the span becomes 12 to 13.
            position = nearest.position() + nearest.length() - 1;
        } else {
            nearest = block.next();
            while (nearest.isValid() && nearest.length() <= 1)
                nearest = nearest.next();
            if (!nearest.isValid())
                return std::nullopt;
            position = nearest.position();
        }
        block = nearest;
    }
    // Takes off 2, one for the paragraph break and one because positions start at the paragraph's
    // first character.
    const int lastCharacter = block.position() + block.length() - 2;
    if (position > lastCharacter)
        return PlacementSpan{lastCharacter, lastCharacter + 1, CommentAtCharacter::Place::after};
    return PlacementSpan{position, position + 1, CommentAtCharacter::Place::before};
}

// Lays the placements `open` names (in laying order) on one piece's
// format, a piece of `paragraph`, while it has room; true when it took any.
bool layOn(QTextCharFormat& format, const QTextBlock& paragraph, const std::set<std::size_t>& open,
           const std::vector<CommentPlacement>& placements,
           const std::vector<std::optional<PlacementSpan>>& spans, std::vector<bool>& shown)
{
    // Each index in `open` must have a span, since spans[*it] is read without a check; layComments
    // opens only placements that have one.
    std::optional<CommentMark> top = topCommentOf(format);
    QJsonArray more = moreCommentsOf(format);
    // Comments already on the character count against the limit, so the result can be zero or
    // less, and then the loop adds nothing.
    int room = maxCommentsPerCharacter - int(more.size()) - (top ? 1 : 0);
    bool took = false;
    for (auto it = open.begin(); it != open.end() && room > 0; ++it, --room) {
        const CommentMark& mark = placements[*it].mark;
        const CommentAtCharacter::Place place = spans[*it]->place;
        if (place == CommentAtCharacter::Place::covers) {
            // Only one comment fits in the format's own keys, so the present one moves to the list
            // first. Its keys are then cleared, because an author or date the new comment lacks
            // would otherwise stay from the old one.
            if (top) {
                more.append(commentRecord(*top));
                for (const TextKey* key : {&TextKeys::comment, &TextKeys::commentId, &TextKeys::commentAuthor,
                                           &TextKeys::commentDate, &TextKeys::commentInitials}) {
                    clearValue(format, *key);
                }
            }
            leaveShadingToParagraph(format, paragraph);
            setTopComment(format, mark);
            // Lets the next covering comment in this loop move this one to the list. When A and B
            // are laid in that order, A ends in the list and B on top.
            top = mark;
        } else {
            more.append(commentRecord(mark, place == CommentAtCharacter::Place::after
                                                ? QStringLiteral("after")
                                                : QStringLiteral("before")));
        }
        // One piece is enough to count a placement as shown, even if other pieces of its range had
        // no room.
        shown[*it] = true;
        took = true;
    }
    if (took)
        setMoreComments(format, more);
    return took;
}

} // namespace

// Lays all placements and tells for each, by index, whether at least one character took it. It
// stays false for a placement without characters and for one that met full characters everywhere.
std::vector<bool> layComments(QTextDocument& text, const std::vector<CommentPlacement>& placements)
{
    std::vector<bool> shown(placements.size(), false);
    std::vector<std::optional<PlacementSpan>> spans;
    spans.reserve(placements.size());
    // Each placement opens at its first character and closes after its last.
    struct Edge
    {
        int position;
        bool opens;
        std::size_t index;
    };
    std::vector<Edge> edges;
    for (std::size_t i = 0; i < placements.size(); ++i) {
        spans.push_back(spanOf(text, placements[i]));
        if (spans.back()) {
            edges.push_back({spans.back()->from, true, i});
            edges.push_back({spans.back()->to, false, i});
        }
    }
    if (edges.empty())
        return shown;
    // Ties need no further order: a span is never empty, so the two edges of one placement lie at
    // different positions, and all edges at a position are handled before anything is laid there.
    std::sort(edges.begin(), edges.end(),
              [](const Edge& a, const Edge& b) { return a.position < b.position; });
    // The distinct edge positions in rising order; between two neighbouring cuts the set of open
    // placements does not change.
    std::vector<int> cuts;
    cuts.reserve(edges.size());
    for (const Edge& edge : edges) {
        if (cuts.empty() || cuts.back() != edge.position)
            cuts.push_back(edge.position);
    }

    // One sweep over the fragments, cut wherever a placement begins or
    // ends; the placements open over each piece are laid on it at once.
    std::set<std::size_t> open;
    std::size_t nextEdge = 0;
    std::vector<Piece> pieces;
    const int first = cuts.front();
    const int last = cuts.back();
    for (QTextBlock block = text.findBlock(first); block.isValid() && block.position() < last;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            int from = std::max(first, fragment.position());
            const int fragmentEnd = std::min(last, fragment.position() + fragment.length());
            // Finds the first cut beyond `from`, which is where the first piece of this fragment
            // ends unless the fragment ends sooner.
            auto cut = std::upper_bound(cuts.begin(), cuts.end(), from);
            while (from < fragmentEnd) {
                const int to = cut != cuts.end() ? std::min(fragmentEnd, *cut++) : fragmentEnd;
                // Takes in the edges up to the start of the piece, so a placement ending exactly
                // there is already closed. Ranges 2 to 8 and 5 to 10 in one fragment give the
                // pieces 2 to 5 with the first, 5 to 8 with both, and 8 to 10 with the second.
                for (; nextEdge < edges.size() && edges[nextEdge].position <= from; ++nextEdge) {
                    if (edges[nextEdge].opens)
                        open.insert(edges[nextEdge].index);
                    else
                        open.erase(edges[nextEdge].index);
                }
                if (!open.empty()) {
                    QTextCharFormat format = fragment.charFormat();
                    if (layOn(format, block, open, placements, spans, shown))
                        pieces.push_back({from, to, std::move(format)});
                }
                from = to;
            }
        }
    }
    // Written after the sweep, because changing formats during it would alter the fragments it is
    // walking over.
    applyPieces(text, pieces);
    return shown;
}

// Takes off the top comment, the further ones and the look they gave the text. The highlight and
// underline go only if their colours are exactly the comment's, so a background or underline of
// the text's own stays.
QTextCharFormat withoutCommentMarks(QTextCharFormat format)
{
    for (const TextKey* key : {&TextKeys::comment, &TextKeys::commentId, &TextKeys::commentAuthor,
                               &TextKeys::commentDate, &TextKeys::commentInitials, &TextKeys::moreComments}) {
        clearValue(format, *key);
    }
    if (sameColor(format.background(), commentHighlightColor())) {
        format.clearProperty(QTextFormat::BackgroundBrush);
    }
    if (format.fontUnderline() && format.underlineColor().rgba() == commentUnderlineColor().rgba()) {
        format.clearProperty(QTextFormat::TextUnderlineStyle);
        format.clearProperty(QTextFormat::FontUnderline);
        format.clearProperty(QTextFormat::TextUnderlineColor);
    }
    return format;
}

void removeCommentMarks(QTextDocument& text, int from, int to, const QString& commentText)
{
    std::vector<Piece> pieces;
    for (Piece& piece : piecesOf(text, from, to)) {
        const std::optional<QString> value = stringValue(piece.format, TextKeys::comment);
        // An empty `commentText` matches any top comment. Otherwise the texts must be equal, and
        // pieces that do not match keep their marks.
        if (!value || (!commentText.isEmpty() && *value != commentText)) {
            continue;
        }
        piece.format = withoutCommentMarks(piece.format);
        pieces.push_back(std::move(piece));
    }
    applyPieces(text, pieces);
}

// Strips notes and comments from the whole text while leaving the characters in place, so a
// marker's number remains as ordinary text.
void keepNoNotesOrComments(QTextDocument& text)
{
    std::vector<Piece> pieces;
    for (Piece& piece : piecesOf(text, 0, text.characterCount())) {
        QTextCharFormat format = withoutCommentMarks(piece.format);
        if (hasValue(format, TextKeys::footnoteId) || hasValue(format, TextKeys::endnoteId)) {
            clearNoteKeys(format);
            // A raised number is written as superscript, and the system
            // font as none.
            if (format.baselineOffset() > 0) {
                format.clearProperty(QTextFormat::TextBaselineOffset);
                format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
            }
            const QStringList families = format.fontFamilies().toStringList();
            // Only a leading system font is taken off; a marker that was given another font keeps
            // it.
            if (!families.isEmpty() && isSystemFontFamily(families.front())) {
                format.clearProperty(QTextFormat::FontFamilies);
                format.clearProperty(QTextFormat::FontFamily);
            }
        }
        // Pieces that came through unchanged are left out, so plain text is not written again.
        if (format != piece.format) {
            piece.format = format;
            pieces.push_back(std::move(piece));
        }
    }
    applyPieces(text, pieces);
}

} // namespace tarno
