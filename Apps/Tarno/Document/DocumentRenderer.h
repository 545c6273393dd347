#pragma once

// The renderer shared by the files that write a RichDocument into the
// editor's QTextDocument, one file for each kind of thing it writes:
// paragraphs and their block formats, runs and their character formats,
// tables, notes and comments. Private to those files: callers go through
// TarnoDocument::attributedString and DocumentPartRenderer.

#include "TarnoEngine/RichDocument.h"

#include <QColor>
#include <QString>
#include <QTextCursor>
#include <QTextFormat>

#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class QTextDocument;
class QTextTable;

namespace tarno {

struct DisplayedSpacing;

namespace documentrenderer {

// List levels deeper than this are drawn at this level (the DOCX maximum).
constexpr int maxListLevel = 8;
constexpr double defaultFontSize = 12;

// Defined with the entry points.
QString qString(const std::string& text);

// Paragraphs: defined in DocumentRendererParagraphs.cpp.
Qt::Alignment alignmentFor(ParagraphStyle::TextAlignment alignment);
// The paragraph's line spacing on its block: proportional, exact or a
// minimum, as its file states it.
void setLineHeight(QTextBlockFormat& format, const ParagraphStyle& style);
int headingLevelOf(const ParagraphStyle& style);
// The paragraph-level keys as a char format: every character of the
// paragraph starts from it, so the first character always answers for the
// paragraph, whatever kind of character it is.
QTextCharFormat paragraphKeys(const ParagraphStyle& style, std::optional<int> listLevel);
// The paragraph's direction, its indents set at its start and end.
void setDirection(QTextBlockFormat& format, const ParagraphStyle& style);
// The engine keys of a char format, copied onto a block format.
void copyEngineKeys(const QTextCharFormat& keys, QTextBlockFormat& block);
// The list properties of an item's block: the marker format, and the
// file's label where it has one.
void setListBlockValues(QTextBlockFormat& format, const ParagraphStyle& style);

// Runs: defined in DocumentRendererRuns.cpp.
QTextCharFormat systemFontFormat(const QTextCharFormat& keys, double size);

// Numbers list items in the order they come: per list (a list the model
// names by id, else the run of items in front) the count of each level and
// the kind each level last showed, which a label showing the levels above
// its own ("%1.%2.") counts them in.
class ListNumbering
{
public:
    // The marker of the item with the TAB after it, the item counted;
    // empty for an item shown without a label.
    QString marker(const ParagraphStyle& style, int level);

    // A block that is no list item: the run of unnamed items ends.
    void interrupt();

private:
    struct Counts
    {
        std::map<int, int> numbers; // by level
        std::map<int, ParagraphStyle::ListType> types;
    };
    std::map<int, Counts> m_named; // by list id
    Counts m_unnamed;
    bool m_lastWasList = false;
};

// Writes a model's blocks into a text, one call or a run of calls that go
// on from each other. The model must outlive it.
class Renderer
{
public:
    // `defaultSize` is the size of text that states none.
    explicit Renderer(const RichDocument& model, QTextDocument& document,
                      double defaultSize = defaultFontSize);

    void run();

    // The blocks go on in a text of their own, as if it followed the text
    // written so far: list numbers, note numbers and page breaks go on.
    void continueIn(QTextDocument& document);

    void writeBlocks(std::span<const DocumentBlock> blocks);

    // What only the end of the body knows, on the text written last.
    void finishBody();

private:
    struct Target
    {
        QTextCursor& cursor;
        bool& blockUsed;
    };

    struct ParagraphContext
    {
        bool inCell = false;
        std::optional<QColor> cellTextColor;
    };

    struct CellPlacement
    {
        const TableCell* cell;
        int row;
        int column;
        int rowSpan;
        int columnSpan;
        double width = 0; // what the cell's content has, in points
        // The cells below that the merge covers and that hold content of
        // their own: the merged cell shows it after its own.
        std::vector<const TableCell*> coveredWithContent;
    };

