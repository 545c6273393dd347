#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <functional>
#include <optional>

class QWidget;

namespace tarno {

class EditorState;

// Focus mode of one editor window: entering closes the panels and the find
// bar, sets the zoom to 100 % and fits the window to one page, centred on
// its screen; leaving gives the zoom and the frame back at once and the
// panels a moment later. Only the window that holds `host` is ever moved.
class FocusMode : public QObject
{
    Q_OBJECT
public:
    // Room around the page inside the window, in points.
    static constexpr qreal extraHeight = 92;
    static constexpr qreal extraWidth = 160;
    static constexpr qreal minimumWidth = 680;
    // Before the panels come back after leaving.
    static constexpr int panelRestoreDelayMs = 350;
    static constexpr int panelRestoreAnimationMs = 250;

    // The frame of a window fitted to a page of `page` points, in top-left
    // screen coordinates: as high as the page with its room but no higher
    // than `available`, as wide as the page with its room but at least
    // minimumWidth, centred across `available`, keeping the top edge of
    // `current` unless the window would then reach below `available`.
    static QRectF frame(QSizeF page, const QRectF& available, const QRectF& current);

    // `pageSize` gives the document's page in points when focus mode starts.
    // `animate(ms, change)` runs a change of panel flags as one transition.
    FocusMode(EditorState& state, QWidget& host, std::function<QSizeF()> pageSize,
              std::function<void(int, const std::function<void()>&)> animate, QObject* parent = nullptr);

    void toggle();
    void enter();
    void leave();

private:
    void setWindowFrame(QWidget* window, const QRect& frame);

    EditorState& m_state;
    QWidget& m_host;
    std::function<QSizeF()> m_pageSize;
    std::function<void(int, const std::function<void()>&)> m_animate;
    // Counts entries, so a restore from an earlier leave never lands while
    // focus mode is on again.
    quint64 m_entries = 0;
    // The window's least size before focus mode lowered it.
    std::optional<QSize> m_savedMinimumSize;
};

} // namespace tarno
