/*
 * Builds a repeatable Markdown text by appending one fixed section until a requested length is
 * reached. The same length gives the same text, so runs can be compared.
 */
#pragma once

// Markdown of every block kind, as the import and launch benchmarks read it.

#include <QString>

namespace {

// A mix of every block kind, repeated until the text reaches `bytes`.
QString generatedMarkdown(qsizetype bytes)
{
    // The blank line at the end keeps the closing rule apart from the heading that opens the next
    // copy.
    const QString section =
        QStringLiteral("## Section heading\n\n"
                       "A paragraph with **bold**, *italic*, ***both***, ~~struck~~ and `code` text, a "
                       "[link](https://example.test/page) and an escaped \\* star.\n"
                       "It continues on a second line that joins the first one.\n\n"
                       "- first bullet with *emphasis*\n"
                       "  - nested bullet\n"
                       "- [x] finished task\n"
                       "1. numbered\n"
                       "2. numbered again\n\n"
                       "> A quotation that runs for a while, long enough to wrap.\n"
                       ">> and a nested one\n\n"
                       "> [!NOTE] A callout note.\n\n"
                       "Term\n"
                       ": Its definition.\n\n"
                       "| Name | Qty | Price |\n"
                       "|------|:---:|------:|\n"
                       "| Apple | 3 | 1.20 |\n"
                       "| Pear | 10 | 0.80 |\n\n"
                       "```python\n"
                       "def total(items):\n"
                       "    \"\"\"Sum the prices.\"\"\"  # a comment\n"
                       "    return sum(i.price for i in items) * 1.5\n"
                       "```\n\n"
                       "---\n\n");
    QString text;
    // The loop stops less than one section past the target, so this reservation covers the final
    // length without regrowth.
    text.reserve(bytes + section.size());
    // Sections are added whole: if one were 1,000 characters, a target of 2,500 would give 3,000.
    // A target of zero gives an empty text. size() counts UTF-16 units, which equal UTF-8 bytes
    // here because the section is plain ASCII.
    while (text.size() < bytes)
        text += section;
    return text;
}

} // namespace