    // Body paragraphs and block formats (DocumentRendererParagraphs.cpp).
    void writeBodyParagraph(const Paragraph& paragraph);
    QTextBlockFormat bodyBlockFormat(const ParagraphStyle& style, std::optional<int> listLevel) const;
    static void setListIndents(QTextBlockFormat& format, const ParagraphStyle& style, int level);
    void setSpacing(QTextBlockFormat& format, const ParagraphStyle& style,
                    const DisplayedSpacing& spacing) const;
    // A paragraph of nothing but spaces and tabs keeps its style's face,
    // which its line is as tall as.
    void setBlankTextFont(QTextBlockFormat& format, const Paragraph& paragraph) const;
    // `endFormat` is the block's own char format (see markFormat).
    int beginBlock(Target target, const QTextBlockFormat& blockFormat,
                   const QTextCharFormat& endFormat) const;
    // The char format of the paragraph's mark: its file's, else the
    // default face and size with the paragraph's keys.
    QTextCharFormat markFormat(const ParagraphStyle& style, const QTextCharFormat& keys,
                               const ParagraphContext& context) const;

    // Runs and character formats (DocumentRendererRuns.cpp).
    void writeRuns(const Paragraph& paragraph, Target target, const QTextCharFormat& keys, QString marker,
                   const ParagraphContext& context);
    void writeWithSectionBreaks(const QString& text, const QTextCharFormat& format, QTextCursor& cursor);
    QTextCharFormat textFormat(const CharacterStyle& run, const ParagraphStyle& style,
                               const QTextCharFormat& keys, const std::optional<QColor>& paragraphBackground,
                               const ParagraphContext& context) const;

    // Notes and comments (DocumentRendererNotes.cpp).
    void writeFootnoteMarker(const FootnoteReference& reference, const QTextCharFormat& keys,
                             QTextCursor& cursor);
    void writeEndnoteMarker(const std::string& id, const QTextCharFormat& keys, QTextCursor& cursor);
    void anchorComments();
    void recordUnplacedFootnotes();

    // Tables (DocumentRendererTables.cpp).
    const std::optional<PageSetup>& sectionPage() const;
    double textWidth() const;
    double pageMarginLeft() const;
    double pageMarginRight() const;
    void markUnusedBlockAsSeparator(QTextCursor& cursor, bool inCell) const;
    void writeTable(const DocTable& table, Target target, double available);
    void writeCell(QTextTable& table, const CellPlacement& placement);

    const RichDocument& m_model;
    QTextDocument* m_document;
    // What the body's runs say of each comment, by model id: the span of
    // the characters it holds, or the place of one with no range.
    std::unordered_map<std::string, std::pair<int, int>> m_commentSpans;
    std::unordered_map<std::string, int> m_commentAnchors;
    QTextCursor m_cursor;
    bool m_blockUsed = false;
    ListNumbering m_lists; // of the body
    std::unordered_map<std::string, int> m_footnoteNumbers;
    // The numbers shown, by model id: a note with a mark of its own takes none.
    std::unordered_map<std::string, int> m_shownFootnoteNumbers;
    std::unordered_map<std::string, int> m_endnoteNumbers;
    std::vector<std::pair<int, int>> m_paragraphSpans; // per model paragraph block: [start, end)
    double m_defaultSize = defaultFontSize;
    // The text goes on from an earlier one.
    bool m_continued = false;
    // The body's section breaks written so far.
    std::size_t m_sectionBreaks = 0;
    // The field id of the table of contents the last body paragraph was a
    // line of; empty when it was none.
    std::string m_tableOfContents;
    // Where the text stands just after the last section break that starts
    // its section on a new page: a paragraph that begins there is at the
    // top of a page already.
    std::optional<int> m_newPageAt;
};

} // namespace documentrenderer

} // namespace tarno
