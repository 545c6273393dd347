#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace tarno {

// What happens when the user opens a link of a document. Documents come from
// anywhere, so a link may name a program or a script: only web and mail
// links open at once.
enum class LinkDecision
{
    openAtOnce, // http, https, mailto
    askFirst,   // every other scheme, and files that are no programs
    refuse      // a file that is a program, or an empty or relative target
};

LinkDecision decideLink(const QUrl& url);

// Opens links by that rule. Both steps can be replaced, so tests open
// nothing and ask no one.
struct LinkOpener
{
    // Hands the URL to the desktop (xdg-open).
    std::function<void(const QUrl&)> open;
    // Asks whether to open a link that is not opened at once, showing its
    // target; true to open.
    std::function<bool(const QUrl&)> confirm;
    // Tells the user why a link is not opened at all: a short message, then
    // the target.
    std::function<void(const QUrl&, const QString& message)> refused;

    // The desktop's opener, a question box and a message box over `parent`.
    static LinkOpener standard(QWidget* parent);

    // Applies the rule. Returns whether the link was handed on.
    bool operator()(const QUrl& url) const;
};

} // namespace tarno
