// A page break typed into a new document between two lines of text, saved
// in each format the document can be saved as and opened again: both
// halves keep their words and stand on pages of their own, in the
// application and, where installed, in the office suite.

#include "../Document/SuiteFidelity.h"
#include "CommandTestSupport.h"
#include "Commands/RichTextCommands.h"
#include "Document/TarnoDocument.h"
#include "Platform/ContentType.h"

#include <gtest/gtest.h>

namespace tarno::test {
namespace {

namespace C = RichTextCommands;
using suitefidelity::pagedText;

// "Alpha one", the page break command, "Beta two", typed in a new
// document's window; the document takes the edited text as the window
// hands it over before a save.
TarnoDocument typedWithABreak()
{
    TarnoDocument document;
    EditorWindow window(document.attributedText);
    QTest::keyClicks(window.host.view.get(), QStringLiteral("Alpha one"));
    C::insertPageBreak();
    QTest::keyClicks(window.host.view.get(), QStringLiteral("Beta two"));
    window.handOver(document);
    return document;
}

TEST(PageBreakSave, ATypedBreakKeepsBothHalvesOnTheirPagesInEverySave)
{
    ensureApp();
    installFontSubstitutions();
    TarnoDocument typed = typedWithABreak();
    ASSERT_EQ(typed.attributedText->toRawText(),
              QStringLiteral("Alpha one") + QChar(0x0C) + QStringLiteral("Beta two"));
    ASSERT_GT(typed.changeCount, 0);
    struct Case
    {
        const char* name;
        const ContentType& type;
        // How the format holds it: a break before a paragraph of its own
        // (ODT has no break inside a paragraph), or the break in the line.
        const char* expected;
    };
    const Case cases[] = {{"odt", ContentType::odt(), "[Alpha one][^Beta two]"},
                          {"docx", ContentType::docx(), "[Alpha one|Beta two]"},
                          {"rtf", ContentType::rtf(), "[Alpha one|Beta two]"}};
    suitefidelity::SuiteRun suite;
    std::vector<std::string> names;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes saved = typed.fileWrapper(c.type);
        names.push_back(std::string("typed-") + c.name + suitefidelity::extensionOf(c.type));
        suite.add(names.back(), saved);
        TarnoDocument reopened = suitefidelity::open(saved, c.type);
        ASSERT_TRUE(reopened.richDocument);
        EXPECT_EQ(pagedText(*reopened.richDocument), c.expected);
        EditorWindow window(reopened.attributedText);
        EXPECT_EQ(window.host.layout()->pageCount(), 2);
    }
    suitefidelity::expectSuitePageTexts(suite, names, "Alpha one | Beta two");
}

} // namespace
} // namespace tarno::test
