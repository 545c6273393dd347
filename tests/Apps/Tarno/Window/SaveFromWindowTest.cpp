// What a window shows of its text comes back the same after the text is
// saved as DOCX or ODT and opened again.

#include "Commands/CommentCommands.h"
#include "Commands/ParagraphCommands.h"
#include "Commands/TextColumns.h"
#include "Document/DocumentFileIO.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextColors.h"
#include "InspectorTestSupport.h"
#include "Platform/ContentType.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/ODTParser.h"

#include <QTextCursor>

#include <gtest/gtest.h>

namespace tarno::test {
namespace {

// The look of the character at `position`.
QTextCharFormat characterAt(QTextDocument& text, int position)
{
    QTextCursor cursor(&text);
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

bool highlighted(QTextDocument& text, int position)
{
    const QBrush background = characterAt(text, position).background();
    return background.style() != Qt::NoBrush && background.color() == commentHighlightColor();
}

std::shared_ptr<TarnoDocument> savedAndOpened(TarnoDocument& document, const ContentType& type)
{
    const Bytes saved = document.snapshot().fileWrapper(type);
    return std::make_shared<TarnoDocument>(ReadConfiguration{type, saved, QStringLiteral("saved")});
}

} // namespace

// A comment on the text of a shaded paragraph is highlighted over the
// shading, when it is added and once the file comes back, where a file
// gives the shaded paragraph's text the shading's colour of its own.
TEST(SaveFromWindow, ACommentOnAShadedParagraphKeepsItsHighlight)
{
    InspectorWindow window({QStringLiteral("Shaded words here")});
    RichTextCommands::setParagraphShading(QColor(0xFF, 0xF2, 0xCC));
    window.caretAt(7, 5);
    RichTextCommands::addComment(QStringLiteral("Check these"));
    ASSERT_TRUE(highlighted(*window.text(), 8));
    ASSERT_FALSE(highlighted(*window.text(), 2));

    for (const ContentType& type : {ContentType::docx(), ContentType::odt()}) {
        SCOPED_TRACE(type.identifier().toStdString());
        WindowHost reopened;
        reopened.document = savedAndOpened(*window.host.document, type);
        TarnoEditorView& view = reopened.showInFront();
        QTextDocument& text = *view.pageView()->document();
        EXPECT_EQ(stringValue(text.firstBlock().blockFormat(), TextKeys::tarnoParagraphBg),
                  QStringLiteral("FFF2CC"));
        EXPECT_TRUE(highlighted(text, 8));
        EXPECT_FALSE(highlighted(text, 2));

        // A comment added to the opened text shows its highlight as well.
        QTextCursor first(&text);
        first.setPosition(0);
        first.setPosition(6, QTextCursor::KeepAnchor);
        view.pageView()->textItem()->setTextCursor(first);
        RichTextCommands::addComment(QStringLiteral("And this"));
        EXPECT_TRUE(highlighted(text, 2));
    }
}

// Text columns are as wide as the text of the page they stand on: saved
// from a landscape page, the first section's or a later one's, their
// columns share that page's width, not a portrait page's.
TEST(SaveFromWindow, TextColumnsOnALandscapePageKeepTheirWidths)
{
    for (const bool laterSection : {false, true}) {
        SCOPED_TRACE(laterSection ? "later section" : "first section");
        InspectorWindow window({QStringLiteral("first"), QStringLiteral("second")});
        if (laterSection)
            breakAfterFirstParagraph(window);
        const int second = window.text()->findBlockByNumber(1).position();
        window.caretAt(second);
        window.pageSetup().chooseOrientation(true);
        window.caretAt(second, 6);
        RichTextCommands::applyTextColumns(2);

        for (const ContentType& type : {ContentType::docx(), ContentType::odt()}) {
            SCOPED_TRACE(type.identifier().toStdString());
            const Bytes saved = window.host.document->snapshot().fileWrapper(type);
            const RichDocument model =
                type == ContentType::docx() ? DocxParser::parse(saved) : ODTParser::parse(saved);
            const DocTable* columns = nullptr;
            for (const DocumentBlock& block : model.blocks)
                columns = columns ? columns : std::get_if<DocTable>(&block);
            ASSERT_TRUE(columns);
            ASSERT_EQ(columns->rows.size(), 1u);
            ASSERT_EQ(columns->rows[0].cells.size(), 2u);
            // Letter across, 72 points of margin each side: 648 of text.
            for (const TableCell& cell : columns->rows[0].cells) {
                ASSERT_TRUE(cell.width);
                EXPECT_NEAR(*cell.width, 324, 0.5);
            }
        }
    }
}

} // namespace tarno::test
