/*
 * Keeps one process-wide list of MIME types behind a mutex, so that one thread can record while
 * another reads. Strings are converted outside the lock, which covers just the copy, swap or
 * reset.
 */
#include "Platform/ClipboardTypes.h"

#include <mutex>
#include <string>
#include <vector>

namespace tarno {

namespace {

std::mutex& typesMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Plain strings, not QStrings, for the reason given in ActivityLabel.cpp:
// implicit sharing would reach past the lock.
std::optional<std::vector<std::u16string>>& types()
{
    static std::optional<std::vector<std::u16string>> value;
    return value;
}

} // namespace

std::optional<QStringList> ClipboardTypes::current()
{
    std::optional<std::vector<std::u16string>> copy;
    {
        const std::lock_guard lock(typesMutex());
        copy = types();
    }
    if (!copy)
        return std::nullopt;
    QStringList list;
    for (const std::u16string& type : *copy)
        list.push_back(QString::fromStdU16String(type));
    return list;
}

void ClipboardTypes::record(const QStringList& list)
{
    // Engaged from the start, so recording an empty list differs from no record at all.
    std::optional<std::vector<std::u16string>> copy(std::in_place);
    for (const QString& type : list)
        copy->push_back(type.toStdU16String());
    const std::lock_guard lock(typesMutex());
    // The old list moves into the local, which is declared before the guard and so freed after the
    // unlock.
    types().swap(copy);
}

void ClipboardTypes::clear()
{
    const std::lock_guard lock(typesMutex());
    types().reset();
}

} // namespace tarno
