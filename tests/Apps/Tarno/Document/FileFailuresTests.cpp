/*
 * Checks the sentences a user reads when a file can't be opened or saved, from single error
 * numbers up to real failures on disk. The first tests hand error numbers to fileFailureText, then
 * provoke exceptions through ReadConfiguration::fromFile and writeFileAtomically and pass them to
 * failureText; Word conversion errors are built directly. The last test needs a full or read-only
 * disk, so saveOnOwnFileSystem forks a child that mounts a small tmpfs, saves a snapshot there and
 * sends the resulting sentence back through a pipe. When no such mount can be made, the helper
 * returns nothing and the test is skipped.
 */
#include "Document/DocumentFileIO.h"
#include "Document/FileFailures.h"
#include "Document/TarnoDocument.h"
#include "Platform/WordDocumentConverter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string_view>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarno;

TEST(FileFailures, OneSentencePerCause)
{
    struct Case
    {
        int errorNumber;
        FileAccess access;
        QString expected;
    };
    // The direction of access matters as much as the number: ENOENT means a missing file when
    // reading, but a missing folder when writing, because a save may create the file itself.
    // Numbers with the same meaning for the user share a sentence, such as ENOSPC and EDQUOT. EIO
    // has no sentence of its own, so a general opening is followed by the system's text.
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
         QStringLiteral("The disk is read-only, so the file can't be saved on it.")},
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
        // The last argument is the system's text for the same number, so number and text agree and
        // the number may choose the sentence. The call after the loop breaks that agreement on
        // purpose.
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
    // A folder with a document's name: opening and saving both meet a directory where a file is
    // expected, and the name must appear in the sentence.
    const QString folder = dir.filePath(QStringLiteral("chapter.docx"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Success returns a word of its own, so an exception that is never thrown shows up as a text
    // mismatch instead of passing unnoticed.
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
    // Only the temporary folder exists, not "gone" inside it, so the missing part is the folder to
    // save in.
    EXPECT_EQ(writeFailure(dir.filePath(QStringLiteral("gone/notes.md"))),
              QStringLiteral("The folder to save in doesn't exist."));
    EXPECT_EQ(writeFailure(folder), QStringLiteral("\u201cchapter.docx\u201d is a folder."));
}

TEST(FileFailures, WordConversionFailuresAreOurSentencesNotTheSuitesLog)
{
    using C = WordDocumentError::Case;
    // Every case carries this log, and no expected sentence contains any of it; the exact
    // comparison therefore also proves that the log isn't shown.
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
        {C::passwordProtected, FileAccess::reading, QStringLiteral("This document is password-protected.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(failureText(WordDocumentError(c.errorCase, log), c.access), c.expected);
    }
    // Every other error keeps its own text.
    EXPECT_EQ(failureText(std::runtime_error("File too large"), FileAccess::reading),
              QStringLiteral("File too large"));
}

namespace {

// Mounts a file system of `options` on `folder` in a mount namespace of a
// child process of its own, saves `snapshot` there as plain text and hands
// back what the save said; the file system goes with the child. None when
// the system lets no process mount one (no privilege, no user namespaces).
std::optional<QString> saveOnOwnFileSystem(const DocumentSnapshot& snapshot, const QString& folder,
                                           const char* options)
{
    // The snapshot's text is made a document of its own by a thread the
    // child would not have: it is made here first.
    (void)snapshot.fileWrapper(ContentType::plainText());
    // After fork the child works on its own copy of the memory, so its result can reach the parent
    // only through this pipe: the child writes to channel[1], the parent reads from channel[0].
    int channel[2];
    if (pipe(channel) != 0)
        return std::nullopt;
    const QByteArray where = folder.toLocal8Bit();
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        return std::nullopt;
    }
    if (child == 0) {
        close(channel[0]);
        // A mount namespace alone needs privilege. Without it, the second attempt also creates a
        // user namespace, in which the child holds the rights to mount. Exit code 2 stands for a
        // set-up that failed and becomes an empty result in the parent.
        if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            _exit(2);
        // Nothing mounted here may reach the tests' own namespace.
        if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", where.constData(), "tmpfs", 0, "size=16k") != 0)
            _exit(2);
        {
            // The old file has to be written while the file system still accepts writes. The inner
            // scope closes it before the remount below, which the kernel refuses while a file is
            // open for writing. The text is 10 bytes long, newline included.
            QFile before(folder + QStringLiteral("/report.txt"));
            if (!before.open(QIODevice::WriteOnly) || before.write("as it was\n") != 10)
                _exit(2);
        }
        if (std::string_view(options) == "ro" &&
            mount("tmpfs", where.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            _exit(2);
        QByteArray said;
        try {
            snapshot.writeFile(folder + QStringLiteral("/report.txt"), ContentType::plainText());
            said = "saved";
        } catch (const std::exception& error) {
            said = failureText(error, FileAccess::writing).toUtf8();
        }
        // A damaged or missing old file adds words to the sentence, so the caller's comparison
        // fails even when the cause was named correctly.
        QFile after(folder + QStringLiteral("/report.txt"));
        if (!after.open(QIODevice::ReadOnly) || after.readAll() != "as it was\n")
            said += " (the old file was lost)";
        (void)!write(channel[1], said.constData(), said.size());
        // _exit leaves out the exit handlers and static destructors inherited from the test
        // process, which belong to the parent.
        _exit(0);
    }
    // The parent must give up its copy of the writing end: as long as one is open, read never
    // reports the end and the loop below would wait forever.
    close(channel[1]);
    QByteArray said;
    char buffer[512];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, got);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // The text counts only after a normal exit with code 0.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return QString::fromUtf8(said);
}

} // namespace

// A save that the disk refuses says why, and the file saved before stays as
// it was.
TEST(FileFailures, ASaveToAFullOrReadOnlyDiskNamesTheCause)
{
    TarnoDocument document;
    // Well past the 16 KB the disk holds.
    document.attributedText->setPlainText(QString(100'000, QLatin1Char('x')));
    document.changeCount = 1;
    // One snapshot, taken in the parent, serves both cases.
    const DocumentSnapshot snapshot = document.snapshot();
    struct Case
    {
        const char* options;
        QString expected;
    };
    const Case cases[] = {
        {"rw", QStringLiteral("There isn't enough space on the disk to save the file.")},
        {"ro", QStringLiteral("The disk is read-only, so the file can't be saved on it.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        // The folder is only the mount point. The mount exists in the child's namespace, so the
        // parent still sees an empty folder that it can remove.
        QTemporaryDir dir;
        const std::optional<QString> said = saveOnOwnFileSystem(snapshot, dir.path(), c.options);
        if (!said)
            GTEST_SKIP() << "no file system of our own can be mounted here";
        EXPECT_EQ(said->toStdString(), c.expected.toStdString());
    }
}
