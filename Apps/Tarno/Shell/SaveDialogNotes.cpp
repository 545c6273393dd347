/*
 * Puts format warnings into a save dialog. The chosen filter and the typed name together settle
 * which filter the file is written with; that filter's title is matched against known words for a
 * general note, and the caller's own text for this document is joined to it. The result is worked
 * out once at the start and again on each change of filter or name.
 */
#include "Shell/SaveDialogNotes.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace tarno {

// The first match wins, so the order of the tests counts. Matching is on the lower-cased title,
// and a title that meets no test gives nullopt, which hides the note.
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
        return QStringLiteral("Warning: RTF may lose formulas.");
    // The closing bracket keeps the newer format out: "(*.doc)" contains ".doc)", while "(*.docx)"
    // does not.
    if (has("97-2004") || has(".doc)"))
        return QStringLiteral("Note: Word 97-2004 format has limited support for modern features.");
    return std::nullopt;
}

QString writtenFilter(const QStringList& filters, const QString& chosen, const QString& typedName)
{
    // Just the part after the last dot counts: "Plan.v2.MD" gives "md". A name such as "Plan.v2"
    // gives "v2", which no filter may hold, and then the chosen filter stands.
    const QString suffix = QFileInfo(typedName).suffix().toLower();
    if (suffix.isEmpty())
        return chosen;
    const QString pattern = QStringLiteral("*.") + suffix;
    const auto holds = [&pattern](const QString& filter) {
        // The last pair of brackets holds the patterns, so a title may have brackets of its own.
        // Whole patterns are compared, so "*.doc" does not match "*.docx".
        const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
        const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
        return open >= 0 && close > open &&
               filter.mid(open + 1, close - open - 1)
                   .split(QLatin1Char(' '), Qt::SkipEmptyParts)
                   .contains(pattern);
    };
    if (holds(chosen))
        return chosen;
    for (const QString& filter : filters) {
        if (holds(filter))
            return filter;
    }
    return chosen;
}

void addSaveDialogNotes(QFileDialog& dialog, const QString& proposedName, NamedLosses namedLosses)
{
    // Without a grid layout there is nowhere to put the notes, and the dialog is left as it was.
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
    // rowCount() is read afresh here, so the note lands below the untitled message when there is
    // one.
    grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
    auto* nameField = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // The note speaks of the type the file is written as: a name typed with
    // another type's extension is saved as that type.
    const auto update = [note, nameField, &dialog, namedLosses](const QString& chosen) {
        const QString filter =
            writtenFilter(dialog.nameFilters(), chosen, nameField ? nameField->text() : QString());
        std::optional<QString> text = updateDowngradeLabel(filter);
        // What this document holds that the type drops goes by name: the
        // type's own note cannot know what a file brought.
        if (const QString named = namedLosses ? namedLosses(filter) : QString(); !named.isEmpty())
            text = text ? *text + QLatin1Char(' ') + named : QStringLiteral("Note: ") + named;
        note->setText(text.value_or(QString()));
        note->setVisible(text.has_value());
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, note, update);
    if (nameField)
        QObject::connect(nameField, &QLineEdit::textChanged, note,
                         [update, &dialog] { update(dialog.selectedNameFilter()); });
    // No signal has come yet for the filter the dialog opens with.
    update(dialog.selectedNameFilter());
}

} // namespace tarno
