#pragma once

#include <QWidget>

class QAbstractButton;
class QVBoxLayout;

namespace tarno {

// The inspector's side column, 250 points wide: an "INSPECTOR" header with a
// Hide Inspector button, and a vertically scrolling column of the caller's
// sections. The button only asks to hide (showInspectorEdited(false));
// showing and hiding the panel is left to its owner.
class InspectorPanel : public QWidget
{
    Q_OBJECT
public:
    explicit InspectorPanel(QWidget* parent = nullptr);

    QVBoxLayout* contentLayout() const { return m_contentLayout; }
    void addContent(QWidget* widget);

    QAbstractButton* hideButton() const { return m_hideButton; }

signals:
    void showInspectorEdited(bool show);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QAbstractButton* m_hideButton;
    QVBoxLayout* m_contentLayout;
};

} // namespace tarno
