#pragma once

#include "TarnoEngine/ListLevelDefinition.h"
#include "TarnoEngine/RichDocument.h"
#include "TarnoEngine/XmlReader.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tarno {

// One OpenDocument style as the content reader uses it. Besides the values,
// each style records which properties it states itself, so that a nearer
// style wins over its ancestors property by property (also when it states
// "normal" or "none" to switch an inherited flag off).
struct ParsedODTStyle
{
    // Bits of paragraphFields.
    enum ParagraphField : std::uint32_t
    {
        alignmentField = 1u << 0,
        spacingBeforeField = 1u << 1,
        spacingAfterField = 1u << 2,
        lineSpacingField = 1u << 3,
        indentField = 1u << 4,
        indentRightField = 1u << 5,
        firstLineIndentField = 1u << 6,
        pageBreakBeforeField = 1u << 7,
        topBorderField = 1u << 8,
        leftBorderField = 1u << 9,
        bottomBorderField = 1u << 10,
        backgroundField = 1u << 11,
        rightBorderField = 1u << 12,
        // Positions in paragraphStyle.tabStops are then from the paragraph's
        // left indent, as the format measures them.
        tabStopsField = 1u << 13,
        // paragraphStyle.isRightToLeft, or writingModeIsPage.
        writingModeField = 1u << 14,
        contextualSpacingField = 1u << 15,
    };
    // Bits of characterFields.
    enum CharacterField : std::uint32_t
    {
        fontNameField = 1u << 0,
        fontSizeField = 1u << 1,
        boldField = 1u << 2,
        italicField = 1u << 3,
        underlineField = 1u << 4,
        strikethroughField = 1u << 5,
        colorField = 1u << 6,
        highlightField = 1u << 7,
        positionField = 1u << 8, // superscript and subscript together
        complexFontNameField = 1u << 9,
        complexFontSizeField = 1u << 10,
        hiddenField = 1u << 11,
        smallCapsField = 1u << 12,
        allCapsField = 1u << 13,
        shadowField = 1u << 14,
        outlineField = 1u << 15,
        reliefField = 1u << 16, // embossed and engraved together
    };

    ParagraphStyle paragraphStyle;
    CharacterStyle characterStyle;
    // The face and size of complex-script text (Arabic, Hebrew, Persian...),
    // which a run holding such text is shown in.
    std::optional<std::string> complexFontName;
    std::optional<double> complexFontSize;
    // style:writing-mode "page": the paragraph runs as its page does.
    bool writingModeIsPage = false;
    std::optional<std::string> parentStyleName;
    // Defined among a part's automatic styles: a paragraph of it is of its
    // parent style.
    bool isAutomatic = false;
    // A paragraph of this style starts a new page of the named master page:
    // the previous page ends with a section break. The style's own value;
    // not inherited.
    std::optional<std::string> masterPageName;
    // The number the page this style's paragraph or table starts gets
    // (style:page-number); absent for "auto" and when unstated.
    std::optional<int> pageNumber;
    // A frame of this graphic style stands at the left, in the middle or at
    // the right of the text (style:horizontal-pos).
    std::optional<ParagraphStyle::TextAlignment> frameAlignment;
    // A frame of this graphic style set at the foot of the page, against
    // its text area or the paper (style:vertical-pos "bottom"), placed
    // across as the style says; the frame's own width and offset complete
    // the placement its paragraphs take.
    std::optional<FramePlacement> footFrame;
    std::uint32_t paragraphFields = 0;
    std::uint32_t characterFields = 0;

