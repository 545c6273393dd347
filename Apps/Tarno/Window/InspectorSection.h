#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;
class QPropertyAnimation;
class QVBoxLayout;

namespace tarno {

class InspectorText;
class SymbolLabel;

// One collapsible section of the inspector: a header row (chevron and the
// title in capitals) whose whole width toggles it, the body beneath while
// expanded, and a hairline along its bottom. The body is built by `build`
// the first time the section is expanded, so a section never opened costs
// nothing. The expansion belongs to the owner: a click only reports the
// wanted state through expandedEdited.
class InspectorSection : public QWidget
{
    Q_OBJECT
public:
    using Builder = std::function<QWidget*()>;

    InspectorSection(const QString& title, Builder build, QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // Null until the first expansion.
    QWidget* body() const { return m_body; }
    QAbstractButton* header() const { return m_header; }
    QString chevronSymbol() const;
    QString shownTitle() const;

signals:
    void expandedEdited(bool expanded);
    // The body was just built.
    void bodyBuilt(QWidget* body);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Builder m_build;
    bool m_expanded = false;
    QAbstractButton* m_header;
    SymbolLabel* m_chevron;
    InspectorText* m_title;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_column;
    QPropertyAnimation* m_animation = nullptr;
};

} // namespace tarno
