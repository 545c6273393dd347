#pragma once

#include "Themes/AppearanceColor.h"

#include <QFont>
#include <QWidget>

namespace tarno {

// A symbol image shown as a widget, in a theme colour resolved when drawn.
// It only shows: clicks pass through to whatever lies beneath.
class SymbolLabel : public QWidget
{
    Q_OBJECT
public:
    SymbolLabel(const QString& symbol, qreal points, const AppearanceColor& color, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    void setColor(const AppearanceColor& color);
    // Drawn at this share of the colour's opacity (for softer emphasis levels).
    void setOpacity(qreal opacity);
    void setWeight(QFont::Weight weight);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    qreal m_points;
    AppearanceColor m_color;
    qreal m_opacity = 1.0;
    QFont::Weight m_weight = QFont::Normal;
};

} // namespace tarno
