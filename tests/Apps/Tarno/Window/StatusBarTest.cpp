// The status bar of a real window over a document opened from a file: the
// page it shows, and the counts as they stand from the moment the file opens.

#include "Window/StatusBar.h"
#include "Commands/BreakCommands.h"
#include "Commands/CommandTarget.h"
#include "Commands/ImageCommands.h"
#include "Document/DocumentFileIO.h"
#include "Document/Text/CanonicalText.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Platform/ContentType.h"
#include "TarnoEngine/DocxParser.h"
#include "WindowTestSupport.h"

#include <QImage>
#include <QLabel>
#include <QTextCursor>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using test::FirstPaintWatch;
using test::WindowHost;

Paragraph paragraph(const std::string& text, std::optional<ParagraphStyle::ListType> list = std::nullopt)
{
    Paragraph made;
    made.runs.emplace_back(TextRun{text, {}});
    made.style.listType = list;
    return made;
}

constexpr int proseParagraphs = 22;

// Three pages of prose with a bulleted list and a numbered list in it and a
// table at its end, as a DOCX file.
Bytes threePagesWithListsAndATable()
{
    std::vector<DocumentBlock> blocks;
    const std::string sentence = "Every page of this report says the same thing in thirteen plain words. ";
    for (int n = 0; n < proseParagraphs; ++n) {
        blocks.emplace_back(paragraph(sentence + sentence + sentence + sentence));
        if (n == 10) {
            for (const char* item : {"apples and pears", "plums", "three kinds of cherry"})
                blocks.emplace_back(paragraph(item, ParagraphStyle::ListType::bullet));
            for (const char* item : {"first step", "second step"})
                blocks.emplace_back(paragraph(item, ParagraphStyle::ListType::numbered));
        }
    }
    DocTable table;
    for (const auto& row : {std::pair("north wing", "twelve rooms"), std::pair("south wing", "nine rooms")}) {
        TableRow made;
        for (const char* cell : {row.first, row.second}) {
            TableCell filled;
            filled.paragraphs.push_back(paragraph(cell));
            made.cells.push_back(filled);
        }
        table.rows.push_back(made);
    }
    blocks.emplace_back(table);
    blocks.emplace_back(paragraph("The end."));
    return DocxParser::writeToData(RichDocument(std::move(blocks)));
}

constexpr int wordsOfThreePages = proseParagraphs * 4 * 13 + 8 + 4 + 4 * 2 + 2;

struct OpenedWindow
{
    WindowHost host;
    TarnoEditorView* view = nullptr;

    explicit OpenedWindow(const Bytes& docx)
    {
        host.document = std::make_shared<TarnoDocument>(
            ReadConfiguration{ContentType::docx(), docx, QStringLiteral("report.docx")});
        view = &host.show();
        WindowHost::turns(4);
    }

    PagedDocumentView& pages() const { return *view->pageView(); }
    PageTextItem& page() const { return *pages().textItem(); }
    QString pageText() const { return view->statusBar().pageLabel().text(); }
    QString wordText() const { return view->statusBar().wordLabel().text(); }
};

TEST(StatusBar, PageOfTheCaretAndThePageCountAreRightAsTheFileOpens)
{
    OpenedWindow window(threePagesWithListsAndATable());
    ASSERT_EQ(window.pages().pageCount(), 3);
    EXPECT_EQ(window.pageText(), QStringLiteral("Page 1 of 3"));

    // Ctrl+End is the first key: the bar already knew the pages, and now
    // shows the caret's.
    window.page().setFocus();
    QTest::keyClick(&window.pages(), Qt::Key_End, Qt::ControlModifier);
    WindowHost::turns();
    EXPECT_EQ(window.pageText(), QStringLiteral("Page 3 of 3"));
    QTest::keyClick(&window.pages(), Qt::Key_Home, Qt::ControlModifier);
    WindowHost::turns();
    EXPECT_EQ(window.pageText(), QStringLiteral("Page 1 of 3"));
}

TEST(StatusBar, CountsAtOpenAreThoseOfAnEditThatChangesNoWord)
{
    OpenedWindow window(threePagesWithListsAndATable());
    const int words = window.host.state().wordCount();
    const int characters = window.host.state().charCount();
    const QString shown = window.wordText();
    EXPECT_EQ(shown, QStringLiteral("%1 words").arg(words));

    // A character typed after the table's last word and taken back.
    window.page().setFocus();
    QTest::keyClick(&window.pages(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&window.pages(), Qt::Key_X);
    WindowHost::turns();
    QTest::keyClick(&window.pages(), Qt::Key_Backspace);
    WindowHost::turns();
    // The recount comes once the typing pauses.
    ASSERT_TRUE(window.view->countsTimer().isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.view->countsTimer().isActive(); }));
    ASSERT_GE(window.host.document->changeCount, 2);
    EXPECT_EQ(window.host.state().wordCount(), words);
    EXPECT_EQ(window.host.state().charCount(), characters);
    EXPECT_EQ(window.wordText(), shown);
    // The prose, the list items without their bullets and numbers, the
    // cells and the last line.
    EXPECT_EQ(words, wordsOfThreePages);
}

