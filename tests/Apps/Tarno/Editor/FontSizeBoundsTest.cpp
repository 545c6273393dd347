// Files that set text far larger than fonts can be measured at open as the
// application opens them and lay out, their sizes held to the largest one
// a DOCX can hold.

#include "../../../Core/TarnoEngine/ODTTestSupport.h"
#include "OpenedDocument.h"

#include "TarnoEngine/FontSizeBounds.h"

#include <QTextBlock>
#include <QTextFragment>

#include <gtest/gtest.h>

using namespace tarno;
using namespace tarno::test;

namespace {

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.cbegin(), text.cend());
}

// The size of the characters of the first paragraph that holds `word`.
double pointSizeOf(const QTextDocument& text, const QString& word)
{
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        const int at = block.text().indexOf(word);
        if (at < 0)
            continue;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().position() + it.fragment().length() > block.position() + at)
                return it.fragment().charFormat().fontPointSize();
        }
    }
    return 0;
}

// Whether anything was drawn on the white page.
bool inked(const QImage& page)
{
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (page.pixel(x, y) != qRgb(255, 255, 255))
                return true;
        }
    }
    return false;
}

} // namespace

TEST(FontSizeBounds, FilesAtSizesNoFontCanBeMeasuredAtOpenAndLayOut)
{
    struct Case
    {
        const char* name;
        ContentType type;
        Bytes bytes;
        double size;
    };
    const std::string hugeStyle = R"(<style:style style:name="Huge" style:family="paragraph">)"
                                  R"(<style:text-properties fo:font-size="100000pt"/></style:style>)";
    const std::string tinyStyle = R"(<style:style style:name="Tiny" style:family="text">)"
                                  R"(<style:text-properties fo:font-size="0.2pt"/></style:style>)";
    const Case cases[] = {
        {"ODT paragraph style", ContentType::odt(),
         odtfixture::odt(
             odtfixture::content(R"(<text:p text:style-name="Huge">Huge words</text:p>)", hugeStyle)),
         maxFontSize},
        {"ODT text style below a point", ContentType::odt(),
         odtfixture::odt(odtfixture::content(
             R"(<text:p>Some <text:span text:style-name="Tiny">Huge words</text:span></text:p>)", tinyStyle)),
         minFontSize},
        {"HTML paragraph", ContentType::html(),
         bytesOf(R"(<html><body><p style="font-size:100000pt">Huge words</p><p>after</p></body></html>)"),
         maxFontSize},
        {"HTML span", ContentType::html(),
         bytesOf(R"(<p>Some <span style="font-size:2000pt">Huge words</span></p>)"), maxFontSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedDocument opened(c.bytes, c.type);
        const QTextDocument& text = *opened.document.attributedText;
        EXPECT_DOUBLE_EQ(pointSizeOf(text, QStringLiteral("Huge words")), c.size);
        // Laid out and drawn: a line of the largest size fits on a page.
        ASSERT_GE(opened.layout->pageCount(), 1);
        const QTextBlock block = opened.blockStarting(QStringLiteral("Huge words"));
        ASSERT_TRUE(block.layout() && block.layout()->lineCount() > 0);
        EXPECT_TRUE(inked(opened.drawnPage(0)));
    }
}
