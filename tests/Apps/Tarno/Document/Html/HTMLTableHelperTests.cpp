/*
 * Exercises HTMLTableHelper from raw markup to finished document: splitIntoSegments cuts the HTML
 * into table and text parts, parseTable turns a table part into rows of cells, and convertHTML
 * builds a QTextDocument with real QTextTable frames. The last test covers the diagnostic files,
 * which depend on the TMPDIR and TARNO_PASTE_DEBUG variables. Those belong to the whole process,
 * so ScopedEnvironment puts them back when a scope ends.
 */
#include "Document/Html/HTMLTableHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace tarno;

namespace {

using Cell = HTMLTableHelper::CellData;

// Passed to convertHTML as the base font. No assertion here depends on the family being installed.
QFont defaultFont()
{
    QFont font(QStringLiteral("SF Pro"));
    font.setPointSizeF(14);
    return font;
}

// Looks at the direct children of the root frame, so a table nested in a cell would not be listed.
std::vector<QTextTable*> tablesOf(QTextDocument& document)
{
    std::vector<QTextTable*> tables;
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame))
            tables.push_back(table);
    }
    return tables;
}

// Reads the first block of the cell; text in any further paragraph of it is not returned.
QString cellText(QTextTable* table, int row, int column)
{
    const QTextTableCell cell = table->cellAt(row, column);
    return cell.firstCursorPosition().block().text();
}

// Sets TMPDIR (and the debug switch) for one test, restoring both after.
class ScopedEnvironment
{
public:
    // The old value is saved in the initialiser list, before the body overwrites the variable. The
    // name is kept as a bare pointer and must outlive the object, which the string literals used
    // here do.
    ScopedEnvironment(const char* name, const QByteArray& value) : m_name(name), m_old(qgetenv(name))
    {
        // qgetenv gives an empty array both for an unset and for an empty variable, so whether it
        // was set has to be remembered separately, and before qputenv.
        m_had = qEnvironmentVariableIsSet(name);
        qputenv(name, value);
    }
    // Objects are destroyed in reverse order, so two of them on the same variable unwind properly:
    // the later one brings back the value set by the earlier one, which then restores the
    // original.
    ~ScopedEnvironment()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had = false;
};

} // namespace

TEST(HTMLTableHelperTest, ClipboardExampleGivesTextTableText)
{
    const QString html =
        QStringLiteral("<p>a</p><table><tr><th>H</th></tr><tr><td>x &amp; y</td></tr></table><p>b</p>");
    const auto segments = HTMLTableHelper::splitIntoSegments(html);
    // The three parts are the paragraph "a", the table and the paragraph "b".
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_FALSE(segments[0].isTable);
    EXPECT_TRUE(segments[1].isTable);
    EXPECT_FALSE(segments[2].isTable);

    const auto document = HTMLTableHelper::convertHTML(html, defaultFont());
    ASSERT_TRUE(document);
    const auto tables = tablesOf(*document);
    ASSERT_EQ(tables.size(), 1u);
    QTextTable* table = tables.front();
    ASSERT_EQ(table->rows(), 2);
    ASSERT_EQ(table->columns(), 1);
    EXPECT_EQ(cellText(table, 0, 0), QStringLiteral("H"));
    EXPECT_EQ(cellText(table, 1, 0), QStringLiteral("x & y"));

    const QTextTableCell header = table->cellAt(0, 0);
    EXPECT_GE(header.firstCursorPosition().block().begin().fragment().charFormat().fontWeight(), QFont::Bold);
    // A th cell is told apart by bold text and a light grey background; the td cell below has
    // neither.
    EXPECT_EQ(header.format().background().color(), QColor::fromRgbF(0.96f, 0.96f, 0.96f));
    const QTextTableCell body = table->cellAt(1, 0);
    EXPECT_LT(body.firstCursorPosition().block().begin().fragment().charFormat().fontWeight(),
              QFont::DemiBold);
    EXPECT_EQ(body.format().background().style(), Qt::NoBrush);

    // "a" before the table, "b" after it, outside the table.
    EXPECT_EQ(document->begin().text(), QStringLiteral("a"));
    const QTextBlock last = document->lastBlock();
    EXPECT_EQ(last.text(), QStringLiteral("b"));
    // Being last in the document is not enough: the cursor check proves that "b" lies outside the
    // table and not in its last cell.
    EXPECT_EQ(QTextCursor(last).currentTable(), nullptr);
}

