// A footnote's number and its text in saves: in an ODT save the number
// stands raised and smaller before the text, a space apart, as the DOCX
// original has it, and the space is no part of the note's text when Tarno
// reads the file; a note of two paragraphs has its number and that space
// before the first alone, in every save; and its paragraphs keep the
// spacing the original's note style gives them.

#include "../../../Core/TarnoEngine/DocxTestSupport.h"
#include "../../../Core/TarnoEngine/ExternalTool.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/TextAttributes.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/ODTParser.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using suitefidelity::open;
using suitefidelity::savedAfterEdit;

constexpr std::string_view noteText = "Noted in the margins of the report";

Bytes documentWithAFootnote()
{
    Paragraph cited{{TextRun{"A paragraph that cites a note.", {}}, FootnoteReference{"1"}}, {}};
    RichDocument model({cited});
    model.footnotes["1"] = {Paragraph{{TextRun{std::string(noteText), {}}}, {}}};
    return DocxParser::writeToData(model);
}

// As a word processor writes it: body text spaced out, a note of two
// paragraphs in the note style, set close in single lines, its number
// before the first paragraph alone. The note styles go by the ids given,
// as a file written in another language names them.
Bytes documentWithATwoParagraphNote(const std::string& textStyle = "FootnoteText",
                                    const std::string& referenceStyle = "FootnoteReference")
{
    const std::string body = R"(<w:p><w:r><w:t>A paragraph that cites a note.</w:t></w:r>)"
                             R"(<w:r><w:rPr><w:rStyle w:val=")" +
                             referenceStyle + R"("/></w:rPr><w:footnoteReference w:id="2"/></w:r></w:p>)";
    const std::string styles = docxtest::partXml(
        "styles",
        R"(<w:docDefaults><w:pPrDefault><w:pPr><w:spacing w:after="200" w:line="276" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>)"
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId=")" +
            textStyle +
            R"("><w:name w:val="footnote text"/><w:basedOn w:val="Normal"/>)"
            R"(<w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr><w:rPr><w:sz w:val="20"/></w:rPr></w:style>)"
            R"(<w:style w:type="character" w:styleId=")" +
            referenceStyle +
            R"("><w:name w:val="footnote reference"/>)"
            R"(<w:rPr><w:vertAlign w:val="superscript"/></w:rPr></w:style>)");
    const std::string notes = docxtest::partXml(
        "footnotes",
        R"(<w:footnote w:type="separator" w:id="0"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>)"
        R"(<w:footnote w:type="continuationSeparator" w:id="1"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:footnote>)"
        R"(<w:footnote w:id="2"><w:p><w:pPr><w:pStyle w:val=")" +
            textStyle +
            R"("/></w:pPr>)"
            R"(<w:r><w:rPr><w:rStyle w:val=")" +
            referenceStyle +
            R"("/></w:rPr><w:footnoteRef/></w:r>)"
            R"(<w:r><w:t xml:space="preserve"> </w:t></w:r><w:r><w:t>Noted in the margins</w:t></w:r></w:p>)"
            R"(<w:p><w:pPr><w:pStyle w:val=")" +
            textStyle + R"("/></w:pPr><w:r><w:t>Continued below</w:t></w:r></w:p></w:footnote>)");
    return docxtest::packageWithBody(
        body, {{"word/_rels/document.xml.rels",
                docxtest::relationshipsXml(docxtest::relationship("rIdS", "styles", "styles.xml") +
                                           docxtest::relationship("rIdF", "footnotes", "footnotes.xml"))},
               {"word/styles.xml", styles},
               {"word/footnotes.xml", notes}});
}

// The first marker's note text, or nothing when the text has no marker.
std::optional<QString> firstNoteText(const QTextDocument& text)
{
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (intValue(it.fragment().charFormat(), TextKeys::footnoteId))
                return stringValue(it.fragment().charFormat(), TextKeys::footnoteText);
        }
    }
    return std::nullopt;
}

// Gives the first marker's note a new text, as the note editor does.
void editFirstNote(QTextDocument& text, const QString& noteText)
{
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!intValue(fragment.charFormat(), TextKeys::footnoteId))
                continue;
            QTextCursor cursor(&text);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            QTextCharFormat edited;
            setValue(edited, TextKeys::footnoteText, noteText);
            cursor.mergeCharFormat(edited);
            return;
        }
    }
}

struct Word
{
    QString text;
    double left = 0;
    double right = 0;
    double height = 0;
};

