#pragma once

// The properties an opened DOCX gave its runs, paragraphs, tables, rows and
// cells that the editor has no form for (TarnoEngine's KeptProperties), in
// the editor's text: on the format of what they belong to, so that an edit
// changes only what it sets and the rest goes back into a DOCX save. Text
// typed into a run takes the run's along, as it takes its font; a row's go
// on every cell that starts in it, as its height does.

#include "TarnoEngine/KeptProperties.h"

#include <QMetaType>
#include <QTextFormat>

Q_DECLARE_METATYPE(tarno::KeptProperties)

class QTextTable;

namespace tarno {

inline constexpr int keptRunPropertiesProperty = QTextFormat::UserProperty + 120;       // char format
inline constexpr int keptParagraphPropertiesProperty = QTextFormat::UserProperty + 121; // block format
inline constexpr int keptTablePropertiesProperty = QTextFormat::UserProperty + 122;     // table format
inline constexpr int keptRowPropertiesProperty = QTextFormat::UserProperty + 123;       // cell format
inline constexpr int keptCellPropertiesProperty = QTextFormat::UserProperty + 124;      // cell format

// None where the format holds none.
KeptProperties keptPropertiesOf(const QTextFormat& format, int property);
void setKeptProperties(QTextFormat& format, int property, const KeptProperties& kept);

// A row's, from the first of its own cells that holds them.
KeptProperties keptRowPropertiesOf(const QTextTable& table, int row);
void setKeptRowProperties(QTextTable& table, int row, const KeptProperties& kept);

} // namespace tarno
