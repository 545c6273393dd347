#include "Platform/WordDocumentConverter.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace tarno {
namespace {

// Real conversions are slow (seconds each); the document tests run the two
// that matter. These cases never start the converter.

TEST(WordDocumentConverter, RefusesBytesWithoutTheCompoundFileSignature)
{
    const WordDocumentConverter converter;
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("plain text, named .doc"), QByteArray(64, '\x7f'),
          QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)}) {
        try {
            converter.docToRtf(bytes);
            ADD_FAILURE() << "converted " << bytes.toHex().toStdString();
        } catch (const WordDocumentError& error) {
            EXPECT_EQ(error.errorCase(), WordDocumentError::Case::notWordDocument);
            EXPECT_STREQ(error.what(), "The file is not a Word 97-2004 document");
        }
    }
}

TEST(WordDocumentConverter, MissingConverterIsAClearError)
{
    const WordDocumentConverter converter(QStringLiteral("/nonexistent/soffice"));
    EXPECT_FALSE(converter.isAvailable());
    try {
        converter.rtfToDoc("{\\rtf1 x}");
        FAIL() << "no error";
    } catch (const WordDocumentError& error) {
        EXPECT_EQ(error.errorCase(), WordDocumentError::Case::converterMissing);
        EXPECT_NE(std::string(error.what()).find("LibreOffice"), std::string::npos);
    }
}

TEST(WordDocumentConverter, TimeLimitEndsTheWholeProcessGroup)
{
    // A stand-in converter that never finishes and leaves a child behind.
    const QString script = QStringLiteral("/bin/sh");
    if (!QFileInfo::exists(script))
        GTEST_SKIP();
    QTemporaryDir folder;
    const QString fake = folder.filePath(QStringLiteral("slow-office"));
    QFile file(fake);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nsleep 30 &\necho $! > \"" + folder.filePath("child").toUtf8() + "\"\nwait\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const WordDocumentConverter converter(fake, std::chrono::milliseconds(300));
    try {
        converter.rtfToDoc("{\\rtf1 x}");
        FAIL() << "no error";
    } catch (const WordDocumentError& error) {
        EXPECT_EQ(error.errorCase(), WordDocumentError::Case::timedOut);
    }
    QFile childFile(folder.filePath(QStringLiteral("child")));
    ASSERT_TRUE(childFile.open(QIODevice::ReadOnly));
    const pid_t child = childFile.readAll().trimmed().toInt();
    ASSERT_GT(child, 0);
    // The orphaned child was killed with its group. A killed process may
    // still run for a moment until the kernel delivers the signal, and may
    // linger as a zombie of init, so wait (bounded) for it to stop running.
    const auto childState = [child]() -> QByteArray {
        QFile status(QStringLiteral("/proc/%1/stat").arg(child));
        if (!status.open(QIODevice::ReadOnly))
            return "gone";
        const QByteArray stat = status.readAll();
        return stat.mid(stat.lastIndexOf(')') + 2, 1);
    };
    QDeadlineTimer deadline(5000);
    QByteArray state = childState();
    while (state != "Z" && state != "X" && state != "gone" && !deadline.hasExpired()) {
        QThread::msleep(10);
        state = childState();
    }
    EXPECT_TRUE(state == "Z" || state == "X" || state == "gone") << state.constData();
}

} // namespace
} // namespace tarno
