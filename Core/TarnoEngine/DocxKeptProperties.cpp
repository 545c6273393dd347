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
constexpr std::string_view modelledParagraph[] = {
    "pStyle", "pageBreakBefore", "framePr", "numPr", "pBdr", "shd", "tabs", "bidi", "snapToGrid", "spacing",
    "ind", "contextualSpacing", "jc",
    // The mark's run properties and the section it ends are read as such.
    "rPr", "sectPr", "pPrChange"};
constexpr std::string_view modelledTable[] = {"tblStyle",   "tblW",       "jc",         "tblInd",
                                              "tblBorders", "tblCellMar", "tblPrChange"};
constexpr std::string_view modelledRow[] = {"trHeight", "tblHeader", "ins", "del", "trPrChange"};
constexpr std::string_view modelledCell[] = {"tcW",   "gridSpan", "vMerge",  "tcBorders", "shd",
                                             "tcMar", "cellIns",  "cellDel", "cellMerge", "tcPrChange"};
constexpr std::string_view modelledSection[] = {
    "headerReference", "footerReference", "footnotePr",  "type", "pgSz", "pgMar", "pgNumType", "cols",
    "titlePg",         "docGrid",         "sectPrChange"};
// The writer writes the compatibility options itself, merged with the
// file's.
constexpr std::string_view modelledSettings[] = {"evenAndOddHeaders", "displayBackgroundShape", "compat"};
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
constexpr std::string_view orderSection[] = {
    "headerReference", "footerReference", "footnotePr",      "endnotePr",   "type",          "pgSz",
    "pgMar",           "paperSrc",        "pgBorders",       "lnNumType",   "pgNumType",     "cols",
    "formProt",        "vAlign",          "noEndnote",       "titlePg",     "textDirection", "bidi",
    "rtlGutter",       "docGrid",         "printerSettings", "sectPrChange"};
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

constexpr std::size_t unknownRank = std::numeric_limits<std::size_t>::max();

std::size_t rankOf(PropertyElement element, std::string_view localName)
{
    const auto names = order(element);
    const auto found = std::find(names.begin(), names.end(), localName);
    return found == names.end() ? unknownRank : std::size_t(found - names.begin());
}

std::string_view localNameOf(std::string_view qualifiedName)
{
    const auto colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

// The end of the tag that starts at `at` ('<'), past its '>'; quoted
// attribute values may hold anything.
std::size_t tagEnd(std::string_view xml, std::size_t at)
{
    char quote = 0;
    for (std::size_t k = at + 1; k < xml.size(); ++k) {
        const char c = xml[k];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return k + 1;
        }
    }
    return xml.size();
}

struct Child
{
    std::string_view name; // local
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The top-level elements of markup a writer made: well-formed, no
// comments, no processing instructions.
std::vector<Child> childrenOf(std::string_view xml)
{
    std::vector<Child> children;
    std::size_t at = xml.find('<');
    while (at != std::string_view::npos && at < xml.size()) {
        Child child;
        child.begin = at;
        const std::size_t nameEnd = xml.find_first_of(" \t\r\n/>", at + 1);
        child.name = localNameOf(xml.substr(at + 1, nameEnd - at - 1));
        std::size_t end = tagEnd(xml, at);
        if (xml[end - 2] != '/') {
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
        child.end = end;
        children.push_back(child);
        at = xml.find('<', end);
    }
    return children;
}

} // namespace

std::string withoutWordDeclaration(std::string markup)
{
    constexpr std::string_view declaration =
        " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    const std::size_t tagEnd = markup.find('>');
    const std::size_t at = markup.find(declaration);
    if (at != std::string::npos && at < tagEnd)
        markup.erase(at, declaration.size());
    return markup;
}

bool isModelledProperty(PropertyElement element, std::string_view localName)
{
    const auto names = modelled(element);
    return std::find(names.begin(), names.end(), localName) != names.end();
}

void insertKeptProperties(std::string& out, std::size_t childrenStart, PropertyElement element,
                          const KeptProperties& kept)
{
    if (kept.empty())
        return;
    const std::string written = out.substr(childrenStart);
    const std::vector<Child> children = childrenOf(written);
    std::vector<std::pair<std::size_t, const KeptProperty*>> pending;
    for (const KeptProperty& property : kept.children()) {
        const bool writtenAlready = std::any_of(children.begin(), children.end(), [&](const Child& child) {
            return child.name == property.name;
        });
        if (!writtenAlready && !isModelledProperty(element, property.name))
            pending.emplace_back(rankOf(element, property.name), &property);
    }
    std::stable_sort(pending.begin(), pending.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    out.resize(childrenStart);
    auto next = pending.begin();
    std::size_t copied = 0;
    for (const Child& child : children) {
        const std::size_t rank = rankOf(element, child.name);
        for (; next != pending.end() && next->first < rank; ++next)
            out += next->second->markup;
        out.append(written, copied, child.end - copied);
        copied = child.end;
    }
    for (; next != pending.end(); ++next)
        out += next->second->markup;
    out.append(written, copied);
}

} // namespace tarno::docx
