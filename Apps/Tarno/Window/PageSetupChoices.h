#pragma once

// The page geometry as the inspector offers it: three paper sizes, three
// margin presets and two orientations, read from and written to the page of
// the section at a text position: the document's page fields in the first
// section (and for position -1), else the section break that starts the
// section, in one edit of the text. Every write keeps a text area on the
// page: a change that would leave less than the minimum text width or
// height, or a margin that is negative or not a number, is refused and
// changes nothing.

#include "TarnoEngine/RichDocument.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tarno {

struct TarnoDocument;

namespace PageSetupChoices {

QStringList paperSizeNames();    // "Letter", "A4", "Legal"
QStringList marginPresetNames(); // "Normal", "Narrow", "Wide", "Custom"

enum class Margin
{
    top,
    bottom,
    left,
    right
};

// The page of the section at `position`.
PageSetup pageAt(const TarnoDocument& document, int position = -1);
// Whether the position lies after the first section break.
bool inLaterSection(const TarnoDocument& document, int position);

// The paper size of the page in either orientation; "Letter" for any size
// not in the list.
QString pageSizeName(const TarnoDocument& document, int position = -1);
// The preset all four margins match; else "Custom".
QString marginPresetName(const TarnoDocument& document, int position = -1);

// Each returns whether the page changed. In a later section the edit of the
// text counts as any edit; a change of the first section's page, the
// document's own fields, leaves the change count to the caller, which
// records it in the text's history.
bool applyPageSize(TarnoDocument& document, const QString& name, bool landscape, int position = -1);
bool applyMarginPreset(TarnoDocument& document, const QString& name, int position = -1);
bool applyOrientation(TarnoDocument& document, bool landscape, int position = -1);
bool setMargin(TarnoDocument& document, Margin margin, double points, int position = -1);

// The later section at `position`, as its break carries it or as it goes
// on from the sections before; none in the first section, whose page
// numbering is the document's own.
std::optional<DocumentSection> laterSectionAt(const TarnoDocument& document, int position);
// The format a later section's page numbers show in, and the number its
// first page takes: each returns whether the section changed, and changes
// nothing in the first section.
bool setSectionPageNumberFormat(TarnoDocument& document, PageNumbering::Format format, int position);
bool setSectionPageNumberStart(TarnoDocument& document, int start, int position);

} // namespace PageSetupChoices
} // namespace tarno
