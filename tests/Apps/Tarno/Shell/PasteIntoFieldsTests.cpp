// Pastes into every field of a document window and of the settings window,
// on a real X display: from a clipboard nothing was ever copied to (where
// Qt's own text edits crashed), from one whose owner has quit, from one
// holding only a picture or only the editor's private type, and from 10 MB
// of text. Nothing crashes, a one-line field takes the first line, a
// note's or a comment's field the whole text, and the window takes the
// keys typed next.

#include "ShellTestSupport.h"

#include "Commands/FootnoteCommands.h"
#include "Commands/FootnotePopover.h"
#include "Document/Text/NoteMarks.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/ZoneItem.h"
#include "ForeignClipboard.h"
#include "QtTestEnvironment.h"
#include "Shell/SettingsWindow.h"
#include "Window/CommentPopover.h"
#include "Window/DocumentLists.h"
#include "Window/EditorState.h"
#include "Window/FindBar.h"
#include "Window/Inspector.h"
#include "Window/InspectorBlocks.h"
#include "Window/InspectorSections.h"
#include "Window/LinkPopover.h"
#include "Window/TarnoEditorActions.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include <functional>
#include <memory>
#include <vector>

using namespace tarno;
using namespace tarno::test;

namespace {

class FieldPastes : public ShellFixture
{
protected:
    static DocumentWindow* newWindow(TarnoApp& tarno)
    {
        DocumentWindow* window = tarno.documents().newDocument();
        return waitFor([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }) ? window
                                                                                                 : nullptr;
    }

    static QString footnoteText(QWidget* window)
    {
        const std::vector<FootnoteRun> runs = footnoteRuns(*editorOf(window)->pageView()->document());
        return runs.empty() ? QString() : runs.back().text;
    }
};

} // namespace

// Nothing was ever copied on this display. Ctrl+V and Shift+Insert in the
// note's editor and in the comment box paste nothing, and the words typed
// next are the note and the comment.
TEST_F(FieldPastes, ThePopoversPasteNothingFromAnEmptyClipboardAndTheWordsTypedNextAreKept)
{
    if (!onX11())
        return rerunOnX11(WindowManager::Openbox);
    TarnoApp& tarno = start();
    DocumentWindow* window = newWindow(tarno);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("Some words")));

    press(Qt::Key_End);
    press(Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitFor([] {
        QPlainTextEdit* editor = FootnotePopoverController::shared().editor();
        return editor && editor->hasFocus();
    }));
    press(Qt::Key_V, Qt::ControlModifier);
    press(Qt::Key_Insert, Qt::ShiftModifier);
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("note")));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([] { return FootnotePopoverController::shared().popup() == nullptr; }));
    EXPECT_EQ(footnoteText(window), QStringLiteral("note"));

    PageTextItem* page = editorOf(window)->pageView()->textItem();
    QTextCursor some(page->document());
    some.setPosition(0);
    some.setPosition(4, QTextCursor::KeepAnchor);
    page->setTextCursor(some);
    turns();
    editorOf(window)->editorActions().addComment();
    auto* form = window->findChild<CommentPopover*>();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(waitFor([&] { return form->isVisible() && form->commentField().hasFocus(); }));
    press(Qt::Key_V, Qt::ControlModifier);
    press(Qt::Key_Insert, Qt::ShiftModifier);
    ASSERT_TRUE(typeIntoFocus(QStringLiteral("remark")));
    form->addButton().click();
    turns();
    const std::vector<CommentEntry> comments = commentEntries(*page->document());
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments.front().text, QStringLiteral("remark"));
    EXPECT_EQ(comments.front().excerpt, QStringLiteral("Some"));
    EXPECT_TRUE(bodyText(window).startsWith(QStringLiteral("Some words")));
}

