// A file of several sections, opened, edited and saved as DOCX and ODT,
// keeps each section's own settings: page number style and restart, how
// it starts, its columns and paper, and how its footnotes are numbered.
// The office suite, where installed, lays the saved files out so too.

#include "../../../Core/TarnoEngine/DocxTestSupport.h"
#include "../../../Core/TarnoEngine/ExternalTool.h"
#include "../../../Shared/FormatKit/PackageBuilder.h"
#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/SectionBreaks.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/ODTParser.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using Format = PageNumbering::Format;
using suitefidelity::open;
using suitefidelity::savedAfterEdit;

// Where the caller puts the result decides what it governs. Inside the `w:pPr` of a paragraph it
// ends a section with that paragraph; as the last child of `w:body` it describes the final
// section. Either way it sets the section before it, not the one after.
std::string sectionProperties(std::string_view inside)
{
    return "<w:sectPr>" + std::string(inside) + "</w:sectPr>";
}

// Roman front matter; a landscape body in two columns that starts on an odd
// page and numbers from 1; an end that counts on. Footnotes restart on each
// page. Every page's footer shows its number.
Bytes threeSections()
{
    const std::string w = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
                          R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
    // Paper and margins are in twips, twenty to a point: 12240 by 15840 is 612 by 792 points, and
    // each margin of 1440 is 72 points.
    const std::string portrait =
        R"(<w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1440" )"
        R"(w:bottom="1440" w:left="1440" w:header="720" w:footer="720" w:gutter="0"/>)";
    // Width and height are swapped as well as the orientation being named, so a reader that takes
    // the numbers alone still gets a page 792 points wide and 612 high.
    const std::string landscape =
        R"(<w:pgSz w:w="15840" w:h="12240" w:orient="landscape"/><w:pgMar )"
        R"(w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="720" )"
        R"(w:footer="720" w:gutter="0"/>)";
    // `rF` must match the relationship Id in `word/_rels/document.xml.rels` below. All three
    // sections name the same footer, so its PAGE field shows each section's own number style.
    const std::string footer = R"(<w:footerReference w:type="default" r:id="rF"/>)";
    // The first two sections end in an otherwise empty paragraph that only carries their
    // properties. Within each `w:sectPr` the children follow the order of the schema: footer
    // reference, footnote settings, type, paper, numbering, columns. Only the middle section has
    // footnote settings of its own; the document-wide ones stand in `settings.xml`.
    const std::string body =
        R"(<w:p><w:r><w:t>Front matter</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr>)" +
        sectionProperties(footer + portrait + R"(<w:pgNumType w:fmt="lowerRoman" w:start="1"/>)") +
        R"(</w:pPr></w:p><w:p><w:r><w:t>Wide body</w:t></w:r><w:r><w:rPr><w:vertAlign w:val="superscript"/>)"
        R"(</w:rPr><w:footnoteReference w:id="1"/></w:r></w:p><w:p><w:pPr>)" +
        sectionProperties(footer +
                          R"(<w:footnotePr><w:numRestart w:val="eachPage"/></w:footnotePr>)"
                          R"(<w:type w:val="oddPage"/>)" +
                          landscape + R"(<w:pgNumType w:start="1"/><w:cols w:num="2" w:space="720"/>)") +
        R"(</w:pPr></w:p><w:p><w:r><w:t>The end</w:t></w:r></w:p>)" + sectionProperties(footer + portrait);
    // These three prefixes are completed where they are used: `package` becomes the namespace of
    // the content types or of the relationships, `office` a relationship type, and `main` the
    // content type of a part.
    const std::string package = "http://schemas.openxmlformats.org/package/2006/";
    const std::string office = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const std::string main = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    // Each pair is a part's name and its text. A part added here also needs an entry in the
    // content types and a relationship from the document, as the footer, the footnotes and the
    // settings have.
    return fixture::makePackage(
        {{"[Content_Types].xml",
          R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns=")" + package + R"(content-types">)" +
              R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
              R"(<Default Extension="xml" ContentType="application/xml"/>)"
              R"(<Override PartName="/word/document.xml" ContentType=")" +
              main + R"(document.main+xml"/><Override PartName="/word/footer1.xml" ContentType=")" + main +
              R"(footer+xml"/><Override PartName="/word/footnotes.xml" ContentType=")" + main +
              R"(footnotes+xml"/><Override PartName="/word/settings.xml" ContentType=")" + main +
              R"(settings+xml"/></Types>)"},
         {"_rels/.rels", R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns=")" + package +
                             R"(relationships"><Relationship Id="rId1" Type=")" + office +
                             R"(officeDocument" Target="word/document.xml"/></Relationships>)"},
         {"word/_rels/document.xml.rels",
          R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns=")" + package + R"(relationships">)" +
              R"(<Relationship Id="rF" Type=")" + office + R"(footer" Target="footer1.xml"/>)" +
              R"(<Relationship Id="rN" Type=")" + office + R"(footnotes" Target="footnotes.xml"/>)" +
              R"(<Relationship Id="rS" Type=")" + office +
              R"(settings" Target="settings.xml"/></Relationships>)"},
         {"word/document.xml", R"(<?xml version="1.0" encoding="UTF-8"?><w:document )" + w + "><w:body>" +
                                   body + "</w:body></w:document>"},
         {"word/footer1.xml", R"(<?xml version="1.0" encoding="UTF-8"?><w:ftr )" + w +
                                  R"(><w:p><w:r><w:t xml:space="preserve">Page </w:t></w:r><w:fldSimple )"
                                  R"(w:instr=" PAGE "><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p></w:ftr>)"},
         {"word/footnotes.xml", R"(<?xml version="1.0" encoding="UTF-8"?><w:footnotes )" + w +
                                    R"(><w:footnote w:id="1"><w:p><w:r><w:t>A note.</w:t></w:r></w:p>)"
                                    R"(</w:footnote></w:footnotes>)"},
         {"word/settings.xml",
          R"(<?xml version="1.0" encoding="UTF-8"?><w:settings )" + w +
              R"(><w:footnotePr><w:numRestart w:val="eachPage"/></w:footnotePr></w:settings>)"}});
}

