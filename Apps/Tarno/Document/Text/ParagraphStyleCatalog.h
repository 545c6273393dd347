#pragma once

// The catalogue of named paragraph styles. Applying a style (a command)
// stores its name under TextKeys::paragraphStyleName on the paragraph's
// characters; readers look entries up by exact name.

#include <QColor>
#include <QString>
#include <Qt>

#include <optional>
#include <span>

namespace tarno {

struct ParagraphStyleDef
{
    // Colours are roles, resolved from the palette each time they are drawn.
    // `text` means the runs keep their own colours (an unset foreground).
    enum class TextColor
    {
        text,
        secondaryLabel
    };

    QString name;
    QString fontFamily;
    double fontSize = 12;
    bool isBold = false;
    bool isItalic = false;
    TextColor textColor = TextColor::text;
    double lineHeightMultiple = 1.0;
    double paragraphSpacingBefore = 0;
    double paragraphSpacing = 0; // after
    Qt::Alignment alignment = Qt::AlignLeft;
};

// The fourteen entries, in menu order: "Body", "Title", "Heading 1" to
// "Heading 4", "Caption", "Quote", "Term", "Definition" and the four
// "Callout: ..." styles. Built once, never changed.
std::span<const ParagraphStyleDef> paragraphStyles();

// The first entry named exactly `name`, or null.
const ParagraphStyleDef* paragraphStyleNamed(const QString& name);

// The colour a style writes into its runs: a fixed colour for the secondary
// label role; nothing for `text`, whose runs keep their own colours.
std::optional<QColor> storedTextColor(const ParagraphStyleDef& def);

// Indents a style adds to its paragraphs, in points, as head, first-line
// head and tail indent (a tail indent is 0 or negative, from the right
// margin): "Quote" 24/24/-24, "Definition" 24/24/0, every "Callout:" name
// 16/16/-12, all others 0.
struct ParagraphIndents
{
    double headIndent = 0;
    double firstLineHeadIndent = 0;
    double tailIndent = 0;
};
ParagraphIndents indentExtras(const QString& styleName);

// The shading and bar of the four callout styles, values of the paragraph
// keys tarnoParagraphBg and tarnoLeftBorder. `kind` is the word a Markdown
// callout names ("info", "warning", "success", "danger").
struct CalloutStyle
{
    QString kind;
    QString styleName;
    QString background;
    QString leftBorder;
};
std::span<const CalloutStyle> calloutStyles();
// The callout of a style name (exact), or null.
const CalloutStyle* calloutNamed(const QString& styleName);

// The style name that stands for a model heading level: 1 "Title", 2 to 5
// "Heading 1" to "Heading 4"; empty for other levels.
QString styleNameForHeadingLevel(int level);
// The heading level a style name stands for, or 0.
int headingLevelForStyleName(const QString& name);

} // namespace tarno
