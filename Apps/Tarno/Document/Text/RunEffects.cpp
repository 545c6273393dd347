#include "Document/Text/RunEffects.h"

#include "Document/Text/TextAttributes.h"

#include <QPen>
#include <QTextCharFormat>

namespace tarno {

namespace {

// The edge of letters in relief: dark enough to show on a white page and
// around white letters, light enough not to read as bold.
const QColor reliefEdge(128, 128, 128);

} // namespace

RunEffects runEffectsOf(const CharacterStyle& style)
{
    return {style.isDoubleStrikethrough,
            style.hasShadow,
            style.isOutline,
            style.isEmbossed,
            style.isEngraved,
            style.isAllCaps && style.isSmallCaps};
}

void applyRunEffects(CharacterStyle& style, const RunEffects& effects)
{
    style.isDoubleStrikethrough = effects.doubleStrike;
    if (effects.doubleStrike)
        style.isStrikethrough = false;
    style.hasShadow = effects.shadow;
    style.isOutline = effects.outline;
    style.isEmbossed = effects.embossed;
    style.isEngraved = effects.engraved && !effects.embossed;
    if (effects.smallCapsBeneathCapitals && style.isAllCaps)
        style.isSmallCaps = true;
}

void setRunEffects(QTextCharFormat& format, const RunEffects& effects)
{
    if (effects.doubleStrike) {
        setValue(format, TextKeys::doubleStrike, true);
        format.setFontStrikeOut(true);
    }
    if (effects.shadow)
        setValue(format, TextKeys::textShadow, true);
    if (effects.outline)
        setValue(format, TextKeys::textOutline, true);
    if (effects.embossed)
        setValue(format, TextKeys::embossedText, true);
    else if (effects.engraved)
        setValue(format, TextKeys::engravedText, true);
    if (effects.embossed || effects.engraved)
        format.setTextOutline(QPen(reliefEdge, 0));
    if (effects.smallCapsBeneathCapitals)
        setValue(format, TextKeys::smallCapsBeneathCapitals, true);
}

RunEffects runEffectsOf(const QTextCharFormat& format)
{
    // A double strike the user took away leaves no strike at all.
    return {boolValue(format, TextKeys::doubleStrike) && format.fontStrikeOut(),
            boolValue(format, TextKeys::textShadow), boolValue(format, TextKeys::textOutline),
            boolValue(format, TextKeys::embossedText), boolValue(format, TextKeys::engravedText),
            // Capitals the user took away take the small capitals with them.
            boolValue(format, TextKeys::smallCapsBeneathCapitals) &&
                format.fontCapitalization() == QFont::AllUppercase};
}

} // namespace tarno