// The first section's settings lie on the model itself and `laterSections` holds those after it,
// so three sections give two entries. A failed ASSERT leaves only this helper, and the calling
// test goes on.
void expectSections(const RichDocument& model)
{
    EXPECT_EQ(model.pageNumbering, (PageNumbering{Format::lowerRoman, 1}));
    EXPECT_EQ(model.footnoteNumbering.restart, NoteNumbering::Restart::eachPage);
    // Must stop here on a wrong count, since the lines below index both entries.
    ASSERT_EQ(model.laterSections.size(), 2u);
    const DocumentSection& wide = model.laterSections[0];
    EXPECT_EQ(wide.start, SectionStart::oddPage);
    ASSERT_TRUE(wide.page);
    // 15840 twips divided by 20 are 792 points. The tolerance of 0.05 is one twip, which leaves
    // room for rounding where a format writes lengths in another unit.
    EXPECT_NEAR(wide.page->width, 792, 0.05);
    EXPECT_NEAR(wide.page->height, 612, 0.05);
    // The body's `w:pgNumType` names no format, which means decimal. The Roman style of the
    // section before must not carry over.
    EXPECT_EQ(wide.pageNumberFormat, Format::decimal);
    EXPECT_EQ(wide.pageNumberStart, 1);
    EXPECT_EQ(wide.columns.count, 2);
    // A `w:space` of 720 twips is 36 points.
    EXPECT_NEAR(wide.columns.spacing, 36, 0.05);
    const DocumentSection& end = model.laterSections[1];
    // The last section has no `w:type`, and the default is to start on the next page, not to
    // repeat the odd-page start of the section before.
    EXPECT_EQ(end.start, SectionStart::nextPage);
    ASSERT_TRUE(end.page);
    EXPECT_NEAR(end.page->width, 612, 0.05);
    // Without a `w:start` the numbers count on from the body. A start value made up by a save
    // would restart them.
    EXPECT_FALSE(end.pageNumberStart);
}

