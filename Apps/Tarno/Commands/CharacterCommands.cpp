/*
 * Changes character formats and paragraph alignment of the target text. Each command opens a
 * CommandScope and works out the new value; with a selection it changes the text through the
 * scope's edit cursor, at a caret it sets only the typing format. Fonts differ from run to run, so
 * they go through changeRuns, while underline, strikethrough, raised text and text colour merge
 * one small format over the whole range. Alignment works on whole blocks in both cases. A command
 * that finds nothing to do after the scope is open cancels it, so that no change is counted.
 */
#include "Commands/CharacterCommands.h"

#include "Commands/CommandFonts.h"
#include "Commands/CommandScope.h"
#include "Commands/CommandText.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextColors.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QTextBlock>
#include <QTextDocument>

namespace tarno::RichTextCommands {

namespace {

enum class Trait
{
    bold,
    italic
};

// Two flips need not restore the font: a DemiBold one counts as bold, goes to Normal, and comes
// back as Bold.
QFont flipped(const QFont& font, Trait trait)
{
    return trait == Trait::bold ? withBold(font, !isBold(font)) : withItalic(font, !font.italic());
}

void toggleTrait(const CommandTarget& target, Trait trait)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    const QTextCursor& selection = scope.selection();
    if (selection.hasSelection()) {
        changeRuns(scope.edit(), selection.selectionStart(), selection.selectionEnd(),
                   [trait](QTextCharFormat& format) {
                       // A run that names no family is left as it is. At a caret, below, the
                       // fallback font stands in instead, so that the first flip there has
                       // something to act on.
                       const std::optional<QFont> font = fontOf(format);
                       if (!font) {
                           return false;
                       }
                       setFont(format, flipped(*font, trait));
                       return true;
                   });
        return;
    }
    QTextCharFormat typing = scope.typingFormat();
    setFont(typing, flipped(fontOf(typing).value_or(fallbackReferenceFont()), trait));
    scope.setTypingFormat(typing);
}

// A comment's mark underlines its range in the mark's own pale colour: that
// is no underline of the text's.
bool isUnderlined(const QTextCharFormat& format)
{
    return format.underlineStyle() != QTextCharFormat::NoUnderline &&
           !(hasValue(format, TextKeys::comment) &&
             format.underlineColor().rgba() == commentUnderlineColor().rgba());
}

// Sets `change` over the selection, or into the typing attributes at a caret.
void mergeOrType(CommandScope& scope, const QTextCharFormat& change)
{
    const QTextCursor& selection = scope.selection();
    if (selection.hasSelection()) {
        QTextCursor& edit = scope.edit();
        edit.setPosition(selection.selectionStart());
        edit.setPosition(selection.selectionEnd(), QTextCursor::KeepAnchor);
        // Only the properties held by `change` are written, so runs with different fonts or links
        // keep them.
        edit.mergeCharFormat(change);
        return;
    }
    QTextCharFormat typing = scope.typingFormat();
    typing.merge(change);
    scope.setTypingFormat(typing);
}

// Superscript and subscript are two values of one property, so they replace each other: asking for
// superscript on subscript text finds it not yet on and raises the text in one step.
void toggleVerticalAlignment(const CommandTarget& target, QTextCharFormat::VerticalAlignment raised)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    const bool isOn = scope.typingFormat().verticalAlignment() == raised;
    QTextCharFormat change;
    change.setVerticalAlignment(isOn ? QTextCharFormat::AlignNormal : raised);
    mergeOrType(scope, change);
}

// Every run of the selection gets `convert` of its font (the fallback font
// for a run without one); at a caret the typing font does.
void convertFonts(CommandScope& scope, const std::function<QFont(const QFont&)>& convert)
{
    const QTextCursor& selection = scope.selection();
    if (selection.hasSelection()) {
        changeRuns(scope.edit(), selection.selectionStart(), selection.selectionEnd(),
                   [&convert](QTextCharFormat& format) {
                       setFont(format, convert(fontOf(format).value_or(fallbackReferenceFont())));
                       return true;
                   });
        return;
    }
    QTextCharFormat typing = scope.typingFormat();
    setFont(typing, convert(fontOf(typing).value_or(fallbackReferenceFont())));
    scope.setTypingFormat(typing);
}

