#pragma once

#include "Platform/RtfPageSetup.h"
#include "Platform/RtfReadBlocks.h"
#include "Platform/RtfSection.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QTextOption>

#include <array>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tarno::rtfreader {

// Groups deeper than this are read as if flat: a file never decides how
// much state we keep.
constexpr int maxGroupDepth = 2048;
// Control-word names and parameters longer than the format allows are cut.
constexpr int maxWordLength = 32;
constexpr int maxParameterDigits = 10;
// RTF lists have nine levels.
constexpr int maxListLevel = 8;
// Outline levels 0 to 8 make a paragraph a heading; 9 is body text.
constexpr int maxOutlineLevel = 8;
constexpr int defaultHalfPoints = 24;
// Tables nested deeper than this in others' cells are read at this depth.
constexpr int maxTableDepth = 8;
// A cell's right edge, from the left margin, either way: twice the widest
// paper the format's writers allow. Farther is a damaged value, and the
// grid works out the distances between edges, which must stay countable.
constexpr int maxCellEdgeTwips = 2 * 31680;

enum class Destination
{
    body,
    skip,
    fontTable,
    colorTable,
    picture,
    fieldInstruction,
    listTable,
    listLevelText,
    listOverrideTable,
    // The style sheet: the names and outline levels of paragraph styles.
    styleSheet,
    // A shape's properties: only the picture it shows is read.
    shapeInstruction,
    // A short text that names something (see ValueKind).
    value,
};

// What the text of a value destination names.
enum class ValueKind
{
    none,
    commentInitials, // \atnid
    commentAuthor,   // \atnauthor
    commentRange,    // \atnref: the range an annotation covers
    commentDate,     // \atndate
    rangeStart,      // \atrfstart
    rangeEnd,        // \atrfend
    shapeProperty,   // \sn: the name of the shape property that follows
};

// Where the border words that follow a side word go.
enum class BorderTarget
{
    none,
    paragraphTop,
    paragraphLeft,
    paragraphBottom,
    paragraphRight,
    paragraphBox,
    cellTop,
    cellLeft,
    cellBottom,
    cellRight,
    table, // a row's border: only whether the table has borders
};

struct BorderState
{
    bool named = false; // the side word came
    bool none = false;  // \brdrnone or \brdrnil
    int widthTwips = 0;
    int color = 0;
    QTextFrameFormat::BorderStyle style = QTextFrameFormat::BorderStyle_Solid;
};

enum class PictureKind
{
    none,
    png,
    jpeg,
    enhancedMetafile,
    windowsMetafile,
    other
};

struct CharState
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool smallCaps = false;
    bool allCaps = false; // \caps
    RtfRunEffects effects;
    int font = -1;
    // Text that states no size is 12 pt, as the format has it.
    int halfPoints = defaultHalfPoints;
    int foreground = 0;
    int background = 0;
    int vertical = 0; // 1 super, -1 sub
    // \rtlch: a right-to-left run (\ltrch ends it).
    bool rightToLeft = false;
    // The associated (complex-script) face, size and weights that text of
    // right-to-left and complex scripts takes (\af, \afs, \ab, \ai);
    // unstated, the run's own.
    int complexFont = -1;
    int complexHalfPoints = 0;
    std::optional<bool> complexBold, complexItalic;
    // After \loch, \hich or \dbch the associated words name the faces of
    // other scripts (Latin, East Asian), not the complex one.
    bool associatedIsComplex = true;
};

struct ParaState
{
    // As the page shows it: \qr is the right, whatever the direction.
    Qt::Alignment alignment = Qt::AlignLeft;
    bool alignmentStated = false;
    bool rightToLeft = false; // \rtlpar
    // The indents at the paragraph's start and end (\li and \ri, or \lin
    // and \rin, which say so whatever the direction).
    int left = 0, right = 0, first = 0, before = 0, after = 0;
    std::optional<int> start, end;
    int line = 0;
    bool lineMultiple = false;
    std::vector<RtfTabStop> tabs;
    // What the next \tx gives its stop.
    QTextOption::TabType pendingTabType = QTextOption::LeftTab;
    RtfTabStop::Leader pendingLeader = RtfTabStop::Leader::none;
    bool inTable = false;
    // \itap: how deep the paragraph's table stands in other tables' cells,
    // the outermost 1 (\intbl without it).
    int tableDepth = 0;
    BorderState topBorder, leftBorder, bottomBorder, rightBorder;
    int shadingBackground = 0;    // \cbpat
    int shadingForeground = 0;    // \cfpat
    int shadingPercent = 0;       // \shading, in hundredths of a percent
    int listOverride = 0;         // \ls
    int listLevel = 0;            // \ilvl
    bool pageBreakBefore = false; // \pagebb
    int style = 0;                // \s
    std::optional<int> outlineLevel; // \outlinelevel
    std::optional<RtfFrame> frame;   // \absw, \phpg, \posx and the like
};

