// A DOCX with a footnote and a comment, opened into the editor: the note
// edited in its popover and the comment removed survive saving and reading
// again; nothing else changes.

#include "CommandTestSupport.h"
#include "Commands/FootnotePopover.h"
#include "Commands/RichTextCommands.h"
#include "Document/DocumentRoundtrip.h"
#include "Document/TarnoDocument.h"
#include "TarnoEngine/DocxParser.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tarno::test {
namespace {

// Joins the text of the TextRun entries in order and passes over other kinds of run, so a footnote
// reference adds nothing: the first paragraph of notedDocument reads "A claim stands here."
std::string paragraphText(const Paragraph& paragraph)
{
    std::string text;
    for (const Run& run : paragraph.runs) {
        if (const auto* textRun = std::get_if<TextRun>(&run)) {
            text += textRun->text;
        }
    }
    return text;
}

// The reference in the first paragraph and the note in the footnotes map are tied by the shared
// key "1". The comment counts paragraphs from 0 and covers the nine characters of "Commented" in
// the second one.
RichDocument notedDocument()
{
    CharacterStyle plain;
    plain.fontName = "Liberation Serif";
    plain.fontSize = 12;
    Paragraph first;
    first.runs.emplace_back(TextRun{"A claim", plain});
    first.runs.emplace_back(FootnoteReference{"1"});
    first.runs.emplace_back(TextRun{" stands here.", plain});
    Paragraph second;
    second.runs.emplace_back(TextRun{"Commented words follow.", plain});
    RichDocument document = RichDocument::fromParagraphs({first, second});
    Paragraph note;
    note.runs.emplace_back(TextRun{"Original note", plain});
    document.footnotes.emplace("1", std::vector<Paragraph>{note});
    DocumentComment comment;
    comment.id = "7";
    comment.author = "Ann";
    comment.text = "Check this";
    comment.paragraphIndex = 1;
    comment.rangeStart = 0;
    comment.rangeLength = 9;
    document.comments.push_back(comment);
    return document;
}

TEST(NotesRoundTrip, AnEditedNoteAndARemovedCommentSurviveSaveAndReopen)
{
    const RichDocument opened = DocxParser::parse(DocxParser::writeToData(notedDocument()));
    ASSERT_EQ(opened.comments.size(), 1u);
    auto text = std::shared_ptr<QTextDocument>(TarnoDocument::attributedString(opened).release());
    EditorWindow window(text);
    const QString raw = window.text()->toRawText();
    // The reference stands right after the word, so its offset is the word's start plus five
    // letters: 2 + 5 = 7 in "A claim1 stands here." The assertion stops the test if the mark is
    // not shown there.
    const int marker = int(raw.indexOf(QStringLiteral("claim"))) + 5;
    ASSERT_EQ(raw.at(marker), u'1');

    RichTextCommands::editFootnoteAt(CommandTarget(window.host.item()), marker);
    FootnotePopoverController& popover = FootnotePopoverController::shared();
    ASSERT_NE(popover.editor(), nullptr);
    EXPECT_EQ(popover.editor()->toPlainText(), QStringLiteral("Original note"));
    popover.editor()->setPlainText(QStringLiteral("Edited note"));
    popover.doneButton()->click();

    // The offset comes from text read before the note was edited, so it relies on the popover
    // leaving the body's length alone. Three characters in puts the caret inside the commented
    // word.
    window.host.setCursor(int(raw.indexOf(QStringLiteral("Commented"))) + 3);
    RichTextCommands::removeComment(CommandTarget(window.host.item()));

    // Written and parsed once more, so that the checks below see what a file holds and not what
    // the editor has in memory.
    const RichDocument saved = DocumentRoundtrip::richDocument(*window.host.documentText, &opened);
    const RichDocument reopened = DocxParser::parse(DocxParser::writeToData(saved));
    EXPECT_TRUE(reopened.comments.empty());
    ASSERT_EQ(reopened.footnotes.size(), 1u);
    EXPECT_EQ(paragraphText(reopened.footnotes.begin()->second.front()), "Edited note");
    const std::vector<Paragraph> before = opened.paragraphs();
    const std::vector<Paragraph> after = reopened.paragraphs();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(paragraphText(after[i]), paragraphText(before[i]));
    }
    // These are the words the comment covered; with it gone, no underline or highlight may stay in
    // their saved style.
    const auto commented = std::get<TextRun>(after[1].runs.front());
    EXPECT_FALSE(commented.style.isUnderline);
    EXPECT_FALSE(commented.style.highlightColor.has_value());
}

} // namespace
} // namespace tarno::test
