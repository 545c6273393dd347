#pragma once

#include <QWidget>

namespace tarno {

// A one-point hairline in the theme's divider colour laid over one edge of a
// widget. It takes no layout space, lets clicks through and follows the
// widget's size; it is a child of that widget and goes away with it.
class SuiteDivider : public QWidget
{
    Q_OBJECT
public:
    enum class Edge
    {
        top,
        leading,
        bottom,
        trailing
    };

    static SuiteDivider* attach(QWidget* target, Edge edge);

    Edge edge() const { return m_edge; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SuiteDivider(QWidget* target, Edge edge);
    void place();

    Edge m_edge;
};

} // namespace tarno
