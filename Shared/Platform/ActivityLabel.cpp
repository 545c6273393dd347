#include "Platform/ActivityLabel.h"

#include <mutex>
#include <string>

namespace tarno {

namespace {

std::mutex& labelMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Held outside QString's implicit sharing: a shared QString would let a
// reader's copy and a writer's reassignment meet on one reference count in
// Qt's own code, where the lock does not reach. Copying the characters in
// and out keeps every access to the label under the lock.
std::u16string& label()
{
    static std::u16string value = u"idle";
    return value;
}

} // namespace

QString ActivityLabel::current()
{
    const std::lock_guard lock(labelMutex());
    return QString::fromStdU16String(label());
}

void ActivityLabel::set(const QString& value)
{
    std::u16string copy = value.toStdU16String();
    const std::lock_guard lock(labelMutex());
    label().swap(copy);
}

} // namespace tarno
