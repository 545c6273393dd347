#pragma once

// A dialog, a panel or a question belongs to the window it opened from.
// As it closes the desktop gives the keyboard to a window of its choice,
// at times a document hidden behind, whose autosave would then write down
// the words meant for the window in front. So once a dialog closes, the
// window it opened from is made active again, and the keys typed before
// the desktop has done so are handed to it. Not when that window is gone,
// when another dialog stands in its way, or when another window came up or
// is on its way (a file chosen in the dialog): that one takes the keys.

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

namespace tarno {

class DialogOwnership : public QObject
{
    Q_OBJECT
public:
    // Whether another window is on its way to take the keys as `dialog`,
    // opened from `opener`, closes (a file chosen in it being opened, say).
    using WindowComing = std::function<bool(const QWidget* dialog, const QWidget* opener)>;

    explicit DialogOwnership(QObject* parent = nullptr);
    ~DialogOwnership() override;

    void setWindowComing(WindowComing coming) { m_windowComing = std::move(coming); }

signals:
    // `window` was made active again as its dialog closed: the keys typed
    // before the desktop has activated it are its.
    void returnedTo(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Open
    {
        QPointer<QWidget> dialog;
        QPointer<QWidget> opener;
        // How many windows had come up when the dialog did.
        std::uint64_t windowsShown = 0;
    };

    void shown(QWidget* window);
    void hidden(QWidget* window);

    std::vector<Open> m_open;
    std::uint64_t m_windowsShown = 0;
    WindowComing m_windowComing;
};

} // namespace tarno
