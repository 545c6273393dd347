// Capitals and the other looks of letters (a double strike, a shadow,
// hollow letters, embossed and engraved letters) of an opened DOCX, ODT or
// RTF: drawn (capitals as capitals, letters in relief never invisible) and
// kept by every save after an edit, read back by the application.

#include "../../../Core/TarnoEngine/ExternalTool.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/RunEffects.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <map>

namespace tarno {
namespace {

using suitefidelity::open;
using suitefidelity::savedAfterTyping;

// What the text shows of each word: its capitals and its effects.
struct Look
{
    // Kept apart from the effects because it is read from the format's own capitalization, while
    // the rest comes out of `runEffectsOf`.
    bool capitals = false;
    RunEffects effects;

    // Memberwise, so `EXPECT_EQ` can compare whole maps, and effects that `expected` does not name
    // must match their defaults too.
    bool operator==(const Look&) const = default;
};

// GoogleTest finds this by its name and the namespace of `Look`, and calls it when a comparison
// fails. A word with none of these looks prints as an empty string.
void PrintTo(const Look& look, std::ostream* out)
{
    const RunEffects& e = look.effects;
    *out << (look.capitals ? "caps " : "") << (e.doubleStrike ? "dstrike " : "")
         << (e.shadow ? "shadow " : "") << (e.outline ? "outline " : "") << (e.embossed ? "emboss " : "")
         << (e.engraved ? "imprint " : "");
}

std::map<QString, Look> looksOf(const QTextDocument& text)
{
    // Keyed by the word alone: a word that occurs twice shows the look of its last occurrence, so
    // the fixtures use each word once.
    std::map<QString, Look> looks;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // A fragment is a stretch of one format and may hold several words or end in a space.
            // Splitting gives each word the fragment's look, and skipping empty parts keeps the
            // trailing spaces out of the map.
            for (const QString& word : fragment.text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                looks[word] = {format.fontCapitalization() == QFont::AllUppercase, runEffectsOf(format)};
        }
    }
    return looks;
}

// The five flags stand in the order double strike, shadow, outline, embossed, engraved. Each word
// turns on just its own look, so an effect that is lost, or that spreads to a neighbour, makes the
// maps differ.
const std::map<QString, Look> expected{
    {QStringLiteral("Plain"), {}},
    {QStringLiteral("Capitals"), {true, {}}},
    {QStringLiteral("Doubled"), {false, {true, false, false, false, false}}},
    {QStringLiteral("Shadowed"), {false, {false, true, false, false, false}}},
    {QStringLiteral("Hollow"), {false, {false, false, true, false, false}}},
    {QStringLiteral("Embossed"), {false, {false, false, false, true, false}}},
    {QStringLiteral("Engraved"), {false, {false, false, false, false, true}}},
};

std::string docxRun(std::string_view properties, std::string_view text)
{
    // The space after the text is part of the run, and `xml:space` keeps it. Without it
    // neighbouring words would join, and `looksOf` would not find them under their own names.
    return "<w:r><w:rPr>" + std::string(properties) + "</w:rPr><w:t xml:space=\"preserve\">" +
           std::string(text) + " </w:t></w:r>";
}

// Each effect on a word of its own; the embossed word is white, as files
// made by older word processors have it.
Bytes docxWithEffects()
{
    return suitefidelity::wordPackage("<w:p>" + docxRun("", "Plain") + docxRun("<w:caps/>", "Capitals") +
                                      docxRun("<w:dstrike/>", "Doubled") +
                                      docxRun("<w:shadow/>", "Shadowed") + docxRun("<w:outline/>", "Hollow") +
                                      docxRun(R"(<w:emboss/><w:color w:val="FFFFFF"/>)", "Embossed") +
                                      docxRun("<w:imprint/>", "Engraved") + "</w:p>");
}

QByteArray rtfWithEffects()
{
    // Each group's braces end its effect, so it cannot reach the next word. The space right after
    // a control word only ends that control word; the one before the closing brace is text and
    // parts the words.
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\n\\pard Plain {\\caps Capitals }"
           "{\\striked1 Doubled }{\\shad Shadowed }{\\outl Hollow }{\\embo Embossed }{\\impr Engraved "
           "}\\par}";
}

std::map<QString, Look> looksAfterReading(const Bytes& bytes, const ContentType& type)
{
    // The opened document lives until the end of this expression, which is long enough because the
    // map holds copies and no references into it.
    return looksOf(*open(bytes, type).attributedText);
}

TEST(RunEffectsFidelity, EveryEffectOfADocxIsShownAndKeptByEverySave)
{
    TarnoDocument opened = open(docxWithEffects(), ContentType::docx());
    std::map<QString, Look> shown = looksOf(*opened.attributedText);
    shown.erase(QStringLiteral("More."));
    EXPECT_EQ(shown, expected);
    // One opened document goes through all three saves in turn, so a later format is written from
    // a document that has already been edited and saved.
    for (const ContentType& type : {ContentType::docx(), ContentType::odt(), ContentType::rtf()}) {
        std::map<QString, Look> read = looksAfterReading(savedAfterTyping(opened, type), type);
        // `savedAfterTyping` leaves this typed word in the text. It is not in `expected`, and map
        // equality fails on an extra key as well as on a missing one.
        read.erase(QStringLiteral("More."));
        EXPECT_EQ(read, expected) << suitefidelity::extensionOf(type);
    }
}

TEST(RunEffectsFidelity, AnRtfKeepsItsEffectsThroughItsOwnSave)
{
    const QByteArray rtf = rtfWithEffects();
    TarnoDocument opened = open(Bytes(rtf.begin(), rtf.end()), ContentType::rtf());
    EXPECT_EQ(looksOf(*opened.attributedText), expected);
    const Bytes saved = savedAfterTyping(opened, ContentType::rtf());
    const std::string written(saved.begin(), saved.end());
    // The written control words are looked for as well, so a writer and a reader that agree on
    // some private form of their own cannot pass.
    for (const char* word : {"\\caps", "\\striked1", "\\shad", "\\outl", "\\embo", "\\impr"})
        EXPECT_NE(written.find(word), std::string::npos) << word;
    std::map<QString, Look> read = looksAfterReading(saved, ContentType::rtf());
    read.erase(QStringLiteral("More."));
    EXPECT_EQ(read, expected);
}

// The format of the first fragment holding `word`.
QTextCharFormat formatOf(const QTextDocument& text, const QString& word)
{
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text().contains(word))
                return it.fragment().charFormat();
        }
    }
    // An absent word gives a default format, whose capitalization is mixed case, so the callers'
    // check for capitals fails.
    return {};
}