TEST(SectionSaveFidelity, EachSectionKeepsItsSettingsInBothFormats)
{
    TarnoDocument opened = open(threeSections(), ContentType::docx());
    ASSERT_TRUE(opened.richDocument);
    expectSections(*opened.richDocument);
    // This looks at the opened file alone. `expectSections`, which also runs on the saves, checks
    // just the document-wide footnote restart.
    EXPECT_EQ(opened.richDocument->laterSections[0].footnoteNumbering.restart,
              NoteNumbering::Restart::eachPage);
    // Both formats are saved from the same opened document, so the ODT pass does not depend on
    // what the DOCX file kept.
    for (const ContentType& type : {ContentType::docx(), ContentType::odt()}) {
        // Failures inside `expectSections` are reported at the helper's own lines, so the trace
        // tells which format was being read.
        SCOPED_TRACE(type.identifier().toStdString());
        TarnoDocument reopened = open(savedAfterEdit(opened, type), type);
        ASSERT_TRUE(reopened.richDocument);
        expectSections(*reopened.richDocument);
        // Saved again from the reopened file, nothing goes either.
        TarnoDocument again = open(savedAfterEdit(reopened, type), type);
        ASSERT_TRUE(again.richDocument);
        expectSections(*again.richDocument);
    }
}

// RTF keeps footnotes restarting on each page (the document's and a
// section's own) and Arabic abjad page numbers, read back so and saved on
// as DOCX so.
TEST(SectionSaveFidelity, NoteRestartsAndAbjadPageNumbersSurviveAnRtfSave)
{
    TarnoDocument opened = open(threeSections(), ContentType::docx());
    const Bytes rtf = savedAfterEdit(opened, ContentType::rtf());
    const std::string text(rtf.begin(), rtf.end());
    // The two searches do not overlap: in `\sftnrstpg` an s follows the backslash, so the
    // section's word cannot satisfy the search for the document's `\ftnrstpg`. Each has to be
    // written for itself.
    EXPECT_NE(text.find("\\ftnrstpg"), std::string::npos);
    EXPECT_NE(text.find("\\sftnrstpg"), std::string::npos);
    TarnoDocument reopened = open(rtf, ContentType::rtf());
    ASSERT_TRUE(reopened.richDocument);
    EXPECT_EQ(reopened.richDocument->footnoteNumbering.restart, NoteNumbering::Restart::eachPage);
    // After the RTF is read, the later sections are taken from the text document, not from
    // `richDocument`. The DOCX saved from it is then checked through the parser's model.
    const std::vector<DocumentSection> later = laterSectionsOf(*reopened.attributedText, DocumentSection{});
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[0].footnoteNumbering.restart, NoteNumbering::Restart::eachPage);
    const RichDocument again = DocxParser::parse(savedAfterEdit(reopened, ContentType::docx()));
    EXPECT_EQ(again.footnoteNumbering.restart, NoteNumbering::Restart::eachPage);
    ASSERT_EQ(again.laterSections.size(), 2u);
    EXPECT_EQ(again.laterSections[0].footnoteNumbering.restart, NoteNumbering::Restart::eachPage);

    // One paragraph and a single section, so the number format belongs to the document as a whole
    // and is read from `pageNumbering`, not from a later section.
    TarnoDocument abjad =
        open(suitefidelity::wordPackage(R"(<w:p><w:r><w:t>One</w:t></w:r></w:p>)"
                                        R"(<w:sectPr><w:pgNumType w:fmt="arabicAbjad"/></w:sectPr>)"),
             ContentType::docx());
    const Bytes abjadRtf = savedAfterEdit(abjad, ContentType::rtf());
    EXPECT_NE(std::string(abjadRtf.begin(), abjadRtf.end()).find("\\pgnbidia"), std::string::npos);
    TarnoDocument abjadAgain = open(abjadRtf, ContentType::rtf());
    // The name is compared in its DOCX spelling, so the RTF control word has to come back as the
    // very value that `w:fmt` held.
    EXPECT_EQ(abjadAgain.pageNumbering.formatName, "arabicAbjad");
    EXPECT_EQ(DocxParser::parse(savedAfterEdit(abjadAgain, ContentType::docx())).pageNumbering.formatName,
              "arabicAbjad");
}

