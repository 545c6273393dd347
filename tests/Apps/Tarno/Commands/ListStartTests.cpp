// The start number of a numbered list that came from a file: its markers
// renumber, labels that show the levels above follow, and every format saves
// the new numbers and opens them again.

#include "../Document/ListDocx.h"
#include "../Document/SuiteFidelity.h"
#include "CommandTestSupport.h"
#include "Commands/ListHelper.h"
#include "Commands/RichTextCommands.h"
#include "Document/DocumentFileIO.h"
#include "Document/TarnoDocument.h"
#include "Platform/ContentType.h"

#include <QTextBlock>

#include <gtest/gtest.h>

namespace tarno::test {
namespace {

namespace C = RichTextCommands;

using listdocx::item;
using listdocx::level;

// Three clauses, the last with two sub-clauses whose labels show their
// clause's number ("3.1"); without them, three clauses only.
Bytes clausesDocx(bool subClauses)
{
    const std::string numbering =
        R"(<w:abstractNum w:abstractNumId="0">)" + level(0, "decimal", "%1.") + level(1, "decimal", "%1.%2") +
        R"(</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";
    std::string body = item("Intro") + item("Scope", 1) + item("Price", 1) + item("Delivery", 1);
    if (subClauses)
        body += item("Place", 1, 1) + item("Time", 1, 1);
    body += item("End");
    return listdocx::package(body, numbering);
}

TarnoDocument opened(const Bytes& bytes, const ContentType& type)
{
    return TarnoDocument(ReadConfiguration{type, bytes, QStringLiteral("fixture")});
}

// The paragraphs that are items of a numbered list, as shown, the blanks
// after a marker (a TAB, or the Markdown reader's two spaces) read as one.
QStringList items(const QTextDocument& text)
{
    QStringList shown;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        if (ListHelper::listFormat(block))
            shown << block.text().simplified();
    }
    return shown;
}

int positionOf(const QTextDocument& text, const QString& word)
{
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        if (block.text().endsWith(word))
            return block.position() + int(block.text().size());
    }
    return -1;
}

struct Format
{
    const char* name;
    const ContentType& type;
};

// The fixture as each format's own file holds it, written by that format's
// writer and opened again.
TarnoDocument openedAs(const Format& format, bool subClauses)
{
    TarnoDocument source = opened(clausesDocx(subClauses), ContentType::docx());
    source.changeCount = 1;
    return opened(source.fileWrapper(format.type), format.type);
}

// Restarts the list at the caret in "Price" at 5 in an editor window, and
// gives the document the edited text.
QStringList restartedAtFive(TarnoDocument& document)
{
    EditorWindow window(document.attributedText);
    window.host.setCursor(positionOf(*window.text(), QStringLiteral("Price")));
    C::setListStartingNumber(5);
    window.handOver(document);
    return items(*window.text());
}

TEST(ListStart, AListFromAnOpenedFileRenumbersAndSavesInEveryFormat)
{
    ensureApp();
    installFontSubstitutions();
    const Format formats[] = {{"docx", ContentType::docx()},
                              {"odt", ContentType::odt()},
                              {"rtf", ContentType::rtf()},
                              {"markdown", ContentType::markdown()}};
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        TarnoDocument document = openedAs(format, false);
        ASSERT_EQ(items(*document.attributedText), (QStringList{"1. Scope", "2. Price", "3. Delivery"}));
        const QStringList restarted = restartedAtFive(document);
        EXPECT_EQ(restarted, (QStringList{"5. Scope", "6. Price", "7. Delivery"}));
        ASSERT_GT(document.changeCount, 0);
        const TarnoDocument reopened = opened(document.fileWrapper(format.type), format.type);
        EXPECT_EQ(items(*reopened.attributedText), restarted);
    }
}

TEST(ListStart, LabelsThatShowTheLevelAboveFollowTheirItemsNewNumber)
{
    ensureApp();
    installFontSubstitutions();
    for (const Format& format : {Format{"docx", ContentType::docx()}, Format{"odt", ContentType::odt()}}) {
        SCOPED_TRACE(format.name);
        TarnoDocument document = openedAs(format, true);
        ASSERT_EQ(items(*document.attributedText),
                  (QStringList{"1. Scope", "2. Price", "3. Delivery", "3.1 Place", "3.2 Time"}));
        const QStringList restarted = restartedAtFive(document);
        EXPECT_EQ(restarted, (QStringList{"5. Scope", "6. Price", "7. Delivery", "7.1 Place", "7.2 Time"}));
        const TarnoDocument reopened = opened(document.fileWrapper(format.type), format.type);
        EXPECT_EQ(items(*reopened.attributedText), restarted);
    }
}

// Typed as a user types it: "1. one", Return, "two"; the list restarted at
// 7 from "one"; then, at the end of "one", Return twice and a line of text.
// The line interrupts the list without restarting it: the items read 7 and
// 8, and go on counting when the first part grows. A DOCX save keeps them
// so, in Tarno and in the office suite.
TEST(ListStart, AnInterruptedListCountsTheItemsItShows)
{
    ensureApp();
    installFontSubstitutions();
    const auto joined = [](const QStringList& lines) { return lines.join(u'|').toStdString(); };
    TarnoDocument document;
    EditorWindow window(document.attributedText);
    C::installPageRules(window.host.view.get());
    QWidget* view = window.host.view.get();
    QTest::keyClicks(view, QStringLiteral("1. one"));
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("two"));
    ASSERT_EQ(joined(items(*window.text())), "1. one|2. two");
    window.host.setCursor(positionOf(*window.text(), QStringLiteral("one")));
    C::setListStartingNumber(7);
    ASSERT_EQ(joined(items(*window.text())), "7. one|8. two");

    window.host.setCursor(positionOf(*window.text(), QStringLiteral("one")));
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("Table below:"));
    EXPECT_EQ(joined(window.text()->toRawText().split(QChar::ParagraphSeparator)),
              "7.\tone|Table below:|8.\ttwo");

    window.handOver(document);
    const Bytes saved = document.fileWrapper(ContentType::docx());
    TarnoDocument reopened = opened(saved, ContentType::docx());
    EXPECT_EQ(joined(items(*reopened.attributedText)), "7. one|8. two");

    // An item added before the interruption moves the items after it on.
    window.host.setCursor(positionOf(*window.text(), QStringLiteral("one")));
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("more"));
    EXPECT_EQ(joined(items(*window.text())), "7. one|8. more|9. two");

    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
    suitefidelity::SuiteRun suite;
    suite.add("interrupted.docx", saved);
    ASSERT_TRUE(suite.convert(*soffice, "txt:Text"));
    EXPECT_EQ(joined(suitefidelity::textLines(suite.converted("interrupted.docx"))),
              "7. one|Table below:|8. two");
}

} // namespace
} // namespace tarno::test