TEST(HTMLTableHelperTest, RowsOfDifferentLengthsAndUpperCaseTags)
{
    // The rows have three, one and three cells, and the tags mix upper, lower and mixed case, down
    // to a closing tag spelt unlike its opening one.
    const QString html =
        QStringLiteral("<TABLE><TR><TD>1</TD><TD>2</TD><TD>3</TD></TR>"
                       "<TR><TD>only</TD></TR><tr><td>a</td><td>line1<br>line2</td></tr></Table>");
    const auto parsed = HTMLTableHelper::parseTable(html);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), 3u);
    // Short rows are filled up to the longest one, so the row "only" gains two cells.
    for (const auto& row : *parsed)
        EXPECT_EQ(row.size(), 3u);
    // A filled-in cell has empty text and does not count as a header.
    EXPECT_EQ((*parsed)[1][1], (Cell{QString(), false}));
    EXPECT_EQ((*parsed)[2][1].text, QStringLiteral("line1\nline2"));

    const auto document = HTMLTableHelper::convertHTML(html, defaultFont());
    ASSERT_TRUE(document);
    QTextTable* table = tablesOf(*document).at(0);
    ASSERT_EQ(table->columns(), 3);
    // The filled-in cell is empty in the parsed rows but holds a single space in the document.
    EXPECT_EQ(cellText(table, 1, 2), QStringLiteral(" "));
    // The line break that parseTable reports as a newline becomes a space in the document, so the
    // cell text stays on one line.
    EXPECT_EQ(cellText(table, 2, 1), QStringLiteral("line1 line2"));
}

