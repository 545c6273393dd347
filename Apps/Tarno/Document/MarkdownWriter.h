#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace tarno {

// Writes the editor's text as Markdown: every paragraph is classified by the
// vocabulary it carries (list type, quote level, callout and heading style
// names, code language, table cell, rule) and written as one line, with
// blank lines between blocks, fences around code and pipe tables for
// tables. Footnote texts follow the text as "[^N]: text" lines. Never fails.
class MarkdownWriter
{
public:
    MarkdownWriter() = delete;

    // UTF-8 without a byte-order mark, lines ended by "\n".
    static QByteArray writeToData(const QTextDocument& document);
    static QString write(const QTextDocument& document);
};

} // namespace tarno
