#pragma once

// The window of one open document. It asks its close guard before it
// closes, so that the controller can offer to save an edited document; the
// guard answers later by calling closeWithoutAsking().

#include <QMainWindow>

#include <functional>

namespace tarno {

class DocumentWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int defaultWidth = 1100;
    static constexpr int defaultHeight = 800;
    static constexpr int minimumWidth = 800;
    static constexpr int minimumHeight = 600;

    explicit DocumentWindow(QWidget* parent = nullptr);

    // Returns true to let the window close now; false keeps it open.
    void setCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }
    // Closes without asking the guard again (the answer was already given).
    void closeWithoutAsking();
    // Shows the window in front and active, restored first when it was
    // minimised: raising alone leaves a minimised window out of sight.
    void bringToFront();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<bool()> m_closeGuard;
    bool m_closeAnswered = false;
};

} // namespace tarno
