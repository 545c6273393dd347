// An HTML file of tables nested in table cells, opened as the application
// opens it and shown in the page view: it lays out and scrolls to its end
// with every cell's words, however deep the file nests its tables.

#include "EditorHostSupport.h"
#include "EditorTestSupport.h"

#include "Document/DocumentFileIO.h"
#include "Document/Html/HTMLTableNesting.h"
#include "Document/TarnoDocument.h"
#include "Platform/ContentType.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace tarno {
namespace {

Bytes nestedTables(int levels)
{
    QString html = QStringLiteral("<html><body><p>before</p>");
    for (int n = 0; n < levels; ++n)
        html += QStringLiteral("<table border=1><tr><td>cell%1 ").arg(n);
    html += QStringLiteral("<p>after</p></body></html>");
    const QByteArray utf8 = html.toUtf8();
    return Bytes(utf8.cbegin(), utf8.cend());
}

TEST(NestedTablesView, DeeplyNestedHtmlTablesLayOutAndScrollToTheirEnd)
{
    for (const int levels : {50, 5000}) {
        SCOPED_TRACE(levels);
        test::EditorHost host;
        const TarnoDocument document(
            (test::ensureApp(),
             ReadConfiguration{ContentType::html(), nestedTables(levels), QStringLiteral("nested")}));
        host.documentText = document.attributedText;
        ASSERT_TRUE(host.documentText);
        EXPECT_LE(HTMLTableNesting::depth(*host.documentText), maxTableNesting);
        host.make();
        host.layout()->complete();

        // Only the page layout: Qt's own would have laid the whole text out
        // once more before it was replaced.
        const auto layouts = host.documentText->findChildren<QAbstractTextDocumentLayout*>(
            QString(), Qt::FindDirectChildrenOnly);
        EXPECT_EQ(layouts.size(), 1);

        QScrollBar* bar = host.view->verticalScrollBar();
        bar->setValue(bar->maximum());
        test::EditorHost::turns(2);
        const QTextBlock last = host.documentText->find(QStringLiteral("after")).block();
        ASSERT_TRUE(last.isValid());
        EXPECT_GE(host.layout()->pageOfPosition(last.position()), 0);
        EXPECT_FALSE(host.layout()->blockBoundingRect(last).isEmpty());

        const QString text = host.documentText->toPlainText();
        for (const int n : {0, levels / 2, levels - 1})
            EXPECT_TRUE(text.contains(QStringLiteral("cell%1 ").arg(n))) << n;
    }
}

} // namespace
} // namespace tarno
