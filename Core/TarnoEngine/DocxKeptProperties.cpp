/*
 * Puts property children that the model does not stand for back into freshly written markup, at
 * the places the schema's order asks for. Two lists per property element, the modelled names and
 * the ordered names, are merged into one hashed NameTable. insertKeptProperties takes the text of
 * the written children, has findInsertions work out which kept children go where, and inserts them
 * from the back. Recent results are remembered per thread, since the same sets recur.
 * isModelledProperty answers from the same tables, so both sides agree on what counts as modelled.
 */
#include "TarnoEngine/DocxKeptProperties.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace tarno::docx {

namespace {

// The children the reader takes in, by property element. A name listed
// here and not written back by the writer is lost on a save; a name the
// reader reads and not listed here would come back after the user removed
// it in the window.
constexpr std::string_view modelledRun[] = {
    "rStyle", "rFonts", "b", "bCs", "i", "iCs", "caps", "smallCaps", "strike", "dstrike", "outline", "shadow",
    "emboss", "imprint", "vanish", "color", "sz", "szCs", "highlight", "u", "shd", "vertAlign", "rtl", "cs",
    // Tracked changes are read as accepted.
    "ins", "del", "moveFrom", "moveTo", "rPrChange"};
// A name here is dropped from the kept children even when the writer wrote no such element.
// keepNext and outlineLvl are ordered below but not listed here, so they are carried through from
// the kept set.
constexpr std::string_view modelledParagraph[] = {
    "pStyle", "pageBreakBefore", "framePr", "numPr", "pBdr", "shd", "tabs", "bidi", "snapToGrid", "spacing",
    "ind", "contextualSpacing", "jc",
    // The mark's run properties and the section it ends are read as such.
    "rPr", "sectPr", "pPrChange"};
// The lists are separate because one name can differ by element: shd is carried through as a kept
// child for a table but modelled for a cell, and jc is modelled for a table but not for a row.
constexpr std::string_view modelledTable[] = {"tblStyle", "bidiVisual", "tblW",       "jc",
                                              "tblInd",   "tblBorders", "tblCellMar", "tblPrChange"};
constexpr std::string_view modelledRow[] = {"trHeight", "tblHeader", "ins", "del", "trPrChange"};
constexpr std::string_view modelledCell[] = {"tcW",     "gridSpan", "vMerge",    "tcBorders", "shd",       "tcMar",
                                             "vAlign",  "cellIns",  "cellDel",   "cellMerge", "tcPrChange"};
// Section properties such as pgBorders, lnNumType and vAlign are absent here, so they survive only
// as kept children.
constexpr std::string_view modelledSection[] = {
    "headerReference", "footerReference", "footnotePr",  "type", "pgSz", "pgMar", "pgNumType", "cols",
    "titlePg",         "docGrid",         "sectPrChange"};
// The writer writes the compatibility options itself, merged with the
// file's.
constexpr std::string_view modelledSettings[] = {"evenAndOddHeaders", "displayBackgroundShape", "compat"};
// compat as a whole is modelled under settings, so it is not inserted there; its options are
// handled one by one under this element. Options outside these two, compatSetting among them, can
// be inserted from the kept set.
constexpr std::string_view modelledCompatibility[] = {"noLeading", "doNotUseHTMLParagraphAutoSpacing"};

// The schema's order of each element's children.
constexpr std::string_view orderRun[] = {"ins",
                                         "del",
                                         "moveFrom",
                                         "moveTo",
                                         "rStyle",
                                         "rFonts",
                                         "b",
                                         "bCs",
                                         "i",
                                         "iCs",
                                         "caps",
                                         "smallCaps",
                                         "strike",
                                         "dstrike",
                                         "outline",
                                         "shadow",
                                         "emboss",
                                         "imprint",
                                         "noProof",
                                         "snapToGrid",
                                         "vanish",
                                         "webHidden",
                                         "color",
                                         "spacing",
                                         "w",
                                         "kern",
                                         "position",
                                         "sz",
                                         "szCs",
                                         "highlight",
                                         "u",
                                         "effect",
                                         "bdr",
                                         "shd",
                                         "fitText",
                                         "vertAlign",
                                         "rtl",
                                         "cs",
                                         "em",
                                         "lang",
                                         "eastAsianLayout",
                                         "specVanish",
                                         "oMath",
                                         "rPrChange"};
// The index of a name is its rank, and only the comparison of ranks matters, so a name can be
// added in the middle without renumbering. A name missing here still works, but its element goes
// after all the written ones.
constexpr std::string_view orderParagraph[] = {"pStyle",
                                               "keepNext",
                                               "keepLines",
                                               "pageBreakBefore",
                                               "framePr",
                                               "widowControl",
                                               "numPr",
                                               "suppressLineNumbers",
                                               "pBdr",
                                               "shd",
                                               "tabs",
                                               "suppressAutoHyphens",
                                               "kinsoku",
                                               "wordWrap",
                                               "overflowPunct",
                                               "topLinePunct",
                                               "autoSpaceDE",
                                               "autoSpaceDN",
                                               "bidi",
                                               "adjustRightInd",
                                               "snapToGrid",
                                               "spacing",
                                               "ind",
                                               "contextualSpacing",
                                               "mirrorIndents",
                                               "suppressOverlap",
                                               "jc",
                                               "textDirection",
                                               "textAlignment",
                                               "textboxTightWrap",
                                               "outlineLvl",
                                               "divId",
                                               "cnfStyle",
                                               "rPr",
                                               "sectPr",
                                               "pPrChange"};
// Example: with tblStyle (rank 0), tblW (6) and tblBorders (10) written, a kept tblLayout (12)
// goes last, while a kept tblpPr (1) goes before tblW.
constexpr std::string_view orderTable[] = {
    "tblStyle",  "tblpPr",     "tblOverlap",     "bidiVisual", "tblStyleRowBandSize", "tblStyleColBandSize",
    "tblW",      "jc",         "tblCellSpacing", "tblInd",     "tblBorders",          "shd",
    "tblLayout", "tblCellMar", "tblLook",        "tblCaption", "tblDescription",      "tblPrChange"};
// The schema lets a row's properties come in any order; this is the usual.
constexpr std::string_view orderRow[] = {"cnfStyle", "divId",     "gridBefore", "gridAfter", "wBefore",
                                         "wAfter",   "cantSplit", "trHeight",   "tblHeader", "tblCellSpacing",
                                         "jc",       "hidden",    "ins",        "del",       "trPrChange"};
constexpr std::string_view orderCell[] = {"cnfStyle",  "tcW",       "gridSpan",  "hMerge",  "vMerge",
                                          "tcBorders", "shd",       "noWrap",    "tcMar",   "textDirection",
                                          "tcFitText", "vAlign",    "hideMark",  "headers", "cellIns",
                                          "cellDel",   "cellMerge", "tcPrChange"};
// Header and footer references have ranks 0 and 1 and may each occur several times. Any other kept
// child named here ranks above both, so it is not placed because of them but before the first
// later property, or at the end.
constexpr std::string_view orderSection[] = {
    "headerReference", "footerReference", "footnotePr",      "endnotePr",   "type",          "pgSz",
    "pgMar",           "paperSrc",        "pgBorders",       "lnNumType",   "pgNumType",     "cols",
    "formProt",        "vAlign",          "noEndnote",       "titlePg",     "textDirection", "bidi",
    "rtlGutter",       "docGrid",         "printerSettings", "sectPrChange"};
// Names are held without a prefix. forEachChild strips the prefix from written elements too, so an
// element such as mathPr, which belongs to another namespace, is still ranked by its local name.
constexpr std::string_view orderSettings[] = {"writeProtection",
                                              "view",
                                              "zoom",
                                              "removePersonalInformation",
                                              "removeDateAndTime",
                                              "doNotDisplayPageBoundaries",
                                              "displayBackgroundShape",
                                              "printPostScriptOverText",
                                              "printFractionalCharacterWidth",
                                              "printFormsData",
                                              "embedTrueTypeFonts",
                                              "embedSystemFonts",
                                              "saveSubsetFonts",
                                              "saveFormsData",
                                              "mirrorMargins",
                                              "alignBordersAndEdges",
                                              "bordersDoNotSurroundHeader",
                                              "bordersDoNotSurroundFooter",
                                              "gutterAtTop",
                                              "hideSpellingErrors",
                                              "hideGrammaticalErrors",
                                              "activeWritingStyle",
                                              "proofState",
                                              "formsDesign",
                                              "attachedTemplate",
                                              "linkStyles",
                                              "stylePaneFormatFilter",
                                              "stylePaneSortMethod",
                                              "documentType",
                                              "mailMerge",
                                              "revisionView",
                                              "trackRevisions",
                                              "doNotTrackMoves",
                                              "doNotTrackFormatting",
                                              "documentProtection",
                                              "autoFormatOverride",
                                              "styleLockTheme",
                                              "styleLockQFSet",
                                              "defaultTabStop",
                                              "autoHyphenation",
                                              "consecutiveHyphenLimit",
                                              "hyphenationZone",
                                              "doNotHyphenateCaps",
                                              "showEnvelope",
                                              "summaryLength",
                                              "clickAndTypeStyle",
                                              "defaultTableStyle",
                                              "evenAndOddHeaders",
                                              "bookFoldRevPrinting",
                                              "bookFoldPrinting",
                                              "bookFoldPrintingSheets",
                                              "drawingGridHorizontalSpacing",
                                              "drawingGridVerticalSpacing",
                                              "displayHorizontalDrawingGridEvery",
                                              "displayVerticalDrawingGridEvery",
                                              "doNotUseMarginsForDrawingGridOrigin",
                                              "drawingGridHorizontalOrigin",
                                              "drawingGridVerticalOrigin",
                                              "doNotShadeFormData",
                                              "noPunctuationKerning",
                                              "characterSpacingControl",
                                              "printTwoOnOne",
                                              "strictFirstAndLastChars",
                                              "noLineBreaksAfter",
                                              "noLineBreaksBefore",
                                              "savePreviewPicture",
                                              "doNotValidateAgainstSchema",
                                              "saveInvalidXml",
                                              "ignoreMixedContent",
                                              "alwaysShowPlaceholderText",
                                              "doNotDemarcateInvalidXml",
                                              "saveXmlDataOnly",
                                              "useXSLTWhenSaving",
                                              "saveThroughXslt",
                                              "showXMLTags",
                                              "alwaysMergeEmptyNamespace",
                                              "updateFields",
                                              "hdrShapeDefaults",
                                              "footnotePr",
                                              "endnotePr",
                                              "compat",
                                              "docVars",
                                              "rsids",
                                              "mathPr",
                                              "attachedSchema",
                                              "themeFontLang",
                                              "clrSchemeMapping",
                                              "doNotIncludeSubdocsInStats",
                                              "doNotAutoCompressPictures",
                                              "forceUpgrade",
                                              "captions",
                                              "readModeInkLockDown",
                                              "smartTagType",
                                              "schemaLibrary",
                                              "shapeDefaults",
                                              "doNotEmbedSmartTags",
                                              "decimalSymbol",
                                              "listSeparator"};
// compatSetting is last and can occur many times under one parent. Its kept copies share one rank,
// and the stable sort in findInsertions keeps them in the order they were recorded.
constexpr std::string_view orderCompatibility[] = {"useSingleBorderforContiguousCells",
                                                   "wpJustification",
                                                   "noTabHangInd",
                                                   "noLeading",
                                                   "spaceForUL",
                                                   "noColumnBalance",
                                                   "balanceSingleByteDoubleByteWidth",
                                                   "noExtraLineSpacing",
                                                   "doNotLeaveBackslashAlone",
                                                   "ulTrailSpace",
                                                   "doNotExpandShiftReturn",
                                                   "spacingInWholePoints",
                                                   "lineWrapLikeWord6",
                                                   "printBodyTextBeforeHeader",
                                                   "printColBlack",
                                                   "wpSpaceWidth",
                                                   "showBreaksInFrames",
                                                   "subFontBySize",
                                                   "suppressBottomSpacing",
                                                   "suppressTopSpacing",
                                                   "suppressSpacingAtTopOfPage",
                                                   "suppressTopSpacingWP",
                                                   "suppressSpBfAfterPgBrk",
                                                   "swapBordersFacingPages",
                                                   "convMailMergeEsc",
                                                   "truncateFontHeightsLikeWP6",
                                                   "mwSmallCaps",
                                                   "usePrinterMetrics",
                                                   "doNotSuppressParagraphBorders",
                                                   "wrapTrailSpaces",
                                                   "footnoteLayoutLikeWW8",
                                                   "shapeLayoutLikeWW8",
                                                   "alignTablesRowByRow",
                                                   "forgetLastTabAlignment",
                                                   "adjustLineHeightInTable",
                                                   "autoSpaceLikeWord95",
                                                   "noSpaceRaiseLower",
                                                   "doNotUseHTMLParagraphAutoSpacing",
                                                   "layoutRawTableWidth",
                                                   "layoutTableRowsApart",
                                                   "useWord97LineBreakRules",
                                                   "doNotBreakWrappedTables",
                                                   "doNotSnapToGridInCell",
                                                   "selectFldWithFirstOrLastChar",
                                                   "applyBreakingRules",
                                                   "doNotWrapTextWithPunct",
                                                   "doNotUseEastAsianBreakRules",
                                                   "useWord2002TableStyleRules",
                                                   "growAutofit",
                                                   "useFELayout",
                                                   "useNormalStyleForList",
                                                   "doNotUseIndentAsNumberingTabStop",
                                                   "useAltKinsokuPunctBreakRules",
                                                   "allowSpaceOfSameStyleInTable",
                                                   "doNotSuppressIndentation",
                                                   "doNotAutofitConstrainedTables",
                                                   "autofitToFirstFixedWidthCell",
                                                   "underlineTabInNumList",
                                                   "displayHangulFixedWidth",
                                                   "splitPgBreakAndParaMark",
                                                   "doNotVertAlignCellWithSp",
                                                   "doNotBreakConstrainedForcedTable",
                                                   "doNotVertAlignInTxbx",
                                                   "useAnsiKerningPairs",
                                                   "cachedColBalance",
                                                   "compatSetting"};

// The spans point at arrays that live as long as the program, so a NameTable may hold views of the
// names. A value outside the enumerators gives an empty span, which means nothing is modelled.
std::span<const std::string_view> modelled(PropertyElement element)
{
    switch (element) {
    case PropertyElement::run:
        return modelledRun;
    case PropertyElement::paragraph:
        return modelledParagraph;
    case PropertyElement::table:
        return modelledTable;
    case PropertyElement::row:
        return modelledRow;
    case PropertyElement::cell:
        return modelledCell;
    case PropertyElement::section:
        return modelledSection;
    case PropertyElement::settings:
        return modelledSettings;
    case PropertyElement::compatibility:
        return modelledCompatibility;
    }
    return {};
}

// Has to cover the same enumerators as modelled(). An element with an empty order would give its
// names no rank, and its kept children would all be put after the written ones.
std::span<const std::string_view> order(PropertyElement element)
{
    switch (element) {
    case PropertyElement::run:
        return orderRun;
    case PropertyElement::paragraph:
        return orderParagraph;
    case PropertyElement::table:
        return orderTable;
    case PropertyElement::row:
        return orderRow;
    case PropertyElement::cell:
        return orderCell;
    case PropertyElement::section:
        return orderSection;
    case PropertyElement::settings:
        return orderSettings;
    case PropertyElement::compatibility:
        return orderCompatibility;
    }
    return {};
}

// Larger than any index in the order lists. A kept child with this rank finds no written child
// ranked above it and goes to the end; a written child with this rank has every kept child of
// known rank placed before it or earlier.
constexpr std::size_t unknownRank = std::numeric_limits<std::size_t>::max();

// What is known of a child's local name under one property element.
struct NameInfo
{
    // The two fields are filled independently: a name may have a rank and not be modelled, and
    // that is the case for which kept children exist.
    std::size_t rank = unknownRank;
    bool modelled = false;
};

// Every child of every run's and paragraph's properties asks after its
// name, on reading and on writing: one table per property element, made
// once, open addressed, at a fraction of a general map's cost.
class NameTable
{
public:
    explicit NameTable(PropertyElement element)
    {
        const auto names = order(element);
        const auto modelledNames = modelled(element);
        std::size_t capacity = 16;
        // Doubling from 16 keeps the capacity a power of two, which mask() requires. For
        // paragraphs, 36 ordered and 16 modelled names ask for 208 slots and get 256. Names in
        // both lists are counted twice, which only leaves more room.
        while (capacity < 4 * (names.size() + modelledNames.size()))
            capacity *= 2;
        // The slots must exist before the first slotFor, which takes its mask from their number.
        // The vector is not resized afterwards, as that would invalidate the positions.
        m_slots.resize(capacity);
        for (std::size_t rank = 0; rank < names.size(); ++rank)
            slotFor(names[rank]).info.rank = rank;
        // A name already entered with a rank is found again in its own slot, so this adds the flag
        // and leaves the rank alone.
        for (const std::string_view name : modelledNames)
            slotFor(name).info.modelled = true;
    }

