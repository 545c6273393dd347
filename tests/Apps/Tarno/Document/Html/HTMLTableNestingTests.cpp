/*
 * Holds imported documents to the nesting cap for tables, maxTableNesting, without losing text.
 * Markup with tables inside tables goes through HTMLImporter::parse, then HTMLTableNesting::depth
 * measures the result and the plain text is searched for the labels. The tests cover nesting far
 * past the cap, nesting within it, and the first level beyond it.
 */
#include "Document/Html/HTMLImporter.h"
#include "Document/Html/HTMLTableNesting.h"

#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

#include <functional>

using namespace tarno;

namespace {

// `levels` tables each opened inside the cell before it by `opening`,
// every cell labelled "cell<n>", and text before and after them all.
QString nested(int levels, const std::function<QString(int)>& opening, const QString& closing = {})
{
    // With two levels and no closing the result is before, opening, "cell0 ", opening, "cell1 ",
    // after: each table starts inside the cell left open by the one before it.
    QString html = QStringLiteral("<p>before</p>");
    for (int n = 0; n < levels; ++n)
        html += opening(n) + QStringLiteral("cell%1 ").arg(n);
    // An empty closing adds nothing, which is how the unclosed shapes are made.
    for (int n = 0; n < levels; ++n)
        html += closing;
    return html + QStringLiteral("<p>after</p>");
}

// Every label still there, in order.
void expectAllCells(const QTextDocument& document, int levels)
{
    // The search for each label starts where the previous one was found, which enforces the order.
    // The space ending each label keeps "cell1 " from matching inside "cell10 ".
    const QString text = document.toPlainText();
    EXPECT_TRUE(text.startsWith(QLatin1String("before")));
    EXPECT_TRUE(text.trimmed().endsWith(QLatin1String("after")));
    qsizetype at = 0;
    for (int n = 0; n < levels; ++n) {
        at = text.indexOf(QStringLiteral("cell%1 ").arg(n), at);
        ASSERT_GE(at, 0) << "cell" << n << " lost";
    }
}

} // namespace

TEST(HTMLTableNesting, DeepTablesOpenHeldToTheCapWithEveryCellsText)
{
    const auto plain = [](int) { return QStringLiteral("<table border=1><tr><td>"); };
    struct Case
    {
        const char* name;
        QString html;
        int levels;
    };
    // The shapes differ in how a table comes about: left open, properly closed, spelt unusually,
    // or supplied by the reader around a stray cell. Counting plain opening tags would miss some
    // of them.
    const std::vector<Case> cases{
        {"unclosed, 50 deep", nested(50, plain), 50},
        {"unclosed, 5000 deep", nested(5000, plain), 5000},
        {"closed, 300 deep", nested(300, plain, QStringLiteral("</td></tr></table>")), 300},
        {"tag names in any case, spaced and spelt with references",
         nested(300,
                [](int n) {
                    // The level picks the spelling in turn: capitals, a space before the name with
                    // a ">" inside an attribute, and a character reference for the "a" of table.
                    return n % 3 == 0   ? QStringLiteral("<TABLE><TR><TD>")
                           : n % 3 == 1 ? QStringLiteral("< table class=\"a>b\"><tr><td>")
                                        : QStringLiteral("<t&#97;ble><tr><td>");
                }),
         300},
        {"tables made by the reader for cells outside a row",
         nested(300, [](int) { return QStringLiteral("<td></tr>"); }), 300},
    };
    for (const Case& shape : cases) {
        SCOPED_TRACE(shape.name);
        const std::unique_ptr<QTextDocument> document = HTMLImporter::parse(shape.html);
        ASSERT_TRUE(document);
        // The lower bound matters as well: dropping every table would satisfy the cap but lose the
        // structure that may stay.
        EXPECT_GE(HTMLTableNesting::depth(*document), 1u);
        EXPECT_LE(HTMLTableNesting::depth(*document), maxTableNesting);
        expectAllCells(*document, shape.levels);
    }
}

TEST(HTMLTableNesting, TablesWithinTheCapKeepTheirRowsAndCells)
{
    // Many tables in a row, each three deep with two cells a level: none
    // flattened, however many came before it.
    QString html;
    // This makes 120 tables in all but a depth of 3, so a count that failed to go down at closing
    // tags would soon flatten some of them.
    for (int table = 0; table < 40; ++table) {
        html += QStringLiteral("<p>t%1</p>").arg(table);
        for (int level = 0; level < 3; ++level)
            html += QStringLiteral("<table><tbody><tr><td>a</td><td>b");
        for (int level = 0; level < 3; ++level)
            html += QStringLiteral("</td></tr></tbody></table>");
    }
    const std::unique_ptr<QTextDocument> document = HTMLImporter::parse(html);
    ASSERT_TRUE(document);
    EXPECT_EQ(HTMLTableNesting::depth(*document), 3u);
    int tables = 0;
    for (const QTextFrame* frame : document->rootFrame()->childFrames()) {
        const auto* table = qobject_cast<const QTextTable*>(frame);
        ASSERT_TRUE(table);
        // Two columns show that the cells "a" and "b" still stand side by side, the next level
        // being nested in "b".
        EXPECT_EQ(table->columns(), 2);
        ++tables;
    }
    // The root frame's children are the outermost tables, so 40 is expected and not 120.
    EXPECT_EQ(tables, 40);
    // A table closed in place or in a comment is no level.
    EXPECT_EQ(HTMLTableNesting::flattened(QStringLiteral("<table/><!-- <table> -->x")),
              QStringLiteral("<table/><!-- <table> -->x"));
}

TEST(HTMLTableNesting, TheCellsOfAFlattenedTableStartParagraphsOfTheCellKept)
{
    QString html;
    // Opens exactly as many tables as the cap allows and leaves them open, so the table in the
    // next line is the first one too deep.
    for (std::size_t level = 0; level < maxTableNesting; ++level)
        html += QStringLiteral("<table><tr><td>");
    html += QStringLiteral("kept<table><tr><td>one</td><td>two</td></tr></table>tail");
    const std::unique_ptr<QTextDocument> document = HTMLImporter::parse(html);
    ASSERT_TRUE(document);
    // Equality shows both that the extra table is gone and that none of the permitted levels went
    // with it.
    EXPECT_EQ(HTMLTableNesting::depth(*document), maxTableNesting);
    const QStringList lines = document->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList expected{QStringLiteral("kept"), QStringLiteral("one"), QStringLiteral("two"),
                               QStringLiteral("tail")};
    // The outer cells may add lines of their own, so the last four are compared. Each cell of the
    // flattened table has its own line, and "tail" is not joined to "two".
    EXPECT_EQ(lines.mid(lines.size() - 4), expected);
}