// A section break typed into a file whose first page has zones of its own
// starts a section whose first page has none, in the saved file as on
// screen: only a section that says so shows first-page zones.
TEST(SectionSaveFidelity, ATypedSectionBreakStartsNoFirstPageZones)
{
    TarnoDocument opened = open(suitefidelity::wordPackage(R"(<w:p><w:r><w:t>Cover</w:t></w:r></w:p>)"
                                                           R"(<w:p><w:r><w:t>Body</w:t></w:r></w:p>)"
                                                           R"(<w:sectPr><w:titlePg/></w:sectPr>)"),
                                ContentType::docx());
    ASSERT_TRUE(opened.differentFirstPage);
    // Blocks count from 0, so this is "Body", and a cursor made from a block stands at its start.
    // The break therefore goes in front of "Body" and leaves "Cover" in the first section.
    QTextCursor cursor(opened.attributedText->findBlockByNumber(1));
    cursor.insertText(QString(sectionBreakChar));
    TarnoDocument reopened = open(savedAfterEdit(opened, ContentType::docx()), ContentType::docx());
    ASSERT_TRUE(reopened.richDocument);
    // Both halves matter: the first section must keep its own first page, and the new one must not
    // inherit it.
    EXPECT_TRUE(reopened.richDocument->differentFirstPage);
    ASSERT_EQ(reopened.richDocument->laterSections.size(), 1u);
    EXPECT_FALSE(reopened.richDocument->laterSections[0].differentFirstPage);
}

// Two sections on grids of their own, the first with a paragraph that
// keeps its own line height.
const std::string twoGrids =
    R"(<w:p><w:pPr><w:snapToGrid w:val="0"/></w:pPr><w:r><w:t>Off the grid</w:t></w:r></w:p>)"
    R"(<w:p><w:pPr><w:sectPr><w:docGrid w:type="lines" w:linePitch="360"/></w:sectPr></w:pPr>)"
    R"(<w:r><w:t>On the grid</w:t></w:r></w:p><w:p><w:r><w:t>Wider grid</w:t></w:r></w:p>)"
    R"(<w:sectPr><w:docGrid w:type="linesAndChars" w:linePitch="400" w:charSpace="-3426"/></w:sectPr>)";

// The first `w:sectPr` sits in the second paragraph, so "Off the grid" and "On the grid" share the
// first section and "Wider grid" is alone in the second. Line pitches are twips: 360 gives 18
// points and 400 gives 20, while `w:charSpace` is kept as the number in the file.
TEST(SectionSaveFidelity, LineGridsAndTheParagraphsOffThemSurviveAnEditedSave)
{
    const std::string& body = twoGrids;
    const auto expectGrids = [](const TarnoDocument& document) {
        ASSERT_TRUE(document.richDocument);
        const RichDocument& model = *document.richDocument;
        // The first grid sets no character spacing, and that must stay absent instead of turning
        // into a 0.
        EXPECT_EQ(model.lineGrid, (LineGrid{LineGrid::Type::lines, 18, std::nullopt}));
        ASSERT_EQ(model.laterSections.size(), 1u);
        EXPECT_EQ(model.laterSections[0].lineGrid, (LineGrid{LineGrid::Type::linesAndChars, 20, -3426}));
        const std::vector<Paragraph> paragraphs = model.paragraphs();
        ASSERT_GE(paragraphs.size(), 2u);
        // Only the paragraph that says so is off the grid; one that says nothing, like the second,
        // snaps to it.
        EXPECT_FALSE(paragraphs[0].style.snapToGrid);
        EXPECT_TRUE(paragraphs[1].style.snapToGrid);
    };
    TarnoDocument opened = open(docxtest::packageWithBody(body), ContentType::docx());
    expectGrids(opened);
    TarnoDocument reopened = open(savedAfterEdit(opened, ContentType::docx()), ContentType::docx());
    expectGrids(reopened);
}

