#pragma once

// The fields and bookmarks of a run as one character-format value each:
// items are separated by U+001E, and a field's id, its instruction and a
// form field's settings by U+001F, characters no file's XML can hold.

#include "TarnoEngine/RichDocument.h"

#include <QString>

class QTextDocument;

#include <string>
#include <vector>

namespace tarno {

QString fieldSpansValue(const std::vector<FieldSpan>& fields);
std::vector<FieldSpan> fieldSpansFrom(const QString& value);

// Gives every FILENAME field of the text the name of the file at `path`,
// or with \p its path; the characters stay the field's. Returns whether
// any changed.
bool showFileName(QTextDocument& text, const QString& path);

QString bookmarkNamesValue(const std::vector<std::string>& names);
std::vector<std::string> bookmarkNamesFrom(const QString& value);

} // namespace tarno
