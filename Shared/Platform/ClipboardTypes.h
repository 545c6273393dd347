#pragma once

// What the clipboard last held as far as this application saw it: the MIME
// types recorded on the main thread whenever the application puts data on
// the clipboard or reads it. The hang report quotes it from the watchdog
// thread, which must never touch the clipboard itself while the main thread
// may be stuck.

#include <QStringList>

#include <optional>

namespace tarno {

class ClipboardTypes
{
public:
    ClipboardTypes() = delete;

    // The types of the last recorded use; nothing before any use.
    static std::optional<QStringList> current();
    static void record(const QStringList& types);
    // Forgets every recorded use (tests).
    static void clear();
};

} // namespace tarno