TEST(HTMLTableHelperTest, SegmentsAndCellsOfUnusualInput)
{
    struct Case
    {
        const char* name;
        QString html;
        std::vector<std::vector<Cell>> rows; // of the first table segment; empty: none
        size_t segments;
    };
    // Each case gives the expected rows of its first table and the number of segments. In the
    // first case the white space between the tables is dropped, leaving 2 segments and not 3, and
    // just the cell "1" is compared.
    const std::vector<Case> cases{
        {"white space between tables is no segment",
         "<table><tr><td>1</td></tr></table> \n\t <table><tr><td>2</td></tr></table>",
         {{{"1", false}}},
         2},
        {"thead rows are found, a caption is dropped",
         "<table><caption>c</caption><thead><tr><th>A</th></tr></thead></table>",
         {{{"A", true}}},
         1},
        {"a reference is decoded once",
         "<table><tr><td>&amp;nbsp;&lt;b&gt;</td></tr></table>",
         {{{"&nbsp;<b>", false}}},
         1},
        {"nested cells stay inside their own cell",
         "<table><tr><td>out<td>in</td></td><td>next</td></tr></table>",
         {{{"outin", false}, {"next", false}}},
         1},
        {"a tag that only starts like a cell is no cell",
         "<table><tr><thing>x</thing><td>y</td></tr></table>",
         {{{"y", false}}},
         1},
        {"an unclosed table is ordinary text", "<p>a</p><table><tr><td>x", {}, 2},
        {"an unclosed row yields nothing", "<table><tr><td>x</td></table>", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto segments = HTMLTableHelper::splitIntoSegments(c.html);
        EXPECT_EQ(segments.size(), c.segments);
        const auto table =
            std::find_if(segments.begin(), segments.end(), [](const auto& s) { return s.isTable; });
        if (c.rows.empty()) {
            // With no rows expected, both outcomes are accepted: no table segment at all, or one
            // that parseTable turns down.
            if (table != segments.end())
                EXPECT_FALSE(HTMLTableHelper::parseTable(table->html));
            continue;
        }
        // Must end the test when no table was found, because the iterator is dereferenced next.
        ASSERT_NE(table, segments.end());
        const auto parsed = HTMLTableHelper::parseTable(table->html);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(*parsed, c.rows);
    }
}

TEST(HTMLTableHelperTest, NothingConvertibleGivesNull)
{
    // A row without cells gives no table, and white space gives no text, so in both cases there is
    // nothing to build a document from.
    EXPECT_FALSE(HTMLTableHelper::convertHTML(QStringLiteral("<table><tr></tr></table>"), defaultFont()));
    EXPECT_FALSE(HTMLTableHelper::convertHTML(QStringLiteral("  \n "), defaultFont()));
}

TEST(HTMLTableHelperTest, DiagnosticsOnlyWhenAskedForInAPrivateFolder)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // Sends the diagnostics into a fresh folder, which lets the test list everything that was
    // written.
    const ScopedEnvironment tmpdir("TMPDIR", QFile::encodeName(temp.path()));
    const QString html = QStringLiteral("<table><tr><td>secret</td></tr></table>");
    {
        // The variable is set here, but to "0", which must count as switched off.
        const ScopedEnvironment off("TARNO_PASTE_DEBUG", "0");
        HTMLTableHelper::dumpClipboardHTML(html);
        ASSERT_TRUE(HTMLTableHelper::convertHTML(html, defaultFont()));
        // Hidden entries are listed too, so a dot file left behind would also be noticed.
        EXPECT_TRUE(
            QDir(temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
    }

    const ScopedEnvironment on("TARNO_PASTE_DEBUG", "1");
    // A link planted where a diagnostic file goes is replaced, never followed.
    const auto folder = HTMLTableHelper::diagnosticsFolder();
    // Asking for the folder first creates it, so that the link can be put in place before anything
    // is dumped.
    ASSERT_TRUE(folder);
    const QString folderPath = QString::fromStdString(folder->string());
    QFile victim(temp.filePath(QStringLiteral("victim")));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("keep");
    victim.close();
    // If the dump were written through this link, the text "keep" in the victim file would be
    // overwritten.
    ASSERT_TRUE(QFile::link(victim.fileName(), folderPath + QStringLiteral("/tarno_clipboard_dump.html")));

    HTMLTableHelper::dumpClipboardHTML(html);
    ASSERT_TRUE(HTMLTableHelper::convertHTML(html, defaultFont()));

    struct stat info
    {
    };
    // lstat describes the entry itself, so a link in place of the folder would not pass for its
    // target.
    ASSERT_EQ(::lstat(folder->c_str(), &info), 0);
    // The mask leaves the permission bits: read, write and search for the owner, nothing for group
    // or others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), QByteArray("keep"));
    QFile dump(folderPath + QStringLiteral("/tarno_clipboard_dump.html"));
    EXPECT_FALSE(QFileInfo(dump.fileName()).isSymLink());
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    // The dump is the clipboard markup itself, encoded as UTF-8, with nothing added.
    EXPECT_EQ(dump.readAll(), html.toUtf8());
    QFile log(folderPath + QStringLiteral("/tarno_table_debug.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The log comes from convertHTML. It opens with the number of segments and then lists each
    // row, a td cell being shown as D with its text in brackets.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Segments: 1\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("  Row 0: 1 cells: D[secret]"))) << text.toStdString();

    // A folder that is a link to somebody else's folder is refused.
    QTemporaryDir other;
    // The variable changes in the middle of the test, which works because diagnosticsFolder looks
    // at TMPDIR on each call; a remembered folder would break the check below.
    const ScopedEnvironment elsewhere("TMPDIR", QFile::encodeName(other.path()));
    QDir().mkpath(other.filePath(QStringLiteral("target")));
    // The link must bear the very name the helper uses, user id included, or the helper would
    // simply make a new folder beside it and succeed.
    ASSERT_TRUE(QFile::link(other.filePath(QStringLiteral("target")),
                            other.filePath(QStringLiteral("tarno-diagnostics-%1").arg(::getuid()))));
    EXPECT_FALSE(HTMLTableHelper::diagnosticsFolder());
}
