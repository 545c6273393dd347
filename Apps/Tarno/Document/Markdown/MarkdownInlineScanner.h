#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace tarno {

// One piece of inline Markdown after scanning: its text and what the
// delimiters around it asked for. The block makers turn runs into character
// formats; the scanner knows nothing of fonts or colours.
struct InlineRun
{
    enum class Kind
    {
        plain,
        code,
        link,
        image,
        footnote // "[^label]": `target` holds the label, `text` the reference as written
    };

    QString text;
    Kind kind = Kind::plain;
    bool bold = false;
    bool italic = false;
    bool strikethrough = false;
    // A link's destination (its "<...>" and escapes read away); an image's
    // source as written between the parentheses, title included.
    QString target;
    QString title; // a link's title
    QString alt;   // an image's description, escapes read away

    bool sameStyle(const InlineRun& other) const
    {
        return kind == other.kind && bold == other.bold && italic == other.italic &&
               strikethrough == other.strikethrough && target == other.target && title == other.title;
    }
};

using InlineRuns = std::vector<InlineRun>;

// Inline Markdown of one block's text: "***", "**"/"__", "*"/"_", "~~",
// code spans, links, image placeholders and footnote references. A run of "_" opens or closes
// emphasis by the flanking rules (so "_" inside a word is a letter); a run
// of "*" with spaces on both sides does neither. A
// backslash before ASCII punctuation makes that character literal (except
// inside code spans, which are taken raw). Delimiters that never close stay
// literal. A code span opens with a run of backticks and closes with a run
// of exactly as many; one space is stripped from each end when both are
// there and the span is not all spaces. A link's or image's destination is
// "<...>" or runs to the ")" that balances its "(", and may be followed by a
// title in quotes or parentheses. Runs of equal style are merged; images
// and footnote references stay runs of their own.
//
// Linear in the text: every closing delimiter is found through tables of
// next positions built once per call, each destination is read at most
// once, and nesting deeper than maxEmphasisDepth leaves further delimiters
// literal.
InlineRuns scanInlineMarkdown(QStringView text);

inline constexpr int maxEmphasisDepth = 32;

bool isAsciiPunctuation(QChar c);

} // namespace tarno
