/*
 * Holds the fixed tables of paragraph styles and callouts, and answers lookups on them by style
 * name or heading level. The style name is the key that ties the tables together: the catalogue,
 * the heading list, the indent rules and the callouts each spell it out, so a renamed style must
 * change in all that mention it. Lookups compare names exactly, case included, and report an
 * unknown name by a null pointer, a zero or an empty value.
 */
#include "Document/Text/ParagraphStyleCatalog.h"

#include "Document/Text/TextColors.h"

#include <vector>

namespace tarno {

namespace {

std::vector<ParagraphStyleDef> makeCatalogue()
{
    using C = ParagraphStyleDef::TextColor;
    const QString helvetica = QStringLiteral("Helvetica");
    // Arguments are positional, and line height, before and after are all doubles, so swapping two
    // of them still compiles. The family is taken by value, so moving it leaves the shared
    // helvetica string intact.
    auto entry = [](const char* name, QString family, double size, bool bold, bool italic, C color,
                    double lineHeight, double before, double after, Qt::Alignment alignment) {
        return ParagraphStyleDef{QString::fromLatin1(name),
                                 std::move(family),
                                 size,
                                 bold,
                                 italic,
                                 color,
                                 lineHeight,
                                 before,
                                 after,
                                 alignment};
    };
    return {
        entry("Body", helvetica, 12, false, false, C::text, 1.5, 0, 8, Qt::AlignLeft),
        entry("Title", helvetica, 28, true, false, C::text, 1.15, 0, 12, Qt::AlignLeft),
        entry("Heading 1", helvetica, 22, true, false, C::text, 1.15, 16, 8, Qt::AlignLeft),
        entry("Heading 2", helvetica, 18, true, false, C::text, 1.15, 12, 6, Qt::AlignLeft),
        entry("Heading 3", helvetica, 15, true, false, C::text, 1.15, 10, 4, Qt::AlignLeft),
        entry("Heading 4", helvetica, 13, true, false, C::text, 1.15, 8, 4, Qt::AlignLeft),
        entry("Caption", helvetica, 10, false, true, C::secondaryLabel, 1.3, 4, 4, Qt::AlignHCenter),
        entry("Quote", QStringLiteral("Georgia"), 13, false, true, C::secondaryLabel, 1.5, 8, 8,
              Qt::AlignLeft),
        entry("Term", helvetica, 12, true, false, C::text, 1.15, 10, 2, Qt::AlignLeft),
        entry("Definition", helvetica, 12, false, false, C::secondaryLabel, 1.5, 0, 6, Qt::AlignLeft),
        entry("Callout: Info", helvetica, 12, false, false, C::text, 1.5, 6, 6, Qt::AlignLeft),
        entry("Callout: Warning", helvetica, 12, false, false, C::text, 1.5, 6, 6, Qt::AlignLeft),
        entry("Callout: Success", helvetica, 12, false, false, C::text, 1.5, 6, 6, Qt::AlignLeft),
        entry("Callout: Danger", helvetica, 12, false, false, C::text, 1.5, 6, 6, Qt::AlignLeft),
    };
}

// Position gives the level, less one. Title takes level 1, so "Heading 1" is level 2 and "Heading
// 4" is level 5. Both level functions below hard-code the bound 5, which must follow this list's
// length.
const char* const headingNames[] = {"Title", "Heading 1", "Heading 2", "Heading 3", "Heading 4"};

} // namespace

std::span<const ParagraphStyleDef> paragraphStyles()
{
    // Built on the first call and never changed after, so the span and the pointers
    // paragraphStyleNamed hands out stay valid until the program's statics are destroyed.
    static const std::vector<ParagraphStyleDef> catalogue = makeCatalogue();
    return catalogue;
}

const ParagraphStyleDef* paragraphStyleNamed(const QString& name)
{
    for (const ParagraphStyleDef& def : paragraphStyles()) {
        if (def.name == name)
            return &def;
    }
    return nullptr;
}

std::optional<QColor> storedTextColor(const ParagraphStyleDef& def)
{
    // The colour is asked for at each call rather than kept in the catalogue. A style with plain
    // text colour, such as Body, gives no value.
    if (def.textColor == ParagraphStyleDef::TextColor::secondaryLabel)
        return secondaryLabelColor();
    return std::nullopt;
}

ParagraphIndents indentExtras(const QString& styleName)
{
    if (styleName == QLatin1String("Quote"))
        return {24, 24, -24};
    if (styleName == QLatin1String("Definition"))
        return {24, 24, 0};
    // A prefix match: any name beginning "Callout:" gets these indents, even one that calloutNamed
    // does not find.
    if (styleName.startsWith(QLatin1String("Callout:")))
        return {16, 16, -12};
    return {};
}

std::span<const CalloutStyle> calloutStyles()
{
    static const std::vector<CalloutStyle> callouts = {
        {QStringLiteral("info"), QStringLiteral("Callout: Info"), QStringLiteral("E8F0FE"),
         QStringLiteral("4285F4:3")},
        {QStringLiteral("warning"), QStringLiteral("Callout: Warning"), QStringLiteral("FFF8E6"),
         QStringLiteral("F4B400:3")},
        {QStringLiteral("success"), QStringLiteral("Callout: Success"), QStringLiteral("E6F4EA"),
         QStringLiteral("34A853:3")},
        {QStringLiteral("danger"), QStringLiteral("Callout: Danger"), QStringLiteral("FCE8E6"),
         QStringLiteral("C0392B:3")},
    };
    return callouts;
}

const CalloutStyle* calloutNamed(const QString& styleName)
{
    for (const CalloutStyle& callout : calloutStyles()) {
        if (callout.styleName == styleName)
            return &callout;
    }
    return nullptr;
}

QString styleNameForHeadingLevel(int level)
{
    // Guards the array index below. Level 3 reads index 2 and gives "Heading 2"; 0 or 6 gives an
    // empty string.
    if (level < 1 || level > 5)
        return {};
    return QString::fromLatin1(headingNames[level - 1]);
}

int headingLevelForStyleName(const QString& name)
{
    for (int level = 1; level <= 5; ++level) {
        if (name == QLatin1String(headingNames[level - 1]))
            return level;
    }
    // Zero means no heading, and styleNameForHeadingLevel turns it into an empty name, not back
    // into the style asked about.
    return 0;
}

} // namespace tarno
