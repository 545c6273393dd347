#pragma once

// LaTeX formulas in pasted text become typeset formula objects (see
// FormulaAttachment.h) that keep their source under TextKeys::mathLatex.
// Formulas are written between "$$" and "$$" or "\[" and "\]" (display) or
// between "$" and "$" or "\(" and "\)" (inline). Typed text is never
// converted, and nothing turns a formula back into text.

#include <QColor>
#include <QString>

#include <vector>

class QTextDocument;

namespace tarno {

class MathRenderer
{
public:
    MathRenderer() = delete;

    struct MathMatch
    {
        int location = 0; // of the whole formula, delimiters included, in the searched text
        int length = 0;
        QString latex; // between the delimiters, trimmed
        bool isDisplay = false;
        bool operator==(const MathMatch&) const = default;
    };

    // The formulas of `text`, by position. Earlier kinds win where two
    // overlap: "$$a$$" is one display formula. An inline "$...$" needs a
    // non-space character right inside each "$" and no digit right after the
    // closing one, so "costs $5 and $6" holds no formula.
    static std::vector<MathMatch> findMathSpans(const QString& text);

    // Replaces every formula between the document positions `position` and
    // `position + length` by its typeset object, last to first, in one edit
    // block, and returns how many were replaced. Each formula is set at the
    // point size of the text at its first character (`fontSize` where that
    // has none) in `textColor` (invalid: the palette's text colour, followed
    // when the appearance changes). A display formula becomes a centred
    // paragraph of its own, except inside a table cell. A formula the
    // typesetter cannot set, or all of them when it is not installed, stays
    // text. A range past the end of the text changes nothing.
    static int replaceMathInRange(QTextDocument& document, int position, int length, double fontSize,
                                  const QColor& textColor = {});

    // Whether the typesetter is installed (looked up once per process).
    static bool mathFontsAvailable();
};

} // namespace tarno
