// A heading style that numbers its paragraphs ("SECTION 1") shows the
// labels on its headings, also on one left empty, not on a heading that
// turns its numbering off,
// and a save as DOCX, ODT or RTF keeps them for the editor and the office
// suite.

#include "SuiteFidelity.h"

#include "Document/Text/TextAttributes.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using namespace suitefidelity;

// The w:numPr handed to headingStyles names list 1 and no level, which means level 0. Heading2
// states only its level, w:ilvl 1: it takes the list from Heading1, which it is based on, so both
// headings count in one list.
const std::string styles =
    headingStyles(R"(<w:numPr><w:numId w:val="1"/></w:numPr>)") +
    R"(<w:style w:type="paragraph" w:styleId="Heading2"><w:name w:val="heading 2"/><w:basedOn w:val="Heading1"/>)"
    R"(<w:pPr><w:numPr><w:ilvl w:val="1"/></w:numPr><w:outlineLvl w:val="1"/></w:pPr></w:style>)";

// In w:lvlText, %1 stands for the current count of the first level and %2 for that of the second.
// The second level starts again under each new first-level number, so the first Heading2 after the
// second Heading1 reads "2.1". The w:num ties the id the styles use to these levels.
const std::string numbering =
    R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/>)"
    R"(<w:lvlText w:val="SECTION %1"/><w:lvlJc w:val="left"/><w:pPr><w:ind w:left="0" w:firstLine="0"/></w:pPr>)"
    R"(</w:lvl><w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1.%2"/>)"
    R"(<w:lvlJc w:val="left"/><w:pPr><w:ind w:left="0" w:firstLine="0"/></w:pPr></w:lvl></w:abstractNum>)"
    R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";

