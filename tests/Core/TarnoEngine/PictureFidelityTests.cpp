// Pictures through a save: the second form of a picture that alternate
// content or a frame carries, and one picture used at many places.

#include "DocxTestSupport.h"
#include "ExternalTool.h"
#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/ODTParser.h"
#include "TarnoEngine/ODTWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace tarno;
using namespace tarno::testing;

namespace {

// Builds small DOCX packages and documents in memory, saves them with the DOCX and ODT writers,
// and checks the pictures both in the package entries and after parsing the result again. The
// helpers walk a list of blocks and hand back pictures that live inside it, so the parsed document
// has to outlast them. The fallback tests follow a PDF logo with a PNG beside it, the storage
// tests follow equal bytes used at several places. The last test passes the saved files to the
// office suite, when it is installed, and counts the pictures in its output.
Bytes pngBytes()
{
    // A 1 x 1 PNG: enough for the office suite to decode.
    return {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
            0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
            0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
            0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99,
            0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
}

// A header, one empty object and a trailer, with no page to draw: the tests compare these bytes
// and look at the name and type they are stored under.
const Bytes pdfBytes = fixture::toBytes("%PDF-1.4\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n");

// An inline picture of 254000 by 127000 EMU, which is 20 by 10 points at 12700 EMU a point. The id
// is looked up among the relationships of the part that holds the drawing, so that part needs one
// of the same name.
std::string drawing(std::string_view relationshipId)
{
    return R"(<w:drawing><wp:inline><wp:extent cx="254000" cy="127000"/><wp:docPr id="1" name="Logo"/>)"
           R"(<a:graphic><a:graphicData><pic:pic xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
           R"(<pic:blipFill><a:blip r:embed=")" +
           std::string(relationshipId) +
           R"("/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>)";
}

// A header whose logo is a PDF for the programs that require "pdfpic", with
// a PNG of it for the others.
Bytes alternateLogoPackage()
{
    using namespace docxtest;
    // Requires names a namespace prefix, not a namespace, so the prefix has to be declared on an
    // element around it, here the root of the header.
    const std::string header =
        "<w:hdr " + std::string(namespaces) +
        R"( xmlns:pdfpic="urn:example:pdf-pictures"><w:p><w:r><w:t xml:space="preserve">Logo </w:t></w:r><w:r>)"
        R"(<mc:AlternateContent><mc:Choice Requires="pdfpic">)" +
        drawing("rPdf") + "</mc:Choice><mc:Fallback>" + drawing("rPng") +
        "</mc:Fallback></mc:AlternateContent></w:r></w:p></w:hdr>";
    // The body reaches the header through rHead, and the header reaches both images through its
    // own relationships part. Putting rPdf and rPng among the document's relationships would leave
    // the header's pictures unresolved.
    return packageWithBody(
        R"(<w:p><w:r><w:t>Body</w:t></w:r></w:p><w:sectPr><w:headerReference w:type="default" r:id="rHead"/></w:sectPr>)",
        {{"word/_rels/document.xml.rels", relationshipsXml(relationship("rHead", "header", "header1.xml"))},
         {"word/header1.xml", header},
         {"word/_rels/header1.xml.rels", relationshipsXml(relationship("rPdf", "image", "media/logo.pdf") +
                                                          relationship("rPng", "image", "media/logo.png"))},
         {"word/media/logo.pdf", fixture::toString(pdfBytes)},
         {"word/media/logo.png", fixture::toString(pngBytes())}});
}

// Gives the first picture found in the top-level paragraphs, and does not look inside other kinds
// of block. It does not check that there is just one; allPictures is there for counting. The
// reference points into `blocks`, and since a reference cannot be empty, finding nothing throws.
const ImageRun& onlyPicture(const std::vector<DocumentBlock>& blocks)
{
    for (const DocumentBlock& block : blocks) {
        if (const auto* paragraph = std::get_if<Paragraph>(&block)) {
            for (const Run& run : paragraph->runs) {
                if (const auto* image = std::get_if<ImageRun>(&run))
                    return *image;
            }
        }
    }
    throw std::runtime_error("no picture");
}

// Collects pictures in document order from the top-level paragraphs. The pointers go into `blocks`
// and are valid only while it is alive and unchanged.
std::vector<const ImageRun*> allPictures(const std::vector<DocumentBlock>& blocks)
{
    std::vector<const ImageRun*> pictures;
    for (const DocumentBlock& block : blocks) {
        if (const auto* paragraph = std::get_if<Paragraph>(&block)) {
            for (const Run& run : paragraph->runs) {
                if (const auto* image = std::get_if<ImageRun>(&run))
                    pictures.push_back(image);
            }
        }
    }
    return pictures;
}

