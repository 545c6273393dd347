#pragma once

#include <QWidget>

namespace tarno {

// An invisible widget that styles the window it ends up in: on the main-loop
// turn after it is made, the window gets the palette's window background and
// becomes movable by dragging its background; each refresh() sets the
// background again on the next turn (but never the dragging, so code that
// turned dragging off keeps it off). A turn that finds the widget in no
// window changes nothing. The title-bar look (title shown over a transparent
// bar) is the window manager's here and is left to it.
class WindowAccessor : public QWidget
{
    Q_OBJECT
public:
    explicit WindowAccessor(QWidget* parent = nullptr);

    void refresh();

    static bool isMovableByBackground(const QWidget* window);
    static void setMovableByBackground(QWidget* window, bool movable);

private:
    void styleWindow(bool makeMovable);
};

} // namespace tarno
