#pragma once

// The RTF writer's state: one pass over the text, with the font, colour
// and list tables it needs gathered on the way and written in front of it.

#include "Platform/RtfWriter.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRgb>
#include <QStringList>
#include <QTextBlock>
#include <QTextFrame>

#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class QTextTable;

namespace tarno::rtfwriter {

constexpr double twipsPerPoint = 20;
// RTF lists have nine levels.
constexpr int listLevels = 9;

inline int twips(double points)
{
    return int(std::lround(points * twipsPerPoint));
}

inline QByteArray number(long long value)
{
    return QByteArray::number(value);
}

// One level of a list as its first paragraph at that level shows it.
struct ListLevel
{
    RtfList list;
    int followCode = 0; // \levelfollow: 0 tab, 1 space, 2 nothing
    int leftTwips = 0;
    int firstTwips = 0;
    int font = -1; // the font table's entry for the bullet's face, -1 for none

    bool sameDefinition(const RtfList& other) const
    {
        return list.numbering == other.numbering && list.start == other.start &&
               (list.numbering != RtfList::Numbering::bullet ||
                (list.bullet == other.bullet && list.bulletFont == other.bulletFont)) &&
               list.label == other.label;
    }
};

// What a run's characters need beyond their format: their direction, the
// associated (complex-script) face and size that text of right-to-left and
// complex scripts is set in.
struct RunScript
{
    bool rightToLeft = false;
    bool complex = false;
    // The run's looks beyond its format, written with the rest of them.
    RtfRunEffects effects{};
};

// Where a block stands among the tables of its story or cell.
enum class BlockPlace
{
    amongParagraphs,
    opensTable,  // first of its story or cell, a table right after it
    closesStory, // the last of a story, a table right before it
};

// `first`: the block opens its story or cell; `afterTable`: a table ends
// right before it.
BlockPlace placeAmongTables(const QTextFrame::iterator& at, bool first, bool afterTable);

// A frame's placement words (\absw, \phpg, \posx, \pvmrg, \posyb...).
QByteArray frameWords(const RtfFrame& frame);

struct ListDefinition
{
    std::array<std::optional<ListLevel>, listLevels> levels;
    // Where the levels no item uses count from, those not 1.
    std::map<int, int> unusedStarts;
};

class DocumentWriter
{
public:
    DocumentWriter(const QTextDocument& document, const RtfWriteHooks& hooks, const RtfPages& pages);

    QByteArray write();

private:
    // The text (body or zone)
    void writeFrame(const QTextFrame* frame, bool inTable);
    // A table in a cell is written as nested: its paragraphs say how deep
    // they stand, its cells and rows end with \nestcell and \nestrow.
    void writeTable(const QTextTable* table);
    // \intbl, and how deep the table a paragraph is in stands where it is
    // in another's cell.
    QByteArray inTableWords() const;
    // The row's \trowd ... \cellx words: the one place a row is defined.
    QByteArray rowDefinition(const QTextTable& table, int row, const std::vector<double>& widths);
    void writeBlock(const QTextBlock& block, bool inTable, BlockPlace place = BlockPlace::amongParagraphs);
    // The paragraph starts a page with the U+000C it opens with (\pagebb).
    bool startsPage(const QTextBlock& block) const;
    // A table of contents: its field opens before its first line and
    // closes after its last.
    void openTableOfContents(const RtfParagraphExtras& extras);
    void closeTableOfContents();
    void writeRun(const QTextCharFormat& format, const QString& text);
    QByteArray paragraphLook(const QTextBlock& block, int skipped, bool rightToLeft);
    void endBlock(const QTextBlock& block, bool inTable);
    void writeParagraphProperties(const QTextBlockFormat& format, bool rightToLeft);
    void writeTabStops(const QTextBlockFormat& format, const std::vector<RtfTabStop>& stops);
    void writeParagraphExtras(const RtfParagraphExtras& extras, int listNumber);
    void writeBorder(const char* side, const RtfBorder& border, int spacingTwips);
    QByteArray cellEdge(const char* side, const QTextTableCellFormat& format, QTextFormat::Property width);
    QByteArray charProperties(const QTextCharFormat& format, RunScript script = {});
    void writeText(QStringView text);
    void writeZoneText(const QString& text);
    void writePicture(const QTextCharFormat& format);
    RtfRunExtras runExtras(const QTextCharFormat& format) const;

