#include "Document/Markdown/MarkdownImporter.h"
#include "Document/Markdown/MarkdownWriter.h"

#include "MarkdownTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tarno;
using namespace tarno::test;

// import(write(import(x))) must equal import(x): whatever the importer can
// produce, the writer writes so that it reads back the same.
TEST(MarkdownRoundTrip, ImportWriteImportIsStable)
{
    QFile fixture(QStringLiteral(TARNO_FIXTURES_DIR "/markdown/showcase.md"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QString showcase = QString::fromUtf8(fixture.readAll());

    const QString cases[] = {
        showcase,
        QStringLiteral("a \\ b \\\\ c \\* d \\` e"),
        QStringLiteral("2 * 3 * 4"),
        QStringLiteral("| a \\| b | c |\n|---|---|\n| 1 | `x` |\n| [l](u) | ~~s~~ |"),
        QStringLiteral("**b** *i* ***bi*** ~~s~~ `c` [link](http://x.test/a_b) _u_ __B__ ~~**sb**~~"),
        QStringLiteral("x **a *b* c** y *#*"),
        QStringLiteral("- a\n  - b\n    - c\n- d\n\n1. x\n  1. y\n2. z\n\n- [ ] t\n- [x] u *v*"),
        QStringLiteral("1. a\n\n1. b\n2. c\n\n7. d"),
        QStringLiteral("> a\n>> b\n> c\n\n> d\n\n> [!NOTE] n\n\n> [!WARNING] w\n> > more"),
        QStringLiteral("# Title\n## H1\n###### H4\n\nTerm\n: Def\n: Def2\n\n---\n\npara one\nline two"),
        QStringLiteral("```\nplain *x*\n\n```\n\n```js\nlet a = `t`; /* c\n */\n```"),
        QStringLiteral("\\# x\n\n\\- y\n\n1\\. z\n\n\\> q\n\n\\: d\n\n\\| t |"),
        QStringLiteral("snake_case_name and a\\_b"),
        // Code that holds backticks, in spans and at the start of code lines.
        QStringLiteral("``a`b`` ``` c``d ``` `` `e` `` and ` f ` `` ` ``\n\n- [x] `a~~b`"),
        QStringLiteral("````\n```\n````\n\n`````python\n  ```` x\n`````"),
        // Images keep their source, also next to each other and inside formatting.
        QStringLiteral("![Logo](x.png) ![](y.png)![](y.png)![z](y.png) ~~**![a\\]b](c d)**~~\n\n"
                       "- ![i](j)\n\n| ![c\\|d](e) | x |\n|---|---|"),
        // Spaces an item's text starts with; punctuation that would turn into markup.
        QStringLiteral("-  a\n- [ ]  b\n1.  c"),
        QStringLiteral("\\![a](b) ~~[c](d)~~ [e]()\n\n_ a_ b\n\n| : | \\-- |\n|---|---|"),
        // Empty blocks, and numbering that goes on across quotes and definitions.
        QStringLiteral("```\n```\n\n> [!NOTE]\n\n1. a\n: d\n2. b\n> q\n3. c\n> [!TIP] t\n4. d"),
        QStringLiteral("- d\n  1. e\n\n1. a\n2. b\n  1. x\n3. c\n```\ncode\n```\n4. d"),
        // Empty items, empty code between code, a definition under a body
        // line, text after a quote's bar, and empty blocks at the very end.
        QStringLiteral("- [ ] [](z)\n1. \t[](z)\n\n```\n```\n```js\nx\n```\n\nbody\n\n: def\n\n"
                       "> ` a` [ )](u)\n\n```\n```"),
        QStringLiteral("text\n\n> [!NOTE]"),
        QStringLiteral("```python\nx\n```\n```\n```\n```python\ny\n```\n```js\nz\n```\n```\n```"),
        // Code spans keep the emphasis around them.
        QStringLiteral("~~`s`~~ **`b`** *`i`*\n\n# **`h`**\n\n- **`l`**"),
    };
    for (const QString& markdown : cases) {
        SCOPED_TRACE(markdown.toStdString());
        const auto first = MarkdownImporter::parse(markdown);
        const QString written = MarkdownWriter::write(*first);
        SCOPED_TRACE(written.toStdString());
        const auto second = MarkdownImporter::parse(written);
        EXPECT_EQ(dumpDocument(*second), dumpDocument(*first));
        // And writing is stable from then on.
        EXPECT_EQ(MarkdownWriter::write(*second), written);
    }
}
