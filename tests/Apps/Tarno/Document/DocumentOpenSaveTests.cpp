// Opening every format into a TarnoDocument and saving it to every writable
// type, with the fixtures built here.

#include "CompoundFileBytes.h"
#include "Document/DocumentFileIO.h"
#include "Document/FileFailures.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/CanonicalText.h"
#include "Document/Text/DisplayOnlyText.h"
#include "Document/Text/TextAttributes.h"
#include "DocumentTestSupport.h"
#include "FormatKit/OOXMLArchiveWriter.h"
#include "PackageParts.h"
#include "Platform/ActivityLabel.h"
#include "Platform/ContentType.h"
#include "Platform/RtfWriter.h"
#include "Platform/WordDocumentConverter.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/ODTParser.h"
#include "TarnoEngine/ODTWriter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>

namespace tarno {
namespace {

using test::paragraph;
using test::pngData;
using test::textRun;

// The length comes from the array, so zero bytes inside the data are kept. A string literal passed
// here becomes a QByteArray first and that conversion stops at the first zero byte, so binary data
// has to arrive as an array that already knows its size.
Bytes bytesOf(const QByteArray& data)
{
    return Bytes(data.begin(), data.end());
}

// The type is given by the caller and not worked out from a name, and the default name has no
// extension that could hint at one. What the constructor throws passes straight through, which the
// tests of rejected files rely on.
TarnoDocument open(const Bytes& bytes, const ContentType& type, const QString& name = QStringLiteral("file"))
{
    return TarnoDocument(ReadConfiguration{type, bytes, name});
}

// Compares through the canonical text, where paragraphs are parted by "\n" and a line break inside
// a paragraph stays U+2028, so the two can be told apart in an expected string. The document must
// have its text set, as the pointer is followed without a check.
QString textOf(const TarnoDocument& document)
{
    return CanonicalText(*document.attributedText).text();
}

// The first character format of the block holding `text`.
QTextCharFormat formatAt(const TarnoDocument& document, const QString& text)
{
    const QString whole = CanonicalText(*document.attributedText).text();
    // This offset counts characters of the canonical text and is turned into a document position
    // by positionAt before the cursor uses it. The first match counts, so `text` should be chosen
    // to occur once, or to occur first where it matters.
    const int offset = int(whole.indexOf(text));
    EXPECT_GE(offset, 0) << text.toStdString();
    QTextCursor cursor(document.attributedText.get());
    // A cursor reports the format of the character before it, so the extra 1 steps over the first
    // matching character. For "bold" in "Then bold" the cursor stands between "b" and "o" and
    // reports the format of "b"; without the step it would report that of the space.
    cursor.setPosition(CanonicalText(*document.attributedText).positionAt(offset) + 1);
    return cursor.charFormat();
}

// Two paragraphs: "Plain start" and one with a bold word.
RichDocument sampleModel()
{
    CharacterStyle bold;
    bold.isBold = true;
    // The bold word is a run of its own between two plain ones, so a test can check both that the
    // weight survives and that it does not spread to the neighbouring words.
    RichDocument document = RichDocument::fromParagraphs(
        {paragraph("Plain start"),
         paragraph(std::vector<Run>{textRun("Then "), textRun("bold", bold), textRun(" end")})});
    return document;
}

// The canonical text of sampleModel() and of sampleRtf() with an empty tail. The three must change
// together, since the tests compare documents built from either of them with this one string.
const QString sampleText = QStringLiteral("Plain start\nThen bold end");

// The sample as RTF, with `tail` after the bold word's paragraph.
Bytes sampleRtf(const QString& tail)
{
    QTextDocument source;
    QTextCursor cursor(&source);
    cursor.insertText(QStringLiteral("Plain start"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Then "));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("bold"), bold);
    // The empty format is passed on purpose. Without it the cursor would go on with the format of
    // the text before it, and " end" and the tail would become bold as well.
    cursor.insertText(QStringLiteral(" end") + tail, QTextCharFormat());
    return bytesOf(RtfWriter::write(source));
}

void edit(TarnoDocument& document, const QString& appended)
{
    // The text goes in at the very end and the count is raised by hand beside it. Saves compare as
    // changed only once the count has moved, so a test that alters a document in some other way
    // has to raise it too, as the zone tests do.
    QTextCursor cursor(document.attributedText.get());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(appended);
    ++document.changeCount;
}

// Saves to every writable type that needs no external program and reopens
// each result: the text must come back.
void expectSavesToEveryType(const TarnoDocument& document, const QString& expected)
{
    for (const ContentType& type :
         {ContentType::docx(), ContentType::odt(), ContentType::rtf(), ContentType::plainText()}) {
        // Names the type in any failure below, as the same two checks run once for every entry of
        // the list.
        SCOPED_TRACE(type.identifier().toStdString());
        const Bytes saved = document.fileWrapper(type);
        const TarnoDocument reopened = open(saved, type);
        // Only the text is compared, not fonts or weights, because plain text is in the list and
        // can carry none. The check of openedAsText after it rules out that the saved bytes were
        // merely shown as text because their own reader did not recognise them.
        EXPECT_EQ(textOf(reopened), expected);
        EXPECT_FALSE(reopened.openedAsText);
    }
}

TEST(DocumentOpenSave, DocxOpensSavesByteForByteAndConvertsAfterAnEdit)
{
    RichDocument model = sampleModel();
    model.headerBlocks.push_back(paragraph("Header text"));
    // A table of one row and two cells, placed after the header paragraph. It is therefore block 1
    // of the header, the index the checks further down look at.
    model.headerBlocks.push_back(
        DocTable{{TableRow{{TableCell{{paragraph("left")}}, TableCell{{paragraph("right")}}}}}});
    const Bytes docx = DocxParser::writeToData(model);

    TarnoDocument document = open(docx, ContentType::docx(), QStringLiteral("a.docx"));
    EXPECT_EQ(textOf(document), sampleText);
    EXPECT_GE(formatAt(document, QStringLiteral("bold")).fontWeight(), QFont::Bold);
    // The upper bound on the plain word matters as much as the lower bound on the bold one: a
    // reader that made the whole paragraph bold would pass the first check alone.
    EXPECT_LT(formatAt(document, QStringLiteral("Then")).fontWeight(), QFont::DemiBold);
    ASSERT_TRUE(document.headerAttributedText);
    // A header table stays a table in its zone, its cells side by side.
    const QList<QTextFrame*> frames = document.headerAttributedText->rootFrame()->childFrames();
    // A QTextTable is a kind of QTextFrame, so the table shows up as the one child of the root
    // frame, while the paragraph beside it is a plain block and adds none. This has to be an
    // ASSERT because frames[0] is read next.
    ASSERT_EQ(frames.size(), 1);
    const auto* headerTable = qobject_cast<QTextTable*>(frames[0]);
    ASSERT_TRUE(headerTable);
    EXPECT_EQ(headerTable->rows(), 1);
    ASSERT_EQ(headerTable->columns(), 2);
    // Column 1 is the second cell, counted from zero. Finding "right" here shows that the cells
    // lie side by side and were not stacked or merged into one.
    EXPECT_EQ(headerTable->cellAt(0, 1).firstCursorPosition().block().text(), QStringLiteral("right"));
    EXPECT_TRUE(document.headerAttributedText->toPlainText().startsWith(QStringLiteral("Header text\n")));
    // The model has no footer, and that must come back as a null pointer and not as an empty text,
    // so the pointer itself tells whether the zone exists.
    EXPECT_FALSE(document.footerAttributedText);
    // The model sets no page size, so these are the default values as they come back from writing
    // and reading the file.
    EXPECT_EQ(document.pageWidth, 612);
    EXPECT_EQ(document.pageHeight, 792);
    // The bytes the document was opened from are kept together with their type. An unchanged
    // document saved to that same type gives them back, which the comparison with `docx` below
    // depends on; every other save has to convert.
    ASSERT_TRUE(document.originalData);
    EXPECT_EQ(*document.originalType, ContentType::docx().identifier());
    EXPECT_FALSE(document.requiresSaveAs());

    // Runs before edit() is called, as the bytes can only be the same while nothing has changed.
    EXPECT_EQ(document.fileWrapper(ContentType::docx()), docx);
    expectSavesToEveryType(document, sampleText);

    edit(document, QStringLiteral(" more"));
    const Bytes edited = document.fileWrapper(ContentType::docx());
    EXPECT_NE(edited, docx);
    EXPECT_EQ(textOf(open(edited, ContentType::docx())), sampleText + QStringLiteral(" more"));
    // The table comes back from either package format, and the zone shows
    // it again.
    for (const RichDocument& reread :
         {DocxParser::parse(edited), ODTParser::parse(document.fileWrapper(ContentType::odt()))}) {
        // Block 1 is read next, so fewer than two blocks has to end the test here. The paragraph
        // "Header text" is block 0.
        ASSERT_GE(reread.headerBlocks.size(), 2u);
        const auto* table = std::get_if<DocTable>(&reread.headerBlocks[1]);
        ASSERT_TRUE(table);
        ASSERT_EQ(table->rows.size(), 1u);
        EXPECT_EQ(table->rows[0].cells.size(), 2u);
    }
    const TarnoDocument fromOdt = open(document.fileWrapper(ContentType::odt()), ContentType::odt());
    ASSERT_TRUE(fromOdt.headerAttributedText);
    EXPECT_EQ(fromOdt.headerAttributedText->rootFrame()->childFrames().size(), 1);

    // An edit in the zone itself keeps the table (the zone text converts
    // back with it).
    auto zone = std::shared_ptr<QTextDocument>(document.headerAttributedText->clone());
    // A fresh cursor stands at position 0, so the words go in front of "Header text" and leave the
    // table behind it alone. The edit is made in a clone that then replaces the zone's pointer,
    // and the count is raised separately because edit() only touches the body.
    QTextCursor(zone.get()).insertText(QStringLiteral("New "));
    document.headerAttributedText = zone;
    ++document.changeCount;
    const RichDocument zoneEdited = DocxParser::parse(document.fileWrapper(ContentType::docx()));
    ASSERT_GE(zoneEdited.headerBlocks.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<DocTable>(zoneEdited.headerBlocks[1]));
}

TEST(DocumentOpenSave, EndnotesAndFormattedFootnotesSurviveAnEditedSave)
{
    CharacterStyle link;
    link.hyperlinkURL = "https://example.com/";
    // The id "5" is used by a footnote and by an endnote at once. A reader or writer that looked
    // notes up by id alone would mix up the two, so the flag in the reference has to choose the
    // map.
    RichDocument model = RichDocument::fromParagraphs({paragraph(std::vector<tarno::Run>{
        textRun("Body"), FootnoteReference{"5"}, textRun(" and"), FootnoteReference{"5", true},
        textRun(" more"), FootnoteReference{"9", true}, textRun(".")})});
    model.footnotes["5"] = {paragraph(std::vector<tarno::Run>{textRun("see "), textRun("site", link)})};
    model.endnotes["5"] = {paragraph("first endnote")};
    model.endnotes["9"] = {paragraph("second endnote")};

    TarnoDocument document = open(DocxParser::writeToData(model), ContentType::docx());
    // Endnotes show as their own series, in lower-case roman numerals.
    EXPECT_EQ(textOf(document), QStringLiteral("Body1 andi moreii."));
    // The number comes from the order of the endnotes in the text, not from the id in the model:
    // the second endnote has id "9" there and 2 here. The letters "ii" occur once in the shown
    // text, so formatAt() cannot land on another mark.
    EXPECT_EQ(intValue(formatAt(document, QStringLiteral("ii")), TextKeys::endnoteId), 2);
    EXPECT_FALSE(hasValue(formatAt(document, QStringLiteral("ii")), TextKeys::footnoteId));

    // Moves the document past its original bytes, so that the DOCX save below is really written
    // from the text and its notes and not handed back as it was read.
    edit(document, QStringLiteral("!"));
    for (const ContentType& type : {ContentType::docx(), ContentType::odt()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        const Bytes saved = document.fileWrapper(type);
        // The saved file is read with the bare parser, as the model shows which map each note went
        // to and the links inside it, which the displayed text does not.
        const RichDocument reread =
            type == ContentType::docx() ? DocxParser::parse(saved) : ODTParser::parse(saved);
        std::vector<std::string> notes;
        const std::vector<Paragraph> paragraphs = reread.paragraphs();
        ASSERT_FALSE(paragraphs.empty());
        for (const tarno::Run& run : paragraphs[0].runs) {
            const auto* reference = std::get_if<FootnoteReference>(&run);
            if (!reference)
                continue;
            const auto& kind = reference->isEndnote ? reread.endnotes : reread.footnotes;
            const auto note = kind.find(reference->id);
            // The iterator is followed right after this, so a reference without its note has to
            // stop the test.
            ASSERT_NE(note, kind.end());
            std::string words;
            for (const tarno::Run& noteRun : note->second.at(0).runs) {
                if (const auto* text = std::get_if<TextRun>(&noteRun)) {
                    words += text->text;
                    // The unchanged footnote keeps its link.
                    if (text->text == "site")
                        EXPECT_EQ(text->style.hyperlinkURL, link.hyperlinkURL);
                }
            }
            // The prefix makes a note that changed its kind show up as a wrong entry, even where
            // its words are right. The list follows the order of the references in the body, so a
            // swap of the two endnotes is caught as well.
            notes.push_back((reference->isEndnote ? "end: " : "foot: ") + words);
        }
        EXPECT_EQ(notes,
                  (std::vector<std::string>{"foot: see site", "end: first endnote", "end: second endnote"}));
        EXPECT_EQ(textOf(open(saved, type)), QStringLiteral("Body1 andi moreii.!"));
    }
}

TEST(DocumentOpenSave, EveryZoneEditedAloneSurvivesSaveAndReopen)
{
    RichDocument model = sampleModel();
    // Each zone gets its own number as text, such as "zone 0" for index 0. A save that mixed up
    // two zones would then show the wrong number, not just the right words in the wrong place.
    for (const HeaderFooterZone zone : allHeaderFooterZones)
        zoneBlocks(model, zone) = {paragraph("zone " + std::to_string(zoneIndex(zone)))};
    model.differentFirstPage = true;
    model.oddEvenHeaders = true;
    const Bytes docx = DocxParser::writeToData(model);
    // Gives "(none)" for a zone without a text, so that a zone lost in saving reads differently in
    // a failure from one that came back empty.
    const auto zoneTextOf = [](const TarnoDocument& document, HeaderFooterZone zone) {
        const auto& text = document.zoneText(zone);
        return text ? CanonicalText(*text).text() : QStringLiteral("(none)");
    };

    for (const HeaderFooterZone edited : allHeaderFooterZones) {
        SCOPED_TRACE(zoneIndex(edited));
        // Opened anew in every round, so that exactly one zone differs from the file and edits
        // from earlier rounds cannot hide a zone that was not saved.
        TarnoDocument document = open(docx, ContentType::docx(), QStringLiteral("a.docx"));
        EXPECT_TRUE(document.differentFirstPage);
        EXPECT_TRUE(document.oddEvenHeaders);
        ASSERT_TRUE(document.zoneText(edited));
        // The window replaces a zone's text with the editor's copy.
        auto copy = std::shared_ptr<QTextDocument>(document.zoneText(edited)->clone());
        QTextCursor(copy.get()).insertText(QStringLiteral("new "));
        document.zoneText(edited) = copy;
        ++document.changeCount;

        // Saved directly and through a snapshot, to both the same effect.
        for (const Bytes& saved : {document.fileWrapper(ContentType::docx()),
                                   document.snapshot().fileWrapper(ContentType::docx())}) {
            const TarnoDocument reopened = open(saved, ContentType::docx());
            EXPECT_TRUE(reopened.differentFirstPage);
            EXPECT_TRUE(reopened.oddEvenHeaders);
            // Every zone is checked after every single edit, since a change in one must neither
            // get lost nor spill over into the others.
            for (const HeaderFooterZone zone : allHeaderFooterZones) {
                // The first arg() fills %1 and the next one %2. For the edited zone with index 1
                // this gives "new zone 1", and for any other zone the empty string leaves "zone"
                // and its number.
                const QString expected = QStringLiteral("%1zone %2")
                                             .arg(zone == edited ? QStringLiteral("new ") : QString())
                                             .arg(zoneIndex(zone));
                EXPECT_EQ(zoneTextOf(reopened, zone), expected) << zoneIndex(zone);
            }
        }
    }
}

TEST(DocumentOpenSave, AHeaderIsDrawnAtOneSizeFromDocxAndOdt)
{
    // Position 1 lies just after the first character, whose format the cursor then reports. A
    // missing header gives 0, the same value Qt reports for a format that names no size.
    const auto headerSize = [](const TarnoDocument& document) {
        const std::shared_ptr<QTextDocument>& header = document.zoneText(HeaderFooterZone::header);
        if (!header)
            return 0.0;
        QTextCursor first(header.get());
        first.setPosition(1);
        return first.charFormat().fontPointSize();
    };
    const auto fixture = [](const char* name) {
        QFile file(QStringLiteral(TARNO_FIXTURES_DIR "/headers/") + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return bytesOf(file.readAll());
    };
    // A header whose text names no size, saved in either format.
    TarnoDocument typed;
    edit(typed, QStringLiteral("Body"));
    typed.headerAttributedText = std::make_shared<QTextDocument>(QStringLiteral("Head"));
    const double fromDocx = headerSize(open(typed.fileWrapper(ContentType::docx()), ContentType::docx()));
    // Guards the comparison after it: a missing header, or one without a size, would give 0 from
    // both formats and the two would agree without proving anything.
    EXPECT_GT(fromDocx, 0);
    EXPECT_EQ(headerSize(open(typed.fileWrapper(ContentType::odt()), ContentType::odt())), fromDocx);

    // A DOCX whose text is 11 points and the office suite's ODT of it.
    EXPECT_EQ(headerSize(open(fixture("header-11pt.docx"), ContentType::docx())), 11);
    EXPECT_EQ(headerSize(open(fixture("header-11pt.odt"), ContentType::odt())), 11);
}

TEST(DocumentOpenSave, SwitchesAndNewZoneTextsOfANewDocumentAreSaved)
{
    TarnoDocument document;
    edit(document, QStringLiteral("Body"));
    // Only one of the two switches is set below and only one zone has content, so the checks also
    // show that saving one does not turn on the other. The braces have to come back as plain
    // characters, as the zone text is where the page number's place is written.
    document.evenFooterAttributedText = std::make_shared<QTextDocument>(QStringLiteral("Even {page}"));
    document.headerAttributedText = std::make_shared<QTextDocument>(QString()); // emptied: no part
    document.oddEvenHeaders = true;
    const TarnoDocument reopened = open(document.fileWrapper(ContentType::docx()), ContentType::docx());
    EXPECT_TRUE(reopened.oddEvenHeaders);
    EXPECT_FALSE(reopened.differentFirstPage);
    ASSERT_TRUE(reopened.evenFooterAttributedText);
    EXPECT_EQ(CanonicalText(*reopened.evenFooterAttributedText).text(), QStringLiteral("Even {page}"));
    // An empty text and a missing one are the same after a save: the zone was set before saving,
    // yet reads back as null.
    EXPECT_FALSE(reopened.headerAttributedText);
}

TEST(DocumentOpenSave, OdtOpensSavesByteForByteAndConvertsAfterAnEdit)
{
    const Bytes odt = ODTWriter::writeToData(sampleModel());
    TarnoDocument document = open(odt, ContentType::odt());
    EXPECT_EQ(textOf(document), sampleText);
    EXPECT_GE(formatAt(document, QStringLiteral("bold")).fontWeight(), QFont::Bold);
    // The model was given no header blocks, so the pointer stays null and no empty text takes its
    // place.
    EXPECT_FALSE(document.headerAttributedText);
    EXPECT_EQ(document.fileWrapper(ContentType::odt()), odt);
    // Unchanged but another type: converted.
    EXPECT_NE(document.fileWrapper(ContentType::docx()), odt);
    expectSavesToEveryType(document, sampleText);

    edit(document, QStringLiteral("!"));
    const Bytes edited = document.fileWrapper(ContentType::odt());
    EXPECT_NE(edited, odt);
    EXPECT_EQ(textOf(open(edited, ContentType::odt())), sampleText + QStringLiteral("!"));
}

TEST(DocumentOpenSave, RtfOpensThroughThePlatformReaderAndIsAlwaysWrittenAnew)
{
    const Bytes rtf = sampleRtf(QString());

    const TarnoDocument document = open(rtf, ContentType::rtf());
    EXPECT_EQ(textOf(document), sampleText);
    EXPECT_GE(formatAt(document, QStringLiteral("bold")).fontWeight(), QFont::Bold);
    // No original bytes are kept for RTF, unlike DOCX and ODT, so even an unchanged document is
    // written from its text. The test therefore compares text and formats and not the bytes of the
    // file.
    EXPECT_FALSE(document.originalData);
    ASSERT_TRUE(document.richDocument);
    EXPECT_EQ(document.richDocument->blocks.size(), 2u);
    expectSavesToEveryType(document, sampleText);
}

TEST(DocumentOpenSave, PlainTextKeepsItsLineEndsAndSourceCodeOpens)
{
    const QByteArray crlf = "first line\r\nsecond line\r\n";
    const TarnoDocument document = open(bytesOf(crlf), ContentType::plainText(), QStringLiteral("a.txt"));
    EXPECT_EQ(textOf(document), QStringLiteral("first line\nsecond line\n"));
    ASSERT_TRUE(document.richDocument);
    // The file ends with a line end, so there is an empty third paragraph after the two lines: two
    // line ends give three blocks.
    EXPECT_EQ(document.richDocument->blocks.size(), 3u);
    EXPECT_FALSE(document.originalData);
    // No original bytes are kept here, as the check before shows, so the "\r\n" has to be
    // remembered by the document and put back in place of the plain "\n" the text uses.
    EXPECT_EQ(document.fileWrapper(ContentType::plainText()), bytesOf(crlf));
    expectSavesToEveryType(open(bytesOf("one\ntwo"), ContentType::plainText()), QStringLiteral("one\ntwo"));

    // The two escaped bytes are one letter in UTF-8, which shows that the file is decoded as such
    // and written back to the same two bytes.
    const QByteArray code = "int main()\n{\n    return 0; // \xC3\xA9\n}\n";
    const TarnoDocument source = open(bytesOf(code), ContentType::forFileName(QStringLiteral("main.cpp")));
    // Shown as a numbered listing; the numbers never reach a saved file.
    EXPECT_TRUE(textOf(source).startsWith(QStringLiteral("1  int main()"))) << textOf(source).toStdString();
    // The line numbers are part of the document's text, so that they can be drawn, and are marked
    // as display only. Leaving out the marked text must give exactly the file's contents,
    // including its last line end.
    EXPECT_EQ(textSkippingDisplayOnly(*source.attributedText), QString::fromUtf8(code));
    EXPECT_EQ(source.fileWrapper(ContentType::plainText()), bytesOf(code));
    const TarnoDocument asDocx = open(source.fileWrapper(ContentType::docx()), ContentType::docx());
    // The listing's numbers are gone and the indent is kept. The last line end does not come back
    // from DOCX as an empty paragraph, so this string ends at the closing brace while the source
    // ends one line later.
    EXPECT_EQ(textOf(asDocx), QStringLiteral("int main()\n{\n    return 0; // \u00E9\n}"));
}

TEST(DocumentOpenSave, MarkdownKeepsItsBytesUntilEditedAndHtmlIsAnImport)
{
    const QByteArray markdown = "# Title\n\nSome *quiet* words.\n\n- one\n- two\n";
    TarnoDocument document = open(bytesOf(markdown), ContentType::markdown(), QStringLiteral("notes.md"));
    EXPECT_EQ(textOf(document), QStringLiteral("Title\nSome quiet words.\n\u2022  one\n\u2022  two"));
    ASSERT_TRUE(document.richDocument);
    EXPECT_FALSE(document.requiresSaveAs());
    EXPECT_EQ(document.fileWrapper(ContentType::markdown()), bytesOf(markdown));

    // Only the count is raised and the text stays as it was, so the written file can be compared
    // with the very text that is still in the document.
    document.changeCount = 1;
    const Bytes written = document.fileWrapper(ContentType::markdown());
    const TarnoDocument reopened = open(written, ContentType::markdown());
    EXPECT_EQ(textOf(reopened), textOf(document));
    EXPECT_TRUE(formatAt(reopened, QStringLiteral("quiet")).fontItalic());

    const TarnoDocument html = open(bytesOf("<h1>Head</h1><p>Body <b>bold</b></p>"), ContentType::html(),
                                    QStringLiteral("page.html"));
    EXPECT_EQ(textOf(html), QStringLiteral("Head\nBody bold"));
    EXPECT_GE(formatAt(html, QStringLiteral("bold")).fontWeight(), QFont::Bold);
    // HTML is read as an import: the document notes where it came from, keeps no original bytes
    // and has to be saved under a new name, where Markdown can be saved in place.
    EXPECT_EQ(html.importedFrom, QStringLiteral("HTML"));
    EXPECT_TRUE(html.requiresSaveAs());
    EXPECT_FALSE(html.originalData);
    const TarnoDocument htmlAsMarkdown =
        open(html.fileWrapper(ContentType::markdown()), ContentType::markdown());
    EXPECT_EQ(textOf(htmlAsMarkdown), QStringLiteral("Head\nBody bold"));
}

TEST(DocumentOpenSave, AMarkdownFileOpenedWithoutItsModelSavesAsAWholeOpenSaves)
{
    // Includes a table and a footnote with a link, whose structure has to come through the model
    // and would be easy to lose if a save worked from the displayed text alone.
    const QByteArray markdown = "# Title\n\nSome *quiet* words[^1].\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n"
                                "[^1]: A note with [a link](https://example.org) in it.\n";
    ReadConfiguration configuration{ContentType::markdown(), bytesOf(markdown), QStringLiteral("notes.md")};
    const TarnoDocument whole(configuration);
    ASSERT_TRUE(whole.richDocument);

    // Set only after `whole` has been built, so that document has its model from the start while
    // the one built from the same configuration below does not. The same bytes thus go through
    // both ways of opening.
    configuration.deferTextModel = true;
    const std::optional<RichDocument> model = TarnoDocument::openedTextModel(configuration);
    ASSERT_TRUE(model);
    EXPECT_EQ(*model, *whole.richDocument);
    // The model waits for a save that needs it, on whichever thread saves.
    const TarnoDocument document(configuration);
    // The missing model is checked before the first save, because saving to DOCX or ODT is what
    // needs it.
    EXPECT_FALSE(document.richDocument);
    EXPECT_EQ(textOf(document), textOf(whole));
    for (const ContentType& type : {ContentType::docx(), ContentType::odt()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        // Compares the parts inside the packages and not the raw archives. The snapshot is saved
        // first, so that in the first round it has to manage without a model that a direct save
        // might have prepared.
        EXPECT_EQ(test::packageParts(document.snapshot().fileWrapper(type)),
                  test::packageParts(whole.fileWrapper(type)));
        EXPECT_EQ(test::packageParts(document.fileWrapper(type)),
                  test::packageParts(whole.fileWrapper(type)));
    }
    // An unchanged Markdown document gives back the bytes it was opened from, with or without a
    // model.
    EXPECT_EQ(document.fileWrapper(ContentType::markdown()), bytesOf(markdown));

    // A file whose model comes with its text has none to build later.
    EXPECT_FALSE(TarnoDocument::openedTextModel(
        ReadConfiguration{ContentType::plainText(), bytesOf("plain"), QStringLiteral("a.txt"), {}, true}));
}

TEST(DocumentOpenSave, RejectedFilesAndEncodingErrors)
{
    // Random bytes named .docx: the reader's error, never an empty document.
    QByteArray random(4096, '\0');
    // The seed is fixed, so every run tests the same bytes and a failure can be repeated.
    QRandomGenerator generator(7);
    for (char& c : random)
        c = char(generator.bounded(256));
    // The byte 0xFF occurs nowhere in valid UTF-8, so the data cannot pass for text. Otherwise it
    // might open the way the words below do, and the reader's own error would not be seen.
    random[0] = '\xFF';
    EXPECT_THROW(open(bytesOf(random), ContentType::docx()), std::exception);
    EXPECT_THROW(open(bytesOf(random), ContentType::odt()), std::exception);
    EXPECT_THROW(open(bytesOf(random), ContentType::rtf()), std::exception);

    // Text named .docx opens as text, and saving it must ask for a name.
    const TarnoDocument text = open(bytesOf("just some words"), ContentType::docx());
    EXPECT_EQ(textOf(text), QStringLiteral("just some words"));
    EXPECT_TRUE(text.openedAsText);
    EXPECT_TRUE(text.requiresSaveAs());
    EXPECT_FALSE(text.originalData);
    EXPECT_FALSE(text.richDocument);
    // Contents of zero length are still contents: the document opens and asks for a name. Having
    // no contents at all, passed as std::nullopt further down, is an error.
    const TarnoDocument empty = open({}, ContentType::docx());
    EXPECT_TRUE(empty.requiresSaveAs());

    // Text types that are not UTF-8.
    for (const ContentType& type :
         {ContentType::plainText(), ContentType::cSource(), ContentType::markdown(), ContentType::html()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        try {
            // In UTF-8 the byte 0xE9 announces two more bytes, and the string ends right after it,
            // so decoding has to fail. The same byte would be a letter in Latin-1, which must not
            // be tried silently.
            open(bytesOf("caf\xE9"), type);
            // Reached only when nothing was thrown. Without it an accepted file would pass the
            // test, as the check in the handler would simply not run.
            ADD_FAILURE() << "opened";
        } catch (const DocumentReadError& error) {
            EXPECT_EQ(error.errorCase(), DocumentReadError::Case::inapplicableStringEncoding);
        }
    }

    // No regular-file contents.
    try {
        TarnoDocument(ReadConfiguration{ContentType::docx(), std::nullopt, QStringLiteral("folder.docx")});
        ADD_FAILURE() << "opened";
    } catch (const DocumentReadError& error) {
        EXPECT_EQ(error.errorCase(), DocumentReadError::Case::fileReadCorrupt);
    }
    // The label is shared by the whole program, and many of the opens above ended in an exception.
    // It must be set back on that way out too, or it would go on naming work that has ended.
    EXPECT_EQ(ActivityLabel::current(), QStringLiteral("idle"));
}

TEST(DocumentOpenSave, SizeLimit)
{
    // The limit itself is allowed and one byte more is not, so the pair of calls pins down the
    // comparison exactly.
    EXPECT_NO_THROW(checkOpenSize(200'000'000, QStringLiteral("big.docx")));
    try {
        checkOpenSize(200'000'001, QStringLiteral("big.docx"));
        ADD_FAILURE() << "accepted";
    } catch (const DocumentOpenError& error) {
        EXPECT_STREQ(error.what(), "File too large: \"big.docx\"");
        EXPECT_EQ(error.failureReason(), QStringLiteral("The file exceeds the maximum size Tarno can open."));
    }
    try {
        // Without a name the message falls back to the word "document", so it does not show a pair
        // of empty quotes.
        checkOpenSize(200'000'001, QString());
        ADD_FAILURE() << "accepted";
    } catch (const DocumentOpenError& error) {
        EXPECT_STREQ(error.what(), "File too large: \"document\"");
    }
    // A file one byte too large is refused before its bytes are read (the
    // sparse file takes no room).
    QTemporaryDir folder;
    QFile big(folder.filePath(QStringLiteral("big.docx")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(200'000'001));
    big.close();
    // Checks that the size limit is applied on the way in from a file as well, before a
    // ReadConfiguration exists, and not only by the direct calls above.
    EXPECT_THROW(ReadConfiguration::fromFile(big.fileName()), DocumentOpenError);
    EXPECT_EQ(ActivityLabel::current(), QStringLiteral("idle"));
}

TEST(DocumentOpenSave, ReadConfigurationFromFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("notes.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello");
    file.close();
    const ReadConfiguration configuration = ReadConfiguration::fromFile(path);
    // The caller gives only a path here: the type and the short name both come from it, and the
    // folder is not kept in the name.
    EXPECT_EQ(configuration.contentType, ContentType::plainText());
    EXPECT_EQ(configuration.fileName, QStringLiteral("notes.txt"));
    EXPECT_EQ(textOf(TarnoDocument(configuration)), QStringLiteral("hello"));
    // A folder is refused before anything is read (the message: FileFailuresTests).
    EXPECT_THROW(ReadConfiguration::fromFile(folder.path()), DocumentReadError);
}

// A file named .doc is read as what it holds; an encrypted one is said to
// be so before any converter is asked.
TEST(DocumentOpenSave, AFileNamedDocOpensAsWhatItHolds)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("letter.doc"));
    // Every case is written to the same path, so the name says .doc throughout and only the
    // contents differ. Truncating keeps the end of a longer case from trailing after a shorter
    // one, and closing writes out the buffered bytes before the file is read again.
    const auto fromFile = [&](const Bytes& bytes) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        file.close();
        return ReadConfiguration::fromFile(path);
    };
    struct Case
    {
        const char* what;
        Bytes bytes;
        ContentType type;
        // Whether a document of this type holds on to its original bytes and must return them from
        // an unchanged save. It is false for RTF, which is written anew and need not match byte
        // for byte.
        bool keepsBytes;
    };
    const Case cases[] = {
        {"DOCX", DocxParser::writeToData(sampleModel()), ContentType::docx(), true},
        {"ODT", ODTWriter::writeToData(sampleModel()), ContentType::odt(), true},
        {"RTF", sampleRtf(QString()), ContentType::rtf(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadConfiguration configuration = fromFile(c.bytes);
        // The type has to follow from the bytes, since the path ends in .doc in all three cases.
        EXPECT_EQ(configuration.contentType.identifier(), c.type.identifier());
        const TarnoDocument document(configuration);
        EXPECT_EQ(textOf(document), sampleText);
        EXPECT_FALSE(document.openedAsText);
        if (c.keepsBytes)
            EXPECT_EQ(document.fileWrapper(configuration.contentType), c.bytes);
    }

    // A Word document stays one, and its password is named as the reason
    // it cannot be opened.
    const QByteArray encrypted =
        test::compoundFile({{QStringLiteral("WordDocument"), test::wordDocumentStream(true)}});
    const ReadConfiguration word = fromFile(bytesOf(encrypted));
    EXPECT_EQ(word.contentType.identifier(), ContentType::doc().identifier());
    // There is no check for an installed converter here, unlike in the converter tests at the end:
    // the password has to be noticed from the file alone, so this must hold on a machine without
    // LibreOffice.
    try {
        const TarnoDocument document(word);
        ADD_FAILURE() << "opened";
    } catch (const std::exception& error) {
        EXPECT_EQ(failureText(error, FileAccess::reading),
                  QStringLiteral("This document is password-protected."));
    }
    // Another kind of package keeps the type its name gives.
    OOXMLArchiveWriter spreadsheet;
    // The package is a zip archive with a mimetype entry, as an ODT is, but names a spreadsheet.
    // Recognising the archive is thus not enough; the kind inside has to be one that can be opened
    // as a text document.
    const std::string_view kind = "application/vnd.oasis.opendocument.spreadsheet";
    spreadsheet.addPart("mimetype", Bytes(kind.begin(), kind.end()));
    spreadsheet.addXMLPart("content.xml", "<office:document-content/>");
    EXPECT_EQ(fromFile(spreadsheet.writeToData()).contentType.identifier(), ContentType::doc().identifier());
}

TEST(DocumentOpenSave, AtomicWriteReplacesWholeFilesOnly)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("doc.txt"));
    writeFileAtomically(path, bytesOf("old contents"));
    // The second contents are shorter than the first on purpose. Writing over the old file in
    // place without cutting it would leave "new contents" and not "new".
    writeFileAtomically(path, bytesOf("new"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("new"));
    // Hidden files are listed too, so a temporary file left beside the target would be noticed
    // even if its name starts with a dot.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("doc.txt")});

    // The folder of the target has to exist already. It is not created, and the caller learns of
    // the failure through the exception.
    EXPECT_THROW(writeFileAtomically(folder.filePath(QStringLiteral("missing/doc.txt")), bytesOf("x")),
                 std::runtime_error);
    // A folder in the way: the save fails and the folder stays.
    QDir(folder.path()).mkdir(QStringLiteral("taken"));
    EXPECT_THROW(writeFileAtomically(folder.filePath(QStringLiteral("taken")), bytesOf("x")),
                 std::runtime_error);
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("taken"))).isDir());
}

// Writer threads save snapshots to files while this thread keeps editing and
// drawing the text. The picture's lazy image store is the one piece of state
// the writers share with the editor. Every file written must hold one whole
// snapshot, the shared target included, which all writers replace at once.
TEST(DocumentOpenSave, SaveRacingEditsWritesWholeSnapshots)
{
    const QByteArray png = pngData(6, 4, Qt::blue);
    RichDocument model = sampleModel();
    // The picture's paragraph goes between the two of the sample and becomes paragraph 1, with the
    // picture as run 1 after "Picture ". The checks at the end look it up by these two indexes.
    model.blocks.insert(model.blocks.begin() + 1,
                        paragraph({textRun("Picture "), ImageRun::withData(bytesOf(png), 12, 8)}));
    TarnoDocument document = open(DocxParser::writeToData(model), ContentType::docx());

    QTemporaryDir folder;
    const QString shared = folder.filePath(QStringLiteral("shared.docx"));
    // What one writer should have saved and the bytes it did save. The text is noted when the
    // snapshot is taken, since the document has moved on by the time the result is read.
    struct Pending
    {
        QString expected;
        std::future<Bytes> docx;
    };
    // Declared after the document and the folder, so it is destroyed before them. The destructor
    // of a future from std::async waits for its thread, so even when an ASSERT leaves the test
    // early no writer is still running when the folder is removed.
    std::vector<Pending> pending;
    const auto allDone = [&] {
        return std::ranges::all_of(pending, [](const Pending& save) {
            // Waiting for zero seconds only asks whether the result is there and does not block,
            // so the editing goes on while writers are busy.
            return save.docx.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
    };
    QImage canvas(300, 300, QImage::Format_ARGB32);
    int word = 0;
    const auto editAndDraw = [&] {
        // Starts a new paragraph before words 0, 10, 20 and so on. It changes the structure of the
        // text during the saves and not only its last line, and raises the count itself because it
        // does not go through edit().
        if (word % 10 == 0) {
            QTextCursor cursor(document.attributedText.get());
            cursor.movePosition(QTextCursor::End);
            cursor.insertBlock();
            ++document.changeCount;
        }
        edit(document, QStringLiteral(" w%1").arg(word++));
        // The word counter has already moved on here, so the text is drawn after the 25th, 50th
        // and 75th word. With 25 edits in a round that is one drawing per round. Drawing brings
        // the editor's thread to the picture while writers may be saving it.
        if (word % 25 == 0) {
            QPainter painter(&canvas);
            document.attributedText->drawContents(&painter, QRectF(canvas.rect()));
        }
    };

    constexpr int writers = 8;
    for (int round = 0; round < writers; ++round) {
        // The snapshot is taken here, on the thread that owns the text; only
        // the copy goes to the writer thread.
        DocumentSnapshot snapshot = document.snapshot();
        const QString name = folder.filePath(QStringLiteral("save-%1").arg(round));
        // The expected text and the snapshot are both taken before this thread edits again, so
        // they describe the same state. std::launch::async is needed: with the default policy the
        // work could wait until get() and then run on this thread, with no race at all.
        pending.push_back(
            {textOf(document), std::async(std::launch::async, [snapshot = std::move(snapshot), name, shared] {
                 const Bytes docx = snapshot.fileWrapper(ContentType::docx());
                 writeFileAtomically(name + QStringLiteral(".docx"), docx);
                 writeFileAtomically(name + QStringLiteral(".txt"),
                                     snapshot.fileWrapper(ContentType::plainText()));
                 // All writers replace this one file, in whatever order they get there. The name
                 // without a number is what makes them compete, while their other two files are
                 // their own.
                 writeFileAtomically(shared, docx);
                 return docx;
             })});
        for (int i = 0; i < 25; ++i)
            editAndDraw();
    }
    // More edits while the last writers run, bounded so that slow writers
    // (under a sanitizer) do not grow the text without end.
    for (int i = 0; i < 200 && !allDone(); ++i)
        editAndDraw();

    std::vector<Bytes> written;
    for (int round = 0; round < writers; ++round) {
        SCOPED_TRACE(round);
        // Waits for the writer and throws again here what it threw, so a failed save ends the test
        // instead of going unnoticed. A future can be read once, hence the copy kept in `written`.
        const Bytes docx = pending[round].docx.get();
        const QString name = folder.filePath(QStringLiteral("save-%1").arg(round));
        const ReadConfiguration file = ReadConfiguration::fromFile(name + QStringLiteral(".docx"));
        ASSERT_TRUE(file.contents);
        EXPECT_EQ(*file.contents, docx);
        const TarnoDocument reopened(file);
        // Compared with the text at the time of the snapshot. A save that looked at the live
        // document would contain words from later rounds, or miss the end of a paragraph.
        EXPECT_EQ(textOf(reopened), pending[round].expected);
        const std::vector<Paragraph> paragraphs = reopened.richDocument->paragraphs();
        const auto* image = std::get_if<ImageRun>(&paragraphs.at(1).runs.at(1));
        ASSERT_NE(image, nullptr);
        ASSERT_NE(image->resolveImageData(), nullptr);
        // The picture must be the original PNG byte for byte, not one that was decoded and encoded
        // again or only half loaded when the writer reached it.
        EXPECT_EQ(*image->resolveImageData(), bytesOf(png));
        EXPECT_EQ(textOf(TarnoDocument(ReadConfiguration::fromFile(name + QStringLiteral(".txt")))),
                  pending[round].expected);
        written.push_back(docx);
    }
    const FileContents last = ReadConfiguration::fromFile(shared).contents;
    ASSERT_TRUE(last);
    // Which writer came last is a matter of timing, so any of the eight results is right. A
    // mixture of two, or a file cut short, equals none of them.
    EXPECT_NE(std::ranges::find(written, *last), written.end());
    // No writer's temporary file is left behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2 * writers + 1);
}

TEST(DocumentOpenSave, LineBreaksStayInsideTheirParagraphInEveryFormat)
{
    // U+2028 is the line separator. It breaks the line without ending the paragraph, where "\n" in
    // the canonical text would stand for a new paragraph.
    const QString broken = QStringLiteral("A line\u2028break");
    const QString item = QStringLiteral("\u2022 item\u2028more");
    // Opened from HTML, from DOCX (a line break run) and from Markdown (a
    // trailing backslash), in a list item too.
    const Bytes docx = DocxParser::writeToData(RichDocument::fromParagraphs(
        {paragraph(std::vector<tarno::Run>{textRun("A line"), LineBreak{}, textRun("break")}),
         paragraph(std::vector<tarno::Run>{textRun("item"), LineBreak{}, textRun("more")},
                   test::listStyle(ParagraphStyle::ListType::bullet))}));
    // Each source carries its own expected text, because the gap after a list marker differs: a
    // tab for the item from DOCX, two spaces for the one from Markdown. The replace() turns the
    // single space of `item` into that tab.
    const struct
    {
        const char* name;
        TarnoDocument document;
        QString text;
    } sources[] = {
        {"html", open(bytesOf("<p>A line<br>break</p>"), ContentType::html()), broken},
        {"docx", open(docx, ContentType::docx()), broken + u'\n' + QString(item).replace(u' ', u'\t')},
        {"markdown", open(bytesOf("A line\\\nbreak\n\n- item\\\nmore\n"), ContentType::markdown()),
         broken + QStringLiteral("\n\u2022  item\u2028more")},
    };
    for (const auto& source : sources) {
        SCOPED_TRACE(source.name);
        EXPECT_EQ(textOf(source.document), source.text);
        for (const ContentType& type :
             {ContentType::docx(), ContentType::odt(), ContentType::rtf(), ContentType::markdown()}) {
            SCOPED_TRACE(type.identifier().toStdString());
            const TarnoDocument reopened = open(source.document.fileWrapper(type), type);
            // Breaks and paragraphs are counted, as the gap after a marker may change with the
            // format and a comparison of the whole text would fail for that alone. From DOCX the
            // counts are two breaks and one paragraph end, from HTML one and none. A break turned
            // into a paragraph would shift both.
            EXPECT_EQ(textOf(reopened).count(u'\u2028'), source.text.count(u'\u2028'));
            EXPECT_EQ(textOf(reopened).count(u'\n'), source.text.count(u'\n'));
            EXPECT_TRUE(textOf(reopened).startsWith(broken)) << textOf(reopened).toStdString();
        }
        // Other programs read a break element, not the character.
        const RichDocument saved = DocxParser::parse(source.document.fileWrapper(ContentType::docx()));
        ASSERT_FALSE(saved.blocks.empty());
        const auto& first = std::get<Paragraph>(saved.blocks.front());
        // Exactly one break between "A line" and "break": none would mean that the character was
        // written as text, two that it was written in both forms.
        EXPECT_EQ(std::count_if(first.runs.begin(), first.runs.end(),
                                [](const tarno::Run& run) { return std::holds_alternative<LineBreak>(run); }),
                  1);
    }
}

TEST(DocumentOpenSave, RtfListsSaveWithOneMarkerPerItem)
{
    // As other writers give lists: list text before each item, old-style
    // list text beside it, a numbered list starting at 3.
    const QByteArray rtf =
        "{\\rtf1\\ansi{\\*\\listtable{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}\\listid1}"
        "{\\list{\\listlevel\\levelnfc0\\levelstartat3{\\leveltext\\'02\\'00.;}}\\listid2}}"
        "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}}"
        "\\pard\\ls1{\\listtext \\u8226 ?\\tab}{\\pntext \\'b7\\tab}one\\par"
        "\\pard\\ls1{\\listtext \\u8226 ?\\tab}two\\par"
        "\\pard\\ls2{\\listtext 3.\\tab}Process\\par"
        "\\pard\\ls2{\\listtext 4.\\tab}Review\\par}";
    const TarnoDocument document = open(bytesOf(rtf), ContentType::rtf());
    // The first item carries its bullet twice in the file, as \listtext and as \pntext, and must
    // still show one. The numbers begin at 3 because the second list says so with \levelstartat3.
    EXPECT_EQ(textOf(document), QStringLiteral("\u2022\tone\n\u2022\ttwo\n3.\tProcess\n4.\tReview"));
    const std::vector<std::string> items = {"one", "two", "Process", "Review"};
    for (const ContentType& type : {ContentType::docx(), ContentType::odt()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        const Bytes saved = document.fileWrapper(type);
        const RichDocument model =
            type == ContentType::docx() ? DocxParser::parse(saved) : ODTParser::parse(saved);
        const std::vector<Paragraph> paragraphs = test::paragraphsOf(model);
        ASSERT_EQ(paragraphs.size(), items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            // The markers are characters in the text of the opened document but belong to the list
            // in a saved model. The runs must hold the bare words, or a program that draws the
            // list would show each marker twice.
            EXPECT_EQ(test::runText(paragraphs[i]), items[i]);
            EXPECT_EQ(paragraphs[i].style.listType,
                      i < 2 ? ParagraphStyle::ListType::bullet : ParagraphStyle::ListType::numbered);
        }
        // Reopened, each item shows the marker its list draws, once.
        const QStringList lines = textOf(open(saved, type)).split(u'\n');
        ASSERT_EQ(lines.size(), qsizetype(items.size()));
        // Takes everything after the first tab. A marker saved as text as well would give a line
        // such as "3.", tab, "3.", tab, "Process", of which "3." would still be left over in front
        // of the word, so the comparison would fail.
        for (std::size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(lines[qsizetype(i)].section(u'\t', 1), QString::fromStdString(items[i]));
    }
}

TEST(DocumentOpenSave, ListsKeepTheirOwnNumberingThroughEverySave)
{
    // A numbered list after a bullet list starts again; one that goes on
    // after a paragraph keeps counting; a start number stays.
    const TarnoDocument document =
        open(bytesOf("1. a\n\n- b\n\n1. c\n2. d\n\ntext\n\n3. e\n\n7. seven\n"), ContentType::markdown());
    // The first word of each of the seven lines. The 7 is expected although it follows item 3
    // directly, so a plain count, which would give 4, is wrong here; the 3 after "text" goes on
    // from the 2 before it.
    const QStringList markers = {QStringLiteral("1."), QStringLiteral("\u2022"), QStringLiteral("1."),
                                 QStringLiteral("2."), QStringLiteral("text"),   QStringLiteral("3."),
                                 QStringLiteral("7.")};
    // Cuts at the first whitespace of either kind, since the marker is followed by spaces when
    // opened from Markdown and by a tab from other formats. A line without a marker gives its
    // first word, here "text".
    const auto firstWords = [](const TarnoDocument& opened) {
        QStringList words;
        for (const QString& line : textOf(opened).split(u'\n'))
            words.push_back(line.section(QRegularExpression(QStringLiteral("\\s")), 0, 0));
        return words;
    };
    EXPECT_EQ(firstWords(document), markers);
    for (const ContentType& type : {ContentType::docx(), ContentType::odt()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        const TarnoDocument reopened = open(document.fileWrapper(type), type);
        EXPECT_EQ(firstWords(reopened), markers);
        // And once more, from what the first save read back.
        EXPECT_EQ(firstWords(open(reopened.fileWrapper(type), type)), markers);
    }
}

TEST(DocumentOpenSave, LetteredAndRomanListsSaveAsMarkdownWithOneMarker)
{
    using LT = ParagraphStyle::ListType;
    // Plain paragraphs stand between the lists, so each kind starts counting afresh, while the two
    // roman items follow each other and have to come out as "i." and "ii.".
    const Bytes docx = DocxParser::writeToData(
        RichDocument::fromParagraphs({paragraph("one", test::listStyle(LT::numbered)), paragraph("then"),
                                      paragraph("roman", test::listStyle(LT::lowerRoman)),
                                      paragraph("again", test::listStyle(LT::lowerRoman)), paragraph("and"),
                                      paragraph("letter", test::listStyle(LT::upperAlpha))}));
    const TarnoDocument document = open(docx, ContentType::docx());
    const Bytes markdown = document.fileWrapper(ContentType::markdown());
    // Each item is written with the label it shows, once, and reads back
    // as an item of its own kind.
    const TarnoDocument reopened = open(markdown, ContentType::markdown());
    // Letters and roman numerals have to be recognised as list labels when the Markdown is read
    // back. If they were taken for ordinary text, the gap of two spaces after the label would not
    // be there.
    EXPECT_EQ(textOf(reopened).toStdString(), "1.  one\nthen\ni.  roman\nii.  again\nand\nA.  letter");
    // The reopened document has not been changed, so it gives back the very bytes it was read
    // from.
    EXPECT_EQ(reopened.fileWrapper(ContentType::markdown()), markdown);
}

TEST(DocumentOpenSave, WordDocumentsThroughTheOfficeConverter)
{
    if (!WordDocumentConverter().isAvailable())
        GTEST_SKIP() << "LibreOffice is not installed";
    // Two conversions in all: the save as .doc and the opening of it.
    const QString tail = QStringLiteral(" \u00e9\u20ac");
    const TarnoDocument created = open(sampleRtf(tail), ContentType::rtf());
    const QString expected = sampleText + tail;
    const Bytes doc = created.fileWrapper(ContentType::doc());
    // Stops here if the result is not a Word file, so that a conversion into something else is not
    // mistaken for a problem in opening it.
    ASSERT_TRUE(WordDocumentConverter::hasWordSignature(
        QByteArray(reinterpret_cast<const char*>(doc.data()), qsizetype(doc.size()))));

    const TarnoDocument document = open(doc, ContentType::doc(), QStringLiteral("a.doc"));
    EXPECT_EQ(textOf(document), expected);
    EXPECT_GE(formatAt(document, QStringLiteral("bold")).fontWeight(), QFont::Bold);
    // The .doc bytes are kept like those of a DOCX, and the unchanged save below returns them
    // without asking the converter a third time.
    ASSERT_TRUE(document.originalData);
    EXPECT_EQ(document.fileWrapper(ContentType::doc()), doc);
    expectSavesToEveryType(document, expected);
}

TEST(DocumentOpenSave, WordDocumentFieldsShowTheNameItWasOpenedUnder)
{
    if (!WordDocumentConverter().isAvailable())
        GTEST_SKIP() << "LibreOffice is not installed";
    // The field's stored result says "old.doc", so a document that merely showed the stored text
    // would not contain the name looked for below.
    const QByteArray doc = WordDocumentConverter().rtfToDoc(
        "{\\rtf1\\ansi Name: {\\field{\\*\\fldinst FILENAME}{\\fldrslt old.doc}} end\\par}");
    const TarnoDocument document =
        open(bytesOf(doc), ContentType::doc(), QStringLiteral("Quarterly plan.doc"));
    // Looks for the name without its extension, so the check holds whether the field shows the
    // extension or not. The whole text is printed on failure, as the result depends on the
    // installed converter.
    EXPECT_TRUE(textOf(document).contains(QStringLiteral("Quarterly plan")))
        << textOf(document).toStdString();
}

} // namespace
} // namespace tarno
