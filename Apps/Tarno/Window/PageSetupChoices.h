#pragma once

// The page geometry as the inspector offers it: three paper sizes, three
// margin presets and two orientations, read from and written to the
// document's page fields. Every write keeps a text area on the page: a
// change that would leave less than the minimum text width or height, or a
// margin that is negative or not a number, is refused and changes nothing.

#include <QString>
#include <QStringList>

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

// The paper size of the page in either orientation; "Letter" for any size
// not in the list.
QString pageSizeName(const TarnoDocument& document);
// The preset all four margins match; else "Custom".
QString marginPresetName(const TarnoDocument& document);

// Each returns whether the page changed, and raises the document's change
// count by one when it did.
bool applyPageSize(TarnoDocument& document, const QString& name, bool landscape);
bool applyMarginPreset(TarnoDocument& document, const QString& name);
bool applyOrientation(TarnoDocument& document, bool landscape);
bool setMargin(TarnoDocument& document, Margin margin, double points);

} // namespace PageSetupChoices
} // namespace tarno