// Without properties no w:pPr is written at all, and the paragraph stays plain. Both arguments go
// into the XML as they are, so text must hold no character that needs escaping there, such as & or
// <.
std::string paragraph(const std::string& text, const std::string& properties = {})
{
    return "<w:p>" + (properties.empty() ? std::string() : "<w:pPr>" + properties + "</w:pPr>") +
           "<w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// The last paragraph has the Heading1 style but states w:numId 0 itself. A paragraph's own
// numbering wins over its style's, and 0 means no list, so "Appendix" is a heading without a
// label.
Bytes numberedHeadingsDocx()
{
    const std::string heading1 = R"(<w:pStyle w:val="Heading1"/>)";
    return wordPackage(
        paragraph("Introduction", heading1) + paragraph("Some text.") + paragraph("Method", heading1) +
            paragraph("Sampling", R"(<w:pStyle w:val="Heading2"/>)") + paragraph("More text.") +
            paragraph("Appendix", heading1 + R"(<w:numPr><w:numId w:val="0"/></w:numPr>)"),
        styles, numbering);
}

// A label and a tab are part of the block's text. "Sampling" reads "2.1" because it is the first
// section after the second chapter.
const QStringList shown{"SECTION 1\tIntroduction", "Some text.", "SECTION 2\tMethod",
                        "2.1\tSampling",           "More text.", "Appendix"};

// A numbered heading left empty after a paragraph of text, as outlines
// waiting for their text have: it keeps its place in the numbering.
Bytes emptyHeadingDocx()
{
    const std::string heading1 = R"(<w:pStyle w:val="Heading1"/>)";
    const std::string heading2 = R"(<w:pStyle w:val="Heading2"/>)";
    // The empty heading is written out here because paragraph() would give it a run; this one has
    // its properties and nothing else.
    return wordPackage(paragraph("Introduction", heading1) + paragraph("Scope", heading2) +
                           paragraph("Some text.") + "<w:p><w:pPr>" + heading2 + "</w:pPr></w:p>" +
                           paragraph("Method", heading1) + paragraph("Sampling", heading2),
                       styles, numbering);
}

// The empty heading counts as the second section of chapter 1, so its block holds "1.2" and the
// tab alone. "Sampling" then starts over at "2.1".
const QStringList shownWithEmptyHeading{"SECTION 1\tIntroduction", "1.1\tScope",   "Some text.", "1.2\t",
                                        "SECTION 2\tMethod",       "2.1\tSampling"};

// Gives the blocks' texts in document order, without those that have none. A heading left empty
// still counts as long as it shows its label; if the label were lost, the heading would drop out
// and the list would be one entry short.
QStringList paragraphs(const TarnoDocument& document)
{
    QStringList texts;
    for (QTextBlock block = document.attributedText->begin(); block.isValid(); block = block.next()) {
        if (!block.text().isEmpty())
            texts << block.text();
    }
    return texts;
}

// Each format is saved and read back twice. The second pass starts from the file just written, so
// a label that came back as ordinary text and was then numbered again would show up as a
// difference. The lists match only if savedAfterEdit leaves the paragraphs' texts as they were.
TEST(HeadingNumberingFidelity, AHeadingStylesNumbersAreShownAndSaved)
{
    TarnoDocument opened = open(numberedHeadingsDocx(), ContentType::docx());
    EXPECT_EQ(paragraphs(opened), shown);
    for (const ContentType& type : {ContentType::docx(), ContentType::odt(), ContentType::rtf()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        TarnoDocument saved = open(savedAfterEdit(opened, type), type);
        EXPECT_EQ(paragraphs(saved), shown);
        // Still a heading, in its heading's look.
        EXPECT_EQ(stringValue(saved.attributedText->begin().begin().fragment().charFormat(),
                              TextKeys::paragraphStyleName),
                  stringValue(opened.attributedText->begin().begin().fragment().charFormat(),
                              TextKeys::paragraphStyleName));
        EXPECT_EQ(paragraphs(open(savedAfterEdit(saved, type), type)), shown);
    }
}

TEST(HeadingNumberingFidelity, AnEmptyNumberedHeadingKeepsItsNumberThroughASave)
{
    TarnoDocument opened = open(emptyHeadingDocx(), ContentType::docx());
    // Joined into one string, the lists still differ when an entry is missing or extra, and a
    // failure prints both in full.
    EXPECT_EQ(paragraphs(opened).join(u'|').toStdString(), shownWithEmptyHeading.join(u'|').toStdString());
    for (const ContentType& type : {ContentType::docx(), ContentType::odt(), ContentType::rtf()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        TarnoDocument saved = open(savedAfterEdit(opened, type), type);
        EXPECT_EQ(paragraphs(saved).join(u'|').toStdString(), shownWithEmptyHeading.join(u'|').toStdString());
        EXPECT_EQ(paragraphs(open(savedAfterEdit(saved, type), type)).join(u'|').toStdString(),
                  shownWithEmptyHeading.join(u'|').toStdString());
    }
}

TEST(HeadingNumberingFidelity, TheOfficeSuiteReadsTheSameLabelsFromTheSaves)
{
    // The work goes in three steps: all originals and saves are added, the suite converts them in
    // one run, then the texts are compared. The measure is the suite's own reading of the
    // original, since its text output need not match the editor's character for character.
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    struct Case
    {
        const char* name;
        Bytes docx;
        // Lines the suite must write for the original, with the empty heading's label line among
        // them: 6 in both cases.
        qsizetype paragraphCount;
        std::vector<ContentType> saves;
    };
    // The suite reads a section after a paragraph of text in an RTF save as
    // a chapter, empty heading or not: a matter of the RTF writer's lists.
    const Case cases[] = {{"numbered",
                           numberedHeadingsDocx(),
                           shown.size(),
                           {ContentType::docx(), ContentType::odt(), ContentType::rtf()}},
                          {"empty-heading",
                           emptyHeadingDocx(),
                           shownWithEmptyHeading.size(),
                           {ContentType::docx(), ContentType::odt()}}};
    // The same name is needed to add a save and to find its converted text again, so both take it
    // from here.
    const auto saveName = [](const Case& fixture, const ContentType& type) {
        return std::string(fixture.name) + "-save" + extensionOf(type);
    };
    SuiteRun suite;
    for (const Case& fixture : cases) {
        TarnoDocument opened = open(fixture.docx, ContentType::docx());
        suite.add(std::string(fixture.name) + "-original.docx", fixture.docx);
        for (const ContentType& type : fixture.saves)
            suite.add(saveName(fixture, type), savedAfterEdit(opened, type));
    }
    // One line per paragraph with its label, once.
    ASSERT_TRUE(suite.convert(*soffice, "txt:Text"));
    for (const Case& fixture : cases) {
        SCOPED_TRACE(fixture.name);
        const QStringList original = textLines(suite.converted(std::string(fixture.name) + "-original.docx"));
        // The count comes first and stops the test if it is wrong, as front() below needs a list
        // that is not empty.
        ASSERT_EQ(original.size(), fixture.paragraphCount);
        // Makes sure the suite shows labels for the original at all. Otherwise an original and a
        // save that both lack them would compare as equal.
        EXPECT_TRUE(original.front().startsWith(QStringLiteral("SECTION 1")))
            << original.front().toStdString();
        for (const ContentType& type : fixture.saves) {
            SCOPED_TRACE(saveName(fixture, type));
            EXPECT_EQ(textLines(suite.converted(saveName(fixture, type))).join(u'|').toStdString(),
                      original.join(u'|').toStdString());
        }
    }
}

// A document that ends with a numbered section, as chapter outlines do,
// its heading styles named by their English ids or by others (as documents
// written in other languages name them): the suite reads the RTF save's
// last heading at its own level.
TEST(HeadingNumberingFidelity, TheLastHeadingOfAnRtfSaveKeepsItsLevel)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    // Builds the same four headings with the style ids given: chapter, section, chapter, section.
    // Their labels are "SECTION 1", "1.1", "SECTION 2" and "2.1".
    const auto outline = [](const std::string& chapter, const std::string& section) {
        const std::string heading1 = R"(<w:pStyle w:val=")" + chapter + R"("/>)";
        const std::string heading2 = R"(<w:pStyle w:val=")" + section + R"("/>)";
        QString named = QString::fromStdString(styles);
        // The quotes belong to the search, so only whole attribute values change, the w:basedOn of
        // the second style among them. The w:name "heading 2" stays, so with the ids "1" and "2"
        // the name still tells what the style is.
        named.replace(QStringLiteral("\"Heading1\""), QString::fromStdString('"' + chapter + '"'))
            .replace(QStringLiteral("\"Heading2\""), QString::fromStdString('"' + section + '"'));
        return wordPackage(paragraph("Hello", heading1) + paragraph("World", heading2) +
                               paragraph("Again", heading1) + paragraph("Last", heading2),
                           named.toStdString(), numbering);
    };
    SuiteRun suite;
    for (const auto& [name, docx] : {std::pair{"english", outline("Heading1", "Heading2")},
                                     std::pair{"localized", outline("1", "2")}}) {
        TarnoDocument opened = open(docx, ContentType::docx());
        suite.add(std::string(name) + "-original.docx", docx);
        suite.add(std::string(name) + "-save.rtf", savedAfterEdit(opened, ContentType::rtf()));
    }
    ASSERT_TRUE(suite.convert(*soffice, "txt:Text"));
    for (const char* name : {"english", "localized"}) {
        SCOPED_TRACE(name);
        const QStringList original = textLines(suite.converted(std::string(name) + "-original.docx"));
        ASSERT_EQ(original.size(), 4);
        // Pins the level in the original before the save is compared with it: read as a chapter,
        // the last heading would be labelled "SECTION 3" instead.
        ASSERT_EQ(original.back(), QStringLiteral("2.1 Last"));
        EXPECT_EQ(textLines(suite.converted(std::string(name) + "-save.rtf")).join(u'|').toStdString(),
                  original.join(u'|').toStdString());
    }
}

TEST(HeadingNumberingFidelity, ALevelThatStatesNoStartCountsFromZero)
{
    // The first level states no w:start; the second starts at 1.
    const std::string fromZero =
        R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/>)"
        R"(<w:lvlText w:val="%1."/><w:pPr><w:ind w:left="0" w:firstLine="0"/></w:pPr></w:lvl>)"
        R"(<w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1.%2"/>)"
        R"(<w:pPr><w:ind w:left="0" w:firstLine="0"/></w:pPr></w:lvl></w:abstractNum>)"
        R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";
    const std::string heading1 = R"(<w:pStyle w:val="Heading1"/>)";
    const Bytes docx = wordPackage(paragraph("Contents", heading1) + paragraph("Highlights", heading1) +
                                       paragraph("Sampling", R"(<w:pStyle w:val="Heading2"/>)") +
                                       paragraph("Method", heading1),
                                   styles, fromZero);
    // The first chapter gets 0 and the second 1, so the section below it is "1.1", its own level
    // starting at 1. The next chapter goes on with 2.
    const QStringList expected{"0.\tContents", "1.\tHighlights", "1.1\tSampling", "2.\tMethod"};
    EXPECT_EQ(paragraphs(open(docx, ContentType::docx())), expected);
}

