#pragma once

// A check box form field of an opened file in the editor's text: an object
// character (TextObjects::checkBox) drawn as a square box, crossed when the
// box is checked, as large as the field states or else as its text's size.
// Its char format is the run's own, field spans included, so that the
// conversion back to the model gives the field with its settings.

#include "Platform/TextPropertyIds.h"
#include "TarnoEngine/FormFieldData.h"

#include <QObject>
#include <QTextCharFormat>
#include <QTextObjectInterface>

#include <memory>

namespace tarno {

namespace CheckBoxProperties {
// True on a checked box.
inline constexpr int checked = TextPropertyId::checkBoxChecked;
// The side the field states, in points (double); absent: the text's size.
inline constexpr int size = TextPropertyId::checkBoxSize;
} // namespace CheckBoxProperties

// The box over the char format of its run.
QTextCharFormat checkBoxFormat(const QTextCharFormat& run, const CheckBoxForm& box);
bool isCheckBox(const QTextFormat& format);
// The character a box stands for in plain text and in formats that have
// no form fields: a ballot box, crossed when checked.
QString checkBoxCharacter(const QTextFormat& format);
// A copy of the text with each box as its character in the box's own char
// format, for writers of formats without form fields; null when the text
// holds no box.
std::unique_ptr<QTextDocument> withCheckBoxCharacters(const QTextDocument& text);

class CheckBoxAttachment : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit CheckBoxAttachment(QObject* parent = nullptr);

    QSizeF intrinsicSize(QTextDocument* document, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int posInDocument,
                    const QTextFormat& format) override;
};

} // namespace tarno