    // Probes from the hashed slot onwards until it meets the name or a free slot. The loop has no
    // other end, so it relies on the table never being full. A name in neither list gives the
    // defaults, unknownRank and not modelled, so such a child is kept and placed last.
    NameInfo find(std::string_view localName) const
    {
        for (std::size_t k = hash(localName) & mask();; k = (k + 1) & mask()) {
            const Slot& slot = m_slots[k];
            if (slot.name.data() == nullptr)
                return {};
            if (slot.name == localName)
                return slot.info;
        }
    }

private:
    // A null data pointer marks a free slot. The stored names come from string literals, whose
    // pointers are not null.
    struct Slot
    {
        std::string_view name;
        NameInfo info;
    };

    // The length and three of the letters, spread over the table's bits:
    // the names of one element differ there, and a look-up costs a few
    // instructions.
    static std::size_t hash(std::string_view name)
    {
        // An empty name has no first or last letter to read.
        if (name.empty())
            return 0;
        // The cast to unsigned char keeps a byte above 127 from becoming a huge value by sign
        // extension, which would overwrite the bits of the length and the other letters.
        const auto letter = [&](std::size_t at) { return std::size_t(static_cast<unsigned char>(name[at])); };
        // For "jc" the parts are the length 2, then j, then c as both the middle and the last
        // letter. Names that agree in all four parts, such as bordersDoNotSurroundHeader and
        // bordersDoNotSurroundFooter, start at the same slot; the full comparison during probing
        // tells them apart.
        const std::size_t mixed = (name.size() << 24) ^ (letter(0) << 16) ^ (letter(name.size() / 2) << 8) ^
                                  letter(name.size() - 1);
        // The shift keeps the top 24 bits of the 64-bit product, where all the input bits have had
        // an effect. The mask then uses the low bits of those, nine of them for 512 slots.
        return (mixed * 0x9E3779B97F4A7C15ull) >> 40;
    }
    // Works only for a power of two: 256 slots give 255, and stepping on from slot 255 wraps to
    // slot 0.
    std::size_t mask() const { return m_slots.size() - 1; }