    // Lists
    int listNumberFor(QStringView marker, const QTextBlockFormat& format, const RtfList& list);
    QByteArray levelText(const QString& label, int level) const;
    void writeListTables(QByteArray& rtf);

    // The page, notes and comments
    void writePage(QByteArray& rtf) const;
    void writeSectionSettings(QByteArray& rtf, const RtfSectionPages& section) const;
    // The first section's zones, written in front of the body.
    QByteArray zones();
    // Writes the section's zones where the text stands; a later section
    // writes an empty one too, as it hides the one before.
    void writeZones(const RtfSectionPages& section, bool later);
    // Ends the section a body paragraph's break ends, and starts the next.
    void writeSectionBreak();
    void writeNote(const RtfNote& note);
    void writeStoryText(const QString& text);
    void commentsBefore(const std::vector<RtfCommentAt>& comments);
    void writePointComments(const std::vector<RtfCommentAt>& comments, RtfCommentAt::Place place);
    void closeCommentsNotOn(const QTextBlock& next);
    void closeCommentsNotCovering(const std::vector<RtfCommentAt>& comments);
    void closeComment(const QString& key);
    void writeAnnotation(const RtfComment& comment, std::optional<int> range);

    // Styles and directions (RtfWriterStyles.cpp). The paragraph's \s and
    // \outlinelevel, its style taken into the style sheet.
    QByteArray styleWords(const RtfParagraphExtras& extras);
    void writeStyleSheet(QByteArray& rtf) const;
    // Whether a left-to-right paragraph says so (\ltrpar).
    void chooseDirectionWords();

    // The document's \ansicpg, in which text is written byte by byte
    // where it can be.
    void chooseCodePage();
    int fontIndex(const QString& family);
    int colorIndex(const QColor& color);
    QByteArray escaped(QStringView text) const;

    const QTextDocument& m_document;
    const RtfWriteHooks& m_hooks;
    const RtfPages& m_pages;
    // The text being written: the body or a header or footer.
    const QTextDocument* m_text = nullptr;
    bool m_inZone = false;
    QStringList m_fonts;
    QList<QRgb> m_colors;
    int m_codePage = 1252;
    int m_characterSet = 0; // the code page's, which every font states
    // The characters of the code page beyond ASCII, with their bytes.
    QHash<char16_t, char> m_codePageBytes;
    QByteArray m_body;
    // Inside a table cell the last block ends with \cell, not \par.
    QTextBlock m_lastCellBlock;
    // How deep the table being written stands, the outermost one 1; and
    // whether the outermost table's row being written holds a table.
    int m_tableDepth = 0;
    bool m_rowHoldsTable = false;
    // How the paragraph just written in the row being written started
    // (\pard to its text): the next one that starts so goes on in it.
    QByteArray m_openCellParagraph;
    // The look the paragraph being written gave itself: runs that look so
    // are written without a group of their own.
    QByteArray m_paragraphLook;
    // The characters' look the last paragraph at this level set (\plain
    // and its own); unknown where a reader may have set it back.
    std::optional<QByteArray> m_openLook;
    std::vector<ListDefinition> m_lists;
    // The list the previous paragraph belonged to (an index into m_lists):
    // a run of list paragraphs is one list.
    std::optional<std::size_t> m_openList;
    // The lists of the text being written by the caller's ids.
    std::map<int, std::size_t> m_listsById;
    // The comments whose range is open, by key: their range's number and
    // the comment; and the comments on a point already written.
    std::map<QString, std::pair<int, RtfComment>> m_openComments;
    std::set<QString> m_pointComments;
    int m_commentRanges = 0;
    // The section breaks of the body written so far, and the zones the
    // section last started shows, by RtfZones::Zone.
    std::size_t m_sectionBreaks = 0;
    std::array<const QTextDocument*, RtfZones::count> m_shownZones{};
    // The lines written last are a table of contents, inside its field.
    bool m_tableOfContentsOpen = false;
    // The paragraph styles named, by \s less one.
    struct Style
    {
        QString name;
        std::optional<int> outlineLevel; // its first paragraph's
        // The list level of its last paragraph that is a list item. A
        // reader may take the last paragraph of the text at its style's
        // level, not its own.
        std::optional<int> listLevel;
    };
    std::vector<Style> m_styles;
    bool m_statesLeftToRight = false;
};

} // namespace tarno::rtfwriter
