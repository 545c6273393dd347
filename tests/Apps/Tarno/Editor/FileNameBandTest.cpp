// A FILENAME field in a header shows the name of the file the window's
// document is in, as the window names it: after a Save As, the new one.

#include "../Document/SuiteFidelity.h"
#include "EditorTestSupport.h"
#include "OpenedDocument.h"

#include "Editor/PagedDocumentView.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarno {
namespace {

// A page whose header shows its file's path through a field whose last
// result names a copy in a temporary folder.
Bytes headerWithFileName()
{
    const std::string field =
        R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r>)"
        R"(<w:r><w:instrText xml:space="preserve"> FILENAME \p </w:instrText></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>/tmp/lu1/old.doc</w:t></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)";
    return suitefidelity::wordPackage(
        test::paragraph("Body text") +
            R"(<w:sectPr><w:headerReference w:type="default" r:id="rheader"/></w:sectPr>)",
        {}, {}, {}, "<w:p>" + field + "</w:p>");
}

TEST(FileNameBand, TheHeaderShowsTheFileTheWindowNames)
{
    test::ShownDocument shown(headerWithFileName());
    ASSERT_TRUE(shown.document.headerAttributedText);
    // Opened, the field names the file read, not the copy.
    EXPECT_EQ(shown.document.headerAttributedText->toPlainText(), QStringLiteral("fixture"));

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
    EXPECT_EQ(shown.document.headerAttributedText->toPlainText(), QStringLiteral("fixture"));
}

} // namespace
} // namespace tarno
