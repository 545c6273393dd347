// A note with a mark of its own ("*" on a title) shows that mark in the
// text and before its note, and takes no number: the numbered notes count
// from 1 past it, in Tarno's text and in every save, as Tarno and the
// office suite read them.

#include "../../../Core/TarnoEngine/CustomMarkDocx.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/NoteMarks.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tarno {
namespace {

using suitefidelity::open;

// What each marker shows and its note's text, in text order.
std::vector<std::pair<QString, QString>> markers(const QTextDocument& text)
{
    std::vector<std::pair<QString, QString>> found;
    const QString characters = text.toRawText();
    for (const FootnoteRun& run : footnoteRuns(text))
        found.emplace_back(characters.mid(run.from, run.to - run.from), run.text);
    return found;
}

const std::vector<std::pair<QString, QString>> expectedMarkers{
    {QStringLiteral("*"), QString::fromUtf8(docxtest::customMarkNoteText)},
    {QStringLiteral("1"), QStringLiteral("Alpha note.")},
    {QStringLiteral("2"), QStringLiteral("Beta note.")},
};

TEST(CustomNoteMarkFidelity, TheMarkStandsInTheTextAndTheNumberedNotesCountPastIt)
{
    const TarnoDocument opened = open(docxtest::documentWithACustomMark(), ContentType::docx());
    EXPECT_EQ(opened.attributedText->firstBlock().text(), QStringLiteral("CRC/C/GC/20*"));
    EXPECT_EQ(opened.attributedText->firstBlock().next().text(),
              QStringLiteral("First cited1 and second2 in the text."));
    EXPECT_EQ(markers(*opened.attributedText), expectedMarkers);
}

// What stands just before `word` on its line of the suite's PDF (a note's
// number or mark before its text); empty when nothing does.
QString before(const std::vector<suitefidelity::PdfWord>& words, const QString& word)
{
    const auto found = std::find_if(words.begin(), words.end(),
                                    [&](const suitefidelity::PdfWord& w) { return w.text == word; });
    if (found == words.end())
        return QStringLiteral("(no %1)").arg(word);
    const suitefidelity::PdfWord* nearest = nullptr;
    for (const suitefidelity::PdfWord& other : words) {
        const bool sameLine = std::abs(other.top - found->top) < 3;
        if (sameLine && other.left < found->left && (!nearest || other.left > nearest->left))
            nearest = &other;
    }
    return nearest ? nearest->text : QString();
}

// Saved after a word is typed, each save reopens in Tarno with the mark and
// the numbers as they were. The office suite reads the title with the
// mark, the later notes as 1 and 2, and each note's text after its mark or
// number, as it reads the original.
TEST(CustomNoteMarkFidelity, EverySaveKeepsTheMarkAndTheNumbers)
{
    std::vector<std::pair<std::string, Bytes>> saves;
    for (const ContentType& type : {ContentType::docx(), ContentType::odt(), ContentType::rtf()}) {
        const std::string extension = suitefidelity::extensionOf(type);
        SCOPED_TRACE(extension);
        TarnoDocument opened = open(docxtest::documentWithACustomMark(), ContentType::docx());
        const Bytes saved = suitefidelity::savedAfterTyping(opened, type);
        const TarnoDocument reopened = open(saved, type);
        EXPECT_EQ(reopened.attributedText->firstBlock().text(), QStringLiteral("CRC/C/GC/20*"));
        EXPECT_EQ(markers(*reopened.attributedText), expectedMarkers);
        saves.emplace_back(extension.substr(1) + "-save" + extension, saved);
    }

    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    suitefidelity::SuiteRun pdf;
    suitefidelity::SuiteRun text;
    for (const auto& [name, bytes] : saves) {
        pdf.add(name, bytes);
        text.add(name, bytes);
    }
    ASSERT_TRUE(pdf.convert(*soffice, "pdf"));
    ASSERT_TRUE(text.convert(*soffice, "txt:Text"));
    const QRegularExpression marks(QStringLiteral("^\\*+$"));
    for (const auto& [name, bytes] : saves) {
        SCOPED_TRACE(name);
        // The suite reads the mark of an RTF note as its mark and as text
        // after it too: "20**".
        const QStringList lines = suitefidelity::textLines(text.converted(name));
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^CRC/C/GC/20\\*+$")).match(lines[0]).hasMatch())
            << lines[0].toStdString();
        EXPECT_EQ(lines[1], QStringLiteral("First cited1 and second2 in the text. More."));
        const std::vector<suitefidelity::PdfWord> words = suitefidelity::pdfWords(pdf.convertedPath(name));
        if (words.empty())
            GTEST_SKIP() << "poppler-utils is not installed or the suite wrote nothing";
        // As in the original, the suite sets the mark before a DOCX note
        // and the mark the note's text begins with.
        EXPECT_TRUE(marks.match(before(words, QStringLiteral("Reissued"))).hasMatch());
        EXPECT_EQ(before(words, QStringLiteral("Alpha")), QStringLiteral("1"));
        EXPECT_EQ(before(words, QStringLiteral("Beta")), QStringLiteral("2"));
    }
}

} // namespace
} // namespace tarno
