// Right-to-left text in the exported PDF: what a reader of the file gets
// back (pdftotext here) is the document's text, and every word the page
// shows is drawn. The fixtures are DOCX files in the fonts the office
// documents name, which this machine replaces: Arabic letters then come
// from one face and the spaces and direction marks between them from
// another, as they do in the documents these cases come from.

#include "../Document/SuiteFidelity.h"
#include "EditorTestSupport.h"
#include "OpenedDocument.h"

#include "Editor/PagePrinter.h"

#include <QImage>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace tarno {
namespace {

// A right-to-left paragraph in 14-point Times New Roman.
std::string rtlParagraph(const std::string& text, std::string_view properties = {})
{
    return "<w:p><w:pPr><w:bidi/>" + std::string(properties) +
           R"(</w:pPr><w:r><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman" )"
           R"(w:cs="Times New Roman"/><w:rtl/><w:sz w:val="28"/><w:szCs w:val="28"/></w:rPr>)"
           R"(<w:t xml:space="preserve">)" +
           text + "</w:t></w:r></w:p>";
}

// pdftotext's text of the document's PDF, or nothing without poppler.
std::optional<QString> exportedText(const test::OpenedDocument& opened, const QString& path)
{
    EXPECT_TRUE(PagePrinter::exportPdf(*opened.layout, {}, path));
    return test::runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
}

// The words in reading order: pdftotext marks the direction of each line
// with embedding controls, and a wrapped paragraph's lines join with a space.
QString words(QString text)
{
    static const QRegularExpression controls(QStringLiteral("[\\x{202A}-\\x{202E}]"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.remove(controls).replace(space, QStringLiteral(" ")).trimmed();
}

} // namespace

// Joined letters, ligatures (lam-alef, of which every other Arabic word
// has one), vowel marks, the joiner Persian keeps inside words and a
// justified paragraph whose lines set letters apart all read back in
// reading order.
TEST(PdfTextReadBack, RightToLeftParagraphsReadBackAsWritten)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::string_view properties;
    };
    const std::vector<Case> cases = {
        {"joined Arabic letters", "لجنة حقوق الطفل في المدرسة والعائلة", {}},
        {"lam-alef ligatures", "لا إله إلا الله والأمم المتحدة وتدابير الإعلام والأطفال", {}},
        {"vowel marks", "كَتَبَ الوَلَدُ الدَّرْسَ أيضاً", {}},
        {"Persian with non-joiners", "می‌خواهم کتاب‌ها را بخوانم", {}},
        {"Hebrew", "שלום עולם וברוכים הבאים", {}},
        {"a justified paragraph",
         "مقاصدی که قرآن را به خاطر آن می‌خواندند همیشه حاضر ببینند و مدام از خود بپرسند که "
         "چرا "
         "می‌خواهی قرآن بخوانی پس باید جواب واضح و مفصل باشد و بهتر است اگر توانستند آن را "
         "بنویسند "
         "اهداف اساسی خواندن قرآن پنج مورد است علم عمل مناجات ثواب شفاء",
         R"(<w:jc w:val="both"/>)"},
    };
    std::string body;
    for (const Case& c : cases)
        body += rtlParagraph(c.text, c.properties);
    test::OpenedDocument opened(suitefidelity::wordPackage(body));
    QTemporaryDir dir;
    const auto text = exportedText(opened, dir.filePath(QStringLiteral("rtl.pdf")));
    if (!text)
        GTEST_SKIP() << "poppler-utils is not installed";
    const QString read = words(*text);
    for (const Case& c : cases) {
        EXPECT_TRUE(read.contains(QString::fromStdString(c.text))) << c.what << "\n" << read.toStdString();
    }
}

// A title line of an Arabic document: a paragraph on an exact line height
// whose text stands between direction marks. The last word, at the line's
// left end, starts where the closing mark does; it is drawn in the PDF
// where the page shows it, and reads back.
TEST(PdfTextReadBack, AWordBesideDirectionMarksIsDrawn)
{
    const std::string line = "\u200Eلجنة حقوق الطفل\u200F";
    const std::string body =
        R"(<w:p><w:pPr><w:spacing w:before="120" w:after="120" w:line="380" w:lineRule="exact"/>)"
        R"(<w:textDirection w:val="tbRlV"/></w:pPr><w:r><w:rPr><w:b/><w:bCs/><w:sz w:val="26"/>)"
        R"(<w:szCs w:val="36"/><w:rtl/></w:rPr><w:t>)" +
        line + "</w:t></w:r></w:p>";
    const std::string styles =
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>)"
        R"(<w:pPr><w:bidi/><w:spacing w:after="0" w:line="240" w:lineRule="atLeast"/><w:jc w:val="lowKashida"/>)"
        R"(</w:pPr><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman" w:cs="Traditional Arabic"/>)"
        R"(<w:sz w:val="20"/><w:szCs w:val="30"/></w:rPr></w:style>)";
    // The document's face for Arabic, unknown here, is a serif: spaces and
    // marks come from the serif face, the letters from another.
    const std::string fonts = R"(<w:font w:name="Traditional Arabic"><w:family w:val="roman"/></w:font>)";
    test::OpenedDocument opened(suitefidelity::wordPackage(body, styles, {}, {}, {}, fonts));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("title.pdf"));
    const auto text = exportedText(opened, path);
    if (!text)
        GTEST_SKIP() << "poppler-utils is not installed";
    EXPECT_TRUE(words(*text).contains(QStringLiteral("لجنة حقوق الطفل"))) << text->toStdString();

    // The line's ink on paper spans what it spans on screen: both at one
    // pixel a point. Printing goes through Qt's own PDF writer.
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    {
        QPdfWriter writer(printed);
        ASSERT_TRUE(PagePrinter::print(*opened.layout, {}, writer));
    }
    const QImage screen = opened.drawnPage(0);
    const auto inkedColumns = [](const QImage& page) {
        int left = page.width();
        int right = -1;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                if (qGray(page.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        return std::pair(left, right);
    };
    const auto [screenLeft, screenRight] = inkedColumns(screen);
    ASSERT_LT(screenLeft, screenRight);
    for (const QString& pdf : {path, printed}) {
        ASSERT_TRUE(test::runTool(QStringLiteral("pdftoppm"),
                                  {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("72"),
                                   QStringLiteral("-singlefile"), pdf, pdf}));
        const QImage paper(pdf + QStringLiteral(".pgm"));
        ASSERT_FALSE(paper.isNull());
        const auto [left, right] = inkedColumns(paper);
        EXPECT_NEAR(left, screenLeft, 2) << pdf.toStdString();
        EXPECT_NEAR(right, screenRight, 2) << pdf.toStdString();
    }
}

} // namespace tarno