// ParagraphSeparator is what the document holds between two blocks. A line separator inside a
// paragraph (U+2028) is not in this list, so it can be highlighted like other text.
bool isParagraphEnd(QChar c)
{
    return c == QChar::ParagraphSeparator || c == u'\n' || c == u'\r' || c == QChar(0xFDD0) ||
           c == QChar(0xFDD1);
}

} // namespace

void toggleBold(const CommandTarget& target)
{
    toggleTrait(target, Trait::bold);
}

void toggleItalic(const CommandTarget& target)
{
    toggleTrait(target, Trait::italic);
}

void toggleUnderline(const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    // A first character that carries only a comment's mark counts as not underlined, so the first
    // toggle turns the underline on. That also resets the colour, so the next toggle no longer
    // takes it for the mark and turns it off.
    const QTextCharFormat deciding = scope.selectionFormat();
    QTextCharFormat change;
    if (isUnderlined(deciding)) {
        change.setUnderlineStyle(QTextCharFormat::NoUnderline);
    } else {
        change.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        // The text's own underline is drawn in the text's colour, also over
        // a comment's mark, and saved as the text's.
        change.setUnderlineColor(QColor());
    }
    mergeOrType(scope, change);
}

void toggleStrikethrough(const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    QTextCharFormat change;
    // With a selection this is the format next to the cursor's moving end, not at the selection's
    // start. If text selected from left to right is struck out only at its end, the toggle removes
    // the strikethrough from all of it.
    change.setFontStrikeOut(!scope.typingFormat().fontStrikeOut());
    mergeOrType(scope, change);
}

void toggleSuperscript(const CommandTarget& target)
{
    toggleVerticalAlignment(target, QTextCharFormat::AlignSuperScript);
}

void toggleSubscript(const CommandTarget& target)
{
    toggleVerticalAlignment(target, QTextCharFormat::AlignSubScript);
}

void setFontFamily(const QString& family, const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    convertFonts(scope, [&family](const QFont& font) { return convertToFamily(family, font); });
}

void setFontVariant(const QString& face, const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    // The face of the words selected, as the pop-up lists it: the insertion
    // format of a selection that runs into the next paragraph is that
    // paragraph's.
    const QFont reference = fontOf(scope.selectionFormat()).value_or(fallbackReferenceFont());
    const QString family = reference.family().isEmpty() ? QStringLiteral("Helvetica") : reference.family();
    QString drawn = drawnFamily(family);
    // A name drawn through an alias ("Sans Serif", the system font here, or a
    // substitute naming it) has the faces of the family it resolves to, as
    // the format bar lists them.
    if (drawn.isEmpty() &&
        (!QFont::substitutes(family).isEmpty() || !QFontDatabase::styles(family).isEmpty())) {
        // QFontInfo reports the font the system really picks for the name, and so a family whose
        // styles can be looked up.
        drawn = QFontInfo(QFont(family)).family();
    }
    // Checked before the first call of edit(), so a face that is not offered leaves no undo step
    // behind.
    if (drawn.isEmpty() || !QFontDatabase::styles(drawn).contains(face)) {
        scope.cancel();
        return;
    }
    // The face's name is not stored. Only its weight and slant reach the format, so two faces that
    // agree in both cannot be told apart afterwards.
    const int weight = QFontDatabase::weight(drawn, face);
    const bool italic = QFontDatabase::italic(drawn, face);
    // Built on the family name as written, not on `drawn`: the document keeps its own name even
    // where a substitute draws it.
    auto faceAt = [&](qreal pointSize) {
        QFont font(family);
        font.setPointSizeF(pointSize);
        font.setWeight(QFont::Weight(weight));
        font.setItalic(italic);
        return font;
    };
    const QTextCursor& selection = scope.selection();
    if (selection.hasSelection()) {
        changeRuns(scope.edit(), selection.selectionStart(), selection.selectionEnd(),
                   [&](QTextCharFormat& format) {
                       // The size is taken from each run, the family and face from the reference:
                       // runs of 10 and 18 points keep these sizes but end up in the same face.
                       setFont(format, faceAt(fontOf(format).value_or(reference).pointSizeF()));
                       return true;
                   });
        return;
    }
    QTextCharFormat typing = scope.typingFormat();
    setFont(typing, faceAt(reference.pointSizeF()));
    scope.setTypingFormat(typing);
}

