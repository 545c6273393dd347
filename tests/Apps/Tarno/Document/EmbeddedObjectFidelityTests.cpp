// An embedded object (an equation, as a Word document's DOCX holds one: a
// shape showing its preview picture and the object itself) shows its
// picture where it stands; a DOCX save writes the object again, the other
// formats its picture. An object that shows no picture is what a save
// drops, and the file says how many.

#include "../../../Core/TarnoEngine/DocxTestSupport.h"
#include "Document/DocumentRtf.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/Attachments.h"
#include "DocumentTestSupport.h"
#include "FormatKit/OOXMLArchive.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/ImageFormat.h"
#include "TarnoEngine/ODTParser.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using suitefidelity::open;
using suitefidelity::savedAfterTyping;

const std::string oleBytes = std::string("\xD0\xCF\x11\xE0", 4) + std::string(60, '\x07');

// An embedded object as a Word document's DOCX holds one: a shape showing
// the picture `imagedata` names (none when empty) and the object's data.
std::string object(std::string_view progId, std::string_view dataId, std::string_view imagedata = "")
{
    return R"(<w:r><w:object w:dxaOrig="1320" w:dyaOrig="280"><v:shape id="ole1" style="width:66pt;height:14pt" )"
           R"(o:ole="">)" +
           std::string(imagedata) + R"(</v:shape><o:OLEObject Type="Embed" ProgID=")" + std::string(progId) +
           R"(" ShapeID="ole1" DrawAspect="Content" ObjectID="_1" r:id=")" + std::string(dataId) +
           R"("/></w:object></w:r>)";
}

const std::string picture = R"(<v:imagedata r:id="rEmf" o:title=""/>)";

// A package of `body` with an EMF picture (rEmf) and an object's data
// (rOle); rGone names a part the package lacks.
Bytes objectPackage(const std::string& body)
{
    const QByteArray emf = test::emfData(2328, 494);
    const std::string document = "<w:document " + std::string(docxtest::namespaces) +
                                 R"( xmlns:o="urn:schemas-microsoft-com:office:office"><w:body>)" + body +
                                 "</w:body></w:document>";
    return fixture::makePackage(
        {{"[Content_Types].xml",
          R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
          R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
          R"(<Default Extension="emf" ContentType="image/x-emf"/>)"
          R"(<Default Extension="bin" ContentType="application/vnd.openxmlformats-officedocument.oleObject"/>)"
          R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
          R"(</Types>)"},
         {"_rels/.rels",
          docxtest::relationshipsXml(
              R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)")},
         {"word/_rels/document.xml.rels",
          docxtest::relationshipsXml(
              docxtest::relationship("rEmf", "image", "media/image1.emf") +
              docxtest::relationship("rOle", "oleObject", "embeddings/oleObject1.bin") +
              docxtest::relationship("rGone", "oleObject", "embeddings/oleObject2.bin") +
              docxtest::relationship("rChart", "chart", "charts/chart1.xml"))},
         {"word/document.xml", document},
         {"word/media/image1.emf", emf.toStdString()},
         {"word/embeddings/oleObject1.bin", oleBytes}});
}

using test::picturesIn;
using Shown = test::ShownPicture;

std::string formatOf(const Shown& picture)
{
    return std::string(ImageFormat::detect(Bytes(picture.data.begin(), picture.data.end())).extension);
}

std::string part(const Bytes& package, const std::string& path)
{
    const Bytes bytes = OOXMLArchive(package).readPart(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(EmbeddedObjectFidelity, AnEquationShowsItsPictureAndEverySaveKeepsIt)
{
    // "F = qvB sin θ (1)", as the suite's DOCX of a .doc holds it.
    TarnoDocument opened = open(objectPackage(R"(<w:p><w:r><w:t xml:space="preserve">Force </w:t></w:r>)" +
                                              object("Equation.3", "rOle", picture) +
                                              R"(<w:r><w:t xml:space="preserve"> (1)</w:t></w:r></w:p>)"),
                                ContentType::docx());
    const std::vector<Shown> shown = picturesIn(*opened.attributedText);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(formatOf(shown[0]), "emf");
    EXPECT_NEAR(shown[0].size.width(), 66, 0.01);
    EXPECT_NEAR(shown[0].size.height(), 14, 0.01);
    EXPECT_TRUE(opened.attributedText->toPlainText().startsWith(QStringLiteral("Force \uFFFC (1)")))
        << opened.attributedText->toPlainText().toStdString();
    EXPECT_EQ(opened.unkeptContentNotice(), QString());

    // DOCX: the object itself, with its picture and its data.
    const Bytes docx = savedAfterTyping(opened, ContentType::docx());
    const RichDocument reread = DocxParser::parse(docx);
    const std::string xml = part(docx, "word/document.xml");
    EXPECT_NE(xml.find("<w:object"), std::string::npos) << xml;
    EXPECT_NE(xml.find("ProgID=\"Equation.3\""), std::string::npos);
    bool oleKept = false;
    for (const std::string& name : OOXMLArchive(docx).listEntries())
        oleKept = oleKept || part(docx, name) == oleBytes;
    EXPECT_TRUE(oleKept);
    TarnoDocument reopened = open(docx, ContentType::docx());
    const std::vector<Shown> again = picturesIn(*reopened.attributedText);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(formatOf(again[0]), "emf");

    // ODT and RTF: the picture where the equation stood.
    for (const ContentType& type : {ContentType::odt(), ContentType::rtf()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        const TarnoDocument other = open(savedAfterTyping(opened, type), type);
        const std::vector<Shown> pictures = picturesIn(*other.attributedText);
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(formatOf(pictures[0]), "emf");
        EXPECT_NEAR(pictures[0].size.width(), 66, 0.5);
    }
}

TEST(EmbeddedObjectFidelity, WhatASaveCannotKeepIsNamedByKindAndCount)
{
    // Objects and a chart whose data the package lacks: the pictures stay,
    // the objects cannot be written back.
    const std::string chart =
        R"(<w:r><w:drawing><wp:inline><wp:extent cx="914400" cy="914400"/><wp:docPr id="1" name="Chart 1"/>)"
        R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">)"
        R"(<c:chart xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" r:id="rChart"/>)"
        R"(</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>)";
    const struct
    {
        std::string body;
        QString notice;
    } cases[] = {
        {object("Equation.3", "rGone", picture) + object("Equation.DSMT4", "rGone"),
         QStringLiteral("Saving does not keep 2 equations")},
        {object("Excel.Sheet.12", "rGone", picture) + chart + object("Equation.3", "rOle", picture),
         QStringLiteral("Saving does not keep 1 embedded object, 1 drawing")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice.toStdString());
        const TarnoDocument opened = open(
            objectPackage("<w:p><w:r><w:t>Figures </w:t></w:r>" + c.body + "</w:p>"), ContentType::docx());
        EXPECT_EQ(opened.unkeptContentNotice(), c.notice);
    }
}

} // namespace
} // namespace tarno
