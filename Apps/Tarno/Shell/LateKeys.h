#pragma once

// Keys the desktop sent to a window of the application that has since gone.
// A dialog, a question or a pop-up list is destroyed as it closes, but the
// desktop hears of it only once the application has told it, and a quick
// typist's next keys are by then on their way to that window. Qt drops a
// key whose window it no longer knows: the letters typed right after a file
// is chosen in the open dialog, or a question is answered, would be lost.
// They are addressed instead to the window that takes the keys now, and go
// on from there as though typed into it.

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <functional>

class QWindow;

namespace tarno {

class LateKeys : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // `windowTakingKeys` names the window a key typed now belongs to; it
    // may give none.
    explicit LateKeys(std::function<QWindow*()> windowTakingKeys, QObject* parent = nullptr);
    ~LateKeys() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<QWindow*()> m_windowTakingKeys;
};

} // namespace tarno