    // Finds the slot of a name or claims the first free one. A claimed slot takes the name and
    // then passes the comparison just below, so one return serves both cases. Used only while the
    // table is built.
    Slot& slotFor(std::string_view name)
    {
        for (std::size_t k = hash(name) & mask();; k = (k + 1) & mask()) {
            Slot& slot = m_slots[k];
            if (slot.name.data() == nullptr)
                slot.name = name;
            if (slot.name == name)
                return slot;
        }
    }

    // At most a quarter full: a look-up that misses meets an empty slot soon.
    std::vector<Slot> m_slots;
};

// The tables are built on the first call, which C++ guards against concurrent callers, and are
// only read afterwards, so the returned reference stays valid.
const NameTable& nameTable(PropertyElement element)
{
    static const std::vector<NameTable> tables = [] {
        std::vector<NameTable> made;
        // The element's value is the index into the result, so the enumerators must run from 0
        // without gaps and compatibility must stay the last. One added after it would get no
        // table, and the index below would pass the end.
        for (int k = 0; k <= static_cast<int>(PropertyElement::compatibility); ++k)
            made.emplace_back(static_cast<PropertyElement>(k));
        return made;
    }();
    return tables[static_cast<std::size_t>(element)];
}

// The end of the tag that starts at `at` ('<'), past its '>'; quoted
// attribute values may hold anything.
std::size_t tagEnd(std::string_view xml, std::size_t at)
{
    for (std::size_t k = at + 1; k < xml.size(); ++k) {
        const char c = xml[k];
        if (c == '>')
            return k + 1;
        // Jumps to the matching quote of the same kind, so a '>' inside a value does not end the
        // tag, nor does an apostrophe inside double quotes. The loop's increment then steps past
        // the closing quote.
        if (c == '"' || c == '\'') {
            const std::size_t close = xml.find(c, k + 1);
            if (close == std::string_view::npos)
                break;
            k = close;
        }
    }
    // A tag that is not closed, or a quote left open, uses up the rest of the text, so callers
    // that search on from here stop.
    return xml.size();
}

// The slash is included so that a self-closed element without attributes, written as w:b/, gives
// the name b and not b/.
bool endsName(char c)
{
    return c == ' ' || c == '/' || c == '>' || c == '\t' || c == '\r' || c == '\n';
}

// Calls `visit(localName, begin)` for each top-level element of markup a
// writer made (well-formed, no comments, no processing instructions), in
// order; `begin` is where its start tag is.
template <typename Visit> void forEachChild(std::string_view xml, Visit visit)
{
    std::size_t at = xml.find('<');
    while (at != std::string_view::npos && at < xml.size()) {
        std::size_t nameEnd = at + 1;
        std::size_t localStart = nameEnd;
        for (; nameEnd < xml.size() && !endsName(xml[nameEnd]); ++nameEnd) {
            // Only the first colon moves the start, since afterwards localStart differs from its
            // first value. "w:keepNext" gives "keepNext"; a name without a colon is taken whole.
            if (xml[nameEnd] == ':' && localStart == at + 1)
                localStart = nameEnd + 1;
        }
        // The name is a view into xml, so a visitor that stores it must not outlive that text.
        visit(xml.substr(localStart, nameEnd - localStart), at);
        std::size_t end = tagEnd(xml, at);
        // The character before '>' is a slash for a self-closed element, which has no content to
        // skip.
        if (xml[end - 2] != '/') {
            // Skips the content so that only top-level elements are visited. An opening tag adds
            // one, a closing tag takes one away and a self-closed tag changes nothing. For pBdr
            // holding self-closed top and bottom, depth stays at 1 until the closing tag makes it
            // 0; for rPrChange around a non-empty rPr it runs 1, 2, 1, 0.
            for (int depth = 1; depth > 0 && end < xml.size();) {
                const std::size_t open = xml.find('<', end);
                if (open == std::string_view::npos) {
                    end = xml.size();
                    break;
                }
                end = tagEnd(xml, open);
                if (xml[open + 1] == '/')
                    --depth;
                else if (xml[end - 2] != '/')
                    ++depth;
            }
        }
        at = xml.find('<', end);
    }
}

// A kept child's markup and where, in the written children, it goes.
struct Insertion
{
    // Counted from the start of the written children, not of the whole output, so the same offset
    // holds wherever the element stands in the part.
    std::size_t at;
    const std::string* markup;
};

// Where each kept child goes among the written ones, in order: before the
// first written child the schema puts after it, else after them all. A
// child the model stands for, or of a name written, is left out.
void findInsertions(std::string_view written, PropertyElement element, const KeptProperties& kept,
                    std::vector<Insertion>& insertions)
{
    const NameTable& names = nameTable(element);
    struct Pending
    {
        std::size_t rank;
        const KeptProperty* property;
    };
    struct Child
    {
        std::string_view name;
        std::size_t rank;
        std::size_t begin;
    };
    std::vector<Pending> pending;
    for (const KeptProperty& property : kept.children()) {
        const NameInfo info = names.find(property.name);
        // Filtering by the model comes first because it needs no look at the written text; often
        // nothing is left and the scan below is saved.
        if (!info.modelled)
            pending.push_back({info.rank, &property});
    }
    // Has to come before the early return: the vector belongs to a remembered entry that is being
    // reused, and its old places would otherwise be inserted again.
    insertions.clear();
    if (pending.empty())
        return;
    std::vector<Child> children;
    forEachChild(written, [&](std::string_view name, std::size_t begin) {
        children.push_back({name, names.find(name).rank, begin});
    });
    // The written child wins over a kept one of the same local name. One written child shuts out
    // every kept child of that name, so a name is never present from both sources.
    std::erase_if(pending, [&](const Pending& candidate) {
        return std::any_of(children.begin(), children.end(),
                           [&](const Child& child) { return child.name == candidate.property->name; });
    });
    // Stable, so that children of equal rank, such as repeated elements or names the schema list
    // does not have, stay in the order they were kept. The sort also makes the offsets below
    // ascend, as a higher rank can only find the same written child or a later one.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Pending& a, const Pending& b) { return a.rank < b.rank; });
    for (const Pending& next : pending) {
        // Example: a paragraph has pStyle (0), spacing (21) and jc (26) written, and keepNext (1)
        // and outlineLvl (30) kept. keepNext goes before spacing, the first rank above 1; nothing
        // is above 30, so outlineLvl goes after jc.
        const auto target = std::find_if(children.begin(), children.end(),
                                         [&](const Child& child) { return child.rank > next.rank; });
        insertions.push_back(
            {target == children.end() ? written.size() : target->begin, &next.property->markup});
    }
}

} // namespace