    // Table column and cell properties.
    std::optional<double> columnWidth;         // points
    std::optional<double> relativeColumnWidth; // a share among the table's columns ("1234*")
    std::optional<double> tableWidth;          // points
    std::optional<double> tableWidthPercent;   // of the text width
    std::optional<double> tableIndent;         // points, from the left margin
    std::optional<DocTable::Alignment> tableAlignment;
    std::optional<bool> tableRightToLeft;           // style:writing-mode of a table
    std::optional<std::string> cellBackgroundColor; // RRGGBB
    std::optional<TableCell::VerticalAlignment> cellVerticalAlignment;
    BorderEdges cellBorders; // the edges the style states
    CellMargins cellPadding; // the sides the style states (fo:padding*)
    // Table row properties: style:row-height (exact) or style:min-row-height.
    std::optional<RowHeight> rowHeight;
    // A section style's columns (style:section-properties/style:columns).
    std::optional<TextColumns> sectionColumns;

    // Copies the properties `source` states over this style's values.
    // Tab stops come over as the format measures them; fromIndent turns
    // them into the model's positions once the indent is known.
    static void applyParagraph(ParagraphStyle& target, const ParsedODTStyle& source);
    static void tabStopsFromIndent(ParagraphStyle& style);
    static void applyCharacter(CharacterStyle& target, const ParsedODTStyle& source);
    // The complex-script face and size `source` states, over `target`'s.
    static void applyComplexScript(ParsedODTStyle& target, const ParsedODTStyle& source);
};

// The ten levels of one list style; absent where the style defines no
// level. A level's label shows the numbers between its prefix and suffix.
using ODTListLevels = std::array<std::optional<ListLevelDefinition>, 10>;

// The header and footer boxes of a page layout: the format puts the header
// at the page's top margin and the text below the header's height (at
// least minimumHeight) and its spacing; the footer likewise from the bottom.
struct ODTPageBands
{
    double headerMinimumHeight = 0;
    double headerSpacing = 0;
    double footerMinimumHeight = 0;
    double footerSpacing = 0;
};

// One master page: the page layout it names, and whether it has a header
// and a footer.
struct ODTMasterPage
{
    std::string pageLayout;
    // The master page the pages after this one's first take
    // (style:next-style-name); empty when they stay on this one.
    std::string nextPage;
    bool hasHeader = false;
    bool hasFooter = false;
};

// Everything the content reader needs from the style parts of one package.
struct ODTStyleTable
{
    std::map<std::string, ParsedODTStyle> styles;
    std::map<std::string, ODTListLevels> listStyles;
    std::map<std::string, std::string> fontFaces; // declared name -> family
    std::map<std::string, PageSetup> pageLayouts;
    std::map<std::string, ODTPageBands> pageLayoutBands;
    // The style:num-format of the page layouts that state one (its start
    // unused).
    std::map<std::string, PageNumbering> pageNumberFormats;
    // The columns of the page layouts that state some (style:columns).
    std::map<std::string, TextColumns> pageLayoutColumns;
    // The page layouts used for right (odd) or left (even) pages only.
    std::map<std::string, SectionStart> pageLayoutUsages;
    // The background colours (RRGGBB) of the page layouts that state one.
    std::map<std::string, std::string> pageLayoutColors;
    // Every master page by name, and the name of the first.
    std::map<std::string, ODTMasterPage> masterPages;
    // text:notes-configuration of the footnotes.
    NoteNumbering footnoteNumbering;
    std::optional<std::string> firstMasterPage;
    // The page layouts whose writing mode is right to left.
    std::set<std::string> rightToLeftPageLayouts;
    // The page layout the first master page names, and whether that page
    // has a header and a footer.
    std::optional<std::string> firstMasterPageLayout;
    bool firstMasterHasHeader = false;
    bool firstMasterHasFooter = false;
    // style:default-style of the paragraph family: what every paragraph
    // starts from before its own style.
    std::optional<ParsedODTStyle> defaultParagraphStyle;