// A word in capitals and small capitals at once shows in capitals, and
// every save keeps both, from a DOCX file and from an RTF file.
TEST(RunEffectsFidelity, CapitalsOverSmallCapitalsShowAsCapitalsAndEverySaveKeepsBoth)
{
    // Both control words stand in one group: capitals decide what is shown, and small capitals are
    // what must be remembered beneath them.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\n\\pard Plain {\\caps\\scaps "
        "Both }\\par}";
    const std::pair<Bytes, ContentType> sources[] = {
        {suitefidelity::wordPackage("<w:p>" + docxRun("", "Plain") +
                                    docxRun("<w:caps/><w:smallCaps/>", "Both") + "</w:p>"),
         ContentType::docx()},
        {Bytes(rtf.begin(), rtf.end()), ContentType::rtf()}};
    const QString both = QStringLiteral("Both");
    for (const auto& [bytes, sourceType] : sources) {
        // Together with the inner trace this names both the source and the target format, which
        // tells the six combinations apart when one fails.
        SCOPED_TRACE(suitefidelity::extensionOf(sourceType));
        TarnoDocument opened = open(bytes, sourceType);
        EXPECT_EQ(formatOf(*opened.attributedText, both).fontCapitalization(), QFont::AllUppercase);
        for (const ContentType& type : {ContentType::docx(), ContentType::odt(), ContentType::rtf()}) {
            SCOPED_TRACE(suitefidelity::extensionOf(type));
            const Bytes saved = savedAfterTyping(opened, type);
            const QTextCharFormat read = formatOf(*open(saved, type).attributedText, both);
            EXPECT_EQ(read.fontCapitalization(), QFont::AllUppercase);
            // The format has room for one capitalization only, so the small capitals beneath
            // travel as an effect of their own.
            EXPECT_TRUE(runEffectsOf(read).smallCapsBeneathCapitals);
            if (type == ContentType::rtf()) {
                const std::string written(saved.begin(), saved.end());
                EXPECT_NE(written.find("\\caps\\scaps"), std::string::npos);
            }
        }
    }
}

TEST(RunEffectsFidelity, WhiteLettersInReliefShowOnAWhitePage)
{
    TarnoDocument opened = open(docxWithEffects(), ContentType::docx());
    // The checks below run only inside the loop. Without this flag a document that lost the word
    // would pass with nothing checked.
    bool seen = false;
    for (QTextBlock block = opened.attributedText->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (!it.fragment().text().contains(QStringLiteral("Embossed")))
                continue;
            seen = true;
            // The file's white stays, and an edge of another colour shows it.
            const QTextCharFormat format = it.fragment().charFormat();
            EXPECT_EQ(format.foreground().color(), QColor(Qt::white));
            // A pen style of `NoPen` means no edge is drawn, which would leave white letters on
            // white paper.
            EXPECT_NE(format.textOutline().style(), Qt::NoPen);
            EXPECT_NE(format.textOutline().color(), QColor(Qt::white));
        }
    }
    EXPECT_TRUE(seen);
}

TEST(RunEffectsFidelity, TheOfficeSuiteReadsEveryEffectOfEverySave)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    // The names given to `add` are also the keys by which the converted results are fetched below.
    suitefidelity::SuiteRun suite;
    TarnoDocument opened = open(docxWithEffects(), ContentType::docx());
    suite.add("docx-save.docx", savedAfterTyping(opened, ContentType::docx()));
    suite.add("odt-save.odt", savedAfterTyping(opened, ContentType::odt()));
    suite.add("rtf-save.rtf", savedAfterTyping(opened, ContentType::rtf()));
    // Flat ODF keeps styles and content in one XML text, so a single string holds everything to be
    // searched. When the conversion fails there is nothing to look at, hence the assertion.
    ASSERT_TRUE(suite.convert(*soffice, "fodt"));
    for (const char* name : {"docx-save.docx", "odt-save.odt", "rtf-save.rtf"}) {
        const std::string flat = suite.converted(name);
        ASSERT_FALSE(flat.empty()) << name;
        // Finding an attribute shows that some style in the file carries it, not which word it
        // belongs to; the tests above check word by word.
        for (const char* look :
             {R"(fo:text-transform="uppercase")", R"(style:text-line-through-type="double")",
              "fo:text-shadow=", R"(style:text-outline="true")", R"(style:font-relief="embossed")",
              R"(style:font-relief="engraved")"}) {
            // The suite's RTF import takes no notice of \embo, however it is
            // written; the application reads it back (above).
            if (std::string_view(name) == "rtf-save.rtf" &&
                std::string_view(look).find("embossed") != std::string::npos)
                continue;
            EXPECT_NE(flat.find(look), std::string::npos) << name << ": " << look;
        }
    }
}

} // namespace
} // namespace tarno
