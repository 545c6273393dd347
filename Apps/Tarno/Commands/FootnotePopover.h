#pragma once

// The note editor of a footnote: a small popup anchored at the marker, with
// the note's plain text. Whatever closes it (Done, Return, a click
// elsewhere, opening another note) stores the text on the note it was
// opened for, found by the marker's stable id, as one undo step.

#include "Commands/CommandTarget.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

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

    // Closes (and so commits) any open note first. `anchor` is in `view`'s
    // coordinates; the popup opens below it. The placeholder shows as an
    // empty editor; any other text opens selected.
    void show(const QString& uid, int number, const QString& currentText, const QRectF& anchor, QWidget* view,
              const CommandTarget& source);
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

    QPointer<FootnotePopover> m_popup;
    QString m_uid;
    CommandTarget m_source;
    bool m_closing = false;
};

} // namespace tarno