// RTF has no line grid that other programs read: an RTF save gives each
// line on a grid the grid's height.
TEST(SectionSaveFidelity, AnRtfSaveSetsTheLinesOfAGridAsTallAsTheGridDoes)
{
    TarnoDocument opened = open(docxtest::packageWithBody(twoGrids), ContentType::docx());
    const TarnoDocument again = open(savedAfterEdit(opened, ContentType::rtf()), ContentType::rtf());
    // Gives the minimum line height of the first paragraph that begins with the text, or nothing
    // if its height is of another kind. The return type is written out because the returns differ
    // in type.
    const auto leastHeight = [&](const QString& text) -> std::optional<qreal> {
        for (QTextBlock block = again.attributedText->begin(); block.isValid(); block = block.next()) {
            if (!block.text().startsWith(text))
                continue;
            const QTextBlockFormat format = block.blockFormat();
            // The type is checked first because `lineHeight()` means different things by type: a
            // percentage for proportional spacing, a length for a minimum height.
            if (format.lineHeightType() != QTextBlockFormat::MinimumHeight)
                return std::nullopt;
            return format.lineHeight();
        }
        // "Off the grid" is expected to give no value, so without this failure a paragraph lost in
        // the save would pass as one without a minimum height.
        ADD_FAILURE() << "no paragraph " << text.toStdString();
        return std::nullopt;
    };
    EXPECT_EQ(leastHeight(QStringLiteral("Off the grid")), std::nullopt);
    EXPECT_EQ(leastHeight(QStringLiteral("On the grid")), 18);
    EXPECT_EQ(leastHeight(QStringLiteral("Wider grid")), 20);

    // The suite sets the lines of the save as far apart as the original's.
    const auto soffice = testing::findTool("soffice");
    // Skipping ends the test here, but the checks on the text above have already run and their
    // failures still count.
    if (!soffice || !testing::findTool("pdftotext"))
        GTEST_SKIP() << "the office suite or poppler-utils is not installed";
    // A `w:sz` of 21 is in half points, so the text is 10.5 points, small enough for the 18-point
    // grid and not the font to set the line distance.
    std::string lines;
    for (const char* word : {"First", "Second", "Third"})
        lines +=
            std::string(R"(<w:p><w:r><w:rPr><w:sz w:val="21"/></w:rPr><w:t>)") + word + "</w:t></w:r></w:p>";
    const Bytes original = suitefidelity::wordPackage(
        lines + R"(<w:sectPr><w:docGrid w:type="lines" w:linePitch="360"/></w:sectPr>)");
    TarnoDocument gridded = open(original, ContentType::docx());
    suitefidelity::SuiteRun suite;
    suite.add("grid-original.docx", original);
    suite.add("grid-saved.rtf", savedAfterEdit(gridded, ContentType::rtf()));
    // With both tools found, a failed conversion fails this test; it is not skipped.
    ASSERT_TRUE(suite.convert(*soffice, "pdf"));
    // Measures from the top of "First" to the top of "Third", which is two line steps, about 36
    // points on an 18-point grid. Taking the difference cancels any shift of the whole text on the
    // page. `try_emplace` keeps the first place where a word occurs, and a missing word gives 0.
    const auto spread = [&](const std::string& name) {
        std::map<QString, double> tops;
        for (const suitefidelity::PdfWord& word : suitefidelity::pdfWords(suite.convertedPath(name)))
            tops.try_emplace(word.text, word.top);
        return tops.count(QStringLiteral("First")) && tops.count(QStringLiteral("Third"))
                   ? tops[QStringLiteral("Third")] - tops[QStringLiteral("First")]
                   : 0.0;
    };
    const double shown = spread("grid-original.docx");
    // If neither file showed the words, both spreads would be 0 and agree, so the original must
    // first prove that it was measured.
    ASSERT_GT(shown, 0);
    EXPECT_NEAR(spread("grid-saved.rtf"), shown, 1);
}

