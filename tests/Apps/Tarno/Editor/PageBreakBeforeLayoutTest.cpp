// Paragraphs that start a page: where a break has just ended a page, or
// nothing stands on the page yet, the page they start is that one, not one
// more, in the page view and in every save opened again.

#include "../Document/SuiteFidelity.h"
#include "EditorTestSupport.h"
#include "OpenedDocument.h"

#include "Document/Text/SectionBreaks.h"
#include "Document/Text/TextAttributes.h"
#include "Editor/PagedLayout.h"

#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <string>

namespace tarno {
namespace {

using suitefidelity::wordPackage;

const QChar pageBreak(0x0C);

// Paragraphs of "Chapter" start a page; list 1 numbers its items "1.", "2."...
constexpr std::string_view styles =
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Chapter"><w:name w:val="Chapter"/><w:basedOn w:val="Normal"/>)"
    R"(<w:pPr><w:pageBreakBefore/></w:pPr></w:style>)";
constexpr std::string_view numbering =
    R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/>)"
    R"(<w:lvlText w:val="%1."/></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";

std::string para(std::string_view properties, std::string_view runs)
{
    return "<w:p><w:pPr>" + std::string(properties) + "</w:pPr>" + std::string(runs) + "</w:p>";
}

std::string text(std::string_view words)
{
    return "<w:r><w:t>" + std::string(words) + "</w:t></w:r>";
}

constexpr std::string_view breakRun = R"(<w:r><w:br w:type="page"/></w:r>)";
constexpr std::string_view startsPage = "<w:pageBreakBefore/>";

int pageOf(const PagedLayout& layout, const QTextDocument& document, const QString& word)
{
    const int position = document.toRawText().indexOf(word);
    EXPECT_GE(position, 0) << word.toStdString();
    return layout.pageOfPosition(position);
}

TEST(PageBreakBefore, AParagraphThatStartsAPageTakesThePageABreakHasJustStarted)
{
    struct Case
    {
        const char* name;
        std::string body;
        int pages;
    };
    const std::string alpha = para({}, text("Alpha"));
    const std::string beta = para(startsPage, text("Beta"));
    const Case cases[] = {
        {"a break ending the paragraph before", para({}, text("Alpha") + std::string(breakRun)) + beta, 2},
        {"a break alone in a paragraph of its own", alpha + para({}, breakRun) + beta, 2},
        {"a break ahead of its own text", alpha + para(startsPage, std::string(breakRun) + text("Beta")), 2},
        {"its style's page start after a break",
         para({}, text("Alpha") + std::string(breakRun)) +
             para(R"(<w:pStyle w:val="Chapter"/>)", text("Beta")),
         2},
        {"a numbered one with a break ahead of its text, its number beside it",
         alpha +
             para(std::string(startsPage) + R"(<w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr>)",
                  std::string(breakRun) + text("Beta")),
         2},
        {"one after text", alpha + beta, 2},
        // Breaks of the text are no page start: two in a row leave a page blank.
        {"two breaks",
         para({}, text("Alpha") + std::string(breakRun)) + para({}, std::string(breakRun) + text("Beta")), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ShownDocument shown(wordPackage(c.body, styles, numbering));
        const PagedLayout& layout = shown.layout();
        const QTextDocument& document = *shown.document.attributedText;
        EXPECT_EQ(layout.pageCount(), c.pages);
        EXPECT_EQ(pageOf(layout, document, QStringLiteral("Alpha")), 0);
        EXPECT_EQ(pageOf(layout, document, QStringLiteral("Beta")), c.pages - 1);
        // The paragraph starts on the page its text stands on.
        EXPECT_EQ(layout.pageOfPosition(
                      document.findBlock(document.toRawText().indexOf(QStringLiteral("Beta"))).position()),
                  c.pages - 1);
    }
}

// Texts built as the editor holds them, to reach what no file gives: a
// paragraph that starts a page first in the text, or after a break typed.
struct Paged
{
    std::unique_ptr<QTextDocument> document = test::makeDocument();
    PagedLayout* layout = nullptr;
    QTextCursor cursor{document.get()};

    Paged()
    {
        layout = new PagedLayout(document.get(), PageGeometry{});
        document->setDocumentLayout(layout);
    }
    // A paragraph that starts a page, as an opened file gives it: its page
    // break first in its text.
    void addStartingPage(const QString& words, bool first = false)
    {
        QTextBlockFormat format;
        setValue(format, TextKeys::startsPage, true);
        if (first)
            cursor.setBlockFormat(format);
        else
            cursor.insertBlock(format);
        cursor.insertText(pageBreak + words);
    }
    int pageOf(const QString& word) const { return tarno::pageOf(*layout, *document, word); }
};

TEST(PageBreakBefore, AParagraphThatStartsAPageFirstOnItsPageStaysThere)
{
    test::ensureApp();
    {
        SCOPED_TRACE("first in the text");
        Paged paged;
        paged.addStartingPage(QStringLiteral("One"), true);
        EXPECT_EQ(paged.layout->pageCount(), 1);
    }
    {
        SCOPED_TRACE("after a section break");
        Paged paged;
        paged.cursor.insertText(QStringLiteral("One"));
        paged.cursor.insertText(QString(sectionBreakChar));
        paged.addStartingPage(QStringLiteral("Two"));
        EXPECT_EQ(paged.layout->pageCount(), 2);
        EXPECT_EQ(paged.pageOf(QStringLiteral("Two")), 1);
    }
    {
        SCOPED_TRACE("after a section that goes on on the page");
        Paged paged;
        paged.cursor.insertText(QStringLiteral("One"));
        DocumentSection continuous;
        continuous.start = SectionStart::continuous;
        QTextCharFormat format;
        setSection(format, continuous);
        paged.cursor.insertText(QString(sectionBreakChar), format);
        paged.addStartingPage(QStringLiteral("Two"));
        EXPECT_EQ(paged.layout->pageCount(), 2);
    }
    {
        SCOPED_TRACE("empty, after a break");
        Paged paged;
        paged.cursor.insertText(QStringLiteral("One") + pageBreak);
        paged.addStartingPage({});
        paged.cursor.insertBlock();
        paged.cursor.insertText(QStringLiteral("Two"));
        EXPECT_EQ(paged.layout->pageCount(), 2);
        EXPECT_EQ(paged.pageOf(QStringLiteral("Two")), 1);
    }
}

TEST(PageBreakBefore, ABreakTypedBeforeAParagraphThatStartsAPageAddsNoPage)
{
    test::ensureApp();
    Paged paged;
    paged.cursor.insertText(QStringLiteral("One"));
    paged.addStartingPage(QStringLiteral("Two"));
    ASSERT_EQ(paged.layout->pageCount(), 2);
    QTextCursor typing(paged.document.get());
    typing.setPosition(3);
    typing.insertText(QString(pageBreak));
    EXPECT_EQ(paged.layout->pageCount(), 2);
    EXPECT_EQ(paged.pageOf(QStringLiteral("Two")), 1);
    // A second one leaves a page blank, as two breaks in a row do.
    typing.insertText(QString(pageBreak));
    EXPECT_EQ(paged.layout->pageCount(), 3);
    typing.deletePreviousChar();
    typing.deletePreviousChar();
    EXPECT_EQ(paged.layout->pageCount(), 2);
}

// Alpha, a break; "Beta" starting a page; a break alone; "Gamma" starting a
// page: three pages, in the page view and in every save opened again.
TEST(PageBreakBefore, SavesOpenAgainAtThePagesTheViewShowed)
{
    const Bytes original =
        wordPackage(para({}, text("Alpha") + std::string(breakRun)) + para(startsPage, text("Beta")) +
                        para({}, breakRun) + para(startsPage, text("Gamma")),
                    styles, numbering);
    test::ShownDocument shown(original);
    ASSERT_EQ(shown.layout().pageCount(), 3);
    struct Case
    {
        const char* name;
        const ContentType& type;
    };
    const Case cases[] = {
        {"docx", ContentType::docx()}, {"odt", ContentType::odt()}, {"rtf", ContentType::rtf()}};
    suitefidelity::SuiteRun suite;
    std::vector<std::string> names;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes saved = shown.saved(c.type);
        names.push_back(std::string("starts-") + c.name + suitefidelity::extensionOf(c.type));
        suite.add(names.back(), saved);
        test::ShownDocument reopened(saved, c.type);
        EXPECT_EQ(reopened.layout().pageCount(), 3);
        EXPECT_EQ(pageOf(reopened.layout(), *reopened.document.attributedText, QStringLiteral("Gamma")), 2);
    }
    suitefidelity::expectSuitePageTexts(suite, names, "Alpha | Beta | Gamma");
}

} // namespace
} // namespace tarno
