// What a window shows of its text comes back the same after the text is
// saved as DOCX or ODT and opened again.

#include "Commands/CommentCommands.h"
#include "Commands/ParagraphCommands.h"
#include "Document/DocumentFileIO.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextColors.h"
#include "InspectorTestSupport.h"
#include "Platform/ContentType.h"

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

} // namespace tarno::test
