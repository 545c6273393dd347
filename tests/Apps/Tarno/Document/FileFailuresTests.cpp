#include "Document/DocumentFileIO.h"
#include "Document/FileFailures.h"
#include "Platform/WordDocumentConverter.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

using namespace tarno;

TEST(FileFailures, OneSentencePerCause)
{
    struct Case
    {
        int errorNumber;
        FileAccess access;
        QString expected;
    };
    const Case cases[] = {
        {ENOENT, FileAccess::reading, QStringLiteral("The file doesn't exist.")},
        {ENOTDIR, FileAccess::reading, QStringLiteral("The file doesn't exist.")},
        {ENOENT, FileAccess::writing, QStringLiteral("The folder to save in doesn't exist.")},
        {EISDIR, FileAccess::reading, QStringLiteral("\u201cnotes.md\u201d is a folder.")},
        {EACCES, FileAccess::reading, QStringLiteral("You don't have permission to open the file.")},
        {EPERM, FileAccess::reading, QStringLiteral("You don't have permission to open the file.")},
        {EACCES, FileAccess::writing,
         QStringLiteral("You don't have permission to save the file in this folder.")},
        {EROFS, FileAccess::writing,
         QStringLiteral("You don't have permission to save the file in this folder.")},
        {ENOSPC, FileAccess::writing,
         QStringLiteral("There isn't enough space on the disk to save the file.")},
        {EDQUOT, FileAccess::writing,
         QStringLiteral("There isn't enough space on the disk to save the file.")},
        {EIO, FileAccess::reading, QStringLiteral("The file couldn't be read: ") + qt_error_string(EIO)},
        {EIO, FileAccess::writing, QStringLiteral("The file couldn't be saved: ") + qt_error_string(EIO)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qt_error_string(c.errorNumber).toStdString() +
                     (c.access == FileAccess::reading ? " reading" : " writing"));
        EXPECT_EQ(fileFailureText(c.errorNumber, c.access, QStringLiteral("notes.md"),
                                  qt_error_string(c.errorNumber)),
                  c.expected);
    }
    // An error number that no longer matches what the file reported is not
    // trusted: the file's own text is quoted.
    EXPECT_EQ(
        fileFailureText(ENOENT, FileAccess::writing, QStringLiteral("notes.md"), qt_error_string(ENOSPC)),
        QStringLiteral("The file couldn't be saved: ") + qt_error_string(ENOSPC));
}

TEST(FileFailures, OpeningAndSavingSayWhatHappened)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("chapter.docx"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto readFailure = [](const QString& path) {
        try {
            ReadConfiguration::fromFile(path);
        } catch (const std::exception& error) {
            return failureText(error, FileAccess::reading);
        }
        return QStringLiteral("opened");
    };
    EXPECT_EQ(readFailure(dir.filePath(QStringLiteral("missing.docx"))),
              QStringLiteral("The file doesn't exist."));
    EXPECT_EQ(readFailure(folder), QStringLiteral("\u201cchapter.docx\u201d is a folder."));

    const auto writeFailure = [](const QString& path) {
        try {
            writeFileAtomically(path, Bytes{'x'});
        } catch (const std::exception& error) {
            return failureText(error, FileAccess::writing);
        }
        return QStringLiteral("saved");
    };
    EXPECT_EQ(writeFailure(dir.filePath(QStringLiteral("gone/notes.md"))),
              QStringLiteral("The folder to save in doesn't exist."));
    EXPECT_EQ(writeFailure(folder), QStringLiteral("\u201cchapter.docx\u201d is a folder."));
}

TEST(FileFailures, WordConversionFailuresAreOurSentencesNotTheSuitesLog)
{
    using C = WordDocumentError::Case;
    const std::string log = "The Word 97-2004 conversion failed: Error: source file could not be loaded";
    struct Case
    {
        C errorCase;
        FileAccess access;
        QString expected;
    };
    const Case cases[] = {
        {C::conversionFailed, FileAccess::reading,
         QStringLiteral("The Word 97-2004 document couldn't be converted. It may be damaged.")},
        {C::conversionFailed, FileAccess::writing,
         QStringLiteral("The document couldn't be converted to the Word 97-2004 format.")},
        {C::timedOut, FileAccess::reading,
         QStringLiteral("Converting the Word 97-2004 document took too long.")},
        {C::converterMissing, FileAccess::writing,
         QStringLiteral("Word 97-2004 documents need LibreOffice, which isn't installed.")},
        {C::notWordDocument, FileAccess::reading, QStringLiteral("The file isn't a Word 97-2004 document.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(failureText(WordDocumentError(c.errorCase, log), c.access), c.expected);
    }
    // Every other error keeps its own text.
    EXPECT_EQ(failureText(std::runtime_error("File too large"), FileAccess::reading),
              QStringLiteral("File too large"));
}
