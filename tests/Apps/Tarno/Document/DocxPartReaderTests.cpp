// A DOCX file read in parts: appended in order, the parts make the text a
// whole read makes, wherever they are cut; a save started while the rest is
// still coming in writes all of it.

#include "../../../Core/TarnoEngine/DocxPartsFixture.h"
#include "Document/DocumentFileIO.h"
#include "Document/DocxPartReader.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextLoading.h"
#include "Markdown/MarkdownTestSupport.h"
#include "PackageParts.h"
#include "Platform/ContentType.h"
#include "TarnoEngine/DocxParser.h"

#include <QTextDocument>

#include <gtest/gtest.h>

#include <thread>

namespace tarno {
namespace {

// Reads the file at most `blocks` blocks at a time and joins the parts into one text, storing the
// number of parts in partCount.
std::unique_ptr<QTextDocument> readInParts(const std::shared_ptr<const Bytes>& bytes, std::size_t blocks,
                                           int* partCount)
{
    DocxPartReader reader(DocxParser::parseInParts(bytes));
    // The first part is taken without asking atEnd, because it is the text the others are appended
    // to.
    std::unique_ptr<QTextDocument> text = reader.nextPart(blocks);
    *partCount = 1;
    while (!reader.atEnd()) {
        // Parts must be appended in the order the reader gives them, as each goes on the end of
        // the text so far.
        appendLoadedPart(*text, loadedPart(*reader.nextPart(blocks)));
        ++*partCount;
    }
    return text;
}

TEST(DocxPartReader, PartsAppendedInOrderMakeTheWholeRead)
{
    const auto bytes = std::make_shared<const Bytes>(docxtest::partsFixture());
    const std::unique_ptr<QTextDocument> whole = TarnoDocument::attributedString(DocxParser::parse(*bytes));
    // Makes sure the fixture has a footnote that finds no place; otherwise the comparison of
    // unplaced ids below could pass on two empty lists.
    ASSERT_EQ(unplacedFootnoteIds(*whole), QStringList{QStringLiteral("9")});
    // Small sizes move the cuts to different places in the document, while 1000 is enough to take
    // it whole.
    for (const std::size_t blocks : {1, 2, 5, 1000}) {
        SCOPED_TRACE(blocks);
        int parts = 0;
        const std::unique_ptr<QTextDocument> text = readInParts(bytes, blocks, &parts);
        // The helper gives an empty string when the dumps agree, and otherwise the first
        // difference, which is easier to read than two full dumps.
        EXPECT_EQ(test::firstDumpDifference(test::dumpDocument(*text), test::dumpDocument(*whole)), "");
        EXPECT_EQ(unplacedFootnoteIds(*text), unplacedFootnoteIds(*whole));
        // Shows that a size of 1 really splits the file, so the equality above is not that of two
        // whole reads.
        if (blocks == 1)
            EXPECT_GE(parts, 10);
        if (blocks == 1000)
            EXPECT_EQ(parts, 1);
    }
}

// A configuration that asks for the text in parts. The caller checks loadingText to see whether a
// rest is in fact still to come.
ReadConfiguration inParts(Bytes bytes)
{
    ReadConfiguration configuration{ContentType::docx(), std::move(bytes), QStringLiteral("parts.docx")};
    configuration.deferTextModel = true;
    configuration.loadInParts = true;
    return configuration;
}

// Saves on this thread while a worker loads the rest, then compares with a document that was
// opened whole and saved the same way.
TEST(DocxPartReader, ASaveDuringTheLoadWritesTheWholeDocument)
{
    const Bytes bytes = docxtest::partsFixture(12);
    TarnoDocument whole(ReadConfiguration{ContentType::docx(), bytes, QStringLiteral("parts.docx")});
    TarnoDocument loading(inParts(bytes));
    ASSERT_TRUE(loading.loadingText);
    ASSERT_TRUE(loading.isLoading());
    // An edit since opening: the save converts the text, with the model's help.
    whole.changeCount = loading.changeCount = 1;
    // The lambda holds its own copy of the pointer, so the worker does not depend on the
    // document's member while the save runs.
    std::thread worker([text = loading.loadingText] { TextLoading::run(text); });
    const Bytes saved = loading.fileWrapper(ContentType::docx());
    worker.join();
    const Bytes wholeSaved = whole.fileWrapper(ContentType::docx());
    // Parses a saved file again and dumps its text, so the comparison is about content and not
    // about package bytes.
    const auto savedText = [](const Bytes& bytes) {
        return test::dumpDocument(*TarnoDocument::attributedString(DocxParser::parse(bytes)));
    };
    EXPECT_EQ(DocxParser::parse(saved).blocks.size(), DocxParser::parse(wholeSaved).blocks.size());
    EXPECT_EQ(test::firstDumpDifference(savedText(saved), savedText(wholeSaved)), "");
    // Saved again once all has come in, and as another type: the body the
    // load let go is read again from the file.
    EXPECT_EQ(test::packageParts(loading.fileWrapper(ContentType::docx())), test::packageParts(saved));
    EXPECT_EQ(test::packageParts(loading.snapshot().fileWrapper(ContentType::odt())),
              test::packageParts(whole.fileWrapper(ContentType::odt())));
    EXPECT_FALSE(loading.requiresSaveAs());
}

// The beginning of the file reads well and the damage lies at the very end, so it can only come to
// light after the document has opened.
TEST(DocxPartReader, ADamagedRestNeedsSaveAs)
{
    // So many paragraphs that a rest is still outstanding on opening, which the assertion on
    // loadingText confirms. The last paragraph leaves its w:t element unclosed.
    std::string body;
    for (int i = 0; i < 5000; ++i)
        body += "<w:p><w:r><w:t>paragraph " + std::to_string(i) + "</w:t></w:r></w:p>";
    TarnoDocument document(inParts(docxtest::packageWithBody(body + "<w:p><w:r><w:t>broken</w:r></w:p>")));
    ASSERT_TRUE(document.loadingText);
    // Still false here, because the damaged end has not been reached; it turns true once loading
    // has finished.
    EXPECT_FALSE(document.requiresSaveAs());
    std::thread worker([text = document.loadingText] { TextLoading::run(text); });
    document.finishLoading();
    worker.join();
    EXPECT_TRUE(document.requiresSaveAs());
    // The paragraphs before the damage stay in the text.
    EXPECT_GE(document.attributedText->blockCount(), 60);
}

// The comment's range starts in one paragraph and ends in the next, so a cut between them would
// split it. Such a file is read whole even though parts were asked for, and loadingText stays
// empty.
TEST(DocxPartReader, AFileWithCommentsOpensWhole)
{
    const Bytes bytes = docxtest::packageWithBody(
        R"(<w:p><w:commentRangeStart w:id="1"/><w:r><w:t>first</w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:t>second</w:t></w:r><w:commentRangeEnd w:id="1"/></w:p>)",
        {{"word/_rels/document.xml.rels",
          docxtest::relationshipsXml(docxtest::relationship("rC", "comments", "comments.xml"))},
         {"word/comments.xml",
          docxtest::partXml("comments", R"(<w:comment w:id="1" w:author="A"><w:p><w:r>)"
                                        R"(<w:t>over both</w:t></w:r></w:p></w:comment>)")}});
    TarnoDocument opened(inParts(bytes));
    TarnoDocument whole(ReadConfiguration{ContentType::docx(), bytes, QStringLiteral("c.docx")});
    EXPECT_FALSE(opened.loadingText);
    EXPECT_EQ(test::dumpDocument(*opened.attributedText), test::dumpDocument(*whole.attributedText));
    EXPECT_EQ(opened.richDocument->comments, whole.richDocument->comments);
}

} // namespace
} // namespace tarno
