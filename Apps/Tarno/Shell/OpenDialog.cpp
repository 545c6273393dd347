#include "Shell/OpenDialog.h"

#include "Shell/DesktopStacking.h"

#include <QTimer>
#include <QWindow>

#include <utility>

namespace tarno {

namespace {

// A window manager maps a new window within tens of milliseconds; one that
// takes longer than this is not waited for, and the dialog closes anyway.
constexpr int handOverLimitMs = 1000;
// How often a dialog that waits looks whether the window is there: the
// keys typed meanwhile follow that window already, and wait for it.
constexpr int handOverCheckMs = 10;

} // namespace

OpenDialog::OpenDialog(QWidget* parent, const QString& caption) : QFileDialog(parent, caption) {}

OpenDialog::~OpenDialog() = default;

void OpenDialog::done(int result)
{
    // A second answer while the first waits (Escape, say) closes it now.
    if (m_closing) {
        QFileDialog::done(*std::exchange(m_closing, std::nullopt));
        return;
    }
    const QWidget* next = m_handOver;
    if (result != Accepted || !next || !next->isVisible() || !DesktopStacking::available()) {
        QFileDialog::done(result);
        return;
    }
    m_closing = result;
    m_waited.start();
    closeWhenHandedOver();
}

void OpenDialog::closeWhenHandedOver()
{
    if (!m_closing)
        return;
    const QWidget* next = m_handOver;
    const QWindow* window = next && next->isVisible() ? next->windowHandle() : nullptr;
    // On screen, it takes the keyboard before the dialog lets go of it.
    const bool handedOver = window && window->isExposed() && DesktopStacking::takeKeyboard(*window);
    if (!handedOver && window && !m_waited.hasExpired(handOverLimitMs)) {
        QTimer::singleShot(handOverCheckMs, this, &OpenDialog::closeWhenHandedOver);
        return;
    }
    QFileDialog::done(*std::exchange(m_closing, std::nullopt));
}

} // namespace tarno
