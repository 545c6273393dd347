#include "Document/Html/HTMLElementNesting.h"
#include "Document/Html/HTMLImporter.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace tarno;

namespace {

// `levels` elements opened by `opening`, each followed by its label, then
// closed by `closing` (when given), between two paragraphs.
QString nested(int levels, const QString& opening, const QString& closing = {})
{
    QString html = QStringLiteral("<p>before</p>");
    for (int n = 0; n < levels; ++n)
        html += opening + QStringLiteral("n%1 ").arg(n);
    for (int n = 0; n < levels; ++n)
        html += closing;
    return html + QStringLiteral("<p><b>after</b></p>");
}

} // namespace

TEST(HTMLElementNesting, DeeplyNestedElementsOpenWithAllTheirTextInOrder)
{
    struct Case
    {
        const char* name;
        QString html;
        int levels;
        bool blocks; // each label a paragraph of its own
        bool closed; // the markup after them stands outside them
    };
    const std::vector<Case> cases{
        {"100,000 closed divisions", nested(100000, QStringLiteral("<div>"), QStringLiteral("</div>")),
         100000, true, true},
        // Past the depth, the markup after them is read as text too.
        {"100,000 divisions never closed", nested(100000, QStringLiteral("<div class=\"x\">")), 100000, true,
         false},
        {"20,000 spans", nested(20000, QStringLiteral("<span>"), QStringLiteral("</span>")), 20000, false,
         true},
        {"divisions and quotes in turn",
         nested(20000, QStringLiteral("<DIV><blockquote>"), QStringLiteral("</blockquote></DIV>")), 20000,
         true, true},
    };
    for (const Case& shape : cases) {
        SCOPED_TRACE(shape.name);
        const std::unique_ptr<QTextDocument> document = HTMLImporter::parse(shape.html);
        ASSERT_TRUE(document);
        const QString text = document->toPlainText();
        qsizetype at = 0;
        for (int n = 0; n < shape.levels; ++n) {
            const QString label = QStringLiteral("n%1 ").arg(n);
            at = text.indexOf(label, at);
            ASSERT_GE(at, 0) << "n" << n << " lost";
            if (shape.blocks) {
                EXPECT_TRUE(at == 0 || text.at(at - 1) == u'\n') << "n" << n << " joined to the text before";
            }
            at += label.size();
        }
        // The markup after them is read as markup again.
        const QTextBlock last =
            document->lastBlock().text().isEmpty() ? document->lastBlock().previous() : document->lastBlock();
        ASSERT_EQ(last.text(), QStringLiteral("after"));
        if (shape.closed) {
            EXPECT_EQ(last.begin().fragment().charFormat().fontWeight(), QFont::Bold);
        }
    }
}

TEST(HTMLElementNesting, MarkupWithinTheDepthIsLeftAsWritten)
{
    const QString shallow = nested(int(HTMLElementNesting::maxDepth),
                                   QStringLiteral("<div style=\"color:red\">"), QStringLiteral("</div>")) +
                            QStringLiteral("<br/><img src=\"a.png\"><p>one<p>two<li>three<li>four");
    EXPECT_EQ(HTMLElementNesting::capped(shallow), shallow);

    // One past it, the innermost element goes, and with it only its own end tag.
    EXPECT_EQ(HTMLElementNesting::capped(QStringLiteral("<div><span><b>x</b></span>y</div>z"), 2),
              QStringLiteral("<div><span>x</span>y</div>z"));
    EXPECT_EQ(HTMLElementNesting::capped(QStringLiteral("<div><div><div>x</div>y</div>z</div>"), 2),
              QStringLiteral("<div><div><p>x<p>y</div>z</div>"));
}
