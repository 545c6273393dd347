#pragma once

#include <QByteArray>
#include <QString>

class QTextCharFormat;
class QTextDocument;

namespace tarno {

class MarkdownPictureSink;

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
    // With a sink, pictures are handed to it and written as references to
    // the files it names; without one they are "![image]()".
    static QString write(const QTextDocument& document, MarkdownPictureSink* pictures);

    // True for a run written as code: one in a monospaced face. Its look is
    // the code's, given back by the reader.
    static bool isCodeRun(const QTextCharFormat& format);
};

} // namespace tarno
