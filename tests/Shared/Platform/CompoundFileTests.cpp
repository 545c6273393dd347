/*
 * Builds small compound files in memory and checks what the reader makes of them: finding streams
 * by name, reading their first bytes, telling password protection and turning down damaged
 * containers. The damage tests start from a container that is known to be recognised and then cut
 * it or overwrite single words, so each failure comes from that one change. The last test passes
 * the same kind of document to the converter, which has to report the password through its error
 * case.
 */
#include "CompoundFileBytes.h"
#include "Platform/CompoundFile.h"
#include "Platform/WordDocumentConverter.h"

#include <gtest/gtest.h>

namespace tarno {
namespace {

using test::compoundFile;
using test::wordDocumentStream;

TEST(CompoundFile, FindsStreamsAndTheirFirstBytes)
{
    // The format keeps streams under 4096 bytes in 64-byte mini sectors and longer ones in
    // ordinary sectors. With 5000 bytes this stream takes the ordinary route, while the other two
    // are short enough for the mini one.
    QByteArray large(5000, '\0');
    large.replace(0, 4, "LONG");
    large[600] = 'x'; // in the second sector
    const QByteArray bytes = compoundFile({{QStringLiteral("Small"), QByteArray("tiny stream")},
                                           {QStringLiteral("Large"), large},
                                           {QStringLiteral("Other"), QByteArray(100, 'o')}});
    const CompoundFile file(bytes);
    ASSERT_TRUE(file.isValid());
    EXPECT_TRUE(file.hasStream(QStringLiteral("small"))) << "names compare without case";
    EXPECT_FALSE(file.hasStream(QStringLiteral("Missing")));
    EXPECT_EQ(file.streamStart(QStringLiteral("Small"), 4), QByteArray("tiny"));
    // Asking for more than the stream holds gives just its 11 bytes, without padding or an error.
    EXPECT_EQ(file.streamStart(QStringLiteral("Small"), 100), QByteArray("tiny stream"));
    EXPECT_EQ(file.streamStart(QStringLiteral("Other"), 70), QByteArray(70, 'o')) << "across mini sectors";
    EXPECT_EQ(file.streamStart(QStringLiteral("Large"), 4), QByteArray("LONG"));
    // 601 bytes end at index 600, which lies past the first 512-byte sector, so the marker is
    // found only if the chain is followed.
    EXPECT_EQ(file.streamStart(QStringLiteral("Large"), 601)->back(), 'x') << "across sectors";
}

TEST(CompoundFile, TellsAPasswordProtectedDocument)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        bool passwordProtected;
    };
    // The 1024-byte Word stream is under the 4096-byte limit, so the flag must also be found in a
    // short stream. The encrypted package holds only filler bytes, so its stream names must be
    // enough to tell it.
    const Case cases[] = {
        {"Word document", compoundFile({{QStringLiteral("WordDocument"), wordDocumentStream(false)}}), false},
        {"encrypted Word document",
         compoundFile({{QStringLiteral("WordDocument"), wordDocumentStream(true)}}), true},
        {"encrypted short Word document",
         compoundFile({{QStringLiteral("WordDocument"), wordDocumentStream(true, 1024)}}), true},
        {"encrypted Office package",
         compoundFile({{QStringLiteral("EncryptionInfo"), QByteArray(200, '\1')},
                       {QStringLiteral("EncryptedPackage"), QByteArray(5000, '\2')}}),
         true},
        {"another program's container", compoundFile({{QStringLiteral("Workbook"), QByteArray(5000, '\0')}}),
         false},
        {"signature alone", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\xff\xfe", 10), false},
        {"plain text", QByteArray("Dear reader"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompoundFile::isPasswordProtected(c.bytes), c.passwordProtected) << c.what;
}

TEST(CompoundFile, DamagedContainersHaveNoStreams)
{
    const QByteArray whole = compoundFile({{QStringLiteral("WordDocument"), wordDocumentStream(true)}});
    // Without this check the refusals below could pass merely because the undamaged container was
    // not recognised either.
    ASSERT_TRUE(CompoundFile::isPasswordProtected(whole));
    // Cut short inside the header and before the main stream.
    for (const qsizetype size : {qsizetype(100), qsizetype(512), qsizetype(1024), qsizetype(1536)})
        EXPECT_FALSE(CompoundFile::isPasswordProtected(whole.left(size))) << size;
    // An allocation table whose chain loops, and sector numbers past the end.
    QByteArray looping = whole;
    // Entry 2 of the table, at byte 520, now names sector 2 as its own successor.
    test::putWord(looping, 512 + 4 * 2, 2);
    // Only a normal return is asked for, not particular bytes. A request for 4096 bytes spans
    // eight sectors, so the reader has to step through the loop.
    EXPECT_NO_THROW(CompoundFile(looping).streamStart(QStringLiteral("WordDocument"), 4096));
    QByteArray outside = whole;
    // The directory starts at 1024 with entries of 128 bytes, and 0x74 is the start sector field.
    // This changes the second entry, the one after the root, so the stream keeps its name but its
    // data cannot be reached.
    test::putWord(outside, 1024 + 128 + 0x74, 0x7FFFFFF0);
    EXPECT_FALSE(CompoundFile::isPasswordProtected(outside));
    QByteArray hugeTable = whole;
    // The header field at 0x2C counts the allocation table's sectors. A count far beyond the
    // file's size has to make the whole container invalid.
    test::putWord(hugeTable, 0x2C, 0xFFFFFFF0);
    EXPECT_FALSE(CompoundFile(hugeTable).isValid());
}

TEST(WordDocumentConverter, APasswordProtectedDocumentIsSaidToBeSoWithoutConverting)
{
    // A converter that cannot be started: had it been asked, the error
    // would say it is missing.
    const WordDocumentConverter converter(QStringLiteral("/nonexistent/soffice"));
    try {
        converter.docToDocx(compoundFile({{QStringLiteral("WordDocument"), wordDocumentStream(true)}}));
        // Reached only if the call returns, since a missing exception would otherwise let the test
        // pass.
        ADD_FAILURE() << "converted";
    } catch (const WordDocumentError& error) {
        EXPECT_EQ(error.errorCase(), WordDocumentError::Case::passwordProtected);
    }
}

} // namespace
} // namespace tarno
