/*
 * Checks how a line of source is split into coloured runs and how a language is chosen for a file.
 * The highlight helpers run SyntaxHighlighter::highlightLine with the default theme and an empty
 * base format, and describe turns the runs into one string such as "keyword:int|plain: x", which
 * the table-driven tests compare. State passes between lines only through the inComment flag,
 * which the caller owns and hands to each call in line order. Other tests pin the language lookup
 * and the sizes of the word tables, and read the run formats directly where theme, font or base
 * matter.
 */
#include "Document/Code/SyntaxHighlighter.h"

#include <QMimeDatabase>

#include <gtest/gtest.h>

#include <string>

using namespace tarno;

namespace {

// "kind:text" per run, joined by "|"; adjacent runs of one kind are merged by
// the highlighter already.
std::string describe(const HighlightedLine& runs)
{
    // The kind is worked out backwards from the colour, so it is only as clear as the default
    // theme's colours are distinct. Runs made with another theme would be described wrongly, which
    // is why the theme test below compares colours itself.
    const SyntaxTheme& theme = SyntaxTheme::defaultTheme();
    std::string out;
    for (const HighlightedRun& run : runs) {
        const QTextCharFormat& f = run.format;
        std::string kind = "plain";
        // The helpers pass a base with no foreground, so a run without that property is one the
        // highlighter left uncoloured. A colour that matches nothing in the theme is also
        // described as plain.
        if (f.hasProperty(QTextFormat::ForegroundBrush)) {
            const QColor colour = f.foreground().color();
            // Keywords and builtins share one colour and differ only in weight: bold is a keyword,
            // lighter is a builtin.
            if (colour == theme.keywordColor)
                kind = f.fontWeight() >= QFont::Bold ? "keyword" : "builtin";
            else if (colour == theme.typeColor)
                kind = "type";
            else if (colour == theme.stringColor)
                kind = "string";
            else if (colour == theme.commentColor)
                kind = "comment";
            else if (colour == theme.numberColor)
                kind = "number";
            else if (colour == theme.preprocessorColor)
                kind = "preproc";
        }
        if (!out.empty())
            out += "|";
        out += kind + ":" + run.text.toStdString();
    }
    return out;
}

// The flag goes both ways: it says whether the line starts inside a block comment, and on return
// whether the next line does.
std::string highlight(const LanguageSyntax& language, const QString& line, bool& inComment)
{
    return describe(SyntaxHighlighter::highlightLine(line, language, SyntaxTheme::defaultTheme(),
                                                     QTextCharFormat(), inComment));
}

// For a line that stands alone: it starts outside any comment, and the flag it ends with is
// dropped.
std::string highlight(const LanguageSyntax& language, const QString& line)
{
    bool inComment = false;
    return highlight(language, line, inComment);
}

} // namespace

