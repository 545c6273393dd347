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
    for (const FieldSpan& field : fields)
        items << QString::fromStdString(field.id) + partSeparator + QString::fromStdString(field.instruction);
    return items.join(itemSeparator);
}

std::vector<FieldSpan> fieldSpansFrom(const QString& value)
{
    std::vector<FieldSpan> fields;
    for (const QString& item : value.split(itemSeparator, Qt::SkipEmptyParts)) {
        const qsizetype split = item.indexOf(partSeparator);
        if (split <= 0)
            continue;
        fields.push_back({item.left(split).toStdString(), item.mid(split + 1).toStdString()});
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
