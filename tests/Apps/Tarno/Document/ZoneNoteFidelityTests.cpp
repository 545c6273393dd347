// A note's number in a header or footer: notes belong to the body, so a
// number that came into a zone (pasted there) is saved as the raised digits
// the zone shows, never as a second reference to the body's note, which
// left a DOCX the office suite could not open.

#include "../../../Core/TarnoEngine/ExternalTool.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/NoteMarks.h"
#include "Document/Text/TextAttributes.h"
#include "FormatKit/OOXMLArchive.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"
#include "TarnoEngine/DocxParser.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using suitefidelity::open;

Paragraph paragraphOf(std::vector<Run> runs)
{
    Paragraph paragraph;
    paragraph.runs = std::move(runs);
    return paragraph;
}

// The reference and the key in `footnotes` are both "1", which is what joins the note to its
// place. The reference must stay the last run of the body, because putNumberIntoTheHeader picks up
// its format from the end of the text.
Bytes documentWithHeaderAndFootnote()
{
    RichDocument model({paragraphOf({TextRun{"The body cites", {}}, FootnoteReference{"1"}})});
    model.footnotes["1"] = {paragraphOf({TextRun{"The body's note", {}}})};
    model.headerBlocks = {paragraphOf({TextRun{"Running head", {}}})};
    return DocxParser::writeToData(model);
}

// The body's note number put at the end of the header, as a paste puts it.
void putNumberIntoTheHeader(TarnoDocument& document)
{
    QTextCursor body(document.attributedText.get());
    body.movePosition(QTextCursor::End);
    // Without a selection, the cursor reports the format of the character before it, here the note
    // number. That format carries the footnoteId, so the digit inserted with it into the header
    // still claims to be the note.
    const QTextCharFormat number = body.charFormat();
    ASSERT_TRUE(hasValue(number, TextKeys::footnoteId));
    const std::shared_ptr<QTextDocument>& header = document.zoneText(HeaderFooterZone::header);
    ASSERT_TRUE(header);
    QTextCursor end(header.get());
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("1"), number);
}

// Flattens the header so that the kinds of run can be told apart: a raised "1" after "Running
// head" reads "Running head1^", a real reference "Running head[note]". A header block that is not
// a Paragraph makes std::get throw.
std::string headerOf(const RichDocument& model)
{
    std::string text;
    for (const DocumentBlock& block : model.headerBlocks) {
        for (const Run& run : std::get<Paragraph>(block).runs) {
            if (const auto* words = std::get_if<TextRun>(&run))
                text += words->text + (words->style.isSuperscript ? "^" : "");
            else if (std::holds_alternative<FootnoteReference>(run))
                text += "[note]";
        }
    }
    return text;
}

TEST(ZoneNoteFidelity, ANoteNumberInTheHeaderIsSavedAsItsDigitsAndTheSuiteOpensTheSave)
{
    TarnoDocument opened = open(documentWithHeaderAndFootnote(), ContentType::docx());
    putNumberIntoTheHeader(opened);
    suitefidelity::SuiteRun suite;
    for (const ContentType& type : {ContentType::docx(), ContentType::odt(), ContentType::rtf()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        const Bytes saved = suitefidelity::savedAfterEdit(opened, type);
        if (type == ContentType::docx()) {
            // Searched as raw XML, so that a reference is found even if reading the file back
            // would turn it into digits.
            const std::string header = fixture::toString(OOXMLArchive(saved).readPart("word/header1.xml"));
            EXPECT_EQ(header.find("Reference"), std::string::npos);
        }
        const TarnoDocument again = open(saved, type);
        ASSERT_TRUE(again.richDocument);
        EXPECT_EQ(headerOf(*again.richDocument), "Running head1^");
        const std::vector<FootnoteRun> notes = footnoteRuns(*again.attributedText);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].text, QStringLiteral("The body's note"));
        // substr(1) drops the extension's dot, giving "saveddocx.docx". The stems have to differ
        // because the suite names each PDF after the stem, and equal ones would overwrite each
        // other.
        suite.add("saved" + suitefidelity::extensionOf(type).substr(1) + suitefidelity::extensionOf(type),
                  saved);
    }

    const auto soffice = testing::findTool("soffice");
    // Skipping this late keeps the round trips above checked on machines without these tools.
    if (!soffice || !testing::findTool("pdftotext"))
        GTEST_SKIP() << "the office suite or poppler-utils is not installed";
    ASSERT_TRUE(suite.convert(*soffice, "pdf"));
    for (const char* name : {"saveddocx.docx", "savedodt.odt", "savedrtf.rtf"}) {
        SCOPED_TRACE(name);
        const std::vector<suitefidelity::SuitePage> pages =
            suitefidelity::suitePages(suite.convertedPath(name));
        ASSERT_EQ(pages.size(), 1u);
        // Plain text from a PDF does not show that a digit is raised, so both numbers directly
        // follow their words.
        for (const char* words : {"Running head1", "The body cites1", "The body's note"})
            EXPECT_TRUE(pages[0].text.contains(QLatin1String(words))) << qPrintable(pages[0].text);
    }
}

} // namespace
} // namespace tarno
