#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include <optional>

namespace tarno {

class ColorWell;

// The split colour button of a tool bar, 38 x 30 points: a short label above
// a thin colour bar, and along the right edge a 14-point strip (marked "▾")
// that opens the shared colour dialog through a nearly invisible colour well.
// A click anywhere else applies the well's colour again. A colour chosen in
// the dialog becomes the button's colour first and is then reported. It
// never takes keyboard focus.
class ToolbarColorButton : public QWidget
{
    Q_OBJECT
public:
    static constexpr int stripWidth = 14;

    ToolbarColorButton(const QString& label, const QFont& labelFont, const QColor& color,
                       std::optional<QColor> displayColor = std::nullopt, bool isHighlightStyle = false,
                       QWidget* parent = nullptr);

    QString label() const { return m_label; }
    QColor color() const;
    // The colour the bar shows: the display colour when there is one.
    QColor shownColor() const { return m_shownColor; }
    std::optional<QColor> displayColor() const { return m_displayColor; }
    bool isHighlightStyle() const { return m_isHighlightStyle; }

    // The owner's colour, display colour and style, applied together; colours
    // that did not change are left alone.
    void updateColor(const QColor& color, std::optional<QColor> displayColor, bool isHighlightStyle);
    void setColor(const QColor& color);
    void setDisplayColor(std::optional<QColor> displayColor);

    ColorWell* colorWell() const { return m_colorWell; }

signals:
    // The user picked a colour in the dialog; color() already holds it.
    void colorEdited(const QColor& color);
    // The colour to apply: after a pick, or when the body is clicked.
    void colorChange(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_label;
    QFont m_labelFont;
    std::optional<QColor> m_displayColor;
    QColor m_shownColor;
    bool m_isHighlightStyle;
    ColorWell* m_colorWell;
};

} // namespace tarno
