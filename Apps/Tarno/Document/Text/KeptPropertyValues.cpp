#include "Document/Text/KeptPropertyValues.h"

#include <QTextTable>
#include <QVariant>

namespace tarno {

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
        format.clearProperty(property);
    else
        format.setProperty(property, QVariant::fromValue(kept));
}

KeptProperties keptRowPropertiesOf(const QTextTable& table, int row)
{
    for (int column = 0; column < table.columns(); ++column) {
        const QTextTableCell cell = table.cellAt(row, column);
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
        QTextCharFormat format = cell.format();
        setKeptProperties(format, keptRowPropertiesProperty, kept);
        cell.setFormat(format);
    }
}

} // namespace tarno
