// Text pasted or dropped into a paragraph joins it, keeping the paragraph's
// line height and spacing whatever the clipboard's paragraphs had.

#include "EditorHostSupport.h"

#include "Editor/PasteHandling.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>

using namespace tarno;
using namespace tarno::test;

namespace {

// "First" and "Second" at 1.5 lines with 8 points after, then any
// paragraphs of `plainAfter` at the editor's plain spacing.
struct SpacedText
{
    EditorHost host;
    int secondStart = 6;

    explicit SpacedText(const QString& plainAfter = {})
        : host(textOf(QStringLiteral("First\nSecond") + plainAfter))
    {
        host.make();
        QTextCursor spaced(host.storage());
        spaced.setPosition(secondStart + 6, QTextCursor::KeepAnchor);
        QTextBlockFormat format;
        format.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
        format.setBottomMargin(8);
        spaced.mergeBlockFormat(format);
        host.storage()->clearUndoRedoStacks();
    }

    QTextBlock blockOf(const QString& text) const
    {
        for (QTextBlock block = host.storage()->begin(); block.isValid(); block = block.next()) {
            if (block.text() == text)
                return block;
        }
        ADD_FAILURE() << "no paragraph " << text.toStdString() << " in "
                      << host.storage()->toPlainText().toStdString();
        return {};
    }
    QTextBlockFormat formatOf(const QString& text) const { return blockOf(text).blockFormat(); }
};

bool keepsSpacing(const QTextBlockFormat& format)
{
    return format.lineHeightType() == QTextBlockFormat::ProportionalHeight && format.lineHeight() == 150 &&
           format.bottomMargin() == 8;
}

} // namespace

// Text pasted or dropped into a paragraph joins it: the paragraph keeps
// its line height and spacing, whatever the clipboard's paragraphs had. Of
// several pasted paragraphs the last, which runs into it, takes the
// paragraph's format too; pasted at its start, the others are paragraphs
// of their own and keep theirs.
TEST(Paste, AParagraphPastedIntoKeepsItsSpacing)
{
    struct Case
    {
        const char* name;
        QString html; // empty: plain text only
        QString text;
        int offset; // from the second paragraph's start
        bool drop;
        QString joined;         // the paragraph the paste joined
        QString ownParagraph{}; // a pasted paragraph of its own, centred as pasted
        QString listedWith{};   // pasted items of one list: the own paragraph and this one
    };
    const QString twoParagraphs =
        QStringLiteral("<p align=\"center\" style=\"margin:0\">Own</p><p style=\"margin:0\">Last </p>");
    const Case cases[] = {
        {"html at the start",
         QStringLiteral("<p style=\"margin:0\">Pasted </p>"),
         {},
         0,
         false,
         QStringLiteral("Pasted Second")},
        {"html at the text's start",
         QStringLiteral("<p style=\"margin:0\">Pasted </p>"),
         {},
         -6,
         false,
         QStringLiteral("Pasted First")},
        {"plain text at the start", {}, QStringLiteral("Pasted "), 0, false, QStringLiteral("Pasted Second")},
        {"two paragraphs at the start",
         twoParagraphs,
         {},
         0,
         false,
         QStringLiteral("Last Second"),
         QStringLiteral("Own")},
        {"two paragraphs dropped at the start",
         twoParagraphs,
         {},
         0,
         true,
         QStringLiteral("Last Second"),
         QStringLiteral("Own")},
        {"two lines of plain text at the start",
         {},
         QStringLiteral("Own\nLast "),
         0,
         false,
         QStringLiteral("Last Second")},
        {"two paragraphs in the middle", twoParagraphs, {}, 3, false, QStringLiteral("Last ond")},
        {"a list at the start",
         QStringLiteral("<ul><li align=\"center\">Own</li><li>Item</li></ul><p style=\"margin:0\">Last </p>"),
         {},
         0,
         false,
         QStringLiteral("Last Second"),
         QStringLiteral("Own"),
         QStringLiteral("Item")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpacedText spaced;
        QMimeData data;
        if (!c.html.isEmpty())
            data.setHtml(c.html);
        data.setText(c.text.isEmpty() ? QStringLiteral("plain") : c.text);
        const int position = spaced.secondStart + c.offset;
        if (c.drop) {
            ASSERT_TRUE(PasteHandling::drop(*spaced.host.item(), data, position, false, 468));
        } else {
            spaced.host.setCursor(position);
            ASSERT_TRUE(PasteHandling::paste(*spaced.host.item(), data, PasteMode::Clean, 468));
        }
        EXPECT_TRUE(keepsSpacing(spaced.formatOf(c.joined)));
        if (c.offset >= 0)
            EXPECT_TRUE(keepsSpacing(spaced.formatOf(QStringLiteral("First"))));
        if (!c.ownParagraph.isEmpty()) {
            const QTextBlockFormat own = spaced.formatOf(c.ownParagraph);
            EXPECT_EQ(own.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
            EXPECT_FALSE(keepsSpacing(own));
        }
        if (!c.listedWith.isEmpty()) {
            const QTextBlock own = spaced.blockOf(c.ownParagraph);
            ASSERT_NE(own.textList(), nullptr);
            EXPECT_EQ(own.textList(), spaced.blockOf(c.listedWith).textList());
            EXPECT_EQ(own.textList()->count(), 2);
        }
    }
}

// Two plain paragraphs dragged to the start of a spaced one: the first
// stays plain, the second runs into the spaced paragraph and takes its
// spacing; one Undo puts everything back.
TEST(Paste, ParagraphsMovedToAParagraphsStart)
{
    SpacedText spaced(QStringLiteral("\nOne\nTwo"));
    const QString before = spaced.host.storage()->toPlainText();
    const int one = before.indexOf(QStringLiteral("One"));
    spaced.host.setCursor(one + 7, one); // "One\nTwo"
    QMimeData data;
    data.setText(QStringLiteral("One\nTwo"));
    ASSERT_TRUE(PasteHandling::drop(*spaced.host.item(), data, spaced.secondStart, true, 468));
    EXPECT_EQ(spaced.host.storage()->toPlainText(), QStringLiteral("First\nOne\nTwoSecond\n"));
    EXPECT_FALSE(keepsSpacing(spaced.formatOf(QStringLiteral("One"))));
    EXPECT_TRUE(keepsSpacing(spaced.formatOf(QStringLiteral("TwoSecond"))));
    spaced.host.storage()->undo();
    EXPECT_EQ(spaced.host.storage()->toPlainText(), before);
}
