// Quotes, dashes and spelling corrections made while the user types in the
// page text of a real window, and what Undo and the preferences do to them.

#include "Editor/TypingSubstitutions.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/SpellChecker.h"
#include "Editor/ZoneItem.h"
#include "WindowTestSupport.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using test::WindowHost;

struct TypingWindow
{
    WindowHost host;
    TarnoEditorView* view = nullptr;
    PageTextItem* page = nullptr;

    explicit TypingWindow(const std::map<QString, QVariant>& preferences = {}) : host(preferences)
    {
        view = &host.show();
        view->activateWindow();
        page = view->pageView()->textItem();
        page->setFocus();
    }

    void type(const QString& keys) const
    {
        QTest::keyClicks(view->pageView(), keys);
        WindowHost::turns();
    }
    void undo() const
    {
        QTest::keyClick(view->pageView(), Qt::Key_Z, Qt::ControlModifier);
        WindowHost::turns();
    }
    void clear() const
    {
        QTest::keyClick(view->pageView(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view->pageView(), Qt::Key_Delete);
        WindowHost::turns();
    }
    QString text() const { return page->document()->toPlainText(); }
};

bool hasDictionary()
{
    return SpellChecker::shared().hasDictionary();
}

TEST(TypingSubstitutions, QuotesADashAndACorrectionAsTheWordsAreTyped)
{
    if (!hasDictionary())
        GTEST_SKIP() << "no Hunspell dictionary";
    TypingWindow window;
    window.type(QStringLiteral("\"quoted\" -- teh "));
    EXPECT_EQ(window.text(), QStringLiteral("\u201Cquoted\u201D \u2013 the "));
    // The caret stays after what was typed.
    window.type(QStringLiteral("end"));
    EXPECT_EQ(window.text(), QStringLiteral("\u201Cquoted\u201D \u2013 the end"));
}

TEST(TypingSubstitutions, EachIsTakenBackByOneUndoLeavingWhatWasTyped)
{
    if (!hasDictionary())
        GTEST_SKIP() << "no Hunspell dictionary";
    struct Case
    {
        const char16_t* typed;
        const char16_t* substituted;
        const char16_t* undone = nullptr; // when not what was typed
    };
    const Case cases[] = {
        {u"\"", u"\u201C"},         {u"say \"hi\"", u"say \u201Chi\u201D", u"say \u201Chi\""},
        {u"(\"", u"(\u201C"},       {u"it'", u"it\u2019"},
        {u"'", u"\u2018"},          {u"one -- ", u"one \u2013 "},
        {u"one--t", u"one\u2014t"}, {u"teh ", u"the "},
        {u"Teh,", u"The,"},         {u"taht.", u"that."},
    };
    // Each case ends with the key that makes its substitution.
    TypingWindow window;
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        SCOPED_TRACE(typed.toStdString());
        window.clear();
        window.type(typed);
        EXPECT_EQ(window.text(), QString::fromUtf16(c.substituted));
        window.undo();
        EXPECT_EQ(window.text(), c.undone ? QString::fromUtf16(c.undone) : typed);
    }
}

TEST(TypingSubstitutions, WordsAndMarksThatStayAsTyped)
{
    if (!hasDictionary())
        GTEST_SKIP() << "no Hunspell dictionary";
    TypingWindow window;
    // Right words, guesses too unsure (several words hold these letters),
    // three hyphens, an abbreviation, a word glued to digits, and a word
    // with a capital inside (a name or a code, one swap from "nib").
    for (const QString& typed :
         {QStringLiteral("the word "), QStringLiteral("wierd "), QStringLiteral("a---b"),
          QStringLiteral("TEH "), QStringLiteral("4teh "), QStringLiteral("inB ")}) {
        SCOPED_TRACE(typed.toStdString());
        window.clear();
        window.type(typed);
        EXPECT_EQ(window.text(), typed);
    }
}

// A word made of another word's letters in another order is a word of its
// own, and a word spelled right in any English is what the user meant,
// whatever the desktop's language: only a slip is corrected.
TEST(TypingSubstitutions, WordsSpelledRightInAnyEnglishStayAndSlipsAreCorrected)
{
    if (!hasDictionary())
        GTEST_SKIP() << "no Hunspell dictionary";
    const struct
    {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"Centred ", "Centred "}, {"colour ", "colour "}, {"organised ", "organised "},
        {"centre ", "centre "},   {"fibre.", "fibre."},   {"teh ", "the "},
    };
    TypingWindow window;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        window.clear();
        window.type(QString::fromUtf8(c.typed));
        EXPECT_EQ(window.text(), QString::fromUtf8(c.shown));
    }
}

TEST(TypingSubstitutions, PreferencesOffChangeNothing)
{
    TypingWindow window(
        {{QStringLiteral("smartQuotesEnabled"), false}, {QStringLiteral("autocorrectEnabled"), false}});
    const QString typed = QStringLiteral("\"quoted\" -- teh it's ");
    window.type(typed);
    EXPECT_EQ(window.text(), typed);
}

TEST(TypingSubstitutions, OnlyQuotesAndDashesWithAutocorrectOff)
{
    TypingWindow window({{QStringLiteral("autocorrectEnabled"), false}});
    window.type(QStringLiteral("\"teh\" -- "));
    EXPECT_EQ(window.text(), QStringLiteral("\u201Cteh\u201D \u2013 "));
}

TEST(TypingSubstitutions, HeaderAndFooterZonesKeepWhatIsTyped)
{
    TypingWindow window;
    window.host.state().setShowHeader(true);
    WindowHost::turns();
    PagedDocumentView& pages = *window.view->pageView();
    ASSERT_TRUE(pages.activateHeaderEditing(0));
    ZoneItem* zone = pages.activeZoneItem();
    ASSERT_TRUE(zone);
    const QString typed = QStringLiteral("\"Draft\" -- teh ");
    window.type(typed);
    EXPECT_EQ(zone->document()->toPlainText(), typed);
}

} // namespace
} // namespace tarno
