/*
 * Repairs font sizes stored in text formats, clamping usable ones and dropping the rest. The
 * format overload does the repair and reports a change. The document overload first tries it on
 * copies of the distinct formats, then collects the ranges that need a new format, and finally
 * applies them in one edit block, so that a single undo reverts them.
 */
#include "Document/Text/BoundedFontSizes.h"

#include "TarnoEngine/FontSizeBounds.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarno {

namespace {

// Only characters and paragraph marks are drawn in a font.
bool holdsSizeOutOfBounds(const QTextFormat& format)
{
    if (!format.isCharFormat())
        return false;
    // The check works on a copy because boundFontSizes() alters its argument.
    QTextFormat copy = format;
    return boundFontSizes(copy);
}

} // namespace

bool boundFontSizes(QTextFormat& format)
{
    bool changed = false;
    if (format.hasProperty(QTextFormat::FontPointSize)) {
        const QVariant value = format.property(QTextFormat::FontPointSize);
        // A value of another type becomes 0, which the next test removes.
        const double points = value.metaType().id() == QMetaType::Double ? value.toDouble() : 0;
        // Written as a negation so that NaN is caught too; `points <= 0` would be false for it.
        if (!(points > 0) || !std::isfinite(points)) {
            format.clearProperty(QTextFormat::FontPointSize);
            changed = true;
        } else if (const double bounded = boundedFontSize(points); bounded != points) {
            format.setProperty(QTextFormat::FontPointSize, bounded);
            changed = true;
        }
    }
    if (format.hasProperty(QTextFormat::FontPixelSize)) {
        const QVariant value = format.property(QTextFormat::FontPixelSize);
        const int pixels = value.metaType().id() == QMetaType::Int ? value.toInt() : 0;
        if (pixels <= 0) {
            format.clearProperty(QTextFormat::FontPixelSize);
            // The bound is cut to a whole number, so the property stays an int and passes the type
            // test next time.
            changed = true;
        } else if (const int bounded = int(boundedFontSize(pixels)); bounded != pixels) {
            format.setProperty(QTextFormat::FontPixelSize, bounded);
            changed = true;
        }
    }
    return changed;
}

void boundFontSizes(QTextDocument& text)
{
    const QList<QTextFormat> formats = text.allFormats();
    if (std::none_of(formats.cbegin(), formats.cend(), holdsSizeOutOfBounds))
        return;
    // Noted first and set afterwards: setting a format may merge or split
    // the fragments being walked, though it moves no position.
    struct Edit
    {
        int position = 0;
        int length = 0; // 0: the paragraph mark of the block at `position`
        QTextCharFormat format;
    };
    std::vector<Edit> edits;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        QTextCharFormat mark = block.charFormat();
        if (boundFontSizes(mark))
            edits.push_back({block.position(), 0, mark});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextCharFormat format = it.fragment().charFormat();
            if (boundFontSizes(format))
                edits.push_back({it.fragment().position(), it.fragment().length(), format});
        }
    }
    QTextCursor cursor(&text);
    cursor.beginEditBlock();
    for (const Edit& edit : edits) {
        cursor.setPosition(edit.position);
        // Length 0 can stand for a mark because a fragment holds at least one character.
        if (edit.length == 0) {
            cursor.setBlockCharFormat(edit.format);
            continue;
        }
        // Position 10 with length 5 selects 10 to 15. The format set is the fragment's whole
        // format with only its sizes altered, so nothing else is lost.
        cursor.setPosition(edit.position + edit.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(edit.format);
    }
    cursor.endEditBlock();
}

} // namespace tarno
