#pragma once

#include "Document/Markdown/MarkdownInlineScanner.h"
#include "TarnoEngine/RichDocument.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

#include <QHash>

#include <map>
#include <optional>
#include <unordered_map>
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
    // Goes on in another document, after its last block, keeping the
    // formats made so far and the footnotes' numbering.
    void setDocument(QTextDocument& document);

    void styledParagraph(const QString& text, const QString& styleName);
    void term(const QString& text);
    void definition(const QString& text);
    void blockquote(const QString& text, int level);
    void callout(const QString& text, const QString& kind);
    void horizontalRule();
    void table(const QStringList& lines);
    void taskItem(const QString& text, bool checked, int level);
    void bulletItem(const QString& text, int level);
    // A numbered item; lettered and roman types show their own label.
    void numberedItem(const QString& text, int number, int level,
                      ParagraphStyle::ListType type = ParagraphStyle::ListType::numbered);
    void body(const QString& text);
    // A fenced code block: highlighted when the language word names a known
    // language, else one plain code paragraph per line.
    void codeBlock(const QString& code, const std::optional<QString>& language);

    // The footnote texts by label, for the references ("[^label]") that
    // follow; a reference to a label without one stays literal text.
    void setFootnotes(QHash<QString, QString> texts) { m_footnoteTexts = std::move(texts); }
    // The folder relative picture paths are read from; none shows every
    // picture as its placeholder.
    void setPictureFolder(QString folder) { m_pictureFolder = std::move(folder); }

    // The file extension a fence's language word stands for.
    static QString extensionForLanguageName(const QString& word);

private:
    // How a block lays its attributes over the inline runs.
    struct BlockStyle
    {
        QFont font;
        std::optional<QColor> foreground; // none: the platform text colour
        QTextCharFormat keys;             // style name and engine keys for every character
        bool mergeTraits = false;         // body text keeps the runs' bold and italic
        bool checkedTask = false;         // a done task's text is struck through and greyed
    };

    // What decides the format of one inline run within a block kind.
    struct RunKey
    {
        int traits = 0;
        QString target;
        QString title;
        bool operator==(const RunKey& other) const = default;
        friend size_t qHash(const RunKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.traits, key.target, key.title);
        }
    };

    // The formats of one kind of block, built on first use and shared by
    // every later block of that kind. Handing the document the same format
    // object again spares it rebuilding, hashing and comparing a new one for
    // every run, which dominated large imports.
    struct BlockKind
    {
        BlockStyle style;
        QTextBlockFormat blockFormat;
        QTextCharFormat lineEnd; // the block attributes alone
        QHash<RunKey, QTextCharFormat> runFormats;
    };

    template <typename Make> BlockKind& blockKind(const QString& key, Make make);
    BlockKind makeKind(BlockStyle style, const QTextBlockFormat& blockFormat) const;
    const QTextCharFormat& runFormat(BlockKind& kind, const InlineRun& run) const;

    void beginParagraph(const QTextBlockFormat& blockFormat, const QTextCharFormat& lineEnd);
    void beginParagraph(const BlockKind& kind) { beginParagraph(kind.blockFormat, kind.lineEnd); }
    // Queues text; neighbouring pieces of one format go in as one insertion.
    void appendText(QStringView text, const QTextCharFormat& format);
    void appendInline(const QString& text, BlockKind& kind);
    void flushText();
    void endParagraph() { flushText(); }

    static QTextCharFormat blockAttributes(const BlockStyle& style);
    void listItem(const QString& marker, const QString& text, const QString& listType, int level,
                  std::optional<bool> checked,
                  ParagraphStyle::ListType type = ParagraphStyle::ListType::bullet);

    QTextCursor m_cursor;
    bool m_atFreshBlock = true;
    QFont m_settingsFont;
    std::unordered_map<QString, BlockKind> m_kinds;
    QString m_pendingText;
    QTextCharFormat m_pendingFormat;
    QHash<QString, QString> m_footnoteTexts;
    QString m_pictureFolder;
    std::map<QString, int> m_footnoteNumbers; // numbered by first reference
};

} // namespace tarno
