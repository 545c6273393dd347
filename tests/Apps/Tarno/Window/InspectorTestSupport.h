#pragma once

// A real editor window for the inspector's tests: a Letter page holding the
// paragraphs given, the caret in the first, and each section's body opened
// on demand.

#include "Commands/WindowOrder.h"
#include "Document/Text/SectionBreaks.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Window/Inspector.h"
#include "Window/InspectorSections.h"
#include "WindowTestSupport.h"

#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno::test {

// A shown window whose page holds `paragraphs`, the caret in the first.
struct InspectorWindow
{
    using Section = Inspector::Section;

    WindowHost host;
    TarnoEditorView* view = nullptr;
    PageTextItem* page = nullptr;

    explicit InspectorWindow(const QStringList& paragraphs = {QStringLiteral("first paragraph")},
                             const std::map<QString, QVariant>& preferences = {})
        : host(preferences)
    {
        WindowOrder::shared();
        // A Letter page, whatever a new document's default is.
        host.document->pageWidth = 612;
        host.document->pageHeight = 792;
        view = &host.show();
        view->activateWindow();
        page = view->pageView()->textItem();
        page->setFocus();
        QTextCursor cursor = page->textCursor();
        cursor.insertText(paragraphs.join(QChar(u'\n')));
        caretAt(0);
    }

    Inspector& inspector() const { return view->inspector(); }
    EditorState& state() const { return host.state(); }
    QTextDocument* text() const { return page->document(); }

    void caretAt(int position, int length = 0)
    {
        QTextCursor cursor(text());
        cursor.setPosition(position);
        cursor.setPosition(position + length, QTextCursor::KeepAnchor);
        page->setTextCursor(cursor);
        WindowHost::turns();
    }

    template <typename Body> Body& open(Section section, void (EditorState::*expand)(bool))
    {
        (state().*expand)(true);
        WindowHost::turns();
        Body* body = inspector().body<Body>(section);
        EXPECT_TRUE(body);
        return *body;
    }

    ParagraphSectionBody& paragraph()
    {
        return open<ParagraphSectionBody>(Section::paragraph, &EditorState::setShowParagraphSection);
    }
    PageSetupSectionBody& pageSetup()
    {
        return open<PageSetupSectionBody>(Section::pageSetup, &EditorState::setShowPageSetupSection);
    }
    HeaderFooterSectionBody& headerFooter()
    {
        return open<HeaderFooterSectionBody>(Section::headerFooter, &EditorState::setShowHeaderFooterSection);
    }
    QTextBlockFormat caretBlock() const { return page->textCursor().blockFormat(); }
};

// A section break at the end of the first paragraph: the second starts the
// second section, like the first until it is told otherwise.
inline void breakAfterFirstParagraph(InspectorWindow& window)
{
    QTextCursor cursor(window.text());
    cursor.setPosition(window.text()->firstBlock().length() - 1);
    cursor.insertText(QString(sectionBreakChar));
    WindowHost::turns();
}

// Typing into a field and pressing Return, as a user commits a value.
inline void commit(QLineEdit* field, const QString& typed)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Return);
    WindowHost::turns();
}

} // namespace tarno::test
