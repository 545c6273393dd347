#pragma once

#include <QAbstractButton>

namespace tarno {

// The format bar's 30 x 30 icon button: a symbol at 14 points on a rounded
// background that is the accent colour at 10 % while active (the symbol then
// in the accent colour), a shade of the window colour while the pointer is
// over it, and clear otherwise. A dim button is drawn at 35 % and still clicks. Never
// takes keyboard focus, so a click leaves the caret where it was.
class FormatBarButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int side = 30;

    FormatBarButton(const QString& icon, const QString& help, QWidget* parent = nullptr);

    QString icon() const { return m_icon; }
    bool isActive() const { return m_active; }
    void setActive(bool active);
    bool isDim() const { return m_dim; }
    void setDim(bool dim);
    bool isHovered() const { return m_hovered; }

    // What is drawn now, for the current palette and state.
    QColor backgroundColor() const;
    QColor foregroundColor() const;
    qreal drawnOpacity() const { return m_dim ? 0.35 : 1.0; }

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_icon;
    bool m_active = false;
    bool m_dim = false;
    bool m_hovered = false;
};

// The bar's 1 x 20 divider with 4 points on each side.
QWidget* makeFormatBarDivider(QWidget* parent = nullptr);

} // namespace tarno
