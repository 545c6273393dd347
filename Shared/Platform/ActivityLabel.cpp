#include "Platform/ActivityLabel.h"

#include <mutex>

namespace tarno {

namespace {

std::mutex& labelMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString& label()
{
    static QString value = QStringLiteral("idle");
    return value;
}

} // namespace

QString ActivityLabel::current()
{
    const std::lock_guard lock(labelMutex());
    return label(); // the shared data's reference count is atomic
}

void ActivityLabel::set(const QString& value)
{
    const std::lock_guard lock(labelMutex());
    label() = value;
}

} // namespace tarno
