/*
 * Turns a FramePlacement into a line of text and back, and keeps that line as a value on a block
 * format. Writing leaves out what is unset or at its plain default, and reading starts from a
 * default frame and fills in the parts it understands, so the two must agree on the field names.
 * Enumerations travel as their numbers, which makes the order of the engine's enumerators part of
 * the stored form. setBlockFrame and blockFrame put the text on the format and take it off again
 * under one key.
 */
#include "Document/Text/FramePlacementValue.h"

#include "Document/Text/TextAttributes.h"

#include <QStringList>
#include <QTextBlockFormat>

#include <algorithm>
#include <cmath>

namespace tarno {

namespace {

// An enumeration stored as its number, read back only when it names one
// of its `count` values.
template <typename Enum> std::optional<Enum> enumFrom(QStringView text, int count)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // The check keeps the cast from making a value the enumeration does not have. `count` is given
    // by hand at each call and must grow with the enumeration: with 3, "2" reads and "3" gives
    // none.
    if (!ok || value < 0 || value >= count)
        return std::nullopt;
    return static_cast<Enum>(value);
}

std::optional<double> numberFrom(QStringView text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

template <typename Enum> QString number(Enum value)
{
    return QString::number(static_cast<int>(value));
}

} // namespace

QString framePlacementValue(const FramePlacement& frame)
{
    QStringList parts;
    const auto add = [&parts](const char* name, const QString& value) {
        parts << QLatin1String(name) + QLatin1Char('=') + value;
    };
    // An optional field is written whenever it is set, even at zero, because unset and zero are
    // different things to it. The plain fields below are written only when they differ from zero,
    // false or their neutral enumerator.
    if (frame.width)
        add("w", QString::number(*frame.width));
    if (frame.height)
        add("h", QString::number(*frame.height));
    if (frame.heightRule != FramePlacement::HeightRule::automatic)
        add("hRule", number(frame.heightRule));
    if (frame.horizontalAnchor)
        add("hAnchor", number(*frame.horizontalAnchor));
    if (frame.verticalAnchor)
        add("vAnchor", number(*frame.verticalAnchor));
    if (frame.horizontalAlignment)
        add("xAlign", number(*frame.horizontalAlignment));
    if (frame.x != 0)
        add("x", QString::number(frame.x));
    if (frame.verticalAlignment)
        add("yAlign", number(*frame.verticalAlignment));
    if (frame.y != 0)
        add("y", QString::number(frame.y));
    if (frame.wrap)
        add("wrap", number(*frame.wrap));
    if (frame.horizontalSpace != 0)
        add("hSpace", QString::number(frame.horizontalSpace));
    if (frame.verticalSpace != 0)
        add("vSpace", QString::number(frame.verticalSpace));
    if (frame.dropCap != FramePlacement::DropCap::none)
        add("dropCap", number(frame.dropCap));
    if (frame.dropCapLines != 0)
        add("lines", QString::number(frame.dropCapLines));
    if (frame.anchorLocked)
        add("lock", QStringLiteral("1"));
    // A frame with nothing to state gives an empty string, which reads back as a default frame.
    return parts.join(QLatin1Char(';'));
}

FramePlacement framePlacementFromValue(const QString& value)
{
    using Frame = FramePlacement;
    Frame frame;
    // The parts are views into `value`, so nothing is copied until a number is read from one.
    for (const QStringView part : QStringView(value).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        // A part without "=" is passed over, and so is one whose name matches none below; the rest
        // of the value still reads.
        if (equals < 0)
            continue;
        const QStringView name = part.left(equals);
        const QStringView text = part.mid(equals + 1);
        // Each name here is one that framePlacementValue writes. If a name comes twice, the later
        // part wins. Text that does not read leaves an optional field unset and gives a plain one
        // its neutral value. Spacing below zero becomes 0, and the drop cap's lines are held to 0
        // through 10, so "lines=12" reads as 10.
        if (name == u"w")
            frame.width = numberFrom(text);
        else if (name == u"h")
            frame.height = numberFrom(text);
        else if (name == u"hRule")
            frame.heightRule = enumFrom<Frame::HeightRule>(text, 3).value_or(Frame::HeightRule::automatic);
        else if (name == u"hAnchor")
            frame.horizontalAnchor = enumFrom<Frame::Anchor>(text, 3);
        else if (name == u"vAnchor")
            frame.verticalAnchor = enumFrom<Frame::Anchor>(text, 3);
        else if (name == u"xAlign")
            frame.horizontalAlignment = enumFrom<Frame::Alignment>(text, 5);
        else if (name == u"x")
            frame.x = numberFrom(text).value_or(0);
        else if (name == u"yAlign")
            frame.verticalAlignment = enumFrom<Frame::VerticalAlignment>(text, 6);
        else if (name == u"y")
            frame.y = numberFrom(text).value_or(0);
        else if (name == u"wrap")
            frame.wrap = enumFrom<Frame::Wrap>(text, 6);
        else if (name == u"hSpace")
            frame.horizontalSpace = std::max(0.0, numberFrom(text).value_or(0));
        else if (name == u"vSpace")
            frame.verticalSpace = std::max(0.0, numberFrom(text).value_or(0));
        else if (name == u"dropCap")
            frame.dropCap = enumFrom<Frame::DropCap>(text, 3).value_or(Frame::DropCap::none);
        else if (name == u"lines")
            frame.dropCapLines = std::clamp(text.toInt(), 0, 10);
        else if (name == u"lock")
            frame.anchorLocked = text == u"1";
    }
    return frame;
}

std::optional<FramePlacement> blockFrame(const QTextBlockFormat& format)
{
    const auto value = stringValue(format, TextKeys::paragraphFrame);
    // Having a frame is told by the value being there, not by what it says: a value of which no
    // part reads still gives a default frame.
    if (!value)
        return std::nullopt;
    return framePlacementFromValue(*value);
}

void setBlockFrame(QTextBlockFormat& format, const std::optional<FramePlacement>& frame)
{
    // No frame means no value under the key, so the old one is removed instead of being
    // overwritten with a default frame.
    if (!frame) {
        clearValue(format, TextKeys::paragraphFrame);
        return;
    }
    setValue(format, TextKeys::paragraphFrame, framePlacementValue(*frame));
}

} // namespace tarno
