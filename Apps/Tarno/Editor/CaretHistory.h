#pragma once

#include <QObject>

#include <map>
#include <optional>

class QTextCursor;
class QTextDocument;

namespace tarno {

// Where the caret was at each state of a text's undo history. An undo or
// redo puts the caret back where the user had it at the state the step
// returns to, when that lies in the text the step changed; Qt's own editing
// control leaves it where the step's last command happened to end, which
// for a table's columns is the table's last cell.
class CaretHistory : public QObject
{
    Q_OBJECT
public:
    // The text must outlive the history.
    CaretHistory(QTextDocument* text, QObject* parent);

    // The caret moved, or the text changed around it. Ignored while paused.
    void note(const QTextCursor& caret);
    // While an undo or redo runs the caret moves with the text it changes:
    // those moves say nothing of where the user had it.
    void setPaused(bool paused) { m_paused = paused; }

    struct Caret
    {
        int anchor = 0;
        int position = 0;
    };
    // The caret as it last was at the text's current state, when both its
    // ends lie within [from, to].
    std::optional<Caret> caretWithin(int from, int to) const;

private:
    int state() const;

    QTextDocument* m_text;
    std::map<int, Caret> m_byState;
    bool m_paused = false;
};

} // namespace tarno
