#pragma once

// Qt keeps one copy of each distinct format of a text, found by a hash of
// its properties; but a value of a type of the application's own adds only
// its type's name to that hash. Formats that differ only in such values
// (the properties a DOCX gave each of its paragraphs, say) all share one
// hash, and each new one is compared with every one before it: a file whose
// 20,000 paragraphs each held a property of their own took minutes to come
// in, and every key waited for it. So beside each such value its hash goes
// under a property of its own, of a type Qt hashes by value; equal values
// give equal hashes, so formats compare as before.

#include <QVariant>

#include <cstddef>

class QTextFormat;

namespace tarno {

// Sets `property` to `value` and its companion to `hash`; `property` is one
// of the kept values of TextPropertyIds.h.
void setHashedProperty(QTextFormat& format, int property, const QVariant& value, std::size_t hash);
// Takes `property` and its companion away.
void clearHashedProperty(QTextFormat& format, int property);

} // namespace tarno
