#pragma once

#include "Window/DocumentLists.h"

#include <QWidget>

#include <vector>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tarno {

// The comments panel: "Comments" with the count badge and a close button,
// then one card per comment (the excerpt in quotes, the text, "Go to" and
// "Delete") or the empty state. Cards are built as they scroll into reach.
class CommentsSidebar : public QWidget
{
    Q_OBJECT
public:
    // Cards built at once; the rest follow as the list scrolls.
    static constexpr int cardBatch = 40;

    explicit CommentsSidebar(QWidget* parent = nullptr);

    void setEntries(std::vector<CommentEntry> entries);
    const std::vector<CommentEntry>& entries() const { return m_entries; }

    QLabel& badge() const { return *m_badge; }
    QWidget& emptyState() const { return *m_empty; }
    QAbstractButton& closeButton() const { return *m_close; }
    // The cards built so far, in list order.
    QList<QWidget*> cards() const;

signals:
    void closeRequested();
    void goToRequested(const CommentEntry& entry);
    void deleteRequested(const CommentEntry& entry);

private:
    void buildMoreCards();
    QWidget* makeCard(const CommentEntry& entry);

    std::vector<CommentEntry> m_entries;
    int m_built = 0;
    QLabel* m_badge;
    QAbstractButton* m_close;
    QWidget* m_empty;
    QScrollArea* m_scroll;
    QWidget* m_listWidget = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
};

} // namespace tarno
