#pragma once

// What RTF says about a stretch of text beyond its QTextCharFormat: notes,
// comments and header or footer fields. The layer knows only
// QTextDocument; the caller keeps these in properties of its own and hands
// them over through the hooks below, as it does with pictures.

#include <QDateTime>
#include <QString>
#include <QTextCharFormat>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QTextDocument;

namespace tarno {

// A footnote or endnote where its marker goes: its text (paragraphs joined
// by "\n") and its number among the notes of its kind, from 1.
struct RtfNote
{
    QString text;
    bool endnote = false;
    int number = 1;
    // The mark it shows in place of a number ("*"), which its text does
    // not hold; empty for a numbered note.
    QString mark{};
    // Its number among the numbered notes of its kind, which it shows.
    int shownNumber = 1;
};

// A comment: its text (paragraphs joined by "\n"), who wrote it and when
// (invalid when the file does not say).
struct RtfComment
{
    QString text;
    QString author;
    QString initials;
    QDateTime date;

    bool operator==(const RtfComment&) const = default;
};

// A comment as one stretch of text holds it: over it, or with no range of
// its own just before or just after it. `key` tells one comment from
// another with the same words.
struct RtfCommentAt
{
    enum class Place
    {
        covers,
        before,
        after
    };
    QString key;
    RtfComment comment;
    Place place = Place::covers;
};

// A stretch of header or footer text as it is written: plain text, or a
// field that other programs compute, with the result they show until then.
struct RtfTextPiece
{
    QString text;        // the text, or the field's last result
    QString instruction; // empty for plain text ("PAGE", "NUMPAGES" ...)
};

// The looks of letters a QTextCharFormat has no property for. A reader
// shows a double strike as a single one.
struct RtfRunEffects
{
    bool doubleStrike = false; // \striked1
    bool shadow = false;       // \shad
    bool outline = false;      // \outl
    bool embossed = false;     // \embo
    bool engraved = false;     // \impr
    // \scaps beside \caps, which the format shows.
    bool smallCapsBeneathCapitals = false;

    bool any() const
    {
        return doubleStrike || shadow || outline || embossed || engraved || smallCapsBeneathCapitals;
    }
    bool operator==(const RtfRunEffects&) const = default;
};

// Reading.

// Makes the marker of a note: its text and format, from the format of the
// text it stands in. Without it notes are dropped.
using RtfNoteSink =
    std::function<std::pair<QString, QTextCharFormat>(const QTextCharFormat& base, const RtfNote& note)>;
// The text a header or footer shows in place of a field's last result (a
// page number, the page count), from the field's instruction; nothing keeps
// the result as it was written.
using RtfFieldSink = std::function<std::optional<QString>(const QString& instruction)>;
// Lays a comment over [from, to) of the text just read, or anchors it at
// `from` when the two are equal. Called once the text is filled, inside
// the fill's edit block. Without it comments are dropped.
using RtfCommentSink = std::function<void(QTextDocument& text, int from, int to, const RtfComment& comment)>;
// Marks the format of a right-to-left run (\rtlch), whose digits and
// punctuation read in its direction. Without it a run's direction is left
// to its characters.
using RtfDirectionSink = std::function<void(QTextCharFormat& format)>;
// Marks the format of a run with the effects it has. Without it the
// effects are dropped.
using RtfEffectsSink = std::function<void(QTextCharFormat& format, const RtfRunEffects& effects)>;

// Writing.

// What a run of text with this format is beyond its look.
struct RtfRunExtras
{
    // The run is the marker of this note (its number is not written: RTF
    // numbers notes itself).
    std::optional<RtfNote> note;
    std::vector<RtfCommentAt> comments;
    // The look to write: the format without what the caller's own marks
    // (a comment's highlight) add to it.
    QTextCharFormat format;
    // Its characters are right-to-left text, digits and punctuation too.
    bool rightToLeft = false;
    RtfRunEffects effects;
};
// Called for every run about to be written.
using RtfRunSource = std::function<RtfRunExtras(const QTextCharFormat& format)>;
// Header and footer text cut into plain text and fields.
using RtfFieldSource = std::function<std::vector<RtfTextPiece>(const QString& text)>;

} // namespace tarno
