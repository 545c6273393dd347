#include "Document/Text/FieldSpans.h"

#include <QStringList>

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

} // namespace tarno
