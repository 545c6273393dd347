#pragma once

// What a launch says when the running Tarno took its request but did not
// answer in time: on the standard error, and in a message box when there
// is a screen to show one on.

#include <QString>
#include <QStringList>

namespace tarno {

// The message for `files` (none: a reopen) after `seconds` without answer.
QString unansweredLaunchText(const QStringList& files, int seconds);
void reportUnansweredLaunch(const QStringList& files, int seconds);

} // namespace tarno
