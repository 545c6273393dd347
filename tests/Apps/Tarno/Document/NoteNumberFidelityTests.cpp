// A footnote's number and its text in an ODT save: the number stands raised
// and smaller before the text, a space apart, as the DOCX original has it,
// and the space is no part of the note's text when Tarno reads the file.

#include "../../../Core/TarnoEngine/ExternalTool.h"
#include "Document/TarnoDocument.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"
#include "TarnoEngine/DocxParser.h"

#include <QRegularExpression>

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

} // namespace
} // namespace tarno
