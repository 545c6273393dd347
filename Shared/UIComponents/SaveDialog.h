#pragma once

#include <QFileDialog>

#include <functional>

namespace tarno {

// The dialog that names the file a save or an export writes. The file
// written need not bear the name typed: a save adds its type's extension, or
// puts it in place of another. Before the dialog closes, the name that will
// be written takes the place of the one typed, so the dialog's own question
// about replacing a file asks about the file that would really be replaced,
// and that name is the one handed on. Answered No, the dialog stays open
// showing that name, for the user to choose another.
class SaveDialog : public QFileDialog
{
    Q_OBJECT
public:
    // The file written for a path chosen under a name filter.
    using WrittenName = std::function<QString(const QString& chosen, const QString& nameFilter)>;

    // Tarno's own dialog, not the desktop's, gone once closed, opening in
    // `folder` with `name` proposed.
    SaveDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& name);

    // Without one, the file written is the one chosen, with the default
    // suffix added to a name without an extension.
    void setWrittenName(WrittenName writtenName) { m_writtenName = std::move(writtenName); }

    void accept() override;

private:
    WrittenName m_writtenName;
};

} // namespace tarno
