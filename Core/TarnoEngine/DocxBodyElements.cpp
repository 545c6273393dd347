/*
 * Maps the name of an XML element in a DOCX document to an Element value that a reader can switch
 * on. The length of the name picks a case, and the name is compared only with the strings listed
 * there; the first match returns, and a name that matches nothing falls through to the shared
 * return of `other`. The match is exact, upper and lower case included, and expects the name
 * without its namespace prefix. No state is kept and the parent element is not seen, so a name
 * used in several places gives the same value in each.
 */
#include "TarnoEngine/DocxBodyElements.h"

namespace tarno::docxbody {

Element elementFor(std::string_view name)
{
    // Each string must stand under the case of its own length: "tab" listed under 4 would never
    // match, since a name of three characters does not get there.
    switch (name.size()) {
    // "p" matches here but "w:p" does not: with its prefix it has three characters and ends as
    // `other`.
    case 1:
        if (name == "p")
            return Element::p;
        if (name == "r")
            return Element::r;
        if (name == "t")
            return Element::t;
        if (name == "b")
            return Element::b;
        if (name == "i")
            return Element::i;
        if (name == "u")
            return Element::u;
        break;
    case 2:
        if (name == "jc")
            return Element::jc;
        if (name == "sz")
            return Element::sz;
        if (name == "br")
            return Element::br;
        if (name == "tr")
            return Element::tr;
        // A run property of complex script text, apart from "szCs", which gives the size of such
        // text.
        if (name == "cs")
            return Element::cs;
        if (name == "tc")
            return Element::tc;
        break;
    case 3:
        // The wrapper of a tracked deletion has a value of its own, while the deleted text inside
        // it, "delText", maps to `skip`.
        if (name == "del")
            return Element::del;
        if (name == "pPr")
            return Element::pPr;
        if (name == "rPr")
            return Element::rPr;
        if (name == "ind")
            return Element::ind;
        if (name == "shd")
            return Element::shd;
        // The sides "top", "left", "bottom" and "right" name paragraph borders, table borders and
        // cell margins alike; only the enclosing element tells which is meant.
        if (name == "top")
            return Element::top;
        // Both a tab character in a run and a tab stop inside "tabs" have this name, so the caller
        // has to know where it stands.
        if (name == "tab")
            return Element::tab;
        if (name == "tbl")
            return Element::tbl;
        if (name == "tcW")
            return Element::tcW;
        if (name == "col")
            return Element::col;
        if (name == "end")
            return Element::end;
        if (name == "sym")
            return Element::sym;
        // Direction has three names at three levels: "rtl" for a run, "bidi" for a paragraph or
        // section, "bidiVisual" for a table.
        if (name == "rtl")
            return Element::rtl;
        if (name == "sdt")
            return Element::sdt;
        break;
    case 4:
        if (name == "caps")
            return Element::caps;
        if (name == "pBdr")
            return Element::pBdr;
        if (name == "ptab")
            return Element::ptab;
        if (name == "left")
            return Element::left;
        // The list level; with "numId" it places a paragraph in a list. Their parent "numPr" is
        // not in the list and gives `other`.
        if (name == "ilvl")
            return Element::ilvl;
        if (name == "cols")
            return Element::cols;
        if (name == "tabs")
            return Element::tabs;
        if (name == "pgSz")
            return Element::pgSz;
        if (name == "tblW")
            return Element::tblW;
        if (name == "type")
            return Element::type;
        if (name == "trPr")
            return Element::trPr;
        if (name == "tcPr")
            return Element::tcPr;
        if (name == "blip")
            return Element::blip;
        if (name == "szCs")
            return Element::szCs;
        if (name == "pict")
            return Element::pict;
        if (name == "bidi")
            return Element::bidi;
        break;
    case 5:
        if (name == "right")
            return Element::right;
        if (name == "tcMar")
            return Element::tcMar;
        if (name == "tblPr")
            return Element::tblPr;
        if (name == "numId")
            return Element::numId;
        if (name == "color")
            return Element::color;
        if (name == "docPr")
            return Element::docPr;
        // "start" and "end" can name a side, as "left" and "right" do, but "start" is also the
        // first number of a list level.
        if (name == "start")
            return Element::start;
        if (name == "pgMar")
            return Element::pgMar;
        if (name == "shape")
            return Element::shape;
        if (name == "sdtPr")
            return Element::sdtPr;
        if (name == "align")
            return Element::align;
        break;
    case 6:
        if (name == "shadow")
            return Element::shadow;
        if (name == "emboss")
            return Element::emboss;
        if (name == "ffData")
            return Element::ffData;
        if (name == "pStyle")
            return Element::pStyle;
        if (name == "bottom")
            return Element::bottom;
        if (name == "rStyle")
            return Element::rStyle;
        if (name == "strike")
            return Element::strike;
        if (name == "vanish")
            return Element::vanish;
        if (name == "rFonts")
            return Element::rFonts;
        if (name == "vAlign")
            return Element::vAlign;
        if (name == "vMerge")
            return Element::vMerge;
        if (name == "extent")
            return Element::extent;
        // The floating form of a drawing; "inline", the form that sits in the text, gives `other`.
        if (name == "anchor")
            return Element::anchor;
        if (name == "numFmt")
            return Element::numFmt;
        if (name == "sectPr")
            return Element::sectPr;
        if (name == "tblInd")
            return Element::tblInd;
        // "Choice" and "Fallback" are alternatives for the same content inside "AlternateContent";
        // the first has its own value and the second maps to `skip`.
        if (name == "Choice")
            return Element::Choice;
        if (name == "object")
            return Element::object;
        break;
    case 7:
        if (name == "dstrike")
            return Element::dstrike;
        if (name == "outline")
            return Element::outline;
        if (name == "imprint")
            return Element::imprint;
        if (name == "framePr")
            return Element::framePr;
        if (name == "spacing")
            return Element::spacing;
        if (name == "insideH")
            return Element::insideH;
        if (name == "insideV")
            return Element::insideV;
        if (name == "tblLook")
            return Element::tblLook;
        if (name == "drawing")
            return Element::drawing;
        if (name == "gridCol")
            return Element::gridCol;
        if (name == "fldChar")
            return Element::fldChar;
        if (name == "titlePg")
            return Element::titlePg;
        if (name == "docGrid")
            return Element::docGrid;
        // Used by the form field's "checkBox" and by the content control's "checkbox" alike.
        if (name == "checked")
            return Element::checked;
        // `default` is a C++ keyword, so the enumerator needs another name than the element.
        if (name == "default")
            return Element::defaultValue;
        // Text that a tracked change deleted, kept apart from "t" so that it is not taken for
        // current text.
        if (name == "delText")
            return Element::skip;
        if (name == "endnote")
            return Element::endnote;
        break;
    case 8:
        if (name == "wrapNone")
            return Element::wrapNone;
        if (name == "tblStyle")
            return Element::tblStyle;
        if (name == "gridSpan")
            return Element::gridSpan;
        if (name == "trHeight")
            return Element::trHeight;
        if (name == "numStart")
            return Element::numStart;
        if (name == "footnote")
            return Element::footnote;
        // These two names differ only in one capital: "checkBox" belongs to a form field,
        // "checkbox" to a content control. Comparing without regard to case would merge them.
        if (name == "checkBox")
            return Element::checkBox;
        if (name == "checkbox")
            return Element::checkbox;
        // The old place of moved text maps to `skip`; "moveTo", the new place, is not listed and
        // gives `other`.
        if (name == "moveFrom")
            return Element::skip;
        if (name == "Fallback")
            return Element::skip;
        break;
    case 9:
        if (name == "tblHeader")
            return Element::tblHeader;
        if (name == "smallCaps")
            return Element::smallCaps;
        if (name == "positionV")
            return Element::positionV;
        if (name == "posOffset")
            return Element::posOffset;
        if (name == "wrapTight")
            return Element::wrapTight;
        if (name == "tcBorders")
            return Element::tcBorders;
        if (name == "instrText")
            return Element::instrText;
        if (name == "positionH")
            return Element::positionH;
        if (name == "highlight")
            return Element::highlight;
        if (name == "pgNumType")
            return Element::pgNumType;
        if (name == "vertAlign")
            return Element::vertAlign;
        if (name == "hyperlink")
            return Element::hyperlink;
        if (name == "fldSimple")
            return Element::fldSimple;
        if (name == "imagedata")
            return Element::imagedata;
        // The "...Change" elements hold the properties from before a tracked change, under the
        // same names as the current ones: a "pPrChange" contains a "pPr". Their own value lets a
        // reader tell the old set from the one in force.
        if (name == "pPrChange")
            return Element::skip;
        if (name == "rPrChange")
            return Element::skip;
        break;
    case 10:
        if (name == "wrapSquare")
            return Element::wrapSquare;
        if (name == "snapToGrid")
            return Element::snapToGrid;
        if (name == "tblBorders")
            return Element::tblBorders;
        if (name == "tblCellMar")
            return Element::tblCellMar;
        if (name == "bidiVisual")
            return Element::bidiVisual;
        if (name == "footnotePr")
            return Element::footnotePr;
        if (name == "numRestart")
            return Element::numRestart;
        if (name == "sdtContent")
            return Element::sdtContent;
        if (name == "softHyphen")
            return Element::softHyphen;
        // The number mark inside the note itself; "endnoteReference" is the one in the body text.
        // The footnote pair is split in the same way.
        if (name == "endnoteRef")
            return Element::endnoteRef;
        if (name == "tcPrChange")
            return Element::skip;
        if (name == "trPrChange")
            return Element::skip;
        break;
    case 11:
        if (name == "wrapThrough")
            return Element::wrapThrough;
        if (name == "tblPrChange")
            return Element::skip;
        if (name == "footnoteRef")
            return Element::footnoteRef;
        break;
    case 12:
        // The deleted counterpart of "instrText", treated as "delText" is.
        if (name == "delInstrText")
            return Element::skip;
        if (name == "sectPrChange")
            return Element::skip;
        break;
    case 13:
        // Two tracked changes of a table: its former column grid and its former row exceptions.
        if (name == "tblGridChange" || name == "tblPrExChange")
            return Element::skip;
        if (name == "noBreakHyphen")
            return Element::noBreakHyphen;
        // Only the start of a bookmark has a value; "bookmarkEnd", with 11 characters, gives
        // `other`.
        if (name == "bookmarkStart")
            return Element::bookmarkStart;
        break;
    case 14:
        if (name == "docPartGallery")
            return Element::docPartGallery;
        break;
    case 15:
        if (name == "pageBreakBefore")
            return Element::pageBreakBefore;
        if (name == "headerReference")
            return Element::headerReference;
        if (name == "footerReference")
            return Element::footerReference;
        // Unlike a bookmark, a comment's range has a value for both ends; this one is two
        // characters shorter than "commentRangeStart" and so stands in another case.
        if (name == "commentRangeEnd")
            return Element::commentRangeEnd;
        break;
    case 16:
        if (name == "wrapTopAndBottom")
            return Element::wrapTopAndBottom;
        if (name == "AlternateContent")
            return Element::AlternateContent;
        if (name == "endnoteReference")
            return Element::endnoteReference;
        if (name == "commentReference")
            return Element::commentReference;
        break;
    case 17:
        if (name == "footnoteReference")
            return Element::footnoteReference;
        if (name == "commentRangeStart")
            return Element::commentRangeStart;
        if (name == "contextualSpacing")
            return Element::contextualSpacing;
        break;
    // An empty name and names longer than 17 characters come here without a single comparison.
    default:
        break;
    }
    // Reached from each case whose strings did not match, so an unknown element is an ordinary
    // result and not an error.
    return Element::other;
}

} // namespace tarno::docxbody
