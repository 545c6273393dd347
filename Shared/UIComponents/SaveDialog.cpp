/*
 * A Qt file dialog that swaps the typed name for the one the callback returns before the base
 * class accepts it, so its checks run on the final name.
 */
#include "UIComponents/SaveDialog.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QLineEdit>

namespace tarno {

SaveDialog::SaveDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& name)
    : QFileDialog(parent, caption)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setDirectory(folder);
    selectFile(name);
}

void SaveDialog::accept()
{
    // This and "listView" are the object names inside Qt's own dialog, which is why the
    // constructor turns the native one off.
    auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QStringList chosen = selectedFiles();
    if (m_writtenName && field && chosen.size() == 1 && !QFileInfo(chosen.front()).isDir()) {
        const QString written = m_writtenName(chosen.front(), selectedNameFilter());
        if (written != chosen.front()) {
            // A file picked in the list would still be taken over the name
            // typed.
            if (auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView")))
                list->clearSelection();
            const QFileInfo writtenFile(written);
            const QString typed = field->text();
            // In the same folder the typed directory part stays: "sub/a" written as "a.x" becomes
            // "sub/a.x". With no slash, lastIndexOf() gives -1 and the prefix is empty.
            field->setText(writtenFile.absolutePath() == QFileInfo(chosen.front()).absolutePath()
                               ? typed.left(typed.lastIndexOf(QLatin1Char('/')) + 1) + writtenFile.fileName()
                               : writtenFile.absoluteFilePath());
        }
    }
    QFileDialog::accept();
}

} // namespace tarno
