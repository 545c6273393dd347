/*
 * Checks what a new document made from a template contains: catalogue order, font sizes, paragraph
 * style names, installed faces, dates, and the state of the window it opens in. Tests of content
 * alone call templateContent() and walk the returned fragment after pouring it into a scratch
 * document. Tests of behaviour click a row in the welcome window and then inspect the resulting
 * window, its text and its caret. In both cases start() has to come first, because it sets up the
 * application and preferences that the rest reads.
 */
#include "ShellTestSupport.h"

#include "Document/DocumentRoundtrip.h"
#include "Document/Text/TextAttributes.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"
#include "Shell/DocumentTemplate.h"
#include "Shell/TemplateFill.h"
#include "Window/TarnoEditorView.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGraphicsScene>
#include <QTextBlock>
#include <QTextCursor>

using namespace tarno;
using namespace tarno::test;

namespace {

struct TextRunInfo
{
    QString text;
    QTextCharFormat format;
};

// Every fragment of the text with its format, in order.
std::vector<TextRunInfo> runsOf(const QTextDocument& text)
{
    // Works block by block, so a paragraph without text adds no entry and paragraph borders are
    // not visible in the result.
    std::vector<TextRunInfo> runs;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            runs.push_back({it.fragment().text(), it.fragment().charFormat()});
    }
    return runs;
}

// A fragment cannot be walked by block, so it is inserted into an empty document that the caller
// owns. Tests write ::documentOf because the fixture's member of the same name would otherwise
// hide this function.
std::unique_ptr<QTextDocument> documentOf(const QTextDocumentFragment& fragment)
{
    auto text = std::make_unique<QTextDocument>();
    QTextCursor(text.get()).insertFragment(fragment);
    return text;
}

class Templates : public ShellFixture
{
protected:
    // The live document behind the window's page view, not a copy. The window must contain a
    // TarnoEditorView, since the lookup is dereferenced unchecked.
    QTextDocument& textOf(QWidget* window)
    {
        return *window->findChild<TarnoEditorView*>()->pageView()->textItem()->document();
    }
    // Needs a window that belongs to an open document; the lookup result is dereferenced
    // unchecked.
    OpenDocument& documentOf(QWidget* window) { return *app->documents().documentOf(window); }

    // Picks a template as a user does, by clicking its row in the welcome window, and returns the
    // first window in the list afterwards. An unknown name clicks nothing, which shows up as a
    // welcome window still visible. With other documents open, the caller has to check that the
    // first window is the new one.
    QWidget* chooseTemplate(const char* name)
    {
        app->showWelcomeWindow();
        WelcomeWindow* welcome = app->welcomeWindow();
        for (QAbstractButton* row : welcome->findChildren<QAbstractButton*>(QStringLiteral("templateRow"))) {
            if (row->property("templateName").toString() == QLatin1String(name))
                QTest::mouseClick(row, Qt::LeftButton);
        }
        turns();
        EXPECT_FALSE(welcome->isVisible());
        return app->documents().windows().value(0);
    }
};

} // namespace

