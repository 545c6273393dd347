/*
 * Packs a run's fields, or its bookmark names, into one string that a character format can hold,
 * and unpacks them again. Writers and readers share the same separators, so each pair has to
 * change together. showFileName walks a document's fragments, unpacks the fields each one carries
 * and rewrites the characters that show a file name, giving the new characters the old format so
 * that the packed fields stay on them.
 */
#include "Document/Text/FieldSpans.h"

#include "Document/Text/TextAttributes.h"
#include "TarnoEngine/FileNameFields.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>

namespace tarno {

namespace {

constexpr QChar itemSeparator(0x1E);
constexpr QChar partSeparator(0x1F);

} // namespace

QString fieldSpansValue(const std::vector<FieldSpan>& fields)
{
    QStringList items;
    for (const FieldSpan& field : fields) {
        QString item =
            QString::fromStdString(field.id) + partSeparator + QString::fromStdString(field.instruction);
        // Written only when there is form data, so an item has two or three parts; the reader
        // turns a missing third into an empty string.
        if (!field.formData.empty())
            item += partSeparator + QString::fromStdString(field.formData);
        items << item;
    }
    return items.join(itemSeparator);
}

std::vector<FieldSpan> fieldSpansFrom(const QString& value)
{
    std::vector<FieldSpan> fields;
    for (const QString& item : value.split(itemSeparator, Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(partSeparator);
        // An item with no instruction part or an empty id is dropped; an empty instruction is
        // kept.
        if (parts.size() < 2 || parts.front().isEmpty())
            continue;
        fields.push_back({parts[0].toStdString(), parts[1].toStdString(),
                          parts.size() > 2 ? parts[2].toStdString() : std::string()});
    }
    return fields;
}

QString bookmarkNamesValue(const std::vector<std::string>& names)
{
    QStringList items;
    for (const std::string& name : names)
        items << QString::fromStdString(name);
    return items.join(itemSeparator);
}

std::vector<std::string> bookmarkNamesFrom(const QString& value)
{
    std::vector<std::string> names;
    for (const QString& item : value.split(itemSeparator, Qt::SkipEmptyParts))
        names.push_back(item.toStdString());
    return names;
}

bool showFileName(QTextDocument& text, const QString& path)
{
    // Each stretch of characters one FILENAME field shows, found first and
    // replaced from the last, so that the earlier positions hold.
    struct Shown
    {
        int from = 0;
        int to = 0;
        QString value;
    };
    std::vector<Shown> stretches;
    std::optional<FieldSpan> open;
    const std::string filePath = path.toStdString();
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const std::vector<FieldSpan> fields =
                fieldSpansFrom(stringValue(fragment.charFormat(), TextKeys::fieldSpans).value_or(QString()));
            const FieldSpan* field = nullptr;
            std::optional<std::string> value;
            // Tried from the end of the list, and the first field to yield a name wins. `field`
            // points into `fields`, which ends with this fragment, so `open` below takes a copy.
            for (auto candidate = fields.rbegin(); candidate != fields.rend() && !value; ++candidate) {
                value = fileNameFieldText(candidate->instruction, filePath);
                field = &*candidate;
            }
            if (!value) {
                open.reset();
                continue;
            }
            const int end = fragment.position() + fragment.length();
            // A field whose characters differ in format comes as several fragments. Equal fields
            // that touch are joined: 10 to 14 and 14 to 18 become one stretch, 10 to 18, replaced
            // once.
            if (open && *open == *field && stretches.back().to == fragment.position()) {
                stretches.back().to = end;
                continue;
            }
            open = *field;
            stretches.push_back({fragment.position(), end, QString::fromStdString(*value)});
        }
        // No stretch crosses a paragraph's end, so a replacement can't merge two blocks.
        open.reset();
    }
    bool changed = false;
    for (auto shown = stretches.rbegin(); shown != stretches.rend(); ++shown) {
        QTextCursor cursor(&text);
        cursor.setPosition(shown->from);
        cursor.setPosition(shown->to, QTextCursor::KeepAnchor);
        // A field left without characters would be a field no more.
        if (shown->value.isEmpty() || cursor.selectedText() == shown->value)
            continue;
        // A cursor's charFormat is that of the character before it, so from + 1 reads the first
        // character's.
        QTextCursor first(&text);
        first.setPosition(shown->from + 1);
        cursor.insertText(shown->value, first.charFormat());
        changed = true;
    }
    return changed;
}

} // namespace tarno
