#pragma once

#include <QAbstractButton>

namespace tarno {

// The suite's 28 x 24 icon button: a symbol at 13 points on a rounded
// background that shows the accent tint while active and a faint gray while
// the pointer is over it (active wins). The tooltip is its label. Clicking
// emits clicked(). Never takes keyboard focus.
class TbHoverButton : public QAbstractButton
{
    Q_OBJECT
public:
    TbHoverButton(const QString& icon, const QString& label, bool isActive = false,
                  QWidget* parent = nullptr);

    QString icon() const { return m_icon; }
    QString label() const { return m_label; }
    bool isActive() const { return m_active; }
    void setActive(bool active);
    bool isHovering() const { return m_hovering; }

    // What is drawn now, for the current palette and state.
    QColor backgroundColor() const;
    QColor foregroundColor() const;

    QSize sizeHint() const override { return {28, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_icon;
    QString m_label;
    bool m_active;
    bool m_hovering = false;
};

} // namespace tarno
