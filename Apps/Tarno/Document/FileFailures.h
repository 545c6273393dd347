#pragma once

// What the user is told when a file cannot be opened or saved: one sentence
// per cause (a missing file, a folder, no permission, a full disk), and
// sentences of our own for the Word 97-2004 converter, whose failures carry
// the office suite's log.

#include <QString>

#include <exception>

namespace tarno {

enum class FileAccess
{
    reading,
    writing
};

// The sentence for a failed system call on `fileName`, from the error number
// it left (errno). `systemText` is the failing file's own description (empty
// when there is none): the error number counts only when it matches, and
// causes without a sentence of their own quote it.
QString fileFailureText(int errorNumber, FileAccess access, const QString& fileName,
                        const QString& systemText);

// The text a failed open or save shows for `error`.
QString failureText(const std::exception& error, FileAccess access);

} // namespace tarno
