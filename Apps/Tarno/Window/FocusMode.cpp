/*
 * Shrinks the window to one page on entering and undoes it on leaving. What was open, the zoom and
 * the frame are parked in EditorState, the minimum size here. Leaving restores zoom, minimum size
 * and frame directly and the panels from a timer, which a new entry makes void.
 */
#include "Window/FocusMode.h"

#include "Window/EditorState.h"
#include "Window/WindowAnimations.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace tarno {

namespace {

// Wayland lets no client place its own windows: only the size is set there.
bool windowsCanBePlaced()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

// For a 612 by 792 page, a screen area of 1920 by 1040 at the origin and a window top of 200:
// height 884, width 772, left 574. As 200 + 884 passes 1040, the top becomes 156.
QRectF FocusMode::frame(QSizeF page, const QRectF& available, const QRectF& current)
{
    const qreal height = std::min(page.height() + extraHeight, available.height());
    const qreal width = std::max(minimumWidth, page.width() + extraWidth);
    const qreal left = available.left() + (available.width() - width) / 2;
    qreal top = current.top();
    if (top + height > available.bottom())
        top = available.bottom() - height;
    return {left, top, width, height};
}

FocusMode::FocusMode(EditorState& state, QWidget& host, std::function<QSizeF()> pageSize,
                     std::function<void(int, const std::function<void()>&)> animate, QObject* parent)
    : QObject(parent), m_state(state), m_host(host), m_pageSize(std::move(pageSize)),
      m_animate(std::move(animate))
{
}

void FocusMode::toggle()
{
    if (m_state.focusMode())
        leave();
    else
        enter();
}

// Call it only while focus mode is off: it saves the panel flags and zoom as they are now, before
// changing them.
void FocusMode::enter()
{
    ++m_entries;
    m_state.setPreFocusInspector(m_state.showInspector());
    m_state.setPreFocusOutlineSidebar(m_state.showOutlineSidebar());
    m_state.setPreFocusCommentsSidebar(m_state.showCommentsSidebar());
    m_state.setPreFocusZoom(m_state.zoom());
    m_state.setShowInspector(false);
    m_state.setShowOutlineSidebar(false);
    m_state.setShowCommentsSidebar(false);
    m_state.setShowFindBar(false);
    m_state.setZoom(1.0);
    m_state.setFocusMode(true);

    QWidget* window = m_host.window();
    if (!window->isVisible())
        return;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect current = window->frameGeometry();
    m_state.setPreFocusWindowFrame(current);
    const QRect fitted = frame(m_pageSize(), screen->availableGeometry(), current).toRect();
    // The window's least size is for the full layout; the page alone may be
    // narrower. It comes back on leaving.
    const QSize decorations = current.size() - window->geometry().size();
    if (!m_savedMinimumSize)
        m_savedMinimumSize = window->minimumSize();
    // Only ever lowers the limit. A minimum of 900 by 600 and an inner size of 772 by 854 give 772
    // by 600.
    window->setMinimumSize(window->minimumSize().boundedTo(fitted.size() - decorations));
    setWindowFrame(window, fitted);
}

void FocusMode::leave()
{
    m_state.setFocusMode(false);
    m_state.setZoom(m_state.preFocusZoom());
    QWidget* window = m_host.window();
    // Also emptied here, so that the next entry saves a fresh value.
    if (m_savedMinimumSize) {
        window->setMinimumSize(*m_savedMinimumSize);
        m_savedMinimumSize.reset();
    }
    if (window->isVisible() && m_state.preFocusWindowFrame().width() > 0)
        setWindowFrame(window, m_state.preFocusWindowFrame());

    // Copied now, because another entry could overwrite the saved flags before the timer fires.
    const bool inspector = m_state.preFocusInspector();
    const bool outline = m_state.preFocusOutlineSidebar();
    const bool comments = m_state.preFocusCommentsSidebar();
    const quint64 entries = m_entries;
    QTimer::singleShot(WindowAnimations::duration(panelRestoreDelayMs), this, [=, this] {
        // Left at count 3 and entered again, the count is 4, so this restore does nothing.
        if (entries != m_entries)
            return;
        // The change captures by reference, so m_animate must run it before returning.
        m_animate(panelRestoreAnimationMs, [&] {
            m_state.setShowInspector(inspector);
            m_state.setShowOutlineSidebar(outline);
            m_state.setShowCommentsSidebar(comments);
        });
    });
}

void FocusMode::setWindowFrame(QWidget* window, const QRect& frame)
{
    // The frame includes the decorations; resize() takes the inner size.
    const QSize decorations = window->frameGeometry().size() - window->geometry().size();
    window->resize(frame.size() - decorations);
    // move() takes the frame's corner, so decorations need no correction here.
    if (windowsCanBePlaced())
        window->move(frame.topLeft());
}

} // namespace tarno
