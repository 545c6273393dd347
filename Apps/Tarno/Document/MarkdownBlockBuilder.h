#pragma once

#include "Document/MarkdownInlineScanner.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

#include <optional>
#include <vector>

class QTextDocument;

namespace tarno {

// Appends the blocks of an imported Markdown file to a QTextDocument in the
// editor's own vocabulary: named paragraph styles, the engine keys, visible
// list markers typed into the text and QTextTables. Every paragraph becomes
// one block; the block's char format holds what the paragraph's line end
// carries.
class MarkdownBlockBuilder
{
public:
    explicit MarkdownBlockBuilder(QTextDocument& document);

    void styledParagraph(const QString& text, const QString& styleName);
    void term(const QString& text);
    void definition(const QString& text);
    void blockquote(const QString& text, int level);
    void callout(const QString& text, const QString& kind);
    void horizontalRule();
    void table(const QStringList& lines);
    void taskItem(const QString& text, bool checked, int level);
    void bulletItem(const QString& text, int level);
    void numberedItem(const QString& text, int number, int level);
    void body(const QString& text);
    // A fenced code block: highlighted when the language word names a known
    // language, else one plain code paragraph per line.
    void codeBlock(const QString& code, const std::optional<QString>& language);

    // The file extension a fence's language word stands for.
    static QString extensionForLanguageName(const QString& word);

private:
    struct Piece
    {
        QString text;
        QTextCharFormat format;
    };

    // How a block lays its attributes over the inline runs.
    struct BlockStyle
    {
        QFont font;
        std::optional<QColor> foreground; // none: the platform text colour
        QTextCharFormat keys;             // style name and engine keys for every character
        bool mergeTraits = false;         // body text keeps the runs' bold and italic
    };

    void paragraph(const QTextBlockFormat& blockFormat, const QTextCharFormat& lineEnd,
                   const std::vector<Piece>& pieces);
    std::vector<Piece> inlinePieces(const QString& text, const BlockStyle& style) const;
    QTextCharFormat runFormat(const InlineRun& run, const BlockStyle& style) const;
    static QTextCharFormat blockAttributes(const BlockStyle& style);
    void listItem(const QString& marker, const QString& text, const QString& listType, int level,
                  std::optional<bool> checked);

    QTextCursor m_cursor;
    bool m_atFreshBlock = true;
    QFont m_settingsFont;
};

} // namespace tarno
