#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace tarno {

class SymbolLabel;

// A collapsible inspector section: a header row (chevron, upper-case title)
// whose whole width toggles the section, and the caller's content beneath it
// while expanded. The expansion belongs to the owner: the section shows what
// it is set to, and a click on the header flips it and reports the new value.
class InspectorAccordion : public QWidget
{
    Q_OBJECT
public:
    InspectorAccordion(const QString& title, bool isExpanded, QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    // Where the caller puts the section's content (spacing 8, leading-aligned).
    QVBoxLayout* contentLayout() const { return m_contentLayout; }
    void addContent(QWidget* widget);

    QWidget* content() const { return m_content; }
    QAbstractButton* header() const { return m_header; }
    QString chevronSymbol() const;

signals:
    void expandedEdited(bool expanded);

private:
    void syncExpansion();

    bool m_expanded;
    QAbstractButton* m_header;
    SymbolLabel* m_chevron;
    QLabel* m_title;
    QWidget* m_content;
    QVBoxLayout* m_contentLayout;
};

} // namespace tarno
