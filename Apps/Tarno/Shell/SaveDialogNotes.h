#pragma once

// The notes of the document's save dialog: what a chosen format loses, and
// the request to save an untitled document so that autosave can keep it.

#include <QString>

#include <optional>

class QFileDialog;

namespace tarno {

// The note for a format's title as the dialog lists it; none for formats
// that keep everything.
std::optional<QString> updateDowngradeLabel(const QString& formatTitle);

// Adds the untitled message (when `proposedName` begins with "Untitled") and
// the orange note under the type list, kept up to date as the type changes.
void addSaveDialogNotes(QFileDialog& dialog, const QString& proposedName);

} // namespace tarno