TEST_F(Templates, CatalogueInOrder)
{
    start();
    const std::vector<DocumentTemplate> templates = documentTemplates();
    const char* names[] = {"Blank", "Long Form", "Correspondence", "Report", "Scratch"};
    ASSERT_EQ(templates.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(templates[i].name, QLatin1String(names[i]));
    // Two calls give the same template different ids, so an id cannot identify a template across
    // calls; the name can.
    EXPECT_NE(templates[0].id, documentTemplates()[0].id);
    EXPECT_TRUE(templateContent(QStringLiteral("Blank"), *preferences).isEmpty());
    // An unknown name gives an empty fragment just as "Blank" does, so emptiness alone does not
    // tell the two apart.
    EXPECT_TRUE(templateContent(QStringLiteral("Poem"), *preferences).isEmpty());
    // Indexed by level from 0 to 5. Levels 1 to 4 have their own names, while 0 and 5, just
    // outside that range, both give "Heading 4".
    const char* headings[] = {"Heading 4", "Heading 1", "Heading 2", "Heading 3", "Heading 4", "Heading 4"};
    for (int level = 0; level <= 5; ++level)
        EXPECT_EQ(headingStyleName(level), QLatin1String(headings[level])) << level;
}

TEST_F(Templates, BodyAndSecondarySizesFollowTheDefaultFontSize)
{
    // The secondary size is not simply the body size less two: 14 gives 12 and 30 gives 28, but 11
    // gives 10.
    const struct
    {
        const char* name;
        std::optional<double> stored;
        double body, secondary;
    } cases[] = {
        {"absent", std::nullopt, 14, 12},
        {"0 reads as 14", 0.0, 14, 12},
        {"11", 11.0, 11, 10},
        {"30", 30.0, 30, 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Left empty for the absent case, so a missing key is tested apart from a stored 0.
        std::map<QString, QVariant> values;
        if (c.stored)
            values[QStringLiteral("defaultFontSize")] = *c.stored;
        start(values);
        const auto text = ::documentOf(templateContent(QStringLiteral("Long Form"), *preferences));
        // Without these flags, a reworded template would match no run and the size checks would
        // pass without having run.
        bool sawBody = false, sawSecondary = false;
        for (const TextRunInfo& run : runsOf(*text)) {
            if (run.text.startsWith(QLatin1String("Set the context"))) {
                sawBody = true;
                EXPECT_EQ(run.format.fontPointSize(), c.body);
                EXPECT_FALSE(run.format.hasProperty(QTextFormat::ForegroundBrush));
            }
            if (run.text.startsWith(QLatin1String("List your sources"))) {
                sawSecondary = true;
                EXPECT_EQ(run.format.fontPointSize(), c.secondary);
                EXPECT_TRUE(run.format.hasProperty(QTextFormat::ForegroundBrush));
            }
        }
        EXPECT_TRUE(sawBody && sawSecondary);
    }
}

TEST_F(Templates, StyleNamesOnTitleAndHeadingsOnly)
{
    start();
    for (const char* name : {"Long Form", "Correspondence", "Report", "Scratch"}) {
        SCOPED_TRACE(name);
        const auto text = ::documentOf(templateContent(QString::fromLatin1(name), *preferences));
        // Entries read "style:text", for example "Heading 2:Abstract", so one comparison covers
        // both the name and the paragraph it sits on.
        QStringList styled;
        for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
            const std::optional<QString> style =
                stringValue(firstCharacterFormat(block), TextKeys::paragraphStyleName);
            if (style)
                styled.push_back(*style + QLatin1Char(':') + block.text());
            // The whole run carries the name, or none of it does.
            for (auto it = block.begin(); !it.atEnd(); ++it)
                EXPECT_EQ(stringValue(it.fragment().charFormat(), TextKeys::paragraphStyleName), style);
        }
        for (const QString& entry : styled) {
            EXPECT_TRUE(entry.startsWith(QLatin1String("Title:")) ||
                        entry.startsWith(QLatin1String("Heading ")))
                << entry.toStdString();
        }
        if (QLatin1String(name) == QLatin1String("Long Form")) {
            EXPECT_EQ(styled.value(0), QStringLiteral("Title:Document Title"));
            EXPECT_TRUE(styled.contains(QStringLiteral("Heading 2:Abstract")));
            EXPECT_TRUE(styled.contains(QStringLiteral("Heading 1:Introduction")));
        }
        if (QLatin1String(name) == QLatin1String("Correspondence")) {
            EXPECT_TRUE(styled.isEmpty());
        }
    }
}

TEST_F(Templates, TitlesAndHeadingsNameAnInstalledFace)
{
    // The face is the one drawn on screen and the one the saved file names,
    // so that the file reads the same on this desktop and shows no missing
    // font elsewhere.
    start();
    for (const char* name : {"Long Form", "Report"}) {
        SCOPED_TRACE(name);
        const auto text = ::documentOf(templateContent(QString::fromLatin1(name), *preferences));
        int headings = 0;
        for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
            if (!stringValue(firstCharacterFormat(block), TextKeys::paragraphStyleName))
                continue;
            // Counted so that a template without styled paragraphs cannot pass by skipping the
            // whole loop.
            ++headings;
            const QString family = firstCharacterFormat(block).fontFamilies().toStringList().value(0);
            EXPECT_TRUE(QFontDatabase::hasFamily(family)) << family.toStdString();
            // QFontInfo reports the font actually matched, so a difference here would mean the
            // named family was substituted.
            EXPECT_EQ(QFontInfo(firstCharacterFormat(block).font()).family(), family);
        }
        EXPECT_GT(headings, 1);
        // The same check on the converted document model. Runs that are not text, or that name no
        // font, are skipped.
        for (const Paragraph& paragraph : DocumentRoundtrip::richDocument(*text).paragraphs()) {
            for (const tarno::Run& run : paragraph.runs) {
                const auto* textRun = std::get_if<TextRun>(&run);
                if (textRun && textRun->style.fontName) {
                    EXPECT_TRUE(QFontDatabase::hasFamily(QString::fromStdString(*textRun->style.fontName)))
                        << *textRun->style.fontName;
                }
            }
        }
    }
}

