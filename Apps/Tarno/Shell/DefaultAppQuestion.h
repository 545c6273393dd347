#pragma once

// The launch question whether Tarno should open the desktop's documents. It
// comes unasked, while the user may already be typing, so it is a strip in
// the front window rather than a box of its own: typing cannot answer it,
// and it takes no keys from the page (NoticeStrip). Each button answers once
// and takes the strip away.

#include "Window/NoticeStrip.h"

namespace tarno {

class DefaultAppQuestion : public NoticeStrip
{
    Q_OBJECT
public:
    enum class Answer
    {
        setAsDefault,
        notNow,
        dontAskAgain
    };

    explicit DefaultAppQuestion(QWidget* parent = nullptr);

signals:
    void answered(tarno::DefaultAppQuestion::Answer answer);
};

} // namespace tarno