TEST(SectionSaveFidelity, TheOfficeSuiteLaysTheSavedSectionsOutAsTheOriginals)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    suitefidelity::SuiteRun suite;
    // This registers the files under the names that are looked up below: `original.docx`,
    // `docx-save.docx` and `odt-save.odt`.
    suite.addOriginalAndSaves(threeSections());
    // A run that wrote nothing shows as no pages below.
    suite.convert(*soffice, "pdf", std::chrono::seconds(240));
    const std::vector<suitefidelity::SuitePage> original =
        suitefidelity::suitePages(suite.convertedPath("original.docx"));
    if (original.empty())
        GTEST_SKIP() << "poppler-utils is not installed or the suite wrote nothing";
    // Each page's shape and the number its footer shows.
    const auto describe = [](const std::vector<suitefidelity::SuitePage>& pages) {
        // Takes lower-case Roman digits or Arabic ones after "Page". A portrait page numbered i
        // becomes "Pi" and a landscape one numbered 1 becomes "L1"; a page with no number keeps
        // just its letter.
        static const QRegularExpression number(QStringLiteral("Page ([ivx\\d]+)"));
        QStringList out;
        for (const suitefidelity::SuitePage& page : pages)
            out << (page.landscape ? QStringLiteral("L") : QStringLiteral("P")) +
                       number.match(page.text).captured(1);
        return out.join(u' ').toStdString();
    };
    // Comparing the joined text checks page count, order, shape and numbers at once. The original
    // has pages by now, so a save that the suite could not lay out gives an empty text and fails.
    EXPECT_EQ(describe(suitefidelity::suitePages(suite.convertedPath("docx-save.docx"))), describe(original));
    EXPECT_EQ(describe(suitefidelity::suitePages(suite.convertedPath("odt-save.odt"))), describe(original));
}

// An introduction in one column, eighty lines in two on the same page and
// an end in one again: one page in two columns, two in one.
Bytes columnsOnOnePage()
{
    // Sets 12-point text (24 half points), single spacing and no space after paragraphs, so that
    // the page count depends on the columns. At roughly 14 points a line, eighty lines need about
    // 1120 points, more than the 648 between the margins, but two columns of forty need about 560.
    const std::string styles =
        R"(<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="24"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>)"
        R"(<w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>)";
    const std::string page =
        R"(<w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" )"
        R"(w:left="1440" w:header="720" w:footer="720" w:gutter="0"/>)";
    // The introduction carries its own section properties, so its section is this one paragraph.
    std::string body =
        R"(<w:p><w:pPr>)" + sectionProperties(page) + R"(</w:pPr><w:r><w:t>Introduction</w:t></w:r></w:p>)";
    for (int k = 1; k <= 80; ++k) {
        body += "<w:p>";
        if (k == 80)
            body += "<w:pPr>" +
                    sectionProperties(R"(<w:type w:val="continuous"/>)" + page +
                                      R"(<w:cols w:num="2" w:space="720"/>)") +
                    "</w:pPr>";
        body += "<w:r><w:t>Line " + std::to_string(k) + "</w:t></w:r></w:p>";
    }
    // The end needs `continuous` too, or it would start a new page by default. It names no columns
    // and so returns to one.
    body += R"(<w:p><w:r><w:t>The end</w:t></w:r></w:p>)" +
            sectionProperties(R"(<w:type w:val="continuous"/>)" + page);
    return suitefidelity::wordPackage(body, styles);
}

TEST(SectionSaveFidelity, ColumnsOnTheSamePageSurviveAnOdtSave)
{
    TarnoDocument opened = open(columnsOnOnePage(), ContentType::docx());
    // The ODT is read by its parser directly, so these checks concern what the file holds, before
    // the suite is needed.
    const RichDocument odt = ODTParser::parse(savedAfterEdit(opened, ContentType::odt()));
    ASSERT_EQ(odt.laterSections.size(), 2u);
    EXPECT_EQ(odt.laterSections[0].start, SectionStart::continuous);
    EXPECT_EQ(odt.laterSections[0].columns.count, 2);
    EXPECT_NEAR(odt.laterSections[0].columns.spacing, 36, 0.05);
    EXPECT_TRUE(odt.laterSections[1].columns.isSingle());

    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    suitefidelity::SuiteRun suite;
    suite.add("columns-original.docx", columnsOnOnePage());
    suite.add("columns-saved.odt", savedAfterEdit(opened, ContentType::odt()));
    suite.convert(*soffice, "pdf");
    const auto original = suitefidelity::suitePages(suite.convertedPath("columns-original.docx"));
    if (original.empty())
        GTEST_SKIP() << "poppler-utils is not installed or the suite wrote nothing";
    // The comparison below tells something only if the original fits on one page. A save that lost
    // its columns would then run on to a second.
    EXPECT_EQ(original.size(), 1u);
    EXPECT_EQ(suitefidelity::suitePages(suite.convertedPath("columns-saved.odt")).size(), original.size());
}

} // namespace
} // namespace tarno
