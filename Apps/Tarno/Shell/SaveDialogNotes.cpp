#include "Shell/SaveDialogNotes.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

namespace tarno {

std::optional<QString> updateDowngradeLabel(const QString& formatTitle)
{
    const QString title = formatTitle.toLower();
    const auto has = [&](const char* text) { return title.contains(QLatin1String(text)); };
    if (has("plain") || has(".txt"))
        return QStringLiteral(
            "Warning: Plain text will lose all formatting, images, tables, headers, footers, and comments.");
    if (has("markdown") || has(".md"))
        return QStringLiteral(
            "Note: Markdown preserves headings, bold, italic, lists, code blocks, links, and "
            "tables. Images, colours, headers/footers, and comments will be lost.");
    if (has("rtf") || has("rich text"))
        return QStringLiteral("Warning: RTF may lose formulas and tables inside tables.");
    if (has("97-2004") || has(".doc)"))
        return QStringLiteral("Note: Word 97-2004 format has limited support for modern features.");
    return std::nullopt;
}

void addSaveDialogNotes(QFileDialog& dialog, const QString& proposedName)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid)
        return;
    if (proposedName.startsWith(QLatin1String("Untitled"))) {
        auto* message =
            new QLabel(QStringLiteral("Save your document to enable autosave. Once saved, Tarno will "
                                      "keep it up to date automatically."),
                       &dialog);
        message->setObjectName(QStringLiteral("untitledMessage"));
        message->setWordWrap(true);
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
    auto* note = new QLabel(&dialog);
    note->setObjectName(QStringLiteral("downgradeNote"));
    note->setWordWrap(true);
    QFont font = note->font();
    font.setPointSize(11);
    note->setFont(font);
    note->setStyleSheet(QStringLiteral("color: #FF9500;"));
    note->hide();
    grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
    const auto update = [note](const QString& filter) {
        if (const std::optional<QString> text = updateDowngradeLabel(filter)) {
            note->setText(*text);
            note->show();
        } else {
            note->hide();
        }
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, note, update);
    update(dialog.selectedNameFilter());
}

} // namespace tarno
