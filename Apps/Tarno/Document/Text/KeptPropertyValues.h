#pragma once

// The properties an opened DOCX gave its runs, paragraphs, tables, rows and
// cells that the editor has no form for (TarnoEngine's KeptProperties), in
// the editor's text: on the format of what they belong to, so that an edit
// changes only what it sets and the rest goes back into a DOCX save. Text
// typed into a run takes the run's along, as it takes its font; a row's go
// on every cell that starts in it, as its height does.

#include "Platform/TextPropertyIds.h"
#include "TarnoEngine/KeptProperties.h"

#include <QMetaType>
#include <QTextFormat>

Q_DECLARE_METATYPE(tarno::KeptProperties)

class QTextTable;

namespace tarno {

// On the char format of a run's characters.
inline constexpr int keptRunPropertiesProperty = TextPropertyId::keptRunProperties;
// On the block format.
inline constexpr int keptParagraphPropertiesProperty = TextPropertyId::keptParagraphProperties;
// On the table format.
inline constexpr int keptTablePropertiesProperty = TextPropertyId::keptTableProperties;
// On the cell formats, as below.
inline constexpr int keptRowPropertiesProperty = TextPropertyId::keptRowProperties;
inline constexpr int keptCellPropertiesProperty = TextPropertyId::keptCellProperties;

// None where the format holds none.
KeptProperties keptPropertiesOf(const QTextFormat& format, int property);
void setKeptProperties(QTextFormat& format, int property, const KeptProperties& kept);

// A row's, from the first of its own cells that holds them.
KeptProperties keptRowPropertiesOf(const QTextTable& table, int row);
void setKeptRowProperties(QTextTable& table, int row, const KeptProperties& kept);

} // namespace tarno
