// The inspector beside the page, used as a new user uses it, with the mouse
// and the keyboard together: what is chosen there changes the document as
// an edit (one undo step, a mark of being edited, kept by a save), and the
// keys typed after it go on into the text.

#include "ShellTestSupport.h"

#include "../../../Core/TarnoEngine/DocxTestSupport.h"
#include "Document/Text/SectionBreaks.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedLayout.h"
#include "Editor/ZoneItem.h"
#include "Platform/ContentType.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/ODTParser.h"
#include "UIComponents/PopUpButton.h"
#include "Window/AutoSave.h"
#include "Window/EditorState.h"
#include "Window/Inspector.h"
#include "Window/InspectorBlocks.h"
#include "Window/InspectorSections.h"

#include <QAbstractItemView>

using namespace tarno;
using namespace tarno::test;

namespace {

using Section = Inspector::Section;

class KeysAfterInspector : public ShellFixture
{
protected:
    // A new document, active, with `typed` in it.
    DocumentWindow* newDocument(const QString& typed)
    {
        DocumentWindow* window = app->documents().newDocument();
        EXPECT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }));
        type(window, typed);
        return window;
    }

    // Keys as the window gets them: whatever holds its keyboard takes them.
    static void type(DocumentWindow* window, const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(window->windowHandle(), c.toLatin1());
        turns();
    }

    static void press(DocumentWindow* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(window->windowHandle(), key, modifiers);
        turns();
    }

    template <typename Body> static Body& open(DocumentWindow* window, Section section)
    {
        EditorState& state = editorOf(window)->state();
        state.setShowInspector(true);
        switch (section) {
        case Section::pageSetup:
            state.setShowPageSetupSection(true);
            break;
        case Section::headerFooter:
            state.setShowHeaderFooterSection(true);
            break;
        default:
            state.setShowParagraphSection(true);
        }
        turns(5);
        Body* body = editorOf(window)->inspector().body<Body>(section);
        EXPECT_TRUE(body);
        return *body;
    }

    static PageSetupSectionBody& pageSetup(DocumentWindow* window)
    {
        return open<PageSetupSectionBody>(window, Section::pageSetup);
    }

    // A click opens the list, a click on the entry chooses it.
    static void chooseWithMouse(QComboBox* menu, const QString& title)
    {
        editorOf(menu->window())->inspector().ensureWidgetVisible(menu);
        turns();
        QTest::mouseClick(menu, Qt::LeftButton);
        QAbstractItemView* list = menu->view();
        ASSERT_TRUE(waitFor([&] { return list->isVisible(); }));
        // A release right after the opening press is taken as part of it.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const int row = menu->findText(title);
        ASSERT_GE(row, 0) << title.toStdString();
        const QRect entry = list->visualRect(list->model()->index(row, menu->modelColumn()));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry.center());
        ASSERT_TRUE(waitFor([&] { return !list->isVisible(); }));
        turns(5);
    }

    static QSizeF firstPage(DocumentWindow* window)
    {
        return editorOf(window)->pageView()->pageRect(0).size();
    }
};

} // namespace

// Each pop-up list of the inspector chosen with the mouse: the page changes
// and the next keys land in the text after the words typed before.
TEST_F(KeysAfterInspector, KeysAfterAPopUpChoiceReachTheText)
{
    start();
    struct Case
    {
        const char* row;
        const char* entry;
    };
    for (const Case& c : {Case{"Orientation", "Landscape"}, Case{"Margins", "Narrow"}, Case{"Size", "Legal"},
                          Case{"Layout", "Wide Left"}}) {
        SCOPED_TRACE(c.row);
        DocumentWindow* window = newDocument(QStringLiteral("abc one"));
        PageSetupSectionBody& body = pageSetup(window);
        editorOf(window)->state().setShowColumnGuides(true);
        editorOf(window)->state().setColumnCount(2);
        turns(5);
        const std::map<QString, QComboBox*> menus = {{QStringLiteral("Orientation"), body.orientationMenu()},
                                                     {QStringLiteral("Margins"), body.marginMenu()},
                                                     {QStringLiteral("Size"), body.sizeMenu()},
                                                     {QStringLiteral("Layout"), body.layoutMenu()}};
        chooseWithMouse(menus.at(QLatin1String(c.row)), QLatin1String(c.entry));
        EXPECT_EQ(menus.at(QLatin1String(c.row))->currentText(), QLatin1String(c.entry));
        type(window, QStringLiteral(" XYZ"));
        EXPECT_EQ(bodyText(window), QStringLiteral("abc one XYZ"));
        EXPECT_TRUE(editorOf(window)->pageView()->textItem()->hasFocus());
    }
}

