/*
 * Picks a dialog's starting folder by trying the candidates in turn and checking that each, except
 * the final home folder, is an existing directory.
 */
#include "Document/DialogFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarno {

QString dialogFolder(const QString& documentPath)
{
    if (!documentPath.isEmpty()) {
        const QFileInfo folder(QFileInfo(documentPath).absolutePath());
        if (folder.isDir())
            return folder.absoluteFilePath();
    }
    // Qt returns an empty string when it cannot determine this location.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

} // namespace tarno