void setFontSize(qreal pointSize, const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    // Written as a negation so that NaN, for which every comparison is false, is refused together
    // with zero and negative sizes.
    if (!(pointSize > 0)) {
        scope.cancel();
        return;
    }
    convertFonts(scope, [pointSize](QFont font) {
        font.setPointSizeF(pointSize);
        return font;
    });
}

// Alignment belongs to the paragraph and not to the typing format, so a caret takes the same path
// as a selection and makes an undo step too.
void setAlignment(Qt::Alignment alignment, const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    QTextCursor& edit = scope.edit();
    touchedBlocks(scope.selection()).forEach([&edit, alignment](const QTextBlock& block) {
        // setBlockFormat replaces the whole block format. Starting from the block's own one keeps
        // its margins and indents.
        QTextBlockFormat format = block.blockFormat();
        format.setAlignment(alignment);
        // Moving without KeepAnchor leaves the cursor with no selection, so the format reaches
        // this block alone.
        edit.setPosition(block.position());
        edit.setBlockFormat(format);
    });
}

void setTextColor(const QColor& color, const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    QTextCharFormat change;
    change.setForeground(color);
    mergeOrType(scope, change);
}

void setHighlightColor(const std::optional<QColor>& color, const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    const QTextCursor& selection = scope.selection();
    // This does not use mergeOrType: a merge can add or replace properties but cannot take the
    // background away, which removing the highlight needs.
    if (!selection.hasSelection()) {
        QTextCharFormat typing = scope.typingFormat();
        if (color) {
            typing.setBackground(*color);
        } else {
            typing.clearBackground();
        }
        scope.setTypingFormat(typing);
        return;
    }
    const int from = selection.selectionStart();
    int to = selection.selectionEnd();
    // Cuts only from the end. For "abc" and its paragraph end, selected as 0 to 4, `to` goes from
    // 4 to 3; a paragraph end between two selected words stays in the range.
    while (to > from && isParagraphEnd(scope.document()->characterAt(to - 1))) {
        --to;
    }
    // The selection held nothing but paragraph ends. Cancelling before edit() is called leaves
    // text, undo history and change count as they were.
    if (to == from) {
        scope.cancel();
        return;
    }
    changeRuns(scope.edit(), from, to, [&color](QTextCharFormat& format) {
        if (color) {
            format.setBackground(*color);
        } else if (format.hasProperty(QTextFormat::BackgroundBrush)) {
            format.clearBackground();
        } else {
            // There was no highlight to remove, so the format is reported as untouched.
            return false;
        }
        return true;
    });
}

// Looks first for a face with exactly the same weight and slant, then falls back to the regular
// face plus the traits the family can add. Faces are looked up under the installed name, but the
// font given back carries the name as written.
QFont convertToFamily(const QString& family, const QFont& font)
{
    const QString drawn = drawnFamily(family);
    if (drawn.isEmpty()) {
        return font;
    }
    const bool bold = isBold(font);
    const bool italic = font.italic();
    const int weight = font.weight() > 0 ? font.weight() : QFont::Normal;
    for (const QString& style : QFontDatabase::styles(drawn)) {
        if (QFontDatabase::weight(drawn, style) == weight && QFontDatabase::italic(drawn, style) == italic) {
            QFont converted(family);
            converted.setPointSizeF(font.pointSizeF());
            converted.setWeight(QFont::Weight(weight));
            converted.setItalic(italic);
            return converted;
        }
    }
    // No exact face. A Light italic font going into a family with Normal, Bold and Italic faces
    // starts here as Normal and gains only the italic below; a DemiBold one becomes Bold. A family
    // without any upright face below DemiBold gives the font back unchanged.
    std::optional<QFont> converted = fontWithTraits(family, false, false, font.pointSizeF());
    if (!converted) {
        return font;
    }
    // Each trait is added only where the family has a face for it, as a
    // trait conversion would.
    if (bold && hasFace(family, true, false)) {
        converted = withBold(*converted, true);
    }
    // Asks for italic together with the weight reached so far. In a family with Regular, Bold and
    // Italic but no Bold Italic, a bold italic font stays Bold and loses its slant.
    if (italic && hasFace(family, isBold(*converted), true)) {
        converted = withItalic(*converted, true);
    }
    return *converted;
}

} // namespace tarno::RichTextCommands