// Keeps the order in which the archive lists its entries, which the tests comparing whole lists
// depend on. The match is on a plain prefix, so pass the folder with its closing slash.
std::vector<std::string> entriesUnder(const Bytes& package, std::string_view folder)
{
    std::vector<std::string> found;
    for (const std::string& name : OOXMLArchive(package).listEntries()) {
        if (name.starts_with(folder))
            found.push_back(name);
    }
    return found;
}

// Returns void because the ASSERT macros leave the function with a bare return. They stand before
// each dereference, so an absent form is reported instead of read.
void expectPdfWithPngFallback(const ImageRun& picture)
{
    ASSERT_TRUE(picture.resolveImageData());
    EXPECT_EQ(*picture.resolveImageData(), pdfBytes);
    ASSERT_TRUE(picture.fallback);
    ASSERT_TRUE(picture.resolveFallbackData());
    EXPECT_EQ(*picture.resolveFallbackData(), pngBytes());
}

} // namespace

TEST(PictureFallback, AlternateContentKeepsThePngBesideThePdfThroughDocxAndOdt)
{
    const RichDocument opened = DocxParser::parse(alternateLogoPackage());
    // One picture, not two: the fallback is the same logo.
    ASSERT_EQ(allPictures(opened.headerBlocks).size(), 1u);
    const ImageRun& logo = onlyPicture(opened.headerBlocks);
    expectPdfWithPngFallback(logo);
    EXPECT_EQ(logo.fallback->requirement, "pdfpic");

    const Bytes docx = DocxParser::writeToData(opened);
    // The saved XML is checked as text as well as parsed again, because a reader and writer that
    // agreed on a wrong form would still pass a round trip.
    const std::string header = fixture::toString(OOXMLArchive(docx).readPart("word/header1.xml"));
    EXPECT_NE(header.find(R"(<mc:Choice Requires="pdfpic">)"), std::string::npos) << header;
    // Without this declaration the prefix in Requires would be bound to nothing in the saved
    // header.
    EXPECT_NE(header.find(R"(xmlns:pdfpic="urn:example:pdf-pictures")"), std::string::npos) << header;
    EXPECT_NE(header.find("<mc:Fallback>"), std::string::npos);
    // Both forms are stored under their own type, none as an unnamed ".bin".
    EXPECT_EQ(entriesUnder(docx, "word/media/"),
              (std::vector<std::string>{"word/media/image1.pdf", "word/media/image2.png"}));
    const std::string types = fixture::toString(OOXMLArchive(docx).readPart("[Content_Types].xml"));
    EXPECT_NE(types.find(R"(Extension="pdf" ContentType="application/pdf")"), std::string::npos) << types;
    EXPECT_EQ(types.find("octet-stream"), std::string::npos) << types;
    const RichDocument fromDocx = DocxParser::parse(docx);
    expectPdfWithPngFallback(onlyPicture(fromDocx.headerBlocks));
    EXPECT_EQ(onlyPicture(fromDocx.headerBlocks).fallback->requirement, "pdfpic");

    // Written from the document first opened, not from the DOCX just saved, so a failure here does
    // not stem from the DOCX writer.
    const Bytes odt = ODTWriter::writeToData(opened);
    EXPECT_EQ(entriesUnder(odt, "Pictures/"),
              (std::vector<std::string>{"Pictures/image1.pdf", "Pictures/image2.png"}));
    // The bytes of both forms have to come back from ODT; the requirement is not compared, as a
    // frame's images carry none.
    const RichDocument fromOdt = ODTParser::parse(odt);
    expectPdfWithPngFallback(onlyPicture(fromOdt.headerBlocks));
}

TEST(PictureFallback, WithoutARequirementToAskForTheDocxGetsTheFormOthersDraw)
{
    // A frame's two images (read from ODT) carry no requirement a DOCX
    // reader could be asked for: the PNG is written, not the PDF.
    ImageRun logo = ImageRun::withData(pdfBytes, 20, 10);
    // Only the bytes are given and the remaining fields stay empty, so there is no requirement to
    // write into a Choice.
    logo.fallback = ImageFallback{std::make_shared<const Bytes>(pngBytes()), std::nullopt, {}, {}};
    const RichDocument document({Paragraph{{logo}, {}}});
    const Bytes docx = DocxParser::writeToData(document);
    // One entry, numbered from 1: the PDF must not stay behind in the package as a part that no
    // picture uses.
    EXPECT_EQ(entriesUnder(docx, "word/media/"), std::vector<std::string>{"word/media/image1.png"});
    const RichDocument back = DocxParser::parse(docx);
    EXPECT_EQ(*onlyPicture(back.blocks).resolveImageData(), pngBytes());
}