// A text apart from the body: the headers and footers of the pages (the
// first page's, the left and right pages'), and notes.
enum class Story
{
    none,
    header,
    footer,
    firstHeader,
    firstFooter,
    evenHeader,
    evenFooter,
    note,
    annotation
};

// A section as the file states it: its own page words (the document's
// fill in what they leave out), its layout and its headers and footers in
// the order read.
struct SectionRead
{
    RtfPageSetup page;
    bool landscape = false; // \lndscpsxn
    RtfSectionLayout layout;
    bool titlePage = false; // \titlepg
    // \pgnrestart, and the number \pgnstarts gives, before or after it.
    bool pageNumberRestart = false;
    std::optional<int> pageNumberStarts;
    std::vector<std::pair<Story, std::vector<Block>>> stories;
};

struct GroupState
{
    CharState chars;
    ParaState para;
    Destination destination = Destination::body;
    int unicodeSkip = 1;
    QString href;
    // What closing this group finishes.
    bool opensPicture = false;
    bool opensField = false;
    bool opensShapePicture = false;
    bool opensListText = false;
    Story opensStory = Story::none;
    // \nesttableprops: the nested row's definition, after which the row
    // around it is defined as it was.
    bool opensNestedRowDefinition = false;
    ValueKind opensValue = ValueKind::none;
    // The field (an index into the open fields) whose shown result the
    // group is part of, or -1.
    int fieldResult = -1;
    // The instruction of the table of contents whose result the group is
    // part of.
    std::optional<QString> tableOfContents;
};

struct Field
{
    QString instruction;
    // The text shown in place of the result, and whether it was placed.
    std::optional<QString> replacement;
    bool replacementPlaced = false;
    bool resultRead = false; // \fldrslt came
};

struct ListLevelDef
{
    bool numbered = true; // false for levels that show no number
    RtfList::Numbering numbering = RtfList::Numbering::decimal;
    int start = 1;
    int follow = 0; // \levelfollow: 0 tab, 1 space, 2 nothing
    QString text;   // \leveltext: a length character, then the text
    int font = -1;  // \f: the font its label is drawn in, -1 for none
};

struct ListDef
{
    int id = 0;
    std::vector<ListLevelDef> levels;
};

// A paragraph style of the style sheet.
struct StyleDef
{
    QString name;
    std::optional<int> outlineLevel;
};

struct ListOverride
{
    int listId = 0;
    int number = 0; // \ls
};

// A numbered level's text as a label ("%1.%2."; see RtfList::label); empty
// when it is the level's own number and a full stop, or it gives none.
QString levelLabel(const ListLevelDef& level, int levelIndex);
// Bullets that writers give in the private-use area of a symbol font.
QString withStandardBullets(QString text);
// Text of a run in the Symbol font as the characters it shows: its
// characters are Symbol code points, written as themselves or in the
// private-use area (U+F020 to U+F0FF). Characters of neither stay.
QString fromSymbolEncoding(QString text);

struct Picture
{
    PictureKind kind = PictureKind::none;
    QByteArray data;
    int widthGoal = 0, heightGoal = 0, width = 0, height = 0;
    int scaleX = 100, scaleY = 100;
    bool highNibble = true;
    char nibble = 0;
    // The picture a shape shows (its pib property).
    bool ofShape = false;
};

int hexValue(char c);
// A header or footer of the pages, as against the body, a note or a comment.
bool isZoneStory(Story story);

class Parser
{
public:
    // `dropListText`: the list text of a list paragraph is left out, as its
    // list draws the marker.
    // `fields` names what header and footer fields show (see RtfFieldSink).
    Parser(const QByteArray& rtf, bool dropListText, RtfFieldSink fields = {})
        : m_rtf(rtf), m_dropListText(dropListText), m_fieldSink(std::move(fields))
    {
    }

    std::vector<Block> parse();

