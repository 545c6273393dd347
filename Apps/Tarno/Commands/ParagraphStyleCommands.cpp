/*
 * Applies a named style from the catalogue to whole paragraphs, and strips character formatting
 * from a selection. A style is written in layers: block formats and block character formats first,
 * then the runs, then the paragraph shading and left bar, and last the typing format. The same run
 * change serves both the runs and the block character formats, so text and paragraph ends agree.
 * Clearing works on the selected characters alone and leaves paragraph formats untouched.
 */
#include "Commands/ParagraphStyleCommands.h"

#include "Commands/CommandFonts.h"
#include "Commands/CommandScope.h"
#include "Commands/CommandText.h"
#include "Document/Text/BlockCharFormat.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/ParagraphStyleCatalog.h"
#include "Document/Text/TextAttributes.h"

#include <QTextBlock>

namespace tarno::RichTextCommands {

namespace {

// Whether italic already present in the given font is carried into the styled one. Runs keep
// theirs; the typing format takes only the style's.
enum class KeepItalic
{
    no,
    yes
};

// The font a run (or, without keeping its italic, the typing attributes)
// gets from a style: its own family when that family has the face, else the
// style's family, else the system font.
QFont styledFont(const ParagraphStyleDef& def, const std::optional<QFont>& own, KeepItalic keepItalic)
{
    // Without a font of its own the run is treated as system text at the style's size. The style's
    // family is then used only if that font has no family name or lacks the wanted face.
    const QFont reference = own.value_or(systemFont(def.fontSize));
    const QString family = reference.family().isEmpty() ? def.fontFamily : reference.family();
    const bool italic = def.isItalic || (keepItalic == KeepItalic::yes && reference.italic());
    if (std::optional<QFont> font = fontWithTraits(family, def.isBold, italic, def.fontSize)) {
        return *font;
    }
    // The second try drops any italic kept from the run and asks for the style's traits alone.
    if (std::optional<QFont> font = fontWithTraits(def.fontFamily, def.isBold, def.isItalic, def.fontSize)) {
        return *font;
    }
    // Last resort when neither family has the exact face: the style's family if drawnFamily finds
    // one for it, else the system font, with the bold trait set separately.
    QFont font = systemFont(def.fontSize);
    if (!drawnFamily(def.fontFamily).isEmpty()) {
        font = QFont(def.fontFamily);
        font.setPointSizeF(def.fontSize);
    }
    return withBold(font, def.isBold);
}

QTextBlockFormat styledBlockFormat(const ParagraphStyleDef& def, const QTextBlockFormat& old)
{
    QTextBlockFormat format;
    format.setLineHeight(def.lineHeightMultiple * 100, QTextBlockFormat::ProportionalHeight);
    format.setTopMargin(def.paragraphSpacingBefore);
    format.setBottomMargin(def.paragraphSpacing);
    format.setAlignment(def.alignment);
    const ParagraphIndents indents = indentExtras(def.name);
    format.setLeftMargin(indents.headIndent);
    // The two indents are both measured from the paragraph's edge, while Qt's text indent counts
    // from the left margin. A first line at 18 with a head indent of 36 gives -18, a hanging
    // indent.
    format.setTextIndent(indents.firstLineHeadIndent - indents.headIndent);
    // The sign is turned because the tail indent counts inwards as negative: -20 becomes a right
    // margin of 20.
    format.setRightMargin(-indents.tailIndent);
    // The empty block Qt keeps beside a table stays marked as such.
    if (boolValue(old, TextKeys::frameSeparator)) {
        setValue(format, TextKeys::frameSeparator, true);
    }
    return format;
}

// Clears both values before setting them, so a format that held an earlier callout loses it when
// the new style has none.
void setCallout(QTextCharFormat& format, const CalloutStyle* callout)
{
    clearValue(format, TextKeys::tarnoParagraphBg);
    clearValue(format, TextKeys::tarnoLeftBorder);
    if (callout) {
        setValue(format, TextKeys::tarnoParagraphBg, callout->background);
        setValue(format, TextKeys::tarnoLeftBorder, callout->leftBorder);
    }
}

} // namespace

void applyParagraphStyle(const QString& name, const CommandTarget& target)
{
    // The name is looked up before a scope is opened, so an unknown one touches nothing.
    const ParagraphStyleDef* def = paragraphStyleNamed(name);
    if (!def) {
        return;
    }
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    const TouchedBlocks blocks = touchedBlocks(scope.selection());
    const std::optional<QColor> color = storedTextColor(*def);
    const CalloutStyle* callout = calloutNamed(name);
    // Without a stored colour the run keeps the foreground it already has. The return value is
    // always true because every run at least gets the style's name.
    auto styleRun = [&](QTextCharFormat& format) {
        setFont(format, styledFont(*def, fontOf(format), KeepItalic::yes));
        if (color) {
            format.setForeground(*color);
        }
        setValue(format, TextKeys::paragraphStyleName, name);
        return true;
    };

    QTextCursor& edit = scope.edit();
    blocks.forEach([&](const QTextBlock& block) {
        edit.setPosition(block.position());
        edit.setBlockFormat(styledBlockFormat(*def, block.blockFormat()));
        QTextCharFormat blockChars = block.charFormat();
        styleRun(blockChars);
        setBlockCharFormat(edit, blockChars);
    });
    changeRuns(edit, blocks.from(), blocks.to(), styleRun);
    edit.setPosition(blocks.from());
    edit.setPosition(blocks.to(), QTextCursor::KeepAnchor);
    // Cleared for every style and then set again only for a callout, over the whole touched range
    // rather than run by run.
    clearParagraphValue(edit, TextKeys::tarnoParagraphBg);
    clearParagraphValue(edit, TextKeys::tarnoLeftBorder);
    if (callout) {
        setParagraphValue(edit, TextKeys::tarnoParagraphBg, callout->background);
        setParagraphValue(edit, TextKeys::tarnoLeftBorder, callout->leftBorder);
    }

    // The typing format is separate from the text just changed, so it needs the same font, colour,
    // name and callout values or the next typed characters would not match.
    QTextCharFormat typing = scope.typingFormat();
    setFont(typing, styledFont(*def, fontOf(typing), KeepItalic::no));
    if (color) {
        typing.setForeground(*color);
    }
    setValue(typing, TextKeys::paragraphStyleName, name);
    setCallout(typing, callout);
    scope.setTypingFormat(typing);
}

void clearFormatting(const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    const QTextCursor& selection = scope.selection();
    if (!selection.hasSelection()) {
        scope.cancel();
        return;
    }
    // Only the properties listed here are removed; any other, such as a link, stays on the run.
    // The font properties must go before setFont below, or clearing would undo the new font.
    static const int cleared[] = {
        QTextFormat::FontFamilies,       QTextFormat::FontFamily,
        QTextFormat::FontStyleName,      QTextFormat::FontPointSize,
        QTextFormat::FontPixelSize,      QTextFormat::FontWeight,
        QTextFormat::FontItalic,         QTextFormat::ForegroundBrush,
        QTextFormat::BackgroundBrush,    QTextFormat::TextUnderlineStyle,
        QTextFormat::FontUnderline,      QTextFormat::TextUnderlineColor,
        QTextFormat::FontStrikeOut,      QTextFormat::TextVerticalAlignment,
        QTextFormat::FontCapitalization,
    };
    const QFont plain = systemFont(12);
    changeRuns(scope.edit(), selection.selectionStart(), selection.selectionEnd(),
               [&plain](QTextCharFormat& format) {
                   for (const int property : cleared) {
                       format.clearProperty(property);
                   }
                   clearValue(format, TextKeys::paragraphStyleName);
                   setFont(format, plain);
                   return true;
               });
}

} // namespace tarno::RichTextCommands
