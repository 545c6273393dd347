#pragma once

#include <QAbstractButton>

namespace tarno {

// The suite's text button: its title at 11 points, medium, at least 24 x 24
// and as wide as the title, on a faint gray while hovered. It has no active
// look. The tooltip is its label. Never takes keyboard focus.
class TbTextButton : public QAbstractButton
{
    Q_OBJECT
public:
    TbTextButton(const QString& text, const QString& label, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    bool isHovering() const { return m_hovering; }
    QColor backgroundColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_label;
    bool m_hovering = false;
};

} // namespace tarno