    // After parse(): every section in order, one more than the section
    // breaks the body's own paragraphs hold; the document's paper and
    // margins; and whether the file asks for left pages of their own.
    std::vector<SectionRead>& sections() { return m_sections; }
    const RtfPageSetup& documentPage() const { return m_documentPage; }
    bool documentLandscape() const { return m_documentLandscape; }
    bool facingPages() const { return m_facingPages; }
    const RtfNoteNumbering& documentFootnotes() const { return m_documentFootnotes; }

private:
    // A table nested in a cell being read, with its row and cell being read.
    struct NestLevel
    {
        std::optional<Table> table;
        Row row;
        Cell cell;
    };
    // The body's reading state, kept while a story is read.
    struct Flow
    {
        Para para;
        std::vector<Block> blocks;
        std::optional<Table> table;
        Row row;
        Cell cell;
        std::vector<CellDef> rowDefs;
        std::vector<NestLevel> nested;
    };
    // What the words before a \cellx or \row have defined of the row.
    struct RowDefinition;
    void beginStory(Story story);
    void endStory(Story story);
    void endValue(ValueKind kind, const GroupState& parent);
    void endAnnotation(const QString& text);
    bool annotationWord(const QByteArray& word, GroupState& s);
    bool shapeWord(const QByteArray& word, std::optional<int> parameter, GroupState& s);
    void fieldResult(GroupState& s);
    bool replacesFieldResult(const QTextCharFormat& format);
    bool inSymbolFont() const;
    bool sectionWord(const QByteArray& word, std::optional<int> parameter);
    // A word of the document's footnote numbering, or with `section` of
    // the section's own.
    bool noteNumberingWord(QByteArrayView word, std::optional<int> parameter, bool section);
    void endSection();

    void openGroup();
    void closeGroup();
    void controlWord(const QByteArray& word, std::optional<int> parameter);
    void controlSymbol(char symbol);
    void textByte(char byte);
    void flushBytes();
    void emitText(const QString& text);
    void emitPicture(const Picture& picture);
    void finishParagraph();
    void endParagraph();
    // Cells and rows end at a depth (1: the outermost table), which closes
    // the tables nested deeper.
    void endCell(int depth);
    void endRow(int depth);
    void closeTable();
    // How deep the paragraph being read stands in tables, 0 outside them.
    int paragraphDepth() const;
    // Closes the tables nested deeper than `depth` into their cells and
    // opens those down to it.
    void enterDepth(int depth);
    void closeNestedLevel();
    Cell& cellAt(int depth) { return depth <= 1 ? m_cell : m_nested[std::size_t(depth - 2)].cell; }
    Row& rowAt(int depth) { return depth <= 1 ? m_row : m_nested[std::size_t(depth - 2)].row; }
    std::optional<Table>& tableAt(int depth)
    {
        return depth <= 1 ? m_table : m_nested[std::size_t(depth - 2)].table;
    }
    RowDefinition rowDefinition() const;
    void setRowDefinition(RowDefinition definition);
    // `complexScript`: the text is of a complex script or the run right to
    // left, and takes the associated face and size.
    QTextCharFormat charFormat(bool complexScript = false) const;
    QTextBlockFormat blockFormat() const;
    RtfParagraphExtras paragraphExtras() const;
    const ListDef* listDefinition() const;
    const ListLevelDef* listLevel() const;
    void tidyListText();
    std::optional<RtfBorder> border(const BorderState& state) const;
    std::optional<QColor> color(int index) const;
    bool borderWord(const QByteArray& word, int value);
    bool listWord(const QByteArray& word, int value);
    // A word of a paragraph's frame, read into `paragraph`.
    static bool frameWord(const QByteArray& word, int value, ParaState& paragraph);
    // A word of the style sheet, or of a paragraph's style in the body.
    bool styleWord(const QByteArray& word, int value, GroupState& s);
    void endStyleName();
    bool consumeSkip();

    GroupState& state() { return m_stack.back(); }

    const QByteArray& m_rtf;
    const bool m_dropListText;
    const RtfFieldSink m_fieldSink;
    // The last number given at each level of each list (by \ls); none
    // before its first item (a list may count from 0).
    std::map<int, std::array<std::optional<int>, maxListLevel + 1>> m_listNumbers;
    int m_pos = 0;
    std::vector<GroupState> m_stack{GroupState{}};
    int m_ignoredGroups = 0;
    bool m_starPending = false;
    int m_skipCount = 0;
    QByteArray m_bytes;
    int m_codePage = 1252;
    std::optional<QStringDecoder> m_decoder;