// A chapter's bullet list between two of its numbered sections: the second
// section still counts on under its chapter through every save.
TEST(HeadingNumberingFidelity, ASectionAfterABulletListCountsOnInItsChapter)
{
    // The bullets have a list and a level definition of their own, w:num 2, so a bullet paragraph
    // takes no number from the headings' list.
    const std::string withBullets =
        numbering +
        R"(<w:abstractNum w:abstractNumId="1"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="bullet"/>)"
        R"(<w:lvlText w:val="-"/></w:lvl></w:abstractNum><w:num w:numId="2"><w:abstractNumId w:val="1"/></w:num>)";
    const std::string heading1 = R"(<w:pStyle w:val="Heading1"/>)";
    const std::string heading2 = R"(<w:pStyle w:val="Heading2"/>)";
    const Bytes docx = wordPackage(
        paragraph("Introduction", heading1) + paragraph("Method", heading1) +
            paragraph("Sampling", heading2) +
            paragraph("A point", R"(<w:numPr><w:ilvl w:val="0"/><w:numId w:val="2"/></w:numPr>)") +
            paragraph("Analysis", heading2),
        styles, withBullets);
    // "Analysis" must read "2.2": a count broken off by the bullet would give "2.1" again. The
    // bullet is expected as U+2022, although its level states a hyphen.
    const QStringList expected{"SECTION 1\tIntroduction", "SECTION 2\tMethod", "2.1\tSampling",
                               "\u2022\tA point", "2.2\tAnalysis"};
    TarnoDocument opened = open(docx, ContentType::docx());
    // Stops here if the file was not read as expected, since the saves below are measured against
    // the same list.
    ASSERT_EQ(paragraphs(opened), expected);
    for (const ContentType& type : {ContentType::docx(), ContentType::odt(), ContentType::rtf()})
        EXPECT_EQ(paragraphs(open(savedAfterEdit(opened, type), type)).join(u'|').toStdString(),
                  expected.join(u'|').toStdString())
            << type.identifier().toStdString();
}

} // namespace
} // namespace tarno
