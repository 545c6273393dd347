// A FILENAME field in a footer shows the name of the file the window's
// document is in, as the window names it: after a Save As, the new one.

#include "../../../Shared/FormatKit/PackageBuilder.h"
#include "EditorTestSupport.h"
#include "OpenedDocument.h"

#include "Editor/PagedDocumentView.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarno {
namespace {

// A page whose footer shows its file's path through a field whose last
// result names a copy in a temporary folder.
Bytes footerWithFileName()
{
    const std::string w = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
                          R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
    const std::string field =
        R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> FILENAME \p </w:instrText></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>/tmp/lu1/old.doc</w:t></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)";
    return fixture::makePackage(
        {{"[Content_Types].xml",
          R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
          R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
          R"(<Default Extension="xml" ContentType="application/xml"/>)"
          R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
          R"(<Override PartName="/word/footer1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml"/>)"
          "</Types>"},
         {"_rels/.rels",
          R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
          R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
          "</Relationships>"},
         {"word/_rels/document.xml.rels",
          R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
          R"(<Relationship Id="rFoot" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" Target="footer1.xml"/>)"
          "</Relationships>"},
         {"word/document.xml",
          "<w:document " + w + "><w:body>" + test::paragraph("Body text") +
              R"(<w:sectPr><w:footerReference w:type="default" r:id="rFoot"/></w:sectPr>)"
              "</w:body></w:document>"},
         {"word/footer1.xml", "<w:ftr " + w + "><w:p>" + field + "</w:p></w:ftr>"}});
}

TEST(FileNameBand, TheFooterShowsTheFileTheWindowNames)
{
    test::ShownDocument shown(footerWithFileName());
    ASSERT_TRUE(shown.document.footerAttributedText);
    // Opened, the field names the file read, not the copy.
    EXPECT_EQ(shown.document.footerAttributedText->toPlainText(), QStringLiteral("fixture"));

    shown.view().setWindowFilePath(QStringLiteral("/home/reader/Papers/Renamed.docx"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    ASSERT_TRUE(shown.view().exportPdf(pdf));
    const std::optional<QString> printed =
        test::runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!printed)
        GTEST_SKIP() << "poppler-utils is not installed";
    EXPECT_TRUE(printed->contains(QStringLiteral("/home/reader/Papers/Renamed.docx")))
        << printed->toStdString();
    EXPECT_FALSE(printed->contains(QStringLiteral("old.doc")));
    // The zone's own text is left as it is.
    EXPECT_EQ(shown.document.footerAttributedText->toPlainText(), QStringLiteral("fixture"));
}

} // namespace
} // namespace tarno