TEST(PictureStorage, APictureUsedFiveTimesIsStoredOnce)
{
    // Five uses, each with bytes of its own (as pictures read from five
    // places are), equal in content.
    std::vector<DocumentBlock> blocks;
    for (int i = 0; i < 5; ++i)
        blocks.push_back(
            Paragraph{{TextRun{"use " + std::to_string(i), {}}, ImageRun::withData(pngBytes(), 20, 20)}, {}});
    RichDocument document(blocks);
    // A sixth use, in another part and at 10 by 10 instead of 20 by 20. It must share the same
    // entry, so neither the size nor the part may count when pictures are matched.
    document.headerBlocks = {Paragraph{{ImageRun::withData(pngBytes(), 10, 10)}, {}}};

    const Bytes docx = DocxParser::writeToData(document);
    EXPECT_EQ(entriesUnder(docx, "word/media/").size(), 1u);
    const Bytes odt = ODTWriter::writeToData(document);
    EXPECT_EQ(entriesUnder(odt, "Pictures/").size(), 1u);
    // Storing once must not lose uses: all five body pictures and the one in the header have to
    // find the bytes again in either format.
    for (const RichDocument& back : {DocxParser::parse(docx), ODTParser::parse(odt)}) {
        const auto pictures = allPictures(back.blocks);
        ASSERT_EQ(pictures.size(), 5u);
        for (const ImageRun* picture : pictures)
            EXPECT_EQ(*picture->resolveImageData(), pngBytes());
        EXPECT_EQ(*onlyPicture(back.headerBlocks).resolveImageData(), pngBytes());
    }
}

// The office suite must find every use, and the logo's fallback, in what
// we wrote.
TEST(PictureStorage, TheOfficeSuiteShowsEveryUseAndTheFallback)
{
    const auto soffice = findTool("soffice");
    if (!soffice) {
        GTEST_SKIP() << "soffice is not installed";
    }
    ScratchDirectory scratch;
    std::vector<DocumentBlock> blocks;
    for (int i = 0; i < 5; ++i)
        blocks.push_back(Paragraph{{ImageRun::withData(pngBytes(), 20, 20)}, {}});
    fixture::writeFile(scratch.path() / "five.docx", DocxParser::writeToData(RichDocument(blocks)));
    fixture::writeFile(scratch.path() / "five.odt", ODTWriter::writeToData(RichDocument(blocks)));
    // The hand-made package is read and written again first, so the suite opens the output of our
    // writer.
    fixture::writeFile(scratch.path() / "logo.docx",
                       DocxParser::writeToData(DocxParser::parse(alternateLogoPackage())));
    // The suite takes its profile as a URL, and the absolute path supplies the third slash. A
    // profile of its own keeps the run apart from the user's settings and from an instance already
    // running.
    const auto profile = "file://" + (scratch.path() / "profile").string();
    for (const char* name : {"five.docx", "five.odt", "logo.docx"}) {
        SCOPED_TRACE(name);
        const auto out = scratch.path() / "out";
        const auto result =
            runTool(*soffice,
                    {"--headless", "--norestore", "-env:UserInstallation=" + profile, "--convert-to", "fodt",
                     "--outdir", out.string(), (scratch.path() / name).string()},
                    scratch.path());
        ASSERT_EQ(result.exitCode, 0) << result.output;
        // five.docx and five.odt both come out as five.fodt, so each result has to be read before
        // the next conversion replaces it.
        std::ifstream in(out / (std::filesystem::path(name).stem().string() + ".fodt"));
        std::stringstream text;
        text << in.rdbuf();
        const std::string flat = text.str();
        std::size_t pictures = 0;
        // Flat ODF is a single XML file with pictures embedded as base 64, so counting the opening
        // tags counts the embedded pictures.
        for (auto at = flat.find("<office:binary-data>"); at != std::string::npos;
             at = flat.find("<office:binary-data>", at + 1))
            ++pictures;
        // The suite stores the logo it showed: the PNG, whose bytes start
        // "iVBOR" in base 64.
        if (std::string_view(name) == "logo.docx") {
            // The number of copies does not matter here, only which of the two forms was embedded.
            EXPECT_GE(pictures, 1u);
            EXPECT_NE(flat.find("<office:binary-data>iVBOR"), std::string::npos);
        } else {
            // Five although each package stores the picture once: every use has to be resolved to
            // the shared entry.
            EXPECT_EQ(pictures, 5u);
        }
    }
}
