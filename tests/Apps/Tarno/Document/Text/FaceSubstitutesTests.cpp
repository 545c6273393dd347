// A face a document describes but this system lacks is drawn with an
// installed face of its kind, while the text keeps the name it was given.
#include "../../../../Core/TarnoEngine/DocxTestSupport.h"
#include "DocumentTestSupport.h"

#include "Document/DocumentFileIO.h"
#include "Document/DocumentRoundtrip.h"
#include "Document/TarnoDocument.h"
#include "Platform/ContentType.h"
#include "TarnoEngine/DocxFontTableParser.h"

#include <QFontInfo>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace tarno;
using namespace tarno::test;

namespace {

QString drawnFamily(const QStringList& families)
{
    QFont font;
    font.setFamilies(families);
    return QFontInfo(font).family();
}

// The family the text of the paragraph at `index` is drawn in, and the
// name its format keeps.
std::pair<QString, QString> familiesAt(const QTextDocument& text, int index)
{
    const QTextBlock block = text.findBlockByNumber(index);
    const QTextCharFormat format = block.begin().fragment().charFormat();
    return {QFontInfo(format.font()).family(), format.fontFamilies().toStringList().value(0)};
}

} // namespace

TEST(FaceSubstitutesTest, MissingFacesAreDrawnWithAnInstalledFaceOfTheirKind)
{
    struct Case
    {
        const char* name;
        const char* description; // the font table's children of w:font
        QStringList expected;    // families drawn alike
    };
    const QString undescribed = drawnFamily({QStringLiteral("Undescribed Face Nowhere Installed")});
    const std::vector<Case> cases{
        // The charset's suffix dropped finds the metric twin of the plain name.
        {"Times New Roman Cyr", R"(<w:charset w:val="CC"/><w:family w:val="roman"/>)", {"Times New Roman"}},
        {"Qzv Roman Text", R"(<w:family w:val="roman"/><w:pitch w:val="variable"/>)", {"serif"}},
        {"Qzv Grotesk", R"(<w:family w:val="swiss"/>)", {"sans-serif"}},
        {"Qzv Typewriter", R"(<w:family w:val="modern"/><w:pitch w:val="fixed"/>)", {"monospace"}},
        // No class stated: the classification's serif style decides.
        {"Qzv Old Style", R"(<w:panose1 w:val="02020603050405020304"/><w:family w:val="auto"/>)", {"serif"}},
        // Symbol faces and installed faces are left to themselves.
        {"Qzv Pictographs", R"(<w:charset w:val="02"/><w:family w:val="roman"/>)", {undescribed}},
        {"DejaVu Sans", R"(<w:family w:val="roman"/>)", {"DejaVu Sans"}},
    };
    std::string table;
    std::string body;
    for (const Case& c : cases) {
        table += std::string("<w:font w:name=\"") + c.name + "\">" + c.description + "</w:font>";
        body += std::string("<w:p><w:r><w:rPr><w:rFonts w:ascii=\"") + c.name + "\" w:hAnsi=\"" + c.name +
                "\"/></w:rPr><w:t>text</w:t></w:r></w:p>";
    }
    const Bytes package =
        docxtest::packageWithBody(body, {{"word/fontTable.xml", docxtest::partXml("fonts", table)}});
    const TarnoDocument opened(ReadConfiguration{ContentType::docx(), package, QStringLiteral("fixture")});
    const QTextDocument& text = *opened.attributedText;
    for (int i = 0; i < int(cases.size()); ++i) {
        const Case& c = cases[std::size_t(i)];
        SCOPED_TRACE(c.name);
        const auto [drawn, kept] = familiesAt(text, i);
        EXPECT_EQ(drawn, drawnFamily(c.expected));
        EXPECT_EQ(kept, QString::fromUtf8(c.name));
    }
    // The substitutes are of distinct kinds, not one fallback for all.
    EXPECT_NE(familiesAt(text, 1).first, familiesAt(text, 2).first);
    EXPECT_NE(familiesAt(text, 1).first, undescribed);

    // Back in the model, runs name the face as the file did.
    const RichDocument back = DocumentRoundtrip::richDocument(text, nullptr);
    ASSERT_FALSE(back.blocks.empty());
    const auto& run = std::get<TextRun>(std::get<Paragraph>(back.blocks[0]).runs.at(0));
    EXPECT_EQ(run.style.fontName, std::optional<std::string>("Times New Roman Cyr"));
}

