// The start number of a numbered list that came from a file: its markers
// renumber, labels that show the levels above follow, and every format saves
// the new numbers and opens them again.

#include "../Document/ListDocx.h"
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

} // namespace
} // namespace tarno::test
