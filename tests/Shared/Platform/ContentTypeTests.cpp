/*
 * Pins down the table of document types: which can be read and written and in what order, how a
 * file name leads to a type, and which types count as text or source code. Lookup by file name
 * gives a type even for an unknown extension, whereas lookup by identifier can come back empty.
 */
#include "Platform/ContentType.h"

#include <gtest/gtest.h>

namespace tarno {
namespace {

TEST(ContentType, ReadableAndWritableListsInOrder)
{
    QStringList readable;
    for (const ContentType& type : ContentType::readableContentTypes())
        readable << type.identifier();
    EXPECT_EQ(readable, (QStringList{"org.openxmlformats.wordprocessingml.document", "com.microsoft.word.doc",
                                     "org.oasis-open.opendocument.text", "public.rtf",
                                     "net.daringfireball.markdown", "public.plain-text", "public.source-code",
                                     "public.swift-source", "public.c-source", "public.c-plus-plus-source",
                                     "public.objective-c-source", "public.assembly-source", "public.html",
                                     "public.xml", "public.json", "public.yaml", "public.shell-script"}));
    // Stops the test here on a wrong count, because the loop below indexes both lists up to 5.
    // Together they require the writable types to be the first six readable ones, from the word
    // processing document to plain text.
    ASSERT_EQ(ContentType::writableContentTypes().size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ContentType::writableContentTypes()[i], ContentType::readableContentTypes()[i]);
}

TEST(ContentType, FileNamesAndConformance)
{
    struct Case
    {
        const char* name;
        const char* identifier;
        const char* extension; // "" for none
        bool text;
        bool code;
    };
    // Text and code are separate questions: RTF and HTML are text but not code, while the C++,
    // shell and Python rows are both. Python is missing from the readable list above, so a name
    // can lead to a type that is not offered for reading.
    const Case cases[] = {
        {"Report.DOCX", "org.openxmlformats.wordprocessingml.document", "docx", false, false},
        {"old.doc", "com.microsoft.word.doc", "doc", false, false},
        {"a.odt", "org.oasis-open.opendocument.text", "odt", false, false},
        {"notes.rtf", "public.rtf", "rtf", true, false},
        {"README.markdown", "net.daringfireball.markdown", "md", true, false},
        {"list.txt", "public.plain-text", "txt", true, false},
        {"main.cpp", "public.c-plus-plus-source", "cpp", true, true},
        {"run.sh", "public.shell-script", "sh", true, true},
        {"page.htm", "public.html", "html", true, false},
        {"x.py", "public.python-script", "py", true, true},
        {"data.bin-unknown", "public.data", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "Report.DOCX" gives the docx type, so the extension's case must not matter.
        const ContentType type = ContentType::forFileName(QString::fromLatin1(c.name));
        EXPECT_EQ(type.identifier(), QString::fromLatin1(c.identifier));
        // The preferred extension belongs to the type and may differ from the file's own:
        // "README.markdown" gives "md" and "page.htm" gives "html".
        EXPECT_EQ(type.preferredFilenameExtension().value_or(QString()), QString::fromLatin1(c.extension));
        EXPECT_EQ(type.conforms(ContentType::text()), c.text);
        EXPECT_EQ(type.conforms(ContentType::sourceCode()), c.code);
    }
    // Conformance runs one way: Markdown counts as plain text, but plain text does not count as
    // Markdown.
    EXPECT_TRUE(ContentType::markdown().conforms(ContentType::plainText()));
    EXPECT_FALSE(ContentType::plainText().conforms(ContentType::markdown()));
    EXPECT_EQ(ContentType::withIdentifier("public.rtf")->mimeType(), QStringLiteral("text/rtf"));
    // Markdown is registered as "net.daringfireball.markdown", so this similar identifier must
    // yield no value rather than a near match or a general type.
    EXPECT_FALSE(ContentType::withIdentifier("public.markdown").has_value());
}

} // namespace
} // namespace tarno
