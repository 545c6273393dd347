#pragma once

// The note editor of a footnote: a small popup anchored at the marker, with
// the note's plain text. Whatever closes it (Done, Return, a click
// elsewhere, opening another note, turning to another program, closing or
// moving its window) stores the text on the note it was opened for, found
// by the marker's stable id, as one undo step (the insertion's own, for a
// note just inserted).

#include "Commands/CommandTarget.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTextDocument>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace tarno {

class FootnotePopover;

class FootnotePopoverController : public QObject
{
    Q_OBJECT
public:
    static FootnotePopoverController& shared();

    // Closes (and so commits) any open note first; the title names the note
    // by `label`, what its marker shows. `anchor` is in `view`'s
    // coordinates; the popup opens below it. The placeholder shows as an
    // empty editor; any other text opens selected. The text of a note just
    // inserted (`inserted`) is stored in the undo step that inserted it,
    // when the text was not edited in between: one Undo takes the whole
    // footnote away.
    void show(const QString& uid, const QString& label, const QString& currentText, const QRectF& anchor,
              QWidget* view, const CommandTarget& source, bool inserted = false);
    // Stores the editor's text (the placeholder when empty) on the note; a
    // note whose marker is gone, or whose text already reads so, gets
    // nothing.
    void commitText();
    void close();

    // The open popup, its editor and its Done button; null when closed.
    QWidget* popup() const;
    QPlainTextEdit* editor() const;
    QPushButton* doneButton() const;
    QString title() const;

private:
    FootnotePopoverController() = default;
    void donePressed();
    void popupHidden();

    // The text's undo history right after the note's marker was inserted.
    struct Insertion
    {
        QPointer<QTextDocument> text;
        int undoSteps = 0;
        int revision = 0;
    };

    QPointer<FootnotePopover> m_popup;
    QString m_uid;
    std::optional<Insertion> m_insertion;
    CommandTarget m_source;
    bool m_closing = false;
};

} // namespace tarno
