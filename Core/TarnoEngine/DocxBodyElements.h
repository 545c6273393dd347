#pragma once

#include <cstdint>
#include <string_view>

namespace tarno::docxbody {

// The elements the reader reacts to, by local name. Everything else is
// passed over, its content read as if it were absent.
enum class Element : std::uint8_t
{
    other,
    skip, // see docx::isSkippedContent
    del,
    p,
    r,
    t,
    instrText,
    pPr,
    rPr,
    pStyle,
    jc,
    spacing,
    ind,
    shd,
    pBdr,
    top,
    left,
    bottom,
    right,
    insideH,
    insideV,
    pageBreakBefore,
    ilvl,
    numId,
    rStyle,
    b,
    i,
    u,
    strike,
    sz,
    rFonts,
    color,
    highlight,
    vertAlign,
    br,
    tab,
    softHyphen,
    noBreakHyphen,
    tabs,
    tbl,
    tblBorders,
    tcBorders,
    tblStyle,
    start,
    end,
    tr,
    trPr,
    tc,
    tcPr,
    tcW,
    tblW,
    tblInd,
    gridCol,
    vMerge,
    gridSpan,
    drawing,
    extent,
    docPr,
    blip,
    hyperlink,
    fldChar,
    fldSimple,
    footnoteReference,
    endnoteReference,
    footnote,
    endnote,
    footnoteRef,
    endnoteRef,
    commentRangeStart,
    sectPr,
    pgSz,
    pgMar,
    type,
    headerReference,
    footerReference,
    titlePg,
    AlternateContent,
    Choice,
    count
};

// A switch on the length, then a few comparisons: this runs for every
// element of the part, so it avoids hashing.
Element elementFor(std::string_view name);

} // namespace tarno::docxbody