// Every field a user can type into, each source: a one-line field takes the
// first line with text, a note's or a comment's field the whole text, a
// paste that would take a field past its length limit is refused, and what
// holds no text pastes nothing. The header and footer zones paste as the
// page does; they too survive every source and take the keys after.
TEST_F(FieldPastes, EveryFieldPastesEveryClipboardSafely)
{
    if (!onX11())
        return rerunOnX11(WindowManager::Openbox);
    TarnoApp& tarno = start();
    DocumentWindow* window = newWindow(tarno);
    ASSERT_NE(window, nullptr);
    TarnoEditorView& editor = *editorOf(window);
    EditorState& state = editor.state();
    state.setShowFindBar(true);
    state.setShowInspector(true);
    for (auto show : {&EditorState::setShowSelectionSection, &EditorState::setShowParagraphSection,
                      &EditorState::setShowPageSetupSection, &EditorState::setShowHeaderFooterSection,
                      &EditorState::setShowWritingSection, &EditorState::setShowDocStatsSection,
                      &EditorState::setShowParaBordersSection, &EditorState::setShowWatermarkSection})
        (state.*show)(true);
    state.setShowHeader(true);
    state.setShowFooter(true);
    turns(10);
    tarno.showSettingsWindow();
    turns(5);
    ASSERT_NE(tarno.settingsWindow(), nullptr);

    // The one-line fields of both windows; those named here must be among
    // them.
    const QList<QLineEdit*> lines =
        window->findChildren<QLineEdit*>() + tarno.settingsWindow()->findChildren<QLineEdit*>();
    auto* link = window->findChild<LinkPopover*>();
    auto* find = window->findChild<FindBar*>();
    auto* comment = window->findChild<CommentPopover*>();
    auto* zones = editor.inspector().body<HeaderFooterSectionBody>(Inspector::Section::headerFooter);
    auto* pageSetup = editor.inspector().body<PageSetupSectionBody>(Inspector::Section::pageSetup);
    ASSERT_TRUE(link && find && comment && zones && pageSetup);
    for (QLineEdit* named :
         {&link->urlField(), &link->displayField(), static_cast<QLineEdit*>(&find->findField()),
          &find->replaceField(), static_cast<QLineEdit*>(zones->startAt()), pageSetup->watermarkText()})
        EXPECT_TRUE(lines.contains(named));
    EXPECT_GE(lines.size(), 25);

    const QString lineBreaks = QStringLiteral("\n \n12 first\r\nsecond\n");
    QString tenMegabytes;
    tenMegabytes.reserve(10'000'064);
    for (int line = 0; tenMegabytes.size() < 10'000'000; ++line)
        tenMegabytes += QStringLiteral("%1 of a long paste\n").arg(line);
    struct Source
    {
        const char* name;
        std::function<std::unique_ptr<ForeignClipboard>()> copy;
        bool ownerQuits;
        QString lineGains;
        QString textGains;
        // What an empty header or footer zone holds after the paste.
        QString zoneHolds;
    };
    using H = ForeignClipboard::Holding;
    const std::vector<Source> sources = {
        {"nothing copied", nullptr, false, {}, {}, {}},
        {"owner quit",
         [] { return std::make_unique<ForeignClipboard>(H::text, QStringLiteral("gone")); },
         true,
         {},
         {},
         {}},
        {"picture only",
         [] { return std::make_unique<ForeignClipboard>(H::picture); },
         false,
         {},
         {},
         QString(QChar::ObjectReplacementCharacter)},
        {"private type only",
         [] { return std::make_unique<ForeignClipboard>(H::fragment); },
         false,
         {},
         {},
         {}},
        {"lines", [&] { return std::make_unique<ForeignClipboard>(H::text, lineBreaks); }, false,
         QStringLiteral("12 first"), QStringLiteral("\n \n12 first\nsecond\n"),
         QStringLiteral("\n \n12 first\nsecond\n")},
        {"10 MB of lines",
         [&] { return std::make_unique<ForeignClipboard>(H::text, tenMegabytes); },
         false,
         QStringLiteral("0 of a long paste"),
         {},
         {}},
    };

    PagedDocumentView& pages = *editor.pageView();
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        const std::unique_ptr<ForeignClipboard> clipboard = source.copy ? source.copy() : nullptr;
        ASSERT_TRUE(!clipboard || clipboard->ready());
        if (source.ownerQuits) {
            ASSERT_TRUE(clipboard->quit());
        }
        for (QLineEdit* field : lines) {
            SCOPED_TRACE(field->objectName().toStdString() + " " + field->metaObject()->className());
            field->clear();
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(field->text(), source.lineGains);
        }

        // The note's editor, open on a new footnote.
        RichTextCommands::insertFootnote(CommandTarget(pages.textItem()));
        ASSERT_NE(FootnotePopoverController::shared().editor(), nullptr);
        for (QPlainTextEdit* field :
             {FootnotePopoverController::shared().editor(), &comment->commentField()}) {
            SCOPED_TRACE(field->parentWidget()->metaObject()->className());
            field->clear();
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(field->toPlainText(), source.textGains);
        }
        FootnotePopoverController::shared().close();
        turns();

        for (const bool header : {true, false}) {
            SCOPED_TRACE(header ? "header" : "footer");
            ASSERT_TRUE(header ? pages.activateHeaderEditing(0) : pages.activateFooterEditing(0));
            ZoneItem* zone = pages.activeZoneItem();
            ASSERT_NE(zone, nullptr);
            zone->document()->clear();
            turns();
            QTest::keyClick(&pages, Qt::Key_V, Qt::ControlModifier);
            turns();
            // The zone still takes the keys.
            QTest::keyClick(&pages, Qt::Key_Z);
            EXPECT_EQ(zone->document()->toPlainText(), source.zoneHolds + QLatin1Char('z'));
            pages.deactivateZoneEditing();
            turns();
        }
    }
}
