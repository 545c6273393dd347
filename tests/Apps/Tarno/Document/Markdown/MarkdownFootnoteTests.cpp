// Footnotes in Markdown: references and definitions read as the editor's
// notes, written back and read again; a note saved from DOCX comes back.

#include "Document/DocumentFileIO.h"
#include "Document/Markdown/MarkdownImporter.h"
#include "Document/Markdown/MarkdownWriter.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/CanonicalText.h"
#include "Document/Text/TextAttributes.h"
#include "DocumentTestSupport.h"
#include "MarkdownTestSupport.h"
#include "Platform/ContentType.h"
#include "TarnoEngine/DocxParser.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

// "text" for plain fragments, "[number:note text]" for note marks.
QString notesOf(const QTextDocument& document)
{
    QString out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!out.isEmpty())
            out += u'\n';
        for (const test::Fragment& fragment : test::fragmentsOf(block)) {
            if (const auto id = intValue(fragment.format, TextKeys::footnoteId))
                out += QStringLiteral("[%1:%2]").arg(*id).arg(
                    stringValue(fragment.format, TextKeys::footnoteText).value_or(QString()));
            else
                out += QString::fromStdString(fragment.text);
        }
    }
    return out;
}

TEST(MarkdownFootnotes, ReferencesAndDefinitionsReadAsNotes)
{
    const struct
    {
        const char* markdown;
        const char* notes;
    } cases[] = {
        {"Text[^a] and more[^long-label].\n\n[^long-label]: Second.\n[^a]: First *note*.",
         "Text[1:First note.] and more[2:Second.]."},
        // A label used twice is one note; a label without a definition, a
        // definition inside code and a spaced label stay text.
        {"a[^x] b[^x] c[^none] [^a b]\n\n```\n[^none]: code\n```\n\n[^x]: X",
         "a[1:X] b[1:X] c[^none] [^a b]\n[^none]: code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markdown);
        const auto document = MarkdownImporter::parse(QString::fromUtf8(c.markdown));
        EXPECT_EQ(notesOf(*document), QString::fromUtf8(c.notes));
        // Written and read again, the notes are the same.
        const auto again = MarkdownImporter::parse(MarkdownWriter::write(*document));
        EXPECT_EQ(notesOf(*again), notesOf(*document));
    }
}

TEST(MarkdownFootnotes, ANoteFromDocxSurvivesAMarkdownSaveAndReopen)
{
    RichDocument model = RichDocument::fromParagraphs({test::paragraph(
        std::vector<tarno::Run>{test::textRun("Claim"), FootnoteReference{"7"}, test::textRun(".")})});
    model.footnotes["7"] = {test::paragraph("Source.")};
    const TarnoDocument docx(
        ReadConfiguration{ContentType::docx(), DocxParser::writeToData(model), QStringLiteral("a.docx")});
    const Bytes markdown = docx.fileWrapper(ContentType::markdown());
    const TarnoDocument reopened(
        ReadConfiguration{ContentType::markdown(), markdown, QStringLiteral("a.md")});
    EXPECT_EQ(notesOf(*reopened.attributedText), QStringLiteral("Claim[1:Source.]."));
    const RichDocument saved = DocxParser::parse(reopened.fileWrapper(ContentType::docx()));
    ASSERT_EQ(saved.footnotes.size(), 1u);
    // Note files put a space after the note's mark.
    EXPECT_EQ(QString::fromStdString(test::runText(saved.footnotes.begin()->second.front())).trimmed(),
              QStringLiteral("Source."));
}

} // namespace
} // namespace tarno
