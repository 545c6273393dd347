#pragma once

#include <QString>

#include <memory>

class QTextDocument;

namespace tarno {

// Reads Markdown into the editor's text: headings, fenced code (highlighted
// when its language is known), nested quotes, callouts ("> [!NOTE]"),
// bullet, numbered and task lists, definition lists, pipe tables, rules,
// emphasis, strikethrough, code spans, links and image placeholders. The
// result speaks the editor's vocabulary (paragraph style names, engine keys,
// visible list markers, QTextTables), which MarkdownWriter reads back.
// Never fails: every line becomes part of some block.
class MarkdownImporter
{
public:
    MarkdownImporter() = delete;

    // Pictures with a relative path inside `pictureFolder` (the file's own
    // folder) open as pictures; without a folder all stay placeholders.
    static std::unique_ptr<QTextDocument> parse(const QString& markdown, const QString& pictureFolder = {});
    // Appends the blocks to `document`; the caller owns it.
    static void parse(const QString& markdown, QTextDocument& document, const QString& pictureFolder = {});
};

// Reads a long file in parts, each a document of its own, so that the start
// can show before the rest is read. Appended in order (appendLoadedPart),
// the parts make the text a whole parse makes: a part ends only between two
// paragraphs that nothing joins, never inside a fence, quote, list or table,
// and the footnotes are read from the whole file before the first part, so
// a note defined at the end is known to its reference at the start.
class MarkdownPartReader
{
public:
    explicit MarkdownPartReader(const QString& markdown, const QString& pictureFolder = {});
    ~MarkdownPartReader();
    MarkdownPartReader(const MarkdownPartReader&) = delete;
    MarkdownPartReader& operator=(const MarkdownPartReader&) = delete;

    bool atEnd() const;
    // The next part: at least `characters` more of the file where it can be
    // cut there, else up to the next place it can, or the rest. Null at the
    // end. The first part is never null, even for an empty file.
    std::unique_ptr<QTextDocument> nextPart(qsizetype characters);

private:
    struct Reader;
    std::unique_ptr<Reader> m_reader;
};

} // namespace tarno
