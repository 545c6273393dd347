/*
 * Represents a check box as an object character whose char format holds its state. One function
 * builds that format, the attachment measures and paints from it, and another replaces boxes with
 * ballot characters in a copy of the text. The attachment keeps no state of its own. Measuring and
 * painting share one size rule, so the drawn box matches the room the layout reserved.
 */
#include "Document/Text/CheckBoxAttachment.h"

#include "Document/Text/Attachments.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextColors.h"

#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace tarno {

namespace {

// The text size where neither the field nor its run states one.
constexpr double fallbackSize = 12;

// The first size above zero wins: the field's, the run's, the document font's, then the fallback.
// An absent property reads as 0, and a font set in pixels reports -1 points, so both fall through
// to the next source.
double boxSide(const QTextDocument* document, const QTextFormat& format)
{
    if (const double stated = format.doubleProperty(CheckBoxProperties::size); stated > 0)
        return stated;
    const QTextCharFormat chars = format.toCharFormat();
    if (chars.fontPointSize() > 0)
        return chars.fontPointSize();
    if (document && document->defaultFont().pointSizeF() > 0)
        return document->defaultFont().pointSizeF();
    return fallbackSize;
}

} // namespace

QTextCharFormat checkBoxFormat(const QTextCharFormat& run, const CheckBoxForm& box)
{
    QTextCharFormat format = run;
    format.setObjectType(TextObjects::checkBox);
    format.setProperty(CheckBoxProperties::checked, box.checked);
    // Left unset when the field states no size, so that boxSide() goes on to the text's size.
    if (box.size)
        format.setProperty(CheckBoxProperties::size, *box.size);
    return format;
}

bool isCheckBox(const QTextFormat& format)
{
    return format.objectType() == TextObjects::checkBox;
}

QString checkBoxCharacter(const QTextFormat& format)
{
    return QString(QChar(format.boolProperty(CheckBoxProperties::checked) ? 0x2612 : 0x2610));
}

std::unique_ptr<QTextDocument> withCheckBoxCharacters(const QTextDocument& text)
{
    std::unique_ptr<QTextDocument> copy;
    for (QTextCursor at = text.find(QString(QChar::ObjectReplacementCharacter)); !at.isNull();
         at = text.find(QString(QChar::ObjectReplacementCharacter), at)) {
        // Other embedded objects, such as images, use the same character; only the object type
        // tells them apart. The cursor stands after the match, so charFormat() is that of the
        // found character.
        if (!isCheckBox(at.charFormat()))
            continue;
        // Copied at the first box only, so a text without boxes costs just the search.
        if (!copy)
            copy = cloneText(text);
        // The same place in the copy, whose length does not change.
        QTextCursor box(copy.get());
        box.setPosition(at.selectionStart());
        box.setPosition(at.selectionEnd(), QTextCursor::KeepAnchor);
        QTextCharFormat format = at.charFormat();
        const QString character = checkBoxCharacter(format);
        // Without this the ballot character would still pass isCheckBox().
        format.setObjectType(QTextFormat::NoObject);
        box.insertText(character, format);
    }
    return copy;
}

CheckBoxAttachment::CheckBoxAttachment(QObject* parent) : QObject(parent) {}

QSizeF CheckBoxAttachment::intrinsicSize(QTextDocument* document, int, const QTextFormat& format)
{
    const double side = boxSide(document, format);
    return QSizeF(side, side);
}

void CheckBoxAttachment::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int,
                                    const QTextFormat& format)
{
    const QTextCharFormat chars = format.toCharFormat();
    const QColor color =
        chars.foreground().style() != Qt::NoBrush ? chars.foreground().color() : pageTextColor();
    // The square in the middle of the room its line gives it, which may be
    // taller: a line of its text.
    const double side = std::min({boxSide(document, format), rect.width(), rect.height()});
    // A 12-point box in a rect 20 high with its top at 0 starts at 4.
    const QRectF square(rect.left(), rect.center().y() - side / 2, side, side);
    // A thin line, thicker on a large box, inside the square so that boxes
    // side by side do not touch.
    const double line = std::max(0.5, side / 16);
    // The pen straddles the path, so an inset of one full line leaves half a line clear on each
    // side. A side of 12 gives a line of 0.75.
    const QRectF box = square.adjusted(line, line, -line, -line);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(color, line, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(box);
    if (format.boolProperty(CheckBoxProperties::checked)) {
        painter->drawLine(box.topLeft(), box.bottomRight());
        painter->drawLine(box.topRight(), box.bottomLeft());
    }
    painter->restore();
}

} // namespace tarno
