#pragma once

#include <QToolButton>

namespace tarno {

// A menu of the format bar: a plain button whose label is a symbol, followed
// by a small chevron when `withChevron` (36 x 30), or alone (30 x 30). The
// whole frame opens the menu at once. The symbol is drawn in the accent
// colour while tinted and in the primary text colour otherwise. Never takes
// keyboard focus: a pick leaves the focus where it was.
class FormatBarMenuButton : public QToolButton
{
    Q_OBJECT
public:
    FormatBarMenuButton(const QString& symbol, qreal symbolPoints, bool withChevron, const QString& help,
                        QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    bool isTinted() const { return m_tinted; }
    void setTinted(bool tinted);
    // The symbol's colour now.
    QColor symbolColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    qreal m_symbolPoints;
    bool m_withChevron;
    bool m_tinted = false;
};

} // namespace tarno