// The words of the PDF's first page, in reading order.
std::vector<Word> wordsOf(const std::filesystem::path& pdf)
{
    std::vector<Word> words;
    const auto pdftotext = testing::findTool("pdftotext");
    if (!pdftotext)
        return words;
    const auto bbox =
        testing::runTool(*pdftotext, {"-bbox", "-f", "1", "-l", "1", pdf.string(), "-"}, pdf.parent_path());
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = word.globalMatch(QString::fromStdString(bbox.output)); it.hasNext();) {
        const auto match = it.next();
        words.push_back({match.captured(5), match.captured(1).toDouble(), match.captured(3).toDouble(),
                         match.captured(4).toDouble() - match.captured(2).toDouble()});
    }
    return words;
}

TEST(NoteNumberFidelity, AnOdtSaveSetsTheNumberRaisedAndApartFromTheNotesText)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    const Bytes original = documentWithAFootnote();
    TarnoDocument opened = open(original, ContentType::docx());
    const Bytes odt = savedAfterEdit(opened, ContentType::odt());

    const TarnoDocument reopened = open(odt, ContentType::odt());
    ASSERT_TRUE(reopened.richDocument);
    ASSERT_EQ(reopened.richDocument->footnotes.size(), 1u);
    const std::vector<Paragraph>& note = reopened.richDocument->footnotes.begin()->second;
    ASSERT_EQ(note.size(), 1u);
    ASSERT_FALSE(note.front().runs.empty());
    EXPECT_EQ(std::get<TextRun>(note.front().runs.front()).text, noteText);

    suitefidelity::SuiteRun suite;
    suite.add("original.docx", original);
    suite.add("odt-save.odt", odt);
    ASSERT_TRUE(suite.convert(*soffice, "pdf"));
    for (const char* name : {"original.docx", "odt-save.odt"}) {
        SCOPED_TRACE(name);
        const std::vector<Word> words = wordsOf(suite.convertedPath(name));
        if (words.empty())
            GTEST_SKIP() << "poppler-utils is not installed or the suite wrote nothing";
        // The note's first word, after the text's own.
        const auto first = std::find_if(words.begin(), words.end(),
                                        [](const Word& word) { return word.text == QLatin1String("Noted"); });
        ASSERT_NE(first, words.end());
        ASSERT_NE(first, words.begin());
        const Word& number = *(first - 1);
        EXPECT_EQ(number.text, QStringLiteral("1"));
        EXPECT_GT(first->left - number.right, 1.0);
        EXPECT_LT(number.height, 0.8 * first->height);
    }
}

// The note's paragraphs as the original sets them (after 0, single lines),
// not as body text is, whether the save leaves the note as it was opened
// or the user has edited its text.
TEST(NoteNumberFidelity, AnOdtSaveKeepsTheSpacingOfANotesParagraphs)
{
    for (const bool editNote : {false, true}) {
        SCOPED_TRACE(editNote ? "note edited" : "body edited");
        TarnoDocument opened = open(documentWithATwoParagraphNote(), ContentType::docx());
        if (editNote)
            editFirstNote(*opened.attributedText, QStringLiteral("Noted again\nContinued below"));
        const RichDocument saved = ODTParser::parse(savedAfterEdit(opened, ContentType::odt()));
        ASSERT_EQ(saved.footnotes.size(), 1u);
        const std::vector<Paragraph>& note = saved.footnotes.begin()->second;
        ASSERT_EQ(note.size(), 2u);
        for (const Paragraph& paragraph : note) {
            EXPECT_EQ(paragraph.style.spacingAfter, 0);
            EXPECT_EQ(paragraph.style.lineSpacing, 1);
            EXPECT_EQ(paragraph.style.lineRule, ParagraphStyle::LineRule::multiple);
        }
    }
}

// A DOCX save names the note styles by the ids the file gives them: a
// file in another language calls "footnote text" by an id of its own, and
// a note in a style the file does not define is set as body text.
TEST(NoteNumberFidelity, ADocxSaveKeepsTheNotesInTheFilesOwnNoteStyles)
{
    const struct
    {
        std::string text;
        std::string reference;
    } styleIds[] = {{"FootnoteText", "FootnoteReference"}, {"Voetnoottekst", "Voetnootmarkering"}};
    for (const auto& ids : styleIds) {
        SCOPED_TRACE(ids.text);
        TarnoDocument opened =
            open(documentWithATwoParagraphNote(ids.text, ids.reference), ContentType::docx());
        const RichDocument saved = DocxParser::parse(savedAfterEdit(opened, ContentType::docx()));
        ASSERT_EQ(saved.footnotes.size(), 1u);
        const std::vector<Paragraph>& note = saved.footnotes.begin()->second;
        ASSERT_EQ(note.size(), 2u);
        for (const Paragraph& paragraph : note) {
            EXPECT_EQ(paragraph.style.spacingAfter, 0);
            EXPECT_EQ(paragraph.style.lineSpacing, 1);
        }
    }
}

