/*
 * Builds the strip's text and three buttons, each bound to one answer; a click hides the strip,
 * schedules its deletion and then emits answered().
 */
#include "Shell/DefaultAppQuestion.h"

#include <QAbstractButton>

namespace tarno {

DefaultAppQuestion::DefaultAppQuestion(QWidget* parent)
    : NoticeStrip(QStringLiteral("Set Tarno as your default document editor?"), parent)
{
    setObjectName(QStringLiteral("defaultAppPrompt"));
    setDetail(
        QStringLiteral("Tarno can open Word (.docx), Rich Text (.rtf), OpenDocument (.odt), and plain text "
                       "files. Would you like to make Tarno the default app for these file types?"));
    const std::pair<const char*, Answer> choices[] = {
        {"Set as Default", Answer::setAsDefault},
        {"Not Now", Answer::notNow},
        {"Don't Ask Again", Answer::dontAskAgain},
    };
    for (const auto& [text, answer] : choices) {
        connect(addButton(QString::fromUtf8(text)), &QAbstractButton::clicked, this, [this, answer = answer] {
            hide();
            // Deletion waits for the event loop: the clicked button is still sending its signal,
            // and answered() has yet to be emitted from this object.
            deleteLater();
            emit answered(answer);
        });
    }
}

} // namespace tarno