// The labels of list items are no words: neither bullets nor numbers,
// letters or a file's own labels, in lists made in the editor or opened.
TEST(StatusBar, ListLabelsAreNoWords)
{
    WindowHost host;
    TarnoEditorView& view = host.show();
    PagedDocumentView& pages = *view.pageView();
    pages.textItem()->setFocus();
    // "1. one 2. two 3. three - four - five", typed as lists are typed.
    const auto type = [&pages](const QString& keys) {
        for (const QChar key : keys) {
            if (key == u'\n')
                QTest::keyClick(&pages, Qt::Key_Return);
            else
                QTest::keyClicks(&pages, QString(key));
        }
    };
    type(QStringLiteral("1. one\ntwo\nthree\n\n- four\nfive"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.countsTimer().isActive(); }));
    EXPECT_EQ(host.state().wordCount(), 5);
    EXPECT_EQ(view.statusBar().wordLabel().text(), QStringLiteral("5 words"));

    // Opened: lettered, roman and labelled items.
    std::vector<DocumentBlock> blocks;
    for (const auto type : {ParagraphStyle::ListType::lowerAlpha, ParagraphStyle::ListType::upperRoman}) {
        for (const char* item : {"alpha", "beta"})
            blocks.emplace_back(paragraph(item, type));
    }
    Paragraph labelled = paragraph("step words", ParagraphStyle::ListType::numbered);
    labelled.style.listLabel = "Step %1:";
    blocks.emplace_back(labelled);
    OpenedWindow opened(DocxParser::writeToData(RichDocument(std::move(blocks))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.host.state().wordCount() > 0; }));
    EXPECT_EQ(opened.host.state().wordCount(), 6);
}

// A picture and a rule stand in the text as object characters; neither
// is a word, before a save or after it (when the rule has become a border).
TEST(StatusBar, PicturesAndRulesAreNoWordsBeforeOrAfterASave)
{
    WindowHost host;
    TarnoEditorView& view = host.show();
    PagedDocumentView& pages = *view.pageView();
    PageTextItem* page = pages.textItem();
    page->setFocus();
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = host.path(QStringLiteral("dot.png"));
    ASSERT_TRUE(picture.save(path));

    QTest::keyClicks(&pages, QStringLiteral("one two "));
    RichTextCommands::insertImage(path, CommandTarget(page));
    QTest::keyClicks(&pages, QStringLiteral(" "));
    RichTextCommands::insertHorizontalRule(CommandTarget(page));
    QTest::keyClicks(&pages, QStringLiteral("three"));
    WindowHost::turns();
    ASSERT_EQ(CanonicalText(*page->document()).text().count(QChar::ObjectReplacementCharacter), 2);
    view.updateCounts();
    EXPECT_EQ(host.state().wordCount(), 3);
    EXPECT_EQ(view.statusBar().wordLabel().text(), QStringLiteral("3 words"));

    host.document->changeCount += 1;
    OpenedWindow opened(host.document->snapshot().fileWrapper(ContentType::docx()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.host.state().wordCount() > 0; }));
    EXPECT_EQ(opened.host.state().wordCount(), 3);
}

TEST(StatusBar, TheOpenedPageIsPaintedBeforeItsWordsAreCounted)
{
    WindowHost host;
    host.document = std::make_shared<TarnoDocument>(ReadConfiguration{
        ContentType::docx(), threePagesWithListsAndATable(), QStringLiteral("report.docx")});
    std::optional<int> wordsAtFirstPaint;
    host.beforeShow = [&](TarnoEditorView& view) {
        new FirstPaintWatch(view.pageView()->viewport(),
                            [&] { wordsAtFirstPaint = host.state().wordCount(); });
    };
    TarnoEditorView& view = host.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.state().wordCount() > 0; }));
    ASSERT_TRUE(wordsAtFirstPaint);
    EXPECT_EQ(*wordsAtFirstPaint, 0);
    // Then the counts of the whole text, not those of the pages laid out.
    EXPECT_EQ(host.state().wordCount(), wordsOfThreePages);
    EXPECT_EQ(view.statusBar().wordLabel().text(), QStringLiteral("%1 words").arg(wordsOfThreePages));
    EXPECT_FALSE(view.countsTimer().isActive());
}

} // namespace
} // namespace tarno