TEST_F(Templates, DatesInTheUsersLocale)
{
    start();
    // Passing a fixed day and locale keeps the expected text independent of the clock and of the
    // machine's settings.
    const QDate day(2026, 12, 14);
    const auto report = [&](const char* locale) {
        return ::documentOf(templateContent(QStringLiteral("Report"), *preferences, day,
                                            QLocale(QString::fromLatin1(locale))))
            ->toRawText();
    };
    EXPECT_TRUE(report("en_US").contains(QStringLiteral("Date: December 14, 2026")))
        << report("en_US").toStdString();
    EXPECT_TRUE(report("de_DE").contains(QStringLiteral("Date: 14. Dezember 2026")))
        << report("de_DE").toStdString();
    EXPECT_EQ(longDateText(day, QLocale(QStringLiteral("en_US"))), QStringLiteral("December 14, 2026"));
}

TEST_F(Templates, FillGoesIntoTheNewDocumentOnly)
{
    start();
    // Another document, edited and active.
    DocumentWindow* other = app->documents().newDocument();
    QTextCursor(&textOf(other)).insertText(QStringLiteral("mine"));
    turns();
    // Taken after the events have run, and required to be above zero, so the later equality
    // compares with a count that really registered the typing.
    const qint64 otherCount = documentOf(other).document().changeCount;
    ASSERT_GT(otherCount, 0);

    QWidget* window = chooseTemplate("Long Form");
    ASSERT_NE(window, other);
    QTextDocument& text = textOf(window);
    EXPECT_TRUE(text.toRawText().startsWith(QLatin1String("Document Title")));
    EXPECT_EQ(textOf(other).toRawText(), QStringLiteral("mine"));
    EXPECT_EQ(documentOf(other).document().changeCount, otherCount);
    // The fill is an edit of the new document, but not one to undo.
    EXPECT_GT(documentOf(window).document().changeCount, 0);
    EXPECT_TRUE(documentOf(window).isEdited());
    EXPECT_FALSE(text.isUndoAvailable());
    // Undo is also invoked directly, to show that the filled text survives it.
    text.undo();
    EXPECT_TRUE(text.toRawText().startsWith(QLatin1String("Document Title")));
    EXPECT_TRUE(preferences->value(QStringLiteral("hasOpenedDocument")).toBool());
}

TEST_F(Templates, ScratchKeepsItsBulletsAsText)
{
    start();
    QWidget* window = chooseTemplate("Scratch");
    QTextDocument& text = textOf(window);
    EXPECT_TRUE(text.toRawText().contains(QStringLiteral("\u2022 ")));
    EXPECT_TRUE(text.toRawText().contains(QStringLiteral("\u2610 ")));
    // The bullet and the ballot box are ordinary characters: no paragraph may carry a list type or
    // a marker format.
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        EXPECT_FALSE(paragraphString(block, TextKeys::tarnoListType)) << block.text().toStdString();
        EXPECT_FALSE(hasValue(block.blockFormat(), TextKeys::listMarkerFormat)) << block.text().toStdString();
    }
}

TEST_F(Templates, BlankLeavesAnEmptyTextWithTheCaretInIt)
{
    start();
    QWidget* window = chooseTemplate("Blank");
    ASSERT_TRUE(window);
    auto* view = window->findChild<TarnoEditorView*>();
    EXPECT_TRUE(textOf(window).isEmpty());
    // Keyboard focus inside the scene must be on the text item, so typing can start without a
    // click.
    EXPECT_EQ(view->pageView()->scene()->focusItem(), view->pageView()->textItem());
    // Unlike a filled template, a blank one leaves the document unedited.
    EXPECT_FALSE(documentOf(window).isEdited());
}

TEST_F(Templates, TheViewShowsTheCaretAtTheTitleAfterAFill)
{
    start();
    // A window of a user's size, so that the two-page text runs past the view.
    QWidget* window = chooseTemplate("Long Form");
    ASSERT_TRUE(window);
    window->resize(1100, 750);
    PagedDocumentView* view = window->findChild<TarnoEditorView*>()->pageView();
    // The page count and caret rectangle are read only once layout is complete; before that they
    // could describe part of the text.
    ASSERT_TRUE(waitFor([view] { return view->pagedLayout()->isComplete(); }));
    // Longer than any glide of the view after the caret.
    QTest::qWait(400);
    // On a single page the caret check below would prove little, as the view might have no need to
    // scroll.
    ASSERT_GT(view->pagedLayout()->pageCount(), 1);
    EXPECT_EQ(view->textItem()->textCursor().position(), 0);
    // The caret rectangle is in scene coordinates, so it is mapped into the viewport's before the
    // two are compared.
    const QRect caret = view->mapFromScene(view->pagedLayout()->caretRect(0)).boundingRect();
    EXPECT_TRUE(view->viewport()->rect().contains(caret))
        << caret.y() << " in " << view->viewport()->height();
}