// Removes the declaration of the w prefix from the first tag only; nested tags are left alone. The
// text must match exactly, including the leading space, which goes as well so that no gap remains.
// The result is valid only where an enclosing element binds w to this namespace.
std::string withoutWordDeclaration(std::string markup)
{
    constexpr std::string_view declaration =
        " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    const std::size_t at = std::string_view(markup).substr(0, markup.find('>')).find(declaration);
    if (at != std::string_view::npos)
        markup.erase(at, declaration.size());
    return markup;
}

// The prefix and namespace are the same pair that withoutWordDeclaration removes, so the two have
// to be changed together.
void recordForWordPart(KeptMarkupRecorder& recorder)
{
    recorder.setDeclaredWhereItGoes("w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main");
}

// Takes the name without its prefix. It is false for a name in neither list, and wherever it is
// true findInsertions drops a kept child of that name.
bool isModelledProperty(PropertyElement element, std::string_view localName)
{
    return nameTable(element).find(localName).modelled;
}

// Call this when the children are written and before the parent's end tag is added: everything in
// out from childrenStart on is taken as complete child elements. childrenStart may equal the
// length, when nothing was written, but must not exceed it, or substr throws.
void insertKeptProperties(std::string& out, std::size_t childrenStart, PropertyElement element,
                          const KeptProperties& kept)
{
    if (kept.empty())
        return;
    // This view points into out and is invalid after the first insertion, so every use of it comes
    // before the loop at the end.
    const std::string_view written = std::string_view(out).substr(childrenStart);
    // Runs and paragraphs repeat a few sets of properties thousands of
    // times: where the kept set and what was written match one met
    // lately, so do the places its children go.
    struct Remembered
    {
        // Part of the key, because the same children and kept set can lead to different places
        // under another element, whose ranks and modelled names differ.
        PropertyElement element = PropertyElement::run;
        KeptProperties kept;
        // A copy, since the output it was taken from goes on changing after this call.
        std::string written;
        std::vector<Insertion> insertions;
    };
    constexpr std::size_t rememberedCount = 8;
    // Each thread has its own entries and its own replacement index, so no lock is needed and
    // nothing is shared between threads that write at the same time.
    thread_local std::array<Remembered, rememberedCount> remembered;
    thread_local std::size_t nextReplaced = 0;
    // A linear search over eight entries. The tests run left to right, so the kept sets are
    // compared only where the element and the written text already agree.
    const auto found = std::find_if(remembered.begin(), remembered.end(), [&](const Remembered& entry) {
        return entry.element == element && entry.written == written && entry.kept == kept;
    });
    Remembered* entry = found == remembered.end() ? nullptr : &*found;
    if (!entry) {
        entry = &remembered[nextReplaced];
        // Entries are replaced in turn, 0 to 7 and then 0 again. A hit does not renew an entry, so
        // the one filled longest ago goes first even if it was just used.
        nextReplaced = (nextReplaced + 1) % rememberedCount;
        entry->element = element;
        entry->kept = kept;
        entry->written.assign(written);
        // An empty result is remembered as well, so a kept set of which nothing is to be inserted
        // is not worked out again while its entry lasts.
        findInsertions(written, element, kept, entry->insertions);
    }
    // From the last: the places only move on from one to the next, so
    // putting the last in first leaves every earlier place where it was.
    for (auto next = entry->insertions.rbegin(); next != entry->insertions.rend(); ++next)
        out.insert(childrenStart + next->at, *next->markup);
}

} // namespace tarno::docx
