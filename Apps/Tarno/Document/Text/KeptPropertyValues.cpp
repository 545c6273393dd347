/*
 * Keeps a KeptProperties value on a text format under the property number the caller names, with a
 * hash of its contents. Rows have no format of their own in Qt, so a row's properties are copied
 * to each cell that starts in it and read from the first such cell that holds some.
 */
#include "Document/Text/KeptPropertyValues.h"

#include "Document/Text/FormatValueHash.h"

#include <QTextTable>
#include <QVariant>

#include <functional>
#include <string>

namespace tarno {
namespace {

std::size_t hashOf(const KeptProperties& kept)
{
    std::size_t hash = 0;
    for (const KeptProperty& child : kept.children()) {
        // Name and markup are both hashed by content, in order, so separately built but equal
        // values hash alike.
        hash = hash * 31 + std::hash<std::string>()(child.name);
        hash = hash * 31 + std::hash<std::string>()(child.markup);
    }
    return hash;
}

} // namespace

KeptProperties keptPropertiesOf(const QTextFormat& format, int property)
{
    const QVariant value = format.property(property);
    if (value.metaType() != QMetaType::fromType<KeptProperties>())
        return {};
    return value.value<KeptProperties>();
}

void setKeptProperties(QTextFormat& format, int property, const KeptProperties& kept)
{
    if (kept.empty())
        clearHashedProperty(format, property);
    else
        setHashedProperty(format, property, QVariant::fromValue(kept), hashOf(kept));
}

KeptProperties keptRowPropertiesOf(const QTextTable& table, int row)
{
    for (int column = 0; column < table.columns(); ++column) {
        const QTextTableCell cell = table.cellAt(row, column);
        // cellAt gives a merged cell for every position it covers. One spanning columns 0 and 1
        // counts at column 0 and is skipped at 1, and one reaching down from the row above is
        // skipped here.
        if (cell.row() != row || cell.column() != column)
            continue;
        if (KeptProperties kept = keptPropertiesOf(cell.format(), keptRowPropertiesProperty); !kept.empty())
            return kept;
    }
    return {};
}

void setKeptRowProperties(QTextTable& table, int row, const KeptProperties& kept)
{
    for (int column = 0; column < table.columns(); ++column) {
        QTextTableCell cell = table.cellAt(row, column);
        if (cell.row() != row || cell.column() != column)
            continue;
        // format() returns a copy, so the change takes effect only through setFormat. Starting
        // from the cell's own format keeps its other properties.
        QTextCharFormat format = cell.format();
        setKeptProperties(format, keptRowPropertiesProperty, kept);
        cell.setFormat(format);
    }
}

} // namespace tarno
