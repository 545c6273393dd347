#pragma once

// The process-wide label of what the main thread is doing ("idle",
// "open-docx", "save-rtf", "paste"), quoted by the hang watchdog's report.
// Any thread may write it and the watchdog thread reads it while the main
// thread may be stuck, so it is guarded by a lock held only for the copy.

#include <QString>

namespace tarno {

class ActivityLabel
{
public:
    ActivityLabel() = delete;

    static QString current();
    static void set(const QString& label);
};

// Sets the label for the lifetime of the object and puts back "idle" at
// every exit, by return or by exception.
class ActivityScope
{
public:
    explicit ActivityScope(const QString& label) { ActivityLabel::set(label); }
    ~ActivityScope() { ActivityLabel::set(QStringLiteral("idle")); }
    ActivityScope(const ActivityScope&) = delete;
    ActivityScope& operator=(const ActivityScope&) = delete;
};

} // namespace tarno