namespace {

const FontFaceDescription* faceNamed(const std::vector<FontFaceDescription>& faces, std::string_view name)
{
    for (const FontFaceDescription& face : faces) {
        if (face.name == name)
            return &face;
    }
    return nullptr;
}

// The document saved as `type` and opened again, as changed.
TarnoDocument reopenedAs(const TarnoDocument& document, const ContentType& type)
{
    TarnoDocument again(ReadConfiguration{type, document.fileWrapper(type), QStringLiteral("saved")});
    again.changeCount = 1;
    return again;
}

} // namespace

// A DOCX saved from a document without a font table of its own names each
// face it uses with its kind, so that a reader lacking the face (Tarno too)
// draws one of that kind; a file's own table is written back alone.
TEST(FaceSubstitutesTest, ADocxSaveDescribesTheFacesOfADocumentThatHadNoFontTable)
{
    using Kind = FontFaceDescription::Kind;
    // Opened from RTF: what fontconfig knows of the installed faces.
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil DejaVu Serif;}{\\f1\\fnil DejaVu Sans Mono;}}"
                           "\\pard\\f0 serif text\\par\\pard\\f1 fixed text\\par}";
    TarnoDocument fromRtf(
        ReadConfiguration{ContentType::rtf(), Bytes(rtf.begin(), rtf.end()), QStringLiteral("fixture.rtf")});
    fromRtf.changeCount = 1;
    const std::vector<FontFaceDescription> installed = DocxFontTableParser::parsePackage(
        std::make_shared<const Bytes>(fromRtf.fileWrapper(ContentType::docx())));
    const FontFaceDescription* serif = faceNamed(installed, "DejaVu Serif");
    const FontFaceDescription* mono = faceNamed(installed, "DejaVu Sans Mono");
    ASSERT_TRUE(serif && mono);
    EXPECT_EQ(serif->kind, Kind::roman);
    EXPECT_EQ(serif->pitch, FontFaceDescription::Pitch::variable);
    EXPECT_EQ(mono->kind, Kind::modern);
    EXPECT_EQ(mono->pitch, FontFaceDescription::Pitch::fixed);

    // A face no system here has keeps what its file said of it through an
    // RTF save, which has no word for it, into the next DOCX save.
    const std::string table = R"(<w:font w:name="Qzv Cyr Serif"><w:charset w:val="CC"/>)"
                              R"(<w:family w:val="roman"/><w:pitch w:val="variable"/></w:font>)";
    const Bytes package = docxtest::packageWithBody(
        R"(<w:p><w:r><w:rPr><w:rFonts w:ascii="Qzv Cyr Serif" w:hAnsi="Qzv Cyr Serif"/></w:rPr>)"
        "<w:t>text</w:t></w:r></w:p>",
        {{"word/fontTable.xml", docxtest::partXml("fonts", table)}});
    TarnoDocument opened(ReadConfiguration{ContentType::docx(), package, QStringLiteral("fixture.docx")});
    opened.changeCount = 1;
    const std::vector<FontFaceDescription> read =
        DocxFontTableParser::parsePackage(std::make_shared<const Bytes>(
            reopenedAs(opened, ContentType::rtf()).fileWrapper(ContentType::docx())));
    const FontFaceDescription* missing = faceNamed(read, "Qzv Cyr Serif");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->kind, Kind::roman);
    EXPECT_EQ(missing->charset, 204);

    // The DOCX's own table goes back as it was, with nothing added.
    const std::vector<FontFaceDescription> kept = DocxFontTableParser::parsePackage(
        std::make_shared<const Bytes>(opened.fileWrapper(ContentType::docx())));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, "Qzv Cyr Serif");
}
