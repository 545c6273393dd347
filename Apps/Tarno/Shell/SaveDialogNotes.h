#pragma once

// The notes of the document's save dialog: what a chosen format loses, and
// the request to save an untitled document so that autosave can keep it.

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class QFileDialog;

namespace tarno {

// The note for a format's title as the dialog lists it; none for formats
// that keep everything.
std::optional<QString> updateDowngradeLabel(const QString& formatTitle);

// The filter of the type a save writes: the one whose patterns hold the
// extension of `typedName`, the chosen one first, else `chosen` itself.
QString writtenFilter(const QStringList& filters, const QString& chosen, const QString& typedName);

// Adds the untitled message (when `proposedName` begins with "Untitled") and
// the orange note under the type list, kept up to date as the type or the
// typed name's extension changes. `shapesLeftOut` names, by filter, what of
// this document the type leaves out (see shapesLeftOut in FormatLosses.h);
// the note names it after what the type loses in general.
void addSaveDialogNotes(QFileDialog& dialog, const QString& proposedName,
                        const QHash<QString, QString>& shapesLeftOut = {});

} // namespace tarno
