#include "Document/Text/NoteMarks.h"

#include "Document/Text/DocumentFonts.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextColors.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUuid>

#include <optional>
#include <vector>

namespace tarno {

namespace {

constexpr double markerPointSize = 9;
// How far a marker's baseline sits above the line's, in percent of the
// marker's own font height: its top then meets the body text's capitals.
constexpr double markerRaisePercent = 33;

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
    for (QTextBlock block = text.findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = std::max(from, fragment.position());
            const int end = std::min(to, fragment.position() + fragment.length());
            if (start < end) {
                pieces.push_back({start, end, fragment.charFormat()});
            }
        }
    }
    return pieces;
}

void applyPieces(QTextDocument& text, const std::vector<Piece>& pieces)
{
    QTextCursor cursor(&text);
    for (const Piece& piece : pieces) {
        cursor.setPosition(piece.from);
        cursor.setPosition(piece.to, QTextCursor::KeepAnchor);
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

QTextCharFormat formatOfCharacter(QTextDocument& text, int position)
{
    QTextCursor cursor(&text);
    cursor.setPosition(position + 1);
    return cursor.charFormat();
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

QTextCharFormat footnoteMarkerFormat(const QTextCharFormat& base, int number, const QString& noteText)
{
    QTextCharFormat format = markerLook(base);
    setValue(format, TextKeys::footnoteId, number);
    setValue(format, TextKeys::footnoteText, noteText);
    setValue(format, TextKeys::footnoteUid, newNoteId());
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
    std::erase_if(pieces, [](const Piece& piece) { return piece.format.baselineOffset() == 0; });
    for (Piece& piece : pieces) {
        const bool raised = piece.format.baselineOffset() > 0;
        piece.format.clearProperty(QTextFormat::TextBaselineOffset);
        piece.format.setVerticalAlignment(raised ? QTextCharFormat::AlignSuperScript
                                                 : QTextCharFormat::AlignSubScript);
    }
    applyPieces(text, pieces);
}

QTextCharFormat withoutMarker(const QTextCharFormat& format, const QTextCharFormat& plain)
{
    QTextCharFormat result = format;
    clearValue(result, TextKeys::footnoteId);
    clearValue(result, TextKeys::footnoteText);
    clearValue(result, TextKeys::footnoteUid);
    clearValue(result, TextKeys::endnoteId);
    clearValue(result, TextKeys::endnoteText);
    result.clearProperty(QTextFormat::TextVerticalAlignment);
    result.clearProperty(QTextFormat::TextBaselineOffset);
    for (const int property : {int(QTextFormat::FontFamilies), int(QTextFormat::FontPointSize),
                               int(QTextFormat::ForegroundBrush)}) {
        if (plain.hasProperty(property)) {
            result.setProperty(property, plain.property(property));
        } else {
            result.clearProperty(property);
        }
    }
    return result;
}

std::optional<QTextCharFormat> typingFormatBesideMarker(QTextDocument& text, int position)
{
    const QTextBlock block = text.findBlock(position);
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
    const QTextCharFormat plain =
        start > block.position() ? formatOfCharacter(text, start - 1) : block.charFormat();
    return withoutMarker(before, withoutMarker(plain, plain));
}

QTextCharFormat typingFormatAt(QTextDocument& text, int position, const QTextCharFormat& typing)
{
    if (const auto plain = typingFormatBesideMarker(text, position)) {
        return *plain;
    }
    QTextCharFormat result = typing;
    if (hasValue(result, TextKeys::footnoteId) || hasValue(result, TextKeys::endnoteId)) {
        // A marker's format carried into a new paragraph.
        result = withoutMarker(result, withoutMarker(result, result));
    }
    const QTextBlock block = text.findBlock(position);
    const bool atEnd = !block.isValid() || position >= block.position() + block.length() - 1;
    const QTextCharFormat next = atEnd ? QTextCharFormat() : formatOfCharacter(text, position);
    const std::optional<QString> comment = stringValue(result, TextKeys::commentId);
    if ((comment || hasValue(result, TextKeys::comment)) &&
        stringValue(next, TextKeys::commentId) != comment) {
        result = withoutCommentMarks(result);
    }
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
    return result;
}

std::vector<FootnoteRun> footnoteRuns(const QTextDocument& text)
{
    std::vector<FootnoteRun> runs;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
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
            runs.push_back({fragment.position(), fragment.position() + fragment.length(), *number, uid,
                            stringValue(format, TextKeys::footnoteText).value_or(QString())});
            open = true;
        }
    }
    return runs;
}

void markComment(QTextDocument& text, int from, int to, const CommentMark& mark)
{
    std::vector<Piece> pieces = piecesOf(text, from, to);
    for (Piece& piece : pieces) {
        QTextCharFormat& format = piece.format;
        // A comment over an older one's range replaces its marks there.
        format = withoutCommentMarks(format);
        setValue(format, TextKeys::comment, mark.text);
        setValue(format, TextKeys::commentId, mark.id);
        if (!mark.author.isEmpty()) {
            setValue(format, TextKeys::commentAuthor, mark.author);
        }
        if (!mark.date.isEmpty()) {
            setValue(format, TextKeys::commentDate, mark.date);
        }
        if (!format.fontUnderline()) {
            format.setFontUnderline(true);
            format.setUnderlineColor(commentUnderlineColor());
        }
        if (!format.hasProperty(QTextFormat::BackgroundBrush)) {
            format.setBackground(commentHighlightColor());
        }
    }
    applyPieces(text, pieces);
}

QTextCharFormat withoutCommentMarks(QTextCharFormat format)
{
    for (const TextKey* key :
         {&TextKeys::comment, &TextKeys::commentId, &TextKeys::commentAuthor, &TextKeys::commentDate}) {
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
        if (!value || (!commentText.isEmpty() && *value != commentText)) {
            continue;
        }
        piece.format = withoutCommentMarks(piece.format);
        pieces.push_back(std::move(piece));
    }
    applyPieces(text, pieces);
}

} // namespace tarno
