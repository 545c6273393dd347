/*
 * Turns the LaTeX formulas in a range of a document into formula objects. The range is read as
 * canonical text and searched with an ordered list of patterns. Each match is then mapped back to
 * document positions, typeset to SVG by the shared MathTypesetter and made into an image. Only
 * after that is its source text replaced, by one object replacement character whose format carries
 * the image and the LaTeX. A failure at any step before the replacement therefore leaves that
 * formula as text.
 */
#include "Document/Math/MathRenderer.h"

#include "Document/Math/MathTypesetter.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/CanonicalText.h"
#include "Document/Text/FormulaAttachment.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <array>

namespace tarno {

namespace {

struct Pattern
{
    // Capture 0 is the formula with its delimiters, capture 1 the LaTeX between them;
    // findMathSpans relies on both.
    QRegularExpression expression;
    bool isDisplay;
};

// In order of precedence.
const std::vector<Pattern>& patterns()
{
    // Compiled once, on first use. The order matters: findMathSpans lets an earlier entry keep its
    // range against a later one.
    static const std::vector<Pattern> list = [] {
        const auto dotAll = QRegularExpression::DotMatchesEverythingOption;
        // PCRE's "." also matches U+2028 and U+2029; inline "\(...\)" must
        // stop at every kind of line break.
        const std::array<Pattern, 4> all{{
            {QRegularExpression(QStringLiteral("\\$\\$(.+?)\\$\\$"), dotAll), true},
            {QRegularExpression(QStringLiteral("\\\\\\[(.+?)\\\\\\]"), dotAll), true},
            {QRegularExpression(QStringLiteral("\\$(?=[^\\s$])([^$\\n]+?)(?<=\\S)\\$(?![0-9])")), false},
            {QRegularExpression(QStringLiteral("\\\\\\(([^\\n\\r\\x{2028}\\x{2029}\\x{85}]+?)\\\\\\)")),
             false},
        }};
        std::vector<Pattern> valid;
        for (const Pattern& pattern : all) {
            // An expression that does not compile is left out, and the other kinds are still
            // found.
            if (pattern.expression.isValid())
                valid.push_back(pattern);
        }
        return valid;
    }();
    return list;
}

QTextCharFormat charFormatAt(const QTextDocument& document, int position)
{
    // A position on the paragraph's separator, or in an empty paragraph, lies in no fragment and
    // gets the paragraph's own character format.
    const QTextBlock block = document.findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (position >= fragment.position() && position < fragment.position() + fragment.length())
            return fragment.charFormat();
    }
    return block.charFormat();
}

// Replaces [start, end) by the formula; a display formula outside a table
// gets a centred paragraph of its own.
void insertFormula(QTextDocument& document, int start, int end, const QTextCharFormat& format, bool display)
{
    QTextCursor cursor(&document);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    const bool inTable = cursor.currentTable() != nullptr;
    if (!display || inTable) {
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
        return;
    }
    // Saved before the paragraph is split and centred, so that text before and after the formula
    // keeps its original format.
    const QTextBlockFormat surrounding = cursor.blockFormat();
    const QTextCharFormat surroundingChars = cursor.blockCharFormat();
    // "ab$$x$$cd" ends as three paragraphs: "ab", the formula and "cd". This split is skipped when
    // nothing precedes the formula, which avoids an empty paragraph above it.
    if (!cursor.atBlockStart())
        cursor.insertBlock(surrounding, surroundingChars);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
    // insertBlock leaves the cursor in the new paragraph with the trailing text, so it must step
    // back or the wrong paragraph would be centred.
    if (!cursor.atBlockEnd()) {
        cursor.insertBlock(surrounding, surroundingChars);
        cursor.movePosition(QTextCursor::PreviousBlock);
    }
    cursor.setBlockFormat(objectParagraphFormat());
}

} // namespace

std::vector<MathRenderer::MathMatch> MathRenderer::findMathSpans(const QString& text)
{
    std::vector<MathMatch> results;
    std::vector<std::pair<int, int>> accepted; // [start, end)
    for (const Pattern& pattern : patterns()) {
        auto matches = pattern.expression.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const int start = int(match.capturedStart(0));
            const int end = int(match.capturedEnd(0));
            // The ranges are half-open, so formulas that merely touch do not overlap. In "$$a$$"
            // the display pattern takes [0, 5); the inline pattern then matches "$a$" at [1, 4)
            // and is dropped.
            const bool overlaps = std::any_of(accepted.cbegin(), accepted.cend(), [&](const auto& range) {
                return start < range.second && range.first < end;
            });
            if (overlaps)
                continue;
            const QString latex = match.captured(1).trimmed();
            // Delimiters around nothing but white space are no formula, and their range is not
            // claimed.
            if (latex.isEmpty())
                continue;
            results.push_back({start, end - start, latex, pattern.isDisplay});
            accepted.emplace_back(start, end);
        }
    }
    // Matches were gathered pattern by pattern; replaceMathInRange needs them in text order to
    // walk them backwards.
    std::stable_sort(results.begin(), results.end(),
                     [](const MathMatch& a, const MathMatch& b) { return a.location < b.location; });
    return results;
}

bool MathRenderer::mathFontsAvailable()
{
    return MathTypesetter::installation().has_value();
}

int MathRenderer::replaceMathInRange(QTextDocument& document, int position, int length, double fontSize,
                                     const QColor& textColor)
{
    // characterCount() includes the separator after the last paragraph.
    const int textEnd = document.characterCount() - 1;
    if (position < 0 || length < 0 || position + length > textEnd)
        return 0;
    const CanonicalText canonical(document);
    const int offsetStart = canonical.offsetAt(position);
    const int offsetEnd = canonical.offsetAt(position + length);
    const std::vector<MathMatch> spans =
        findMathSpans(canonical.text().mid(offsetStart, offsetEnd - offsetStart));
    if (spans.empty())
        return 0;

    // This cursor only brackets the edits. Edit blocks belong to the document, so the changes
    // insertFormula makes through its own cursor join this one and undo together.
    QTextCursor editBlock(&document);
    editBlock.beginEditBlock();
    int count = 0;
    // Last to first: each replacement leaves the earlier positions alone.
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
        // Locations count from the start of the searched piece, so offsetStart is added before
        // mapping back to a document position.
        const int start = canonical.positionAt(offsetStart + it->location);
        const int end = canonical.positionAt(offsetStart + it->location + it->length);
        if (end > document.characterCount() - 1 || end <= start)
            continue;
        if (!mathFontsAvailable())
            continue;
        // Read before insertFormula removes the text that holds this format. An unset point size
        // reads as 0, which selects `fontSize`.
        const QTextCharFormat at = charFormatAt(document, start);
        const double pointSize = at.fontPointSize() > 0 ? at.fontPointSize() : fontSize;
        const std::optional<QByteArray> svg =
            MathTypesetter::shared().renderSvg(it->latex, it->isDisplay, textColor);
        if (!svg)
            continue;
        const std::optional<FormulaImage> image = formulaImageFromSvg(*svg, pointSize);
        if (!image)
            continue;
        insertFormula(document, start, end, formulaFormat(*image, it->latex, textColor), it->isDisplay);
        ++count;
    }
    editBlock.endEditBlock();
    if (count > 0)
        registerFormulaHandler(&document);
    return count;
}

} // namespace tarno
