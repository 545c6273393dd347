/*
 * Checks that a layout updated edit by edit ends up the same as one computed from scratch. A long
 * document gets 300 random edits; after each, the state the edit left behind is recorded,
 * relayout() rebuilds everything, and the two records are compared. As each step thus starts from
 * a full layout, a mismatch belongs to the edit just made and not to an earlier one.
 */
#include "EditorTestSupport.h"

#include "Editor/PagedLayout.h"

#include <gtest/gtest.h>

#include <QTextTable>

#include <random>

using namespace tarno;
using namespace tarno::test;

namespace {

struct Snapshot
{
    int pages = 0;
    std::vector<LinePlace> lines;
    std::vector<int> pageStarts;
};

// Page data comes from the layout and line places from the document, so the layout passed in must
// be the one installed on that document.
Snapshot snapshot(const QTextDocument& document, const PagedLayout& layout)
{
    Snapshot s{layout.pageCount(), linePlaces(document), {}};
    for (int page = 0; page < layout.pageCount(); ++page) {
        s.pageStarts.push_back(layout.pageStartPosition(page));
    }
    return s;
}

} // namespace

TEST(PagedLayoutIncremental, RandomEditsMatchAFullRelayout)
{
    auto document = makeDocument();
    appendProse(*document, 60);
    auto* layout = new PagedLayout(document.get());
    // The document takes ownership of the layout here, which is why a plain pointer is enough.
    document->setDocumentLayout(layout);
    ASSERT_GT(layout->pageCount(), 8);

    // The fixed seed makes each run repeat the same edits, so a step number in a failure message
    // can be reached again.
    std::mt19937 random(20261214);
    // Gives 0 to n - 1. The lower bound of 1 keeps an empty document, where n is 0, from dividing
    // by zero.
    auto pick = [&](int n) { return int(random() % unsigned(std::max(1, n))); };
    const QStringList inserts = {QStringLiteral("x"),
                                 QStringLiteral("word "),
                                 QString(QChar(0x0C)),
                                 QString(QChar(0x1D)),
                                 QStringLiteral("a") + QChar(0x0C) + QStringLiteral("b"),
                                 QStringLiteral("supercalifragilisticexpialidocious") +
                                     QStringLiteral("x").repeated(90)};
    for (int step = 0; step < 300; ++step) {
        QTextCursor cursor(document.get());
        // The last valid caret position, as the count includes the final paragraph separator.
        const int length = document->characterCount() - 1;
        cursor.setPosition(pick(length));
        // Values 0 to 3 insert text, so about four steps in ten do; 4 to 8 pick one edit each, and
        // 9 falls through to the format change.
        const int kind = pick(10);
        std::string what;
        if (kind <= 3) {
            what = "insert";
            cursor.insertText(inserts[pick(int(inserts.size()))]);
        } else if (kind == 4) {
            what = "enter";
            cursor.insertBlock();
        } else if (kind == 5) {
            what = "delete range";
            // Clamped to the end of the text: with length 1000, position 900 and a pick of 250,
            // the range ends at 1000.
            cursor.setPosition(std::min(length, cursor.position() + pick(400)), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        } else if (kind == 6) {
            what = "undo";
            document->undo();
        } else if (kind == 7) {
            what = "table";
            // Tables are not nested; inside one, the step changes nothing and merely compares
            // again.
            if (!cursor.currentTable()) {
                QTextTable* table = cursor.insertTable(2 + pick(30), 1 + pick(4));
                table->cellAt(0, 0).firstCursorPosition().insertText(generatedParagraph(step));
            }
        } else if (kind == 8) {
            what = "backspace";
            cursor.deletePreviousChar();
        } else {
            what = "format";
            QTextBlockFormat format;
            format.setTopMargin(pick(3) * 6);
            cursor.mergeBlockFormat(format);
        }
        // Must come before relayout(), which overwrites the incremental result.
        const Snapshot incremental = snapshot(*document, *layout);
        layout->relayout();
        const Snapshot full = snapshot(*document, *layout);
        ASSERT_EQ(incremental.pages, full.pages) << "step " << step << " " << what;
        ASSERT_EQ(incremental.pageStarts, full.pageStarts) << "step " << step << " " << what;
        ASSERT_TRUE(incremental.lines == full.lines) << "step " << step << " " << what;
    }
}
