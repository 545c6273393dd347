#pragma once

// The text fields of the application's windows and popovers. Every paste
// into them (the paste keys, the context menu, the middle button's X
// selection, the Edit menu; for the multi-line field also a drop) takes one
// road: the clipboard's plain text alone, read with no trust in what the
// clipboard holds. An empty clipboard, one whose owner has quit, or one
// holding only a picture or another program's private type pastes nothing
// and changes nothing. A paste that would take a field past its length
// limit is refused whole with the desktop's bell, rather than cut where the
// user would not see it.

#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>

class QMimeData;

namespace tarno {

// The most characters a paste may leave in a multi-line field, as many as a
// line edit holds at most: some 5,000 words of a note or a comment. Far
// past it the field's layout, and the page that draws the note, no longer
// keep up with the keys (10 MB took seconds a key).
inline constexpr qsizetype fieldMaximumLength = 32767;

// A one-line field. A paste takes the first line of the clipboard's text
// that holds anything but white space: the field can show no other, and a
// line copied with its line break, or after a blank one, pastes as that
// line. Its limit is the line edit's maxLength().
class LineField : public QLineEdit
{
    Q_OBJECT
public:
    explicit LineField(QWidget* parent = nullptr);

public slots:
    // The Edit menu's plain paste; the same as any other paste here.
    void pasteAsPlainText() { pasteFrom(QClipboard::Clipboard); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void pasteFrom(QClipboard::Mode mode);
};

// A multi-line plain text field. A paste takes the clipboard's text as it
// is, its line breaks included.
class PlainTextField : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit PlainTextField(QWidget* parent = nullptr);

public slots:
    // The Edit menu's plain paste; the same as any other paste here.
    void pasteAsPlainText();

protected:
    // Every paste and drop of the field comes through these two.
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace tarno
