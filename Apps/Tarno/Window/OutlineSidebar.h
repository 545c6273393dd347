#pragma once

#include "Window/DocumentLists.h"

#include <QWidget>

#include <vector>

class QAbstractButton;
class QLabel;
class QListWidget;

namespace tarno {

// The outline panel: "DOCUMENT OUTLINE" with refresh and close buttons, then
// one row per heading, indented by level, or the empty text. A click on a
// row asks to go to the heading.
class OutlineSidebar : public QWidget
{
    Q_OBJECT
public:
    explicit OutlineSidebar(QWidget* parent = nullptr);

    void setEntries(std::vector<OutlineEntry> entries);
    const std::vector<OutlineEntry>& entries() const { return m_entries; }

    QListWidget& list() const { return *m_list; }
    QLabel& emptyText() const { return *m_empty; }
    QAbstractButton& refreshButton() const { return *m_refresh; }
    QAbstractButton& closeButton() const { return *m_close; }

signals:
    void refreshRequested();
    void closeRequested();
    void entryActivated(int charLocation);

private:
    std::vector<OutlineEntry> m_entries;
    QListWidget* m_list;
    QLabel* m_empty;
    QAbstractButton* m_refresh;
    QAbstractButton* m_close;
};

} // namespace tarno
