#pragma once

// The notes of the document's save dialog: what a chosen format loses, and
// the request to save an untitled document so that autosave can keep it.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QFileDialog;

namespace tarno {

// The note for a format's title as the dialog lists it; none for formats
// that keep everything.
std::optional<QString> updateDowngradeLabel(const QString& formatTitle);

// The filter of the type a save writes: the one whose patterns hold the
// extension of `typedName`, the chosen one first, else `chosen` itself.
QString writtenFilter(const QStringList& filters, const QString& chosen, const QString& typedName);

// What the document being saved loses in the type of a filter, beyond what
// the type's own note says; empty when nothing.
using NamedLosses = std::function<QString(const QString& filter)>;

// Adds the untitled message (when `proposedName` begins with "Untitled") and
// the orange note under the type list, the type's note followed by what
// `namedLosses` names, kept up to date as the type or the typed name's
// extension changes.
void addSaveDialogNotes(QFileDialog& dialog, const QString& proposedName, NamedLosses namedLosses = {});

} // namespace tarno
