/*
 * Computes where a window's frame goes on a screen, then resizes and moves the window to match.
 * place() picks the screen, estimates the decorations, collects the corners already in use and
 * leaves the arithmetic to frameIn(), which touches no widget. centreOver() works from the
 * window's real frame instead and changes its position but not its size. Sizes given to resize()
 * exclude the decorations, while positions given to move() include them, so the code converts
 * between the two.
 */
#include "UIComponents/WindowPlacement.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace tarno {

namespace {

// What the window manager adds around a shown window.
std::optional<QMargins> decorationsOf(const QWidget* window)
{
    if (!window || !window->isVisible())
        return std::nullopt;
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    // QRect's right() and bottom() are one less than left + width and top + height, but both
    // rectangles share that offset, so the differences are exact.
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
}

QMargins decorationsFor(const QWidget* window, const QWidget* asker)
{
    // Known once the window exists on the platform, if its manager says so
    // before showing it.
    if (const QWindow* handle = window->windowHandle(); handle && !handle->frameMargins().isNull())
        return handle->frameMargins();
    if (const auto measured = decorationsOf(asker ? asker->window() : nullptr))
        return *measured;
    for (const QWidget* shown : QApplication::topLevelWidgets()) {
        // Popups, tool windows and dialogs are passed over, as their decorations may differ from
        // those of an ordinary window.
        if (shown == window || shown->windowType() != Qt::Window)
            continue;
        if (const auto measured = decorationsOf(shown))
            return *measured;
    }
    // Nothing shown yet to measure: the window alone, half a title bar
    // from the middle.
    return {};
}

} // namespace

QRect WindowPlacement::frameIn(const QRect& available, QSize size, QSize minimum, const QMargins& decorations,
                               const QList<QPoint>& taken)
{
    const QSize room = available.size().shrunkBy(decorations);
    // The minimum is applied last, so it wins over the room available and the frame may then be
    // larger than the screen.
    size = size.boundedTo(room).expandedTo(minimum);
    const QSize frame = size.grownBy(decorations);
    // A frame larger than the screen keeps its top-left corner on it.
    const auto inside = [&](QPoint at) {
        // The inner max keeps the upper bound from falling below the lower one when the frame is
        // larger than the screen; std::clamp is undefined for reversed bounds.
        return QPoint(
            std::clamp(at.x(), available.left(),
                       std::max(available.left(), available.left() + available.width() - frame.width())),
            std::clamp(at.y(), available.top(),
                       std::max(available.top(), available.top() + available.height() - frame.height())));
    };
    // On a 1920 x 1080 area at the origin, an 800 x 600 window with a 30-point title bar has an
    // 800 x 630 frame and starts at (560, 225).
    QPoint at = inside(QPoint(available.left() + (available.width() - frame.width()) / 2,
                              available.top() + (available.height() - frame.height()) / 2));
    constexpr int smallestStep = 24;
    const int step = std::max(decorations.top(), smallestStep);
    // Only an identical corner counts as taken. In the example above, a window at (560, 225) sends
    // the new one to (590, 255). Steps never go left or up and are clamped, so the loop ends at a
    // free place or at the far corner.
    while (taken.contains(at)) {
        const QPoint next = inside(at + QPoint(step, step));
        if (next == at)
            break; // the screen's far corner: it may cover the other there
        at = next;
    }
    return QRect(at, frame);
}

QScreen* WindowPlacement::screenFor(const QWidget* asker)
{
    if (asker && asker->window()->screen())
        return asker->window()->screen();
    if (QScreen* underPointer = QGuiApplication::screenAt(QCursor::pos()))
        return underPointer;
    return QGuiApplication::primaryScreen();
}

void WindowPlacement::place(QWidget* window, const QWidget* asker, const QList<const QWidget*>& others)
{
    const QScreen* screen = screenFor(asker);
    if (!screen)
        return;
    const QMargins decorations = decorationsFor(window, asker);
    QList<QPoint> taken;
    for (const QWidget* other : others) {
        // The window itself is skipped so that placing it again does not push it away from its own
        // position.
        if (other && other != window && other->isVisible())
            taken.append(other->frameGeometry().topLeft());
    }
    const QRect frame =
        frameIn(screen->availableGeometry(), window->size(), window->minimumSize(), decorations, taken);
    // Takes off the same margins that frameIn() added, leaving the size without decorations that
    // resize() expects.
    const QSize size = frame.size().shrunkBy(decorations);
    if (size != window->size())
        window->resize(size);
    // A window's position is that of its frame.
    window->move(frame.topLeft());
}

void WindowPlacement::centreOver(QWidget* window, const QWidget* over)
{
    const QScreen* screen = screenFor(over ? over : window);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    frame.moveCenter(over ? over->window()->frameGeometry().center() : available.center());
    // Clamped after centring, so a window over one near the screen's edge is pushed back inside;
    // one wider than the screen lines up with its left edge.
    frame.moveLeft(
        std::clamp(frame.left(), available.left(),
                   std::max(available.left(), available.left() + available.width() - frame.width())));
    frame.moveTop(
        std::clamp(frame.top(), available.top(),
                   std::max(available.top(), available.top() + available.height() - frame.height())));
    window->move(frame.topLeft());
}

} // namespace tarno
