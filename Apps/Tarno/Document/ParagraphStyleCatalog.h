#pragma once

// The catalogue of named paragraph styles. Applying a style (a command)
// stores its name under TextKeys::paragraphStyleName on the paragraph's
// characters; readers look entries up by exact name.

#include <QString>
#include <Qt>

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

// The style name that stands for a model heading level: 1 "Title", 2 to 5
// "Heading 1" to "Heading 4"; empty for other levels.
QString styleNameForHeadingLevel(int level);
// The heading level a style name stands for, or 0.
int headingLevelForStyleName(const QString& name);

} // namespace tarno
