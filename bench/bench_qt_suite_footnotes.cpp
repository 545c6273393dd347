// How long the office suite takes to read a long right-to-left book with
// footnotes on every few pages, complex-script faces and sections that
// number their notes afresh on each page: the original, and the same book
// opened here, edited and saved as DOCX. The save must not cost the suite
// much more than the original does; a save that takes over three times as
// long (or over the cap) fails the run. Skipped without the suite.

#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Platform/ContentType.h"

#include "FormatKit/OOXMLArchiveWriter.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"

#include <fstream>
#include <random>
#include <string>

namespace {

using tarno::Bytes;

// These give 960 body paragraphs. A note falls on every sixth (960 / 138, rounded down), so the
// last note lands on paragraph 822, counted from 0, and the final two sections carry none.
constexpr int sectionCount = 16;
constexpr int paragraphsPerSection = 60;
constexpr int noteCount = 138;
// The limit holds for each conversion on its own, so one pass over both files can wait up to
// twenty minutes.
constexpr int capSeconds = 600;

// Strings and not single chars, because each of these letters takes two bytes in UTF-8.
const char* const letters[] = {"ا", "ب", "پ", "ت", "ج", "چ", "ح", "خ", "د", "ر", "ز", "س",
                               "ش", "ع", "ف", "ق", "ک", "گ", "ل", "م", "ن", "و", "ه", "ی"};

// Joins the words with single spaces and leaves none at the end, so callers add their own. The
// generator is passed by reference: each call moves it on, and the next call gives other words.
std::string words(std::mt19937& random, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ' ';
        // A word has two to six letters: 2 plus a remainder of 0 to 4.
        for (int n = 2 + int(random() % 5); n > 0; --n)
            text += letters[random() % std::size(letters)];
    }
    return text;
}

Bytes bookDocx()
{
    // The fixed seed gives the same book on every run. One draw more or less anywhere changes all
    // the text after it.
    std::mt19937 random(7);
    const std::string w = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";
    // The schema fixes the order of these elements, with the note settings ahead of the page size.
    // Lengths are in twentieths of a point: 11906 by 16838 is A4, and 1440 is a margin of one
    // inch.
    const std::string section =
        R"(<w:sectPr><w:footnotePr><w:numRestart w:val="eachPage"/></w:footnotePr>)"
        R"(<w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" )"
        R"(w:bottom="1440" w:left="1440" w:header="708" w:footer="708" w:gutter="0"/>)"
        R"(<w:pgNumType w:start="1"/><w:bidi/></w:sectPr>)";
    std::string body;
    std::string notes;
    int note = 0;
    const int noteEvery = sectionCount * paragraphsPerSection / noteCount;
    // The paragraph index p runs on through the whole book and is not reset with a section, so the
    // notes keep their even spacing across section breaks.
    for (int s = 0, p = 0; s < sectionCount; ++s) {
        body +=
            R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/><w:bidi/></w:pPr><w:r><w:rPr><w:rtl/></w:rPr><w:t>)" +
            words(random, 3) + "</w:t></w:r></w:p>";
        for (int k = 0; k < paragraphsPerSection; ++k, ++p) {
            body += "<w:p><w:pPr><w:bidi/></w:pPr>";
            // Six runs of 4 to 10 words make a paragraph of 24 to 60 words, each run with its own
            // properties.
            for (int r = 0; r < 6; ++r) {
                // About one run in twenty names its complex-script face directly. It is the same
                // face as the document default in the styles part, so these runs differ in markup
                // and not in the face asked for.
                const std::string face = random() % 20 == 0 ? R"(<w:rFonts w:cs="B Nazanin"/>)" : "";
                body += "<w:r><w:rPr>" + face + R"(<w:rtl/></w:rPr><w:t xml:space="preserve">)" +
                        words(random, 4 + int(random() % 7)) + " </w:t></w:r>";
            }
            if (p % noteEvery == 0 && note < noteCount) {
                // Ids start at 2 because 0 and 1 belong to the separator and its continuation in
                // the footnotes part. The first note gets 2, the last 139, and the same id must
                // stand in the body and in the note.
                const std::string id = std::to_string(note++ + 2);
                body +=
                    R"(<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/><w:rtl/></w:rPr><w:footnoteReference w:id=")" +
                    id + R"("/></w:r>)";
                notes += R"(<w:footnote w:id=")" + id +
                         R"("><w:p><w:pPr><w:pStyle w:val="FootnoteText"/><w:bidi/></w:pPr>)"
                         R"(<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteRef/></w:r>)"
                         R"(<w:r><w:rPr><w:rtl/></w:rPr><w:t xml:space="preserve"> )" +
                         words(random, 5 + int(random() % 40)) + ".</w:t></w:r></w:p></w:footnote>";
            }
            body += "</w:p>";
        }
        // WordprocessingML keeps a section's properties in its last paragraph, except for the
        // final section, whose properties stand directly in the body. So 15 sections end with an
        // extra empty paragraph and the sixteenth with the bare element.
        body += s + 1 < sectionCount ? "<w:p><w:pPr><w:bidi/>" + section + "</w:pPr></w:p>" : section;
    }
    tarno::OOXMLArchiveWriter writer;
    const std::string types = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    // Each part under word/ needs its own override, since the default for the xml extension says
    // only that it is XML.
    writer.addXMLPart(
        "[Content_Types].xml",
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/word/document.xml" ContentType=")" +
            types + R"(document.main+xml"/><Override PartName="/word/styles.xml" ContentType=")" + types +
            R"(styles+xml"/><Override PartName="/word/settings.xml" ContentType=")" + types +
            R"(settings+xml"/><Override PartName="/word/footnotes.xml" ContentType=")" + types +
            R"(footnotes+xml"/></Types>)");
    // An entry is put together as relationship, number, kinds, then the kind's name and its
    // target. The opening quote of kinds closes the id, so "1" becomes "r1". Ids need to be unique
    // only within one relationships part, so both parts can use r1.
    const std::string relationship = R"(<Relationship Id="r)";
    const std::string kinds =
        R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/)";
    writer.addXMLPart(
        "_rels/.rels",
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
            relationship + "1" + kinds + R"(officeDocument" Target="word/document.xml"/></Relationships>)");
    // These targets are relative to the word folder, where the main document lies, while the
    // package's own relationship above starts from the root.
    writer.addXMLPart(
        "word/_rels/document.xml.rels",
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
            relationship + "1" + kinds + R"(styles" Target="styles.xml"/>)" + relationship + "2" + kinds +
            R"(settings" Target="settings.xml"/>)" + relationship + "3" + kinds +
            R"(footnotes" Target="footnotes.xml"/></Relationships>)");
    writer.addXMLPart("word/document.xml",
                      "<w:document " + w + "><w:body>" + body + "</w:body></w:document>");
    // Right-to-left runs take their face from w:cs and their size from w:szCs, in half-points: 28
    // is 14 pt for the body and 22 is 11 pt for the notes, which also switch to another face.
    writer.addXMLPart(
        "word/styles.xml",
        "<w:styles " + w +
            R"(><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman" )"
            R"(w:cs="B Nazanin"/><w:sz w:val="24"/><w:szCs w:val="28"/><w:lang w:val="en-US" w:bidi="fa-IR"/>)"
            R"(</w:rPr></w:rPrDefault></w:docDefaults>)"
            R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>)"
            R"(<w:pPr><w:bidi/><w:jc w:val="both"/></w:pPr></w:style>)"
            R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>)"
            R"(<w:pPr><w:keepNext/><w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>)"
            R"(<w:style w:type="paragraph" w:styleId="FootnoteText"><w:name w:val="footnote text"/>)"
            R"(<w:basedOn w:val="Normal"/><w:rPr><w:rFonts w:cs="B Lotus"/><w:sz w:val="22"/><w:szCs w:val="22"/>)"
            R"(</w:rPr></w:style><w:style w:type="character" w:styleId="FootnoteReference">)"
            R"(<w:name w:val="footnote reference"/><w:rPr><w:vertAlign w:val="superscript"/></w:rPr></w:style>)"
            "</w:styles>");
    // The two ids listed here must match the separator notes that open the footnotes part.
    writer.addXMLPart("word/settings.xml",
                      "<w:settings " + w +
                          R"(><w:footnotePr><w:numRestart w:val="eachPage"/>)"
                          R"(<w:footnote w:id="0"/><w:footnote w:id="1"/></w:footnotePr></w:settings>)");
    writer.addXMLPart(
        "word/footnotes.xml",
        "<w:footnotes " + w +
            R"(><w:footnote w:type="separator" w:id="0"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>)"
            R"(<w:footnote w:type="continuationSeparator" w:id="1"><w:p><w:r><w:continuationSeparator/>)"
            R"(</w:r></w:p></w:footnote>)" +
            notes + "</w:footnotes>");
    return writer.writeToData();
}

