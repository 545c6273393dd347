#pragma once

#include <QPainterPath>
#include <QWidget>

namespace tarno {

// The frame of a popover: a pop-up window with a rounded body in the window
// colour and an arrow on its top edge pointing up at the control it hangs
// from. A click elsewhere closes it (as any pop-up window), and it leaves
// the pointer and the keyboard to the desktop: the window's title bar and
// other programs take their clicks while it is open. Subclasses put
// their content in the layout they set, with contentMargins() around it.
class PopoverFrame : public QWidget
{
    Q_OBJECT
public:
    static constexpr int arrowHeight = 8;

    explicit PopoverFrame(QWidget* parent);

    // Shows the popover below `anchor`, its arrow at the anchor's centre,
    // kept on the anchor's screen.
    void showBelow(QWidget* anchor);

    // Margins that keep content inside the body, `padding` on every side.
    static QMargins contentMargins(int padding);

    // Closes the popover keeping what was typed into it, as its confirming
    // button would (when the session ends or its window closes, say). A
    // popover with nothing to keep just closes.
    virtual void keepAndClose() { close(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The rounded body with its arrow, in widget coordinates.
    QPainterPath outline() const;

    qreal m_arrowX = -1;
};

} // namespace tarno
