#pragma once

// What the Markdown writer's files share. The writer walks the document's
// blocks (MarkdownWriter.cpp), makes each paragraph one classified line
// (MarkdownWriterParagraphs.cpp) whose runs are written with their emphasis,
// code, links, pictures and notes (MarkdownWriterInline.cpp), escaped so
// that they read back as the same text (MarkdownWriterEscaping.cpp). Only
// those files include this header.

#include <QString>
#include <QStringView>
#include <QTextCharFormat>

#include <optional>
#include <vector>

class QTextBlock;
class QTextTable;

namespace tarno {

class MarkdownPictureSink;

namespace markdownwriter {

// Runs and their faces.

// One stretch of a paragraph with one format: adjacent fragments of equal
// formats are merged, so "**ab**" is not written as "**a****b**".
struct Run
{
    QString text;
    QTextCharFormat format;
};

bool isMonoFont(const QTextCharFormat& format);
bool isBold(const QTextCharFormat& format);

// White space and escaping.

bool isHorizontalBlank(QChar c);
QStringView trimHorizontal(QStringView text);

enum class Escape
{
    text,
    tableCell,
    linkText
};

QString escapeMarkdown(QStringView text, Escape context, bool inTableCell = false);

// A run of backticks longer than any in the code, so the reader closes the
// span only at its end; a space on each side keeps a backtick at either end,
// or a space at both ends, from being taken. In a table cell a "|" of the
// code is escaped, or it would end the cell.
QString codeSpan(const QString& code, bool inTableCell);

// A link's destination and title as written between its parentheses: a
// destination with spaces or unbalanced parentheses goes in "<...>", and
// backslashes are escaped, so a reader takes it whole and as it is.
QString linkDestination(const QTextCharFormat& format, bool inTableCell);

// Image placeholders ("[Image]", "[Image: alt]") written back as the image
// they were read from. Adjacent placeholders of one source share a fragment,
// so the text may hold several; text that no longer reads as placeholders
// (the user typed into one) stays text.
QString imageMarkdown(const QString& text, const QString& source, bool inTableCell);

// Escapes a character at the start of a line's text that would make the
// line another block when read back: "#", ">", "-", "+", "|", ": " and an
// ordered-list marker such as "3. " or "3) ".
QString escapeLineStart(const QString& text, bool inTableCell);

// Inline Markdown.

struct Footnote
{
    int id;
    QString text;
};

struct InlineOptions
{
    bool suppressBold = false;
    Escape escape = Escape::text;
    qsizetype skip = 0; // UTF-16 units cut off the paragraph's start
    bool suppressItalic = false;
    bool suppressStrikethrough = false; // a checked task's own strike
};

// Writes a paragraph's runs as inline Markdown and notes the footnotes
// they refer to, each once, in the order met.
class InlineWriter
{
public:
    InlineWriter(std::vector<Footnote>& footnotes, MarkdownPictureSink* pictures)
        : m_footnotes(footnotes), m_pictures(pictures)
    {
    }

    QString write(const std::vector<Run>& allRuns, const InlineOptions& options);

private:
    static std::vector<Run> cut(const std::vector<Run>& runs, qsizetype skip);
    void noteFootnote(int id, const QString& text);
    QString picture(const QTextCharFormat& format, bool inTableCell);

    std::vector<Footnote>& m_footnotes;
    MarkdownPictureSink* m_pictures;
};

// Paragraphs.

enum class BlockType
{
    heading,
    bullet,
    numbered,
    taskList,
    blockquote,
    callout,
    codeBlock,
    tableCell,
    term,
    definition,
    horizontalRule,
    body,
    empty
};

struct ParaInfo
{
    BlockType type = BlockType::empty;
    QString text;
    int level = 0;
    std::optional<QString> language;
    const QTextTable* table = nullptr;
    int row = 0;
    int column = 0;
    int shownNumber = 0;   // the number in a numbered item's visible marker, 0 when none
    // A list item's text holds no indent: the item's content starts this
    // far into it, where the items nested in it are indented to.
    int contentOffset = 0;
    bool codeLike = false; // an empty paragraph that may stand inside a code fence
};

// The number a numbered item is written with: a list starts at its first
// item's number, and the reader counts on from there.
int writtenNumber(const ParaInfo& p);

// Gives each paragraph its kind and its one line of Markdown.
class Classifier
{
public:
    Classifier(std::vector<Footnote>& footnotes, MarkdownPictureSink* pictures)
        : m_inline(footnotes, pictures)
    {
    }

    // `table` is the table holding the block, if any, and `position` the
    // block's position in the document.
    ParaInfo classify(const QTextBlock& block, QTextTable* table, int position);

private:
    static bool isOnlyRuleAttachments(const std::vector<Run>& runs);
    static QString calloutWord(const QString& styleName);

    // The text after a visible marker, keeping the formatting of the rest.
    QString prefixed(const QString& text, const std::vector<Run>& runs, qsizetype prefix,
                     InlineOptions options);

    InlineWriter m_inline;
};

} // namespace markdownwriter

} // namespace tarno