// The number and the space after it stand once, before the note: Tarno
// reads each save's note as the original's two paragraphs, and in the
// office suite the second paragraph starts at the margin, with no number
// or space before it.
TEST(NoteNumberFidelity, ANoteOfTwoParagraphsHasItsNumberBeforeTheFirstAloneInEverySave)
{
    const QString noteText = QStringLiteral("Noted in the margins\nContinued below");
    std::vector<std::pair<std::string, Bytes>> saves;
    for (const ContentType& type : {ContentType::docx(), ContentType::odt(), ContentType::rtf()}) {
        TarnoDocument opened = open(documentWithATwoParagraphNote(), ContentType::docx());
        ASSERT_EQ(firstNoteText(*opened.attributedText), noteText);
        const std::string extension = suitefidelity::extensionOf(type);
        const Bytes saved = suitefidelity::savedAfterTyping(opened, type);
        const TarnoDocument reopened = open(saved, type);
        EXPECT_EQ(firstNoteText(*reopened.attributedText), noteText) << extension;
        saves.emplace_back(extension.substr(1) + "-save" + extension, saved);
    }

    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    suitefidelity::SuiteRun suite;
    for (const auto& [name, bytes] : saves)
        suite.add(name, bytes);
    ASSERT_TRUE(suite.convert(*soffice, "pdf"));
    for (const auto& [name, bytes] : saves) {
        SCOPED_TRACE(name);
        const std::vector<Word> words = wordsOf(suite.convertedPath(name));
        if (words.empty())
            GTEST_SKIP() << "poppler-utils is not installed or the suite wrote nothing";
        // The citation in the text and the note's number.
        EXPECT_EQ(std::count_if(words.begin(), words.end(),
                                [](const Word& word) { return word.text == QLatin1String("1"); }),
                  2);
        // Flush with the text's own lines: no number or space before it.
        const auto continued = std::find_if(words.begin(), words.end(), [](const Word& word) {
            return word.text == QLatin1String("Continued");
        });
        ASSERT_NE(continued, words.end());
        EXPECT_NEAR(continued->left, words.front().left, 0.5);
    }
}

// An RTF file that says nothing of how its notes are numbered numbers them
// through the document. Its ODT save says so in full, so the office suite
// neither starts again on each page nor shows every number as 0: the notes
// of the second page are 3 and 4, in its pages and its text export.
TEST(NoteNumberFidelity, AnOdtSaveNumbersNotesThroughTheDocument)
{
    std::string rtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Times New Roman;}}\fs24 )";
    const char* const pages[] = {"one", "two", "three"};
    int note = 0;
    for (const char* page : pages) {
        if (note > 0)
            rtf += R"(\page )";
        rtf += std::string(R"(\pard Page )") + page + " cites";
        for (const char* word : {"", " and"}) {
            rtf += std::string(word) + R"({\super\chftn}{\footnote\pard\plain {\super\chftn} Note )" +
                   std::to_string(++note) + ".}";
        }
        rtf += R"(\par )";
    }
    rtf += "}";
    TarnoDocument opened = open(Bytes(rtf.begin(), rtf.end()), ContentType::rtf());
    const Bytes odt = savedAfterEdit(opened, ContentType::odt());

    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    suitefidelity::SuiteRun pdf;
    pdf.add("odt-save.odt", odt);
    ASSERT_TRUE(pdf.convert(*soffice, "pdf"));
    const std::vector<suitefidelity::SuitePage> shown =
        suitefidelity::suitePages(pdf.convertedPath("odt-save.odt"));
    if (shown.empty())
        GTEST_SKIP() << "poppler-utils is not installed or the suite wrote nothing";
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(
        shown[1].text.simplified().startsWith(QStringLiteral("Page two cites3 and4 3 Note 3. 4 Note 4.")))
        << shown[1].text.simplified().toStdString();

    suitefidelity::SuiteRun text;
    text.add("odt-save.odt", odt);
    ASSERT_TRUE(text.convert(*soffice, "txt:Text"));
    EXPECT_EQ(suitefidelity::textLines(text.converted("odt-save.odt")),
              (QStringList{"Page one cites1 and2", "Page two cites3 and4", "Page three cites5 and6"}));
}

} // namespace
} // namespace tarno
