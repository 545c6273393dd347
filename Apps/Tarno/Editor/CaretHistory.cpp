#include "Editor/CaretHistory.h"

#include <QTextCursor>
#include <QTextDocument>

namespace tarno {

CaretHistory::CaretHistory(QTextDocument* text, QObject* parent) : QObject(parent), m_text(text)
{
    // A new step ends the redo history: the states past it are gone, and
    // the numbers they had belong to the new step from now on.
    connect(text, &QTextDocument::undoCommandAdded, this,
            [this] { m_byState.erase(m_byState.upper_bound(state()), m_byState.end()); });
}

int CaretHistory::state() const
{
    return m_text->availableUndoSteps();
}

void CaretHistory::note(const QTextCursor& caret)
{
    if (!m_paused && caret.document() == m_text)
        m_byState[state()] = {caret.anchor(), caret.position()};
}

std::optional<CaretHistory::Caret> CaretHistory::caretWithin(int from, int to) const
{
    const auto found = m_byState.find(state());
    if (found == m_byState.end())
        return std::nullopt;
    const Caret& caret = found->second;
    const auto inside = [&](int position) { return position >= from && position <= to; };
    if (!inside(caret.anchor) || !inside(caret.position))
        return std::nullopt;
    return caret;
}

} // namespace tarno