// Undo takes back a page turned in the document's only section, and not the
// words typed before it; Redo turns it again.
TEST_F(KeysAfterInspector, UndoTakesBackThePageSetupAndLeavesTheTyping)
{
    start();
    DocumentWindow* window = newDocument(QStringLiteral("Undo probe text."));
    chooseWithMouse(pageSetup(window).orientationMenu(), QStringLiteral("Landscape"));
    ASSERT_GT(firstPage(window).width(), firstPage(window).height());

    press(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_LT(firstPage(window).width(), firstPage(window).height());
    EXPECT_FALSE(editorOf(window)->state().isLandscape());
    EXPECT_EQ(pageSetup(window).orientationMenu()->currentText(), QStringLiteral("Portrait"));
    EXPECT_EQ(bodyText(window), QStringLiteral("Undo probe text."));
    press(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_GT(firstPage(window).width(), firstPage(window).height());
    EXPECT_EQ(bodyText(window), QStringLiteral("Undo probe text."));

    // The words come off only with a step of their own.
    press(window, Qt::Key_Z, Qt::ControlModifier);
    press(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_LT(firstPage(window).width(), firstPage(window).height());
    EXPECT_EQ(bodyText(window), QString());
}

// In a file opened from disk, the page turned and turned back by Undo is the
// file as saved: the window is no longer marked edited, and the page is the
// file's.
TEST_F(KeysAfterInspector, UndoingAPageSetupInAnOpenedFileReturnsToSaved)
{
    using namespace docxtest;
    const Bytes docx = packageWithBody(R"(<w:p><w:r><w:t>Saved words</w:t></w:r></w:p>)");
    const QString path = file(QStringLiteral("saved.docx"),
                              QByteArray(reinterpret_cast<const char*>(docx.data()), qsizetype(docx.size())));
    TarnoApp& tarno = start();
    DocumentWindow* window = openToType(tarno, path);
    ASSERT_TRUE(window);
    ASSERT_FALSE(window->isWindowModified());
    const QSizeF portrait = firstPage(window);

    chooseWithMouse(pageSetup(window).orientationMenu(), QStringLiteral("Landscape"));
    EXPECT_TRUE(waitFor([&] { return window->isWindowModified(); }));
    press(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return !window->isWindowModified(); }));
    EXPECT_EQ(firstPage(window), portrait);
    EXPECT_EQ(bodyText(window), QStringLiteral("Saved words"));
}

// After Landscape and back to Portrait nothing of the page is scrolled off
// at its left.
TEST_F(KeysAfterInspector, PortraitAgainShowsTheWholePage)
{
    start();
    DocumentWindow* window = newDocument(QStringLiteral("words"));
    PageSetupSectionBody& body = pageSetup(window);
    chooseWithMouse(body.orientationMenu(), QStringLiteral("Landscape"));
    chooseWithMouse(body.orientationMenu(), QStringLiteral("Portrait"));
    PagedDocumentView& pages = *editorOf(window)->pageView();
    const QRect sheet = pages.mapFromScene(pages.pageRect(0)).boundingRect();
    EXPECT_GE(sheet.left(), 0);
}

// Start at is a field: a click gives it the keyboard, Select All takes its
// own digits only, and Return sets the number the pages start from.
TEST_F(KeysAfterInspector, StartAtTakesTypedDigits)
{
    start();
    DocumentWindow* window = newDocument(QStringLiteral("body text"));
    editorOf(window)->state().setShowHeader(true);
    auto& body = open<HeaderFooterSectionBody>(window, Section::headerFooter);
    QLineEdit* field = body.startAt();
    editorOf(window)->inspector().ensureWidgetVisible(field);
    turns();
    // A click gives the keyboard to a field that takes it on a click.
    ASSERT_TRUE(field->focusPolicy() & Qt::ClickFocus);
    field->setFocus(Qt::MouseFocusReason);
    turns();
    ASSERT_TRUE(field->hasFocus());

    press(window, Qt::Key_A, Qt::ControlModifier);
    type(window, QStringLiteral("3"));
    EXPECT_EQ(field->text(), QStringLiteral("3"));
    press(window, Qt::Key_Return);
    EXPECT_EQ(editorOf(window)->state().pageNumberStartAt(), 3);
    EXPECT_EQ(bodyText(window), QStringLiteral("body text"));

    // Numbers past the stepper's range are kept within it.
    for (const auto& [typed, start] : {std::pair{"1200", 999}, std::pair{"0", 1}, std::pair{"4.7", 4}}) {
        SCOPED_TRACE(typed);
        press(window, Qt::Key_A, Qt::ControlModifier);
        type(window, QLatin1String(typed));
        press(window, Qt::Key_Return);
        EXPECT_EQ(editorOf(window)->state().pageNumberStartAt(), start);
    }
    EXPECT_EQ(bodyText(window), QStringLiteral("body text"));
}

// Shift+Tab in the text outside a table and a list does nothing, in the body
// and in a header being edited: the next keys still go on into the text.
TEST_F(KeysAfterInspector, ShiftTabKeepsTheKeyboardInTheText)
{
    start();
    DocumentWindow* window = newDocument(QStringLiteral("ab"));
    for (const Qt::Key key : {Qt::Key_Backtab, Qt::Key_Tab}) {
        QTest::keyClick(window->windowHandle(), key, Qt::ShiftModifier);
        turns();
    }
    type(window, QStringLiteral("c"));
    EXPECT_EQ(bodyText(window), QStringLiteral("abc"));

    editorOf(window)->state().setShowHeader(true);
    turns(5);
    PagedDocumentView& pages = *editorOf(window)->pageView();
    ASSERT_TRUE(pages.activateHeaderEditing(0));
    type(window, QStringLiteral("x"));
    press(window, Qt::Key_Backtab, Qt::ShiftModifier);
    type(window, QStringLiteral("y"));
    ASSERT_TRUE(pages.activeZoneItem());
    EXPECT_EQ(pages.activeZoneItem()->document()->toPlainText(), QStringLiteral("xy"));
    EXPECT_EQ(bodyText(window), QStringLiteral("abc"));
}

// A new page-number format or start is an edit: the window shows it edited,
// the status no longer says saved, and a save keeps it, in DOCX and in ODT.
TEST_F(KeysAfterInspector, PageNumberFormatAndStartAreSavedEdits)
{
    using namespace docxtest;
    const std::string header = R"(<w:p><w:r><w:t xml:space="preserve">Pg </w:t></w:r>)"
                               R"(<w:fldSimple w:instr=" PAGE "><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>)";
    const Bytes docx = packageWithBody(
        R"(<w:p><w:r><w:t>Numbered</w:t></w:r></w:p><w:sectPr><w:headerReference w:type="default" r:id="rH"/></w:sectPr>)",
        {{"word/_rels/document.xml.rels", relationshipsXml(relationship("rH", "header", "header1.xml"))},
         {"word/header1.xml", partXml("hdr", header)}});
    const QByteArray bytes(reinterpret_cast<const char*>(docx.data()), qsizetype(docx.size()));
    TarnoApp& tarno = start();

    struct Case
    {
        const char* name;
        const char* format; // a title of the Format list, or none
        int startAt;        // 0: untouched
    };
    for (const Case& c : {Case{"roman.docx", "I, II, III", 0}, Case{"start.docx", nullptr, 3}}) {
        SCOPED_TRACE(c.name);
        const QString path = file(QLatin1String(c.name), bytes);
        DocumentWindow* window = openToType(tarno, path);
        ASSERT_TRUE(window);
        ASSERT_FALSE(window->isWindowModified());
        AutoSave& autoSave = editorOf(window)->autoSave();
        auto& body = open<HeaderFooterSectionBody>(window, Section::headerFooter);
        if (c.format)
            chooseWithMouse(body.formatMenu(), QLatin1String(c.format));
        if (c.startAt) {
            body.startUp()->click();
            body.startUp()->click();
        }
        EXPECT_TRUE(waitFor([&] { return window->isWindowModified(); }));
        autoSave.statusCheck();
        EXPECT_NE(autoSave.status(), SaveStatus::saved);

        app->documents().saveFromMenu(window);
        ASSERT_TRUE(waitFor([&] { return !window->isWindowModified(); }));
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray written = saved.readAll();
        // The same document written as ODT keeps them too.
        const RichDocument reopenedFiles[] = {
            DocxParser::parse(Bytes(written.begin(), written.end())),
            ODTParser::parse(editorOf(window)->document().fileWrapper(ContentType::odt()))};
        for (const RichDocument& reopened : reopenedFiles) {
            EXPECT_EQ(reopened.pageNumbering.format,
                      c.format ? PageNumbering::Format::upperRoman : PageNumbering::Format::decimal);
            EXPECT_EQ(reopened.pageNumbering.start, c.startAt ? c.startAt : 1);
        }
        window->close();
        ASSERT_TRUE(waitFor([&] { return visibleWindows<DocumentWindow>().isEmpty(); }));
    }
}

// A new document's header is drawn where its save puts it: at the header
// distance from the paper's top edge.
TEST_F(KeysAfterInspector, ANewDocumentsHeaderSitsAtTheSavedDistance)
{
    start();
    DocumentWindow* window = newDocument(QStringLiteral("words"));
    editorOf(window)->state().setShowHeader(true);
    turns(5);
    const PagedDocumentView& pages = *editorOf(window)->pageView();
    EXPECT_DOUBLE_EQ(pages.headerRect(0).top() - pages.pageRect(0).top(), PageSetup{}.headerDistance);
}