    std::vector<QString> m_fonts;
    int m_fontBeingNamed = -1;
    QString m_fontName;
    int m_defaultFont = -1;
    std::vector<std::optional<QColor>> m_colors;
    std::optional<int> m_red, m_green, m_blue;

    std::vector<Field> m_fields;
    std::vector<Picture> m_pictures;
    bool m_shapePictureJustRead = false;

    Para m_para;
    std::vector<Block> m_blocks;
    std::optional<Table> m_table;
    Row m_row;
    Cell m_cell;
    // The tables nested in m_cell and in each other's cells, outermost first.
    std::vector<NestLevel> m_nested;
    // The outer row's definition while a nested row's is read.
    std::vector<RowDefinition> m_outerRowDefinitions;
    std::vector<CellDef> m_rowDefs;
    int m_rowHeight = 0;      // of the row being defined, as \trrh gives it
    bool m_rowHeader = false; // \trhdr of the row being defined
    bool m_rowKeep = false;   // \trkeep of the row being defined
    // \rtlrow of the row being defined.
    bool m_rowRightToLeft = false;
    struct Padding
    {
        std::optional<int> value;
        int unit = 0; // 3: twips
    };
    std::optional<QColor> m_pendingCellBackground;
    std::optional<CellVerticalAlignment> m_pendingCellAlignment; // \clvertalt, \clvertalc, \clvertalb
    CellMerge m_pendingCellMerge;
    bool m_rowHasBorders = false;
    // The edges (top, left, bottom, right) the next \cellx gives its cell.
    std::array<BorderState, 4> m_pendingCellEdges;
    // The room inside the row's cells (top, left, bottom, right): \trgaph
    // on the left and right, the row's \trpadd words over it and the next
    // \cellx's \clpad words over those, each with the unit its \trpaddf or
    // \clpadf word gives (twips, or none: the value is ignored).
    int m_rowGap = 0;
    std::array<Padding, 4> m_rowPadding;
    std::array<Padding, 4> m_pendingCellPadding;
    BorderTarget m_borderTarget = BorderTarget::none;
    struct RowDefinition
    {
        std::vector<CellDef> defs;
        int height = 0;
        std::optional<QColor> pendingBackground;
        CellMerge pendingMerge;
        bool hasBorders = false;
        std::array<BorderState, 4> pendingEdges;
        BorderTarget borderTarget = BorderTarget::none;
        int gap = 0;
        std::array<Padding, 4> padding;
        std::array<Padding, 4> pendingPadding;
        bool header = false;
        bool keep = false;
        bool rightToLeft = false;
    };

    std::vector<ListDef> m_lists;
    std::vector<ListOverride> m_listOverrides;
    // The paragraph styles by \s, and the one being named: its entry's
    // group stands right inside the style sheet's (at that depth).
    std::map<int, StyleDef> m_styles;
    std::size_t m_styleSheetDepth = 0;
    std::optional<int> m_styleBeingNamed;
    StyleDef m_styleEntry;
    // The next text starts a run of its own.
    bool m_runBarrier = false;
    // The paragraph's last letters were of a complex script.
    bool m_complexScriptText = false;

    std::optional<Flow> m_body; // set while a story is read
    Story m_story = Story::none;
    bool m_noteIsEndnote = false;
    // A note's number (\chftn) came in the body since the last note; where
    // none did, the raised text before a note is the mark it shows, which
    // stands before its text again.
    bool m_noteNumbered = false;
    QString m_noteMark;
    // The text of the value destination being read.
    QString m_value;
    // The next annotation's author and initials, and, while it is read, the
    // range it covers and its date.
    RtfComment m_comment;
    QString m_commentRange;
    // The shape property being read, and whether the shape showed a
    // picture (its result for older readers is then passed over).
    QString m_shapeProperty;
    bool m_shapeGavePicture = false;
    // Where the open shape stands.
    RtfShapePlacement m_shapePlacement;
    // The finished sections, and the one being read (each starts as the
    // one before it; \sectd sets it back to the defaults).
    std::vector<SectionRead> m_sections;
    SectionRead m_section;
    RtfPageSetup m_documentPage;
    bool m_documentLandscape = false;
    bool m_facingPages = false;
    RtfNoteNumbering m_documentFootnotes;
};

} // namespace tarno::rtfreader