// Seconds the suite takes to convert the file to PDF; negative when it
// could not.
double suiteSeconds(const QString& soffice, const Bytes& bytes, const QString& name)
{
    // Each call has its own folder, with a fresh suite profile in it, so both files bear the same
    // first-start cost and no profile left by an earlier run plays a part. The folder goes when
    // the function returns.
    QTemporaryDir scratch;
    const QString input = scratch.filePath(name);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before the suite starts.
    std::ofstream(input.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(soffice,
                  {"--headless", "--norestore", "-env:UserInstallation=file://" + scratch.filePath("profile"),
                   "--convert-to", "pdf", "--outdir", scratch.filePath("out"), input});
    // The wait also fails when the program could not be started. After a kill, the second wait
    // lets the process end before its folder is removed.
    if (!process.waitForFinished(capSeconds * 1000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitCode() == 0 ? timer.elapsed() / 1000.0 : -1;
}

void BM_SuiteReadsOriginalAndSave(benchmark::State& state)
{
    benchApplication();
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        state.SkipWithError("soffice is not installed");
        return;
    }
    const Bytes original = bookDocx();
    tarno::TarnoDocument document(
        tarno::ReadConfiguration{tarno::ContentType::docx(), original, QStringLiteral("book.docx")});
    // The raised count is the whole edit; no text is changed here.
    document.changeCount = 1;
    // Saved once before the loop, so the time our own writer takes is in neither figure.
    const Bytes saved = document.fileWrapper(tarno::ContentType::docx());
    double originalSeconds = 0;
    double savedSeconds = 0;
    for (auto _ : state) {
        originalSeconds = suiteSeconds(soffice, original, QStringLiteral("book.docx"));
        savedSeconds = suiteSeconds(soffice, saved, QStringLiteral("saved.docx"));
    }
    state.counters["original_s"] = originalSeconds;
    state.counters["save_s"] = savedSeconds;
    // Failure is tested first because -1 would mislead the comparison: a failed save would pass as
    // fast, and a failed original would set the limit at 2 s. The 5 s allowance keeps short runs
    // from failing on noise: an original of 10 s allows a save of 35 s.
    if (originalSeconds < 0 || savedSeconds < 0)
        state.SkipWithError("the suite did not convert a file in time");
    else if (savedSeconds > 3 * originalSeconds + 5)
        state.SkipWithError("the suite takes far longer to read the save than the original");
}
BENCHMARK(BM_SuiteReadsOriginalAndSave)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
