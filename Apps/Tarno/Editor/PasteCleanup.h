#pragma once

// Pasted text made to fit a white page: content copied from web pages,
// dark-themed editors and other programs brings background colours, light
// text, fonts this system cannot have, pictures wider than the page, bare
// tables and code in monospaced paragraphs. Each step works on a range of
// character positions (`position`, `length`) of one document and does
// nothing when the range reaches past the end of its text.

#include <QString>
#include <QStringList>
#include <QtGlobal>

class QTextDocument;

namespace tarno {

class PasteCleanup
{
public:
    PasteCleanup() = delete;

    // Family names that stand for a platform's own interface font, which no
    // document can name: those starting with "." and the CSS system-font
    // keywords.
    static bool isHiddenSystemFont(const QString& family);

    // Removes background colours and text colours light enough to vanish on
    // white (luminance over 0.6); hidden system fonts become the default sans family at the
    // run's size, or "Courier" 13 for a fixed-pitch one, keeping bold and
    // italic; pictures wider than `maxWidth` points (500 when not positive)
    // are shown scaled to it, proportions kept.
    static void lightCleanPastedRange(QTextDocument& text, int position, int length, qreal maxWidth);

    // Tables that start in the range take the full text width with even
    // columns, light collapsed borders, padding and a shaded first row.
    static void fixPastedTableWidths(QTextDocument& text, int position, int length);

    // The language of a piece of code as a file extension ("swift", "py",
    // "js", "cpp", "java", "html", "sql", "sh", "rs"), or "" when no rule
    // recognises it.
    static QString guessLanguage(const QString& code);

    // Runs of paragraphs that start in a monospaced font become one code
    // block each: Courier 13 in the code theme's colour, indented, with
    // tight spacing, and syntax-coloured when the language can be guessed.
    static void styleCodeBlocks(QTextDocument& text, int position, int length);
};

} // namespace tarno
