/*
 * Picks the sentence shown for a failed open or save. One function starts from an errno value and
 * falls back on the system's own wording; the other starts from an exception and replaces the
 * message only for Word 97-2004 conversion errors.
 */
#include "Document/FileFailures.h"

#include "Platform/WordDocumentConverter.h"
#include "TarnoEngine/DocxError.h"

#include <QtGlobal>

#include <cerrno>

namespace tarno {

QString fileFailureText(int errorNumber, FileAccess access, const QString& fileName,
                        const QString& systemText)
{
    const bool reading = access == FileAccess::reading;
    // errno may have changed between the failure and the moment it is read;
    // it counts only when it still names the failure the file reported.
    const bool current = systemText.isEmpty() || systemText == qt_error_string(errorNumber);
    // A stale number becomes 0, which matches no case below, so the default quotes the file's own
    // text. If errno says ENOENT but the file reported "Input/output error", a read gives "The
    // file couldn't be read: Input/output error".
    switch (current ? errorNumber : 0) {
    case ENOENT:
    case ENOTDIR:
        return reading ? QStringLiteral("The file doesn't exist.")
                       : QStringLiteral("The folder to save in doesn't exist.");
    case EISDIR:
        return QStringLiteral("\u201c%1\u201d is a folder.").arg(fileName);
    case EACCES:
    case EPERM:
        return reading ? QStringLiteral("You don't have permission to open the file.")
                       : QStringLiteral("You don't have permission to save the file in this folder.");
    case EROFS:
        return reading ? QStringLiteral("You don't have permission to open the file.")
                       : QStringLiteral("The disk is read-only, so the file can't be saved on it.");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("There isn't enough space on the disk to save the file.");
    default:
        // With no systemText the number was accepted as current above, so it is the one source
        // left for a description.
        return (reading ? QStringLiteral("The file couldn't be read: ")
                        : QStringLiteral("The file couldn't be saved: ")) +
               (systemText.isEmpty() ? qt_error_string(errorNumber) : systemText);
    }
}

QString failureText(const std::exception& error, FileAccess access)
{
    // The cast yields null for other exceptions, whose what() is shown as it stands, read as
    // UTF-8.
    const auto* conversion = dynamic_cast<const WordDocumentError*>(&error);
    if (!conversion)
        return QString::fromUtf8(error.what());
    switch (conversion->errorCase()) {
    case WordDocumentError::Case::converterMissing:
        return QStringLiteral("Word 97-2004 documents need LibreOffice, which isn't installed.");
    case WordDocumentError::Case::notWordDocument:
        return QStringLiteral("The file isn't a Word 97-2004 document.");
    case WordDocumentError::Case::passwordProtected:
        // Said as for an encrypted .docx.
        return QString::fromUtf8(DocxError::passwordProtected().what());
    case WordDocumentError::Case::timedOut:
        return QStringLiteral("Converting the Word 97-2004 document took too long.");
    // Cases without a sentence of their own end here, where only the direction of the conversion
    // is told.
    default:
        return access == FileAccess::reading
                   ? QStringLiteral("The Word 97-2004 document couldn't be converted. It may be damaged.")
                   : QStringLiteral("The document couldn't be converted to the Word 97-2004 format.");
    }
}

} // namespace tarno
