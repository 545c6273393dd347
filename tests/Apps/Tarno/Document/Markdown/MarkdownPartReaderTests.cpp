// A long Markdown file read in parts: appended in order, the parts make the
// text a whole read makes, wherever the parts are cut.

#include "Document/Markdown/MarkdownImporter.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextLoading.h"
#include "MarkdownTestSupport.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

// Every kind of block, with blank lines inside a fence, lists and quotes
// that go on across blank lines, a table between paragraphs, and a note
// whose definition comes at the very end of the file.
QString sampleMarkdown()
{
    QString text = QStringLiteral("# Report\n\nThe first paragraph cites a note.[^late]\n\n");
    for (int k = 0; k < 4; ++k) {
        text +=
            QStringLiteral("## Section\n\n"
                           "A paragraph with **bold**, *italic*, `code` and a [link](https://example.com).\n"
                           "It goes on over a second line.\n\n"
                           "```cpp\nint main()\n{\n\n    return 0;\n}\n```\n\n"
                           "Before the list.\n\n"
                           "1. one\n2. two\n\n3. three after a blank line\n\n"
                           "- bullet\n  - nested\n\n- [x] done task\n\n"
                           "> a quote\n> that goes on\n\n> [!NOTE]\n> a callout\n\n"
                           "| a | b |\n|---|---|\n| 1 | 2 |\n\n"
                           "Term\n: its definition\n\n"
                           "a. lettered\nb. second\n\n"
                           "---\n\n"
                           "A closing paragraph\\\nwith a broken line.\n\n");
    }
    text += QStringLiteral("[^late]: Defined at the end.\n");
    return text;
}

std::unique_ptr<QTextDocument> readInParts(const QString& markdown, qsizetype characters, int* partCount)
{
    MarkdownPartReader reader(markdown);
    std::unique_ptr<QTextDocument> text = reader.nextPart(characters);
    *partCount = 1;
    while (std::unique_ptr<QTextDocument> part = reader.nextPart(characters)) {
        appendLoadedPart(*text, LoadedPart{QTextDocumentFragment(part.get()), part->begin().blockFormat(),
                                           part->begin().charFormat()});
        ++*partCount;
    }
    EXPECT_TRUE(reader.atEnd());
    return text;
}

TEST(MarkdownPartReader, PartsAppendedInOrderMakeTheWholeRead)
{
    const QString markdown = sampleMarkdown();
    const std::string whole = test::dumpDocument(*MarkdownImporter::parse(markdown));
    // The smallest parts cut at every place a part may end; the largest is
    // the whole file in one part.
    for (const qsizetype characters : {qsizetype(1), qsizetype(300), qsizetype(1'000'000)}) {
        SCOPED_TRACE(characters);
        int parts = 0;
        const std::unique_ptr<QTextDocument> text = readInParts(markdown, characters, &parts);
        EXPECT_EQ(test::firstDumpDifference(test::dumpDocument(*text), whole), "");
        if (characters == 1)
            EXPECT_GE(parts, 8);
        if (characters == 1'000'000)
            EXPECT_EQ(parts, 1);
    }
}

TEST(MarkdownPartReader, TheFirstPartKnowsANoteDefinedAtTheEnd)
{
    MarkdownPartReader reader(sampleMarkdown());
    const std::unique_ptr<QTextDocument> first = reader.nextPart(60);
    ASSERT_FALSE(reader.atEnd());
    bool found = false;
    for (QTextBlock block = first->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            found |= stringValue(it.fragment().charFormat(), TextKeys::footnoteText) ==
                     QStringLiteral("Defined at the end.");
    EXPECT_TRUE(found);
}

TEST(MarkdownPartReader, AnOpenFenceAtTheEndKeepsItsCode)
{
    const QString markdown = QStringLiteral("Intro.\n\nMore.\n\n```\nnever closed\n\nstill code\n");
    int parts = 0;
    const std::unique_ptr<QTextDocument> text = readInParts(markdown, 1, &parts);
    EXPECT_EQ(test::firstDumpDifference(test::dumpDocument(*text),
                                        test::dumpDocument(*MarkdownImporter::parse(markdown))),
              "");
    EXPECT_EQ(parts, 2);
}

} // namespace
} // namespace tarno