    // Later definitions replace earlier ones of the same name.
    void merge(ODTStyleTable other);
    // The page layout of the first master page, when both exist. Where
    // that page has a header, its top margin is the header's distance from
    // the paper's edge and the text's margin lies below the header's least
    // height and spacing; the footer likewise.
    std::optional<PageSetup> pageSetup() const;
    // The background colour of the first master page's layout.
    std::optional<std::string> pageColor() const;
    // How the page layout of the first master page numbers its pages (its
    // start unused).
    PageNumbering pageNumberFormat() const;
    // A section that starts the named master page: its page, page number
    // style, columns and start, as its page layout gives them.
    DocumentSection sectionOf(const std::string& masterPage) const;
    // The columns of the first master page's layout.
    TextColumns columns() const;
    // The first master page runs right to left.
    bool pageRightToLeft() const;

    // The style with the properties of its ancestors filled in, nearest
    // first: at most ten ancestors are looked at and a cycle ends at the
    // first name seen twice. Absent when the name is unknown.
    std::optional<ParsedODTStyle> resolve(const std::string& name) const;
};

// Reads the style definitions of "styles.xml" or of the automatic styles of
// "content.xml": named styles of every family, the default paragraph style,
// list styles, font face declarations and page layouts.
class ODTStylesParser : public XmlHandler
{
public:
    // Font faces declared in an earlier part, so that styles here can name
    // them.
    explicit ODTStylesParser(std::map<std::string, std::string> knownFontFaces = {});

    // Parses the whole part. Malformed XML is not an error here: the table
    // keeps every style completed before the parser stopped.
    static ODTStyleTable parse(const Bytes& xml, std::map<std::string, std::string> knownFontFaces = {});

    const ODTStyleTable& table() const { return m_table; }

    void startElement(std::string_view name, const XmlAttributes& attributes) override;
    void endElement(std::string_view name) override;

private:
    void readParagraphProperties(const XmlAttributes& attributes);
    void readTextProperties(const XmlAttributes& attributes);
    // A declared face's name stands for its family.
    std::string fontFamily(std::string_view font) const;
    void readTableProperties(const XmlAttributes& attributes);
    void readCellProperties(const XmlAttributes& attributes);
    void readPageLayoutProperties(const XmlAttributes& attributes);
    void readTabStop(const XmlAttributes& attributes);
    void readBandProperties(const XmlAttributes& attributes);
    void readNotesConfiguration(const XmlAttributes& attributes);
    // fo:column-count, 1 when absent or unreadable, clamped to a sane count.
    static int odtColumnCount(std::optional<std::string_view> text);

    ODTStyleTable m_table;
    std::optional<std::string> m_currentStyleName;
    ParsedODTStyle m_current;
    bool m_inStyle = false;
    int m_automaticDepth = 0;
    std::optional<std::string> m_currentPageLayoutName;
    PageSetup m_currentPageLayout;
    ODTPageBands m_currentBands;
    // Inside a page layout's header-style (1) or footer-style (2).
    int m_bandStyle = 0;
    int m_masterPages = 0;
    bool m_inFirstMasterPage = false;
    ODTMasterPage* m_currentMasterPage = nullptr;
    TextColumns m_currentColumns;
    bool m_currentStatesColumns = false;
    std::optional<PageNumbering> m_currentPageNumberFormat;
    void readListLevel(std::string_view local, const XmlAttributes& attributes);
    void readListLevelPosition(std::string_view local, const XmlAttributes& attributes);

    std::optional<std::string> m_currentListStyleName;
    ODTListLevels m_currentListLevels;
    ListLevelDefinition* m_currentListLevel = nullptr; // inside a list level's element
};

// An OpenDocument length in points: "in", "cm", "mm", "pt", "pc" and "px"
// (96 to the inch), or a bare number of points. Spaces and tabs around it
// are ignored. Absent for anything else (percentages, "em", garbage).
std::optional<double> parseODTLength(std::string_view text);

// "#rrggbb" (the "#" optional) as six upper-case hexadecimal digits; absent
// for anything else ("transparent" among them).
std::optional<std::string> parseODTColor(std::string_view text);

} // namespace tarno