TEST(SyntaxLanguageLookup, FindsLanguagesByLowerCasedExtension)
{
    struct Case
    {
        const char* extension;
        const LanguageSyntax* expected;
    };
    // The upper-case and mixed-case rows show that the case of the extension does not matter. An
    // unknown extension and an empty one both give null, not a default language.
    const Case cases[] = {
        {"PY", &LanguageSyntax::python()},
        {"h", &LanguageSyntax::c()},
        {"hpp", &LanguageSyntax::cpp()},
        {"plist", &LanguageSyntax::xml()},
        {"storyboard", &LanguageSyntax::xml()},
        {"Kts", &LanguageSyntax::kotlin()},
        {"r", &LanguageSyntax::r()},
        {"jsx", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        // Pointers are compared, so each language accessor must return the same object on every
        // call. An equal copy would fail here.
        EXPECT_EQ(SyntaxHighlighter::language(std::nullopt, QString::fromLatin1(c.extension)), c.expected);
    }
    // With neither a content type nor an extension there is nothing to go by, and the result is
    // null.
    EXPECT_EQ(SyntaxHighlighter::language(std::nullopt, std::nullopt), nullptr);
}

TEST(SyntaxLanguageLookup, FallsBackToTheContentTypesPreferredSuffix)
{
    const QMimeType python = QMimeDatabase().mimeTypeForName(QStringLiteral("text/x-python"));
    // The lookup depends on the MIME database Qt finds, so a type missing there stops the test
    // before it can look like a highlighter failure.
    ASSERT_TRUE(python.isValid());
    EXPECT_EQ(SyntaxHighlighter::language(python, std::nullopt), &LanguageSyntax::python());
    // A given extension wins over the content type.
    EXPECT_EQ(SyntaxHighlighter::language(python, QStringLiteral("go")), &LanguageSyntax::go());
}

TEST(LanguageSyntaxTables, HaveTheDocumentedSizesAndBuiltins)
{
    struct Case
    {
        const LanguageSyntax& language;
        const char* name;
        int keywords, types, builtins;
    };
    // The counts pin the tables: adding or removing a word in a language means changing its row
    // here too.
    const Case cases[] = {
        {LanguageSyntax::swift(), "Swift", 88, 35, 3},
        {LanguageSyntax::python(), "Python", 34, 18, 32},
        {LanguageSyntax::javascript(), "JavaScript", 41, 21, 13},
        {LanguageSyntax::typescript(), "TypeScript", 55, 40, 13},
        {LanguageSyntax::java(), "Java", 48, 31, 5},
        {LanguageSyntax::c(), "C", 37, 16, 8},
        {LanguageSyntax::cpp(), "C++", 98, 38, 6},
        {LanguageSyntax::csharp(), "C#", 84, 19, 6},
        {LanguageSyntax::go(), "Go", 25, 22, 16},
        {LanguageSyntax::rust(), "Rust", 40, 35, 19},
        {LanguageSyntax::ruby(), "Ruby", 47, 19, 13},
        {LanguageSyntax::php(), "PHP", 63, 15, 9},
        {LanguageSyntax::html(), "HTML", 53, 22, 0},
        {LanguageSyntax::css(), "CSS", 11, 27, 17},
        {LanguageSyntax::json(), "JSON", 0, 0, 3},
        {LanguageSyntax::xml(), "XML", 0, 0, 0},
        {LanguageSyntax::shell(), "Shell", 33, 0, 33},
        {LanguageSyntax::sql(), "SQL", 126, 36, 7},
        {LanguageSyntax::yaml(), "YAML", 0, 0, 21},
        {LanguageSyntax::markdown(), "Markdown", 0, 0, 0},
        {LanguageSyntax::r(), "R", 18, 17, 13},
        {LanguageSyntax::kotlin(), "Kotlin", 64, 26, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.language.name, QString::fromLatin1(c.name));
        EXPECT_EQ(c.language.keywords.size(), c.keywords);
        EXPECT_EQ(c.language.typeKeywords.size(), c.types);
        EXPECT_EQ(c.language.builtinConstants.size(), c.builtins);
    }
    // TypeScript must know every JavaScript keyword, so a word added to the JavaScript list has to
    // go into the TypeScript list as well.
    for (const QString& word : LanguageSyntax::javascript().keywords)
        EXPECT_TRUE(LanguageSyntax::typescript().keywords.contains(word)) << word.toStdString();
    // SQL words are listed in all upper and all lower case only. "Select" is in neither form, so
    // the line test below expects it to stay plain.
    EXPECT_TRUE(LanguageSyntax::sql().keywords.contains(QStringLiteral("SELECT")));
    EXPECT_TRUE(LanguageSyntax::sql().keywords.contains(QStringLiteral("select")));
    EXPECT_FALSE(LanguageSyntax::sql().keywords.contains(QStringLiteral("Select")));
    EXPECT_TRUE(LanguageSyntax::cpp().typeKeywords.contains(QStringLiteral("bool")));
    EXPECT_EQ(LanguageSyntax::json().numberPattern, QStringLiteral("[0-9][0-9_.eE+-]*"));
}

TEST(SyntaxHighlightLine, ColoursTokensLeftToRight)
{
    struct Case
    {
        const LanguageSyntax& language;
        const char* line;
        const char* expected;
    };
    // Each expected string holds the whole line in order. "#" starts a preprocessor run only as
    // the first thing after blanks, so "a # b" stays plain. A string left open runs to the end of
    // its line. In "12ab x2 _9" only 12 is a number, since a digit inside a word does not start
    // one.
    const Case cases[] = {
        // A comment opener inside a string is part of the string.
        {LanguageSyntax::cpp(), R"(s = "a // b"; // c)",
         R"(plain:s = |string:"a // b"|plain:; |comment:// c)"},
        {LanguageSyntax::c(), "a /* b */ c", "plain:a |comment:/* b */|plain: c"},
        {LanguageSyntax::javascript(), R"("a\"b" c)", R"(string:"a\"b"|plain: c)"},
        {LanguageSyntax::javascript(), R"(x = "ab\)", R"(plain:x = |string:"ab\)"},
        {LanguageSyntax::python(), R"("""doc""" x)", R"(string:"""doc"""|plain: x)"},
        {LanguageSyntax::python(), R"(x = """open)", R"(plain:x = |string:"""open)"},
        {LanguageSyntax::c(), "  #include <x.h>", "plain:  |preproc:#include <x.h>"},
        {LanguageSyntax::c(), "a # b", "plain:a # b"},
        {LanguageSyntax::cpp(), "0x1F; 0XFF; 1_000; 3.14; 2.5f;",
         "number:0x1F|plain:; |number:0XFF|plain:; |number:1_000|plain:; |number:3.14|plain:; "
         "|number:2.5f|plain:;"},
        {LanguageSyntax::cpp(), "y = 2.5f", "plain:y = |number:2.5|plain:f"},
        {LanguageSyntax::cpp(), "12ab x2 _9", "number:12|plain:ab x2 _9"},
        {LanguageSyntax::cpp(), "int x = nullptr", "keyword:int|plain: x = |keyword:nullptr"},
        {LanguageSyntax::python(), "print(None, str)",
         "builtin:print|plain:(|builtin:None|plain:, |type:str|plain:)"},
        {LanguageSyntax::sql(), "SELECT Select", "keyword:SELECT|plain: Select"},
        {LanguageSyntax::xml(), "<?xml version=\"1\"?>", "preproc:<?xml version=\"1\"?>"},
        {LanguageSyntax::ruby(), "=begin x =end y", "comment:=begin x =end|plain: y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(highlight(c.language, QString::fromUtf8(c.line)), c.expected);
    }
}

TEST(SyntaxHighlightLine, CarriesAnOpenBlockCommentAcrossLines)
{
    const LanguageSyntax& c = LanguageSyntax::c();
    bool open = false;
    EXPECT_EQ(highlight(c, "x /* open", open), "plain:x |comment:/* open");
    EXPECT_TRUE(open);
    EXPECT_EQ(highlight(c, "still inside", open), "comment:still inside");
    EXPECT_TRUE(open);
    // An empty line has no runs, so its description is empty as well.
    EXPECT_EQ(highlight(c, "", open), "");
    EXPECT_TRUE(open) << "an empty line leaves the flag as it was";
    EXPECT_EQ(highlight(c, "end */ y", open), "comment:end */|plain: y");
    EXPECT_FALSE(open);

    // "/*/" does not close itself.
    open = false;
    EXPECT_EQ(highlight(c, "/*/ x", open), "comment:/*/ x");
    EXPECT_TRUE(open);

    // Python has no block comments: nothing ever opens one.
    open = false;
    highlight(LanguageSyntax::python(), "/* x", open);
    EXPECT_FALSE(open);
}

TEST(SyntaxHighlightLine, KeepsEveryCharacterOnceAndStylesKeywords)
{
    // The string holds an accent as a separate combining mark and an emoji that takes two UTF-16
    // units. Splitting, dropping or repeating either would show in the joined text.
    const QString line = QStringLiteral("var s = \"e\u0301\U0001F600\"; if");
    bool open = false;
    QTextCharFormat base;
    base.setFontFamilies({QStringLiteral("Courier")});
    base.setFontPointSize(13);
    const HighlightedLine runs = SyntaxHighlighter::highlightLine(line, LanguageSyntax::javascript(),
                                                                  SyntaxTheme::defaultTheme(), base, open);
    // The runs joined in order must give back the line exactly, blanks included.
    QString joined;
    for (const HighlightedRun& run : runs)
        joined += run.text;
    EXPECT_EQ(joined, line);
    EXPECT_EQ(describe(runs), "keyword:var|plain: s = |string:\"e\u0301\U0001F600\"|plain:; |keyword:if");

    // A keyword takes its size from the base, 13 here, but has a weight and a font family of its
    // own. The plain run after it keeps the base's Courier.
    const QTextCharFormat keyword = runs.front().format;
    EXPECT_EQ(keyword.fontWeight(), QFont::Bold);
    EXPECT_EQ(keyword.fontPointSize(), 13);
    EXPECT_EQ(keyword.fontFamilies().toStringList(), QStringList{QStringLiteral("monospace")});
    const QTextCharFormat plain = runs[1].format;
    EXPECT_EQ(plain.fontFamilies().toStringList(), QStringList{QStringLiteral("Courier")});
}

TEST(SyntaxHighlightLine, EachCallColoursWithItsOwnThemeAndBase)
{
    // Consecutive lines share their token formats; a line with another theme
    // or base must not get the formats of the line before it.
    SyntaxTheme other = SyntaxTheme::defaultTheme();
    other.keywordColor = QColor(0x12, 0x34, 0x56);
    other.stringColor = QColor(0x65, 0x43, 0x21);
    QTextCharFormat base;
    base.setFontPointSize(13);
    QTextCharFormat bigger = base;
    bigger.setFontPointSize(20);
    struct Case
    {
        const SyntaxTheme* theme;
        const QTextCharFormat* base;
    };
    // The order matters. Each row differs from the one before it: first the theme, then the base,
    // then both go back to the first pair. Formats kept from the previous line would show up as a
    // wrong colour or size.
    const Case cases[] = {{&SyntaxTheme::defaultTheme(), &base},
                          {&other, &base},
                          {&other, &bigger},
                          {&SyntaxTheme::defaultTheme(), &base}};
    for (const Case& c : cases) {
        bool open = false;
        const HighlightedLine runs = SyntaxHighlighter::highlightLine(
            QStringLiteral("if \"s\" x"), LanguageSyntax::javascript(), *c.theme, *c.base, open);
        // The four runs are "if", a blank, the quoted string and " x". The indexes below rely on
        // this split.
        ASSERT_EQ(runs.size(), 4u);
        EXPECT_EQ(runs[0].format.foreground().color(), c.theme->keywordColor);
        EXPECT_EQ(runs[2].format.foreground().color(), c.theme->stringColor);
        EXPECT_EQ(runs[2].format.fontPointSize(), c.base->fontPointSize());
        // Plain text must carry the base format whole and unchanged, not just its size.
        EXPECT_EQ(runs[3].format, *c.base);
    }
}
