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

} // namespace tarno
