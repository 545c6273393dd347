#pragma once

// The dialog that chooses files to open. A file chosen here may open in a
// window shown at once, while the file is read; the dialog then closes only
// once that window is on screen and has the keyboard. Closed at once, it
// would leave the desktop a moment with no window of Tarno to send the keys
// to (none other may be open, the welcome window having gone as the dialog
// came up), and it would give the first words typed after Return to another
// program, or to none.

#include <QElapsedTimer>
#include <QFileDialog>
#include <QPointer>

#include <optional>

namespace tarno {

class OpenDialog : public QFileDialog
{
    Q_OBJECT
public:
    OpenDialog(QWidget* parent, const QString& caption);
    ~OpenDialog() override;

    // The window the keys go to once the chosen files are opened; the
    // dialog waits for it as it closes. Null for none.
    void handOverTo(QWidget* window) { m_handOver = window; }

    void done(int result) override;

private:
    // Closes as `result` once the window handed over to is on screen and
    // has the keyboard, or once it has waited long enough.
    void closeWhenHandedOver();

    QPointer<QWidget> m_handOver;
    // The closing that waits for the window, as asked.
    std::optional<int> m_closing;
    QElapsedTimer m_waited;
};

} // namespace tarno
