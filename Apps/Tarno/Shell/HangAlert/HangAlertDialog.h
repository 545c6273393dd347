#pragma once

// The alert of the hang watchdog, shown by a program of its own while the
// application's main thread is stuck. Its answer becomes the program's exit
// code: 0 wait, 1 send the report and quit, 2 force-quit, 3 dismissed.

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace tarno {

class HangAlertDialog : public QMessageBox
{
public:
    enum Answer
    {
        Wait = 0,
        SendReport = 1,
        ForceQuit = 2,
        Dismissed = 3
    };

    HangAlertDialog()
    {
        setIcon(QMessageBox::Warning);
        setWindowTitle(QStringLiteral("Tarno"));
        setText(QStringLiteral("Tarno is not responding"));
        setInformativeText(
            QStringLiteral("The app appears to be stuck. You can wait for it to recover, send a "
                           "diagnostic report, or force-quit."));
        // Action roles keep the buttons in this order on every desktop.
        m_wait = addButton(QStringLiteral("Wait"), QMessageBox::ActionRole);
        m_send = addButton(QStringLiteral("Send Report && Quit"), QMessageBox::ActionRole);
        m_force = addButton(QStringLiteral("Force Quit"), QMessageBox::ActionRole);
        setDefaultButton(m_wait);
        setWindowFlag(Qt::WindowStaysOnTopHint);
    }

    QPushButton* waitButton() const { return m_wait; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* forceQuitButton() const { return m_force; }

    Answer answer() const
    {
        if (m_dismissed)
            return Dismissed;
        if (clickedButton() == m_wait)
            return Wait;
        if (clickedButton() == m_send)
            return SendReport;
        if (clickedButton() == m_force)
            return ForceQuit;
        return Dismissed;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            m_dismissed = true;
            reject();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        // Closed by the window manager, not by a button.
        if (!clickedButton())
            m_dismissed = true;
        event->accept();
        QDialog::closeEvent(event);
    }

private:
    QPushButton* m_wait = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_force = nullptr;
    bool m_dismissed = false;
};

} // namespace tarno
