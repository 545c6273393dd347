#pragma once

#include <QList>
#include <QWidget>

class QAbstractButton;
class QLabel;

namespace tarno {

// A thin strip across the top of a window's content carrying something the
// user did not ask for: a message, a line of detail, the buttons that answer
// it and, when it may simply be dismissed, a close button. It never takes
// the keyboard: showing it moves no focus, and its buttons answer a click,
// or a key only once the user has tabbed to them, so the words of someone
// typing while it appears keep going where they were going.
class NoticeStrip : public QWidget
{
    Q_OBJECT
public:
    explicit NoticeStrip(const QString& message, QWidget* parent = nullptr);

    void setDetail(const QString& detail);
    // A button at the strip's right end, after those added before.
    QAbstractButton* addButton(const QString& text);
    // Adds the close button, which emits closeRequested().
    void addCloseButton();

    QLabel& messageLabel() const { return *m_message; }
    QLabel& detailLabel() const { return *m_detail; }
    const QList<QAbstractButton*>& buttons() const { return m_buttons; }
    // Null until addCloseButton().
    QAbstractButton* closeButton() const { return m_close; }

    // The strip's tinted background and bottom hairline, shared with the
    // import banner.
    static void paintBackground(QWidget& strip);

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_message;
    QLabel* m_detail;
    QList<QAbstractButton*> m_buttons;
    QAbstractButton* m_close = nullptr;
};

} // namespace tarno
