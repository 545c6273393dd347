// Runs: text with its breaks, tabs and page breaks, hyperlinks, the comment
// marks around commented runs, note references, header and footer fields,
// run properties with highlight names, and pictures in their lines or
// anchored.

#include "TarnoEngine/DocxBodyWriter.h"

#include "TarnoEngine/DocxBodyWriterMarkup.h"
#include "TarnoEngine/DocxKeptProperties.h"
#include "TarnoEngine/DocxPlacement.h"
#include "TarnoEngine/FormFieldData.h"
#include "TarnoEngine/ImageFormat.h"
#include "TarnoEngine/KeptMarkup.h"
#include "TarnoEngine/XmlText.h"

#include <algorithm>
#include <string>
#include <type_traits>

namespace tarno {

using namespace docxbodywriter;

namespace {

constexpr std::string_view hyperlinkColor = "0563C1";

void appendEscapedAttribute(std::string& out, std::string_view name, std::string_view value)
{
    out += ' ';
    out += name;
    out += "=\"";
    XmlText::appendEscaped(out, value);
    out += '"';
}

// The characters a symbol font places in the private-use range, U+F020 to
// U+F0FF: three bytes of UTF-8, EF 80 A0 to EF 83 BF.
constexpr std::size_t symbolCharacterBytes = 3;

std::size_t findSymbolCharacter(std::string_view text, std::size_t from)
{
    for (std::size_t k = text.find('\xEF', from); k != std::string_view::npos; k = text.find('\xEF', k + 1)) {
        if (k + symbolCharacterBytes > text.size())
            break;
        const auto second = static_cast<unsigned char>(text[k + 1]);
        const auto third = static_cast<unsigned char>(text[k + 2]);
        if (second >= 0x80 && second <= 0x83 && (second > 0x80 || third >= 0xA0))
            return k;
    }
    return std::string_view::npos;
}

// The w:char value of such a character: "F097".
std::string symbolCharValue(std::string_view character)
{
    const unsigned code = 0xF000u | ((static_cast<unsigned char>(character[1]) & 0x3Fu) << 6) |
                          (static_cast<unsigned char>(character[2]) & 0x3Fu);
    constexpr char digits[] = "0123456789ABCDEF";
    return {'F', '0', digits[(code >> 4) & 0xF], digits[code & 0xF]};
}

} // namespace

void DocxBodyWriter::appendRun(std::string& out, const Run& run)
{
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, TextRun>) {
                enterFields(out, value.style);
                const std::vector<int> bookmarks = appendBookmarkStarts(out, value.style);
                if (m_writingBody && !value.style.commentIds.empty()) {
                    appendCommentedRun(out, value);
                } else {
                    appendTextRun(out, value);
                }
                appendBookmarkEnds(out, bookmarks);
            } else if constexpr (std::is_same_v<T, ImageRun>) {
                appendImageRun(out, value);
            } else if constexpr (std::is_same_v<T, FootnoteReference>) {
                // Notes belong to the body: readers refuse a reference in a
                // header, a footer or a note, where no note can be set.
                if (!m_writingBody) {
                    return;
                }
                // A reference to a note the document does not hold would
                // point at a separator or at nothing; it is left out.
                const int writtenId =
                    (value.isEndnote ? m_endnotes : m_footnotes).cite(value.id, value.customMark);
                if (writtenId == 0) {
                    return;
                }
                m_skipLeadingPageBreaks = false;
                out += "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr>";
                out += value.isEndnote ? "<w:endnoteReference" : "<w:footnoteReference";
                // A mark of its own follows in the run, and the numbered
                // notes count on past it.
                if (!value.customMark.empty())
                    out += " w:customMarkFollows=\"1\"";
                appendAttribute(out, "w:id", writtenId);
                out += "/>";
                if (!value.customMark.empty()) {
                    out += "<w:t xml:space=\"preserve\">";
                    XmlText::appendEscaped(out, value.customMark);
                    out += "</w:t>";
                }
                out += "</w:r>";
            } else if constexpr (std::is_same_v<T, KeptElement>) {
                if (value.markup)
                    appendKeptElement(out, *value.markup);
            } else if constexpr (std::is_same_v<T, LineBreak>) {
                m_skipLeadingPageBreaks = false;
                out += "<w:r><w:br/></w:r>";
            } else {
                m_skipLeadingPageBreaks = false;
                out += "<w:r><w:tab/></w:r>";
            }
        },
        run);
}

void DocxBodyWriter::appendCommentedRun(std::string& out, const TextRun& run)
{
    std::vector<CommentMarks*> closing;
    for (const std::string& id : run.style.commentIds) {
        const auto found = m_commentMarks.find(id);
        if (found == m_commentMarks.end() || found->second.runsLeft <= 0)
            continue;
        CommentMarks& marks = found->second;
        const bool opens = !marks.opened;
        marks.opened = true;
        if (--marks.runsLeft == 0)
            closing.push_back(&marks);
        // An empty run alone is the comment's place: a reference without a
        // range.
        if (opens && (marks.runsLeft > 0 || !run.text.empty())) {
            out += "<w:commentRangeStart";
            appendAttribute(out, "w:id", marks.writtenId);
            out += "/>";
        } else if (opens) {
            marks.point = true;
        }
    }
    if (!run.text.empty())
        appendTextRun(out, run);
    for (const CommentMarks* marks : closing) {
        if (!marks->point) {
            out += "<w:commentRangeEnd";
            appendAttribute(out, "w:id", marks->writtenId);
            out += "/>";
        }
        out += "<w:r><w:commentReference";
        appendAttribute(out, "w:id", marks->writtenId);
        out += "/></w:r>";
    }
}

void DocxBodyWriter::appendTextRun(std::string& out, const TextRun& run)
{
    if (checkBoxOf(run.style)) {
        appendCheckBoxField(out, run);
        return;
    }
    const std::string_view text = run.text;
    if (text.find('\f') == std::string_view::npos) {
        if (!text.empty()) {
            m_skipLeadingPageBreaks = false;
        }
        appendSingleTextRun(out, text, run.style);
        return;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\f', start);
        const std::string_view piece = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (!piece.empty()) {
            m_skipLeadingPageBreaks = false;
            appendSingleTextRun(out, piece, run.style);
        }
        if (end == std::string_view::npos) {
            break;
        }
        if (!m_skipLeadingPageBreaks) {
            out += "<w:r><w:br w:type=\"page\"/></w:r>";
        }
        start = end + 1;
    }
}

void DocxBodyWriter::appendSingleTextRun(std::string& out, std::string_view text, const CharacterStyle& style)
{
    if (m_writingZone && text.find('{') != std::string_view::npos) {
        const std::vector<ZoneTextPiece> pieces = splitZoneFields(text);
        if (pieces.size() > 1 || pieces.front().field) {
            m_writingZone = false;
            for (const ZoneTextPiece& piece : pieces) {
                if (piece.field) {
                    appendField(out, *piece.field, style);
                } else {
                    appendSingleTextRun(out, piece.text, style);
                }
            }
            m_writingZone = true;
            return;
        }
    }
    const bool isHyperlink = style.hyperlinkURL.has_value();
    if (isHyperlink) {
        const int number = m_nextRelId++;
        std::string id = "rLink" + std::to_string(number);
        out += "<w:hyperlink";
        appendAttribute(out, "r:id", id);
        out += '>';
        m_hyperlinkEntries.push_back({std::move(id), *style.hyperlinkURL});
    }
    out += "<w:r>";
    appendRunProperties(out, style, isHyperlink, m_runSwitches);
    // A line separator inside the text is a break of the line and a tab
    // character a tab, in the run so that they keep the run's formatting
    // (readers take a tab inside w:t for a space). A symbol font's own
    // character is its w:sym, as it was read: other programs show a
    // private-use character in w:t as nothing or a box.
    constexpr std::string_view lineSeparator = "\xE2\x80\xA8";
    const bool symbols = style.fontName && !style.fontName->empty();
    std::size_t start = 0;
    while (true) {
        const std::size_t lineEnd = text.find(lineSeparator, start);
        const std::size_t tabEnd = text.find('\t', start);
        const std::size_t symbolEnd = symbols ? findSymbolCharacter(text, start) : std::string_view::npos;
        const std::size_t end = std::min({lineEnd, tabEnd, symbolEnd});
        const std::string_view piece = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (!piece.empty() || end == std::string_view::npos) {
            out += "<w:t xml:space=\"preserve\">";
            XmlText::appendEscaped(out, piece);
            out += "</w:t>";
        }
        if (end == std::string_view::npos) {
            break;
        }
        if (end == tabEnd) {
            out += "<w:tab/>";
            start = end + 1;
        } else if (end == symbolEnd) {
            out += "<w:sym";
            appendEscapedAttribute(out, "w:font", *style.fontName);
            appendAttribute(out, "w:char", symbolCharValue(text.substr(end, symbolCharacterBytes)));
            out += "/>";
            start = end + symbolCharacterBytes;
        } else {
            out += "<w:br/>";
            start = end + lineSeparator.size();
        }
    }
    out += "</w:r>";
    if (isHyperlink) {
        out += "</w:hyperlink>";
    }
}

// Children in schema order (fonts, bold, italic, capitals, strikes and
// effects, colour, size, highlight, underline, shading, vertical
// alignment, direction). A run is
// shown in one face and size, so its complex-script text (Arabic, Hebrew,
// Persian) takes the same: other programs would otherwise fall back to
// their own face for it.
void DocxBodyWriter::appendRunProperties(std::string& out, const CharacterStyle& style, bool isHyperlink,
                                         const docx::RunSwitches* styleSwitches)
{
    const docx::RunSwitches off = styleSwitches ? *styleSwitches : docx::RunSwitches{};
    out += "<w:rPr>";
    const std::size_t childrenStart = out.size();
    if (style.fontName) {
        out += "<w:rFonts";
        appendEscapedAttribute(out, "w:ascii", *style.fontName);
        appendEscapedAttribute(out, "w:hAnsi", *style.fontName);
        appendEscapedAttribute(out, "w:cs", *style.fontName);
        out += "/>";
    }
    if (style.isBold) {
        out += "<w:b/><w:bCs/>";
    } else if (off.bold) {
        out += "<w:b w:val=\"0\"/><w:bCs w:val=\"0\"/>";
    }
    if (style.isItalic) {
        out += "<w:i/><w:iCs/>";
    } else if (off.italic) {
        out += "<w:i w:val=\"0\"/><w:iCs w:val=\"0\"/>";
    }
    if (style.isAllCaps) {
        out += "<w:caps/>";
    } else if (off.allCaps) {
        out += "<w:caps w:val=\"0\"/>";
    }
    if (style.isSmallCaps) {
        out += "<w:smallCaps/>";
    } else if (off.smallCaps) {
        out += "<w:smallCaps w:val=\"0\"/>";
    }
    if (style.isStrikethrough && !style.isDoubleStrikethrough) {
        out += "<w:strike/>";
    } else if (off.strike) {
        out += "<w:strike w:val=\"0\"/>";
    }
    if (style.isDoubleStrikethrough) {
        out += "<w:dstrike/>";
    } else if (off.doubleStrike) {
        out += "<w:dstrike w:val=\"0\"/>";
    }
    if (style.isOutline) {
        out += "<w:outline/>";
    } else if (off.outline) {
        out += "<w:outline w:val=\"0\"/>";
    }
    if (style.hasShadow) {
        out += "<w:shadow/>";
    } else if (off.shadow) {
        out += "<w:shadow w:val=\"0\"/>";
    }
    // The two reliefs exclude each other; embossed wins.
    if (style.isEmbossed) {
        out += "<w:emboss/>";
    } else if (off.emboss) {
        out += "<w:emboss w:val=\"0\"/>";
    }
    if (style.isEngraved && !style.isEmbossed) {
        out += "<w:imprint/>";
    } else if (off.imprint) {
        out += "<w:imprint w:val=\"0\"/>";
    }
    if (style.isHidden) {
        out += "<w:vanish/>";
    } else if (off.hidden) {
        out += "<w:vanish w:val=\"0\"/>";
    }
    if (isValidColor(style.color)) {
        appendValElement(out, "w:color", *style.color);
    } else if (isHyperlink) {
        appendValElement(out, "w:color", hyperlinkColor);
    }
    if (style.fontSize) {
        const long long halfPoints = toUnits(*style.fontSize, 2);
        appendValElement(out, "w:sz", halfPoints);
        appendValElement(out, "w:szCs", halfPoints);
    }
    const bool validHighlight = isValidColor(style.highlightColor);
    const auto highlight = validHighlight ? highlightName(*style.highlightColor) : std::nullopt;
    if (highlight) {
        appendValElement(out, "w:highlight", *highlight);
    }
    if (style.isUnderline || isHyperlink) {
        appendValElement(out, "w:u", "single");
    } else if (off.underline) {
        appendValElement(out, "w:u", "none");
    }
    // A background without a highlight name (the grey of inline code) is
    // shading of its exact colour.
    if (validHighlight && !highlight) {
        appendShading(out, *style.highlightColor);
    }
    // The format allows one vertical alignment; superscript wins when a
    // style asks for both.
    if (style.isSuperscript) {
        appendValElement(out, "w:vertAlign", "superscript");
    } else if (style.isSubscript) {
        appendValElement(out, "w:vertAlign", "subscript");
    } else if (off.raised) {
        appendValElement(out, "w:vertAlign", "baseline");
    }
    if (style.isRightToLeft) {
        out += "<w:rtl/>";
    }
    docx::insertKeptProperties(out, childrenStart, docx::PropertyElement::run, style.keptProperties);
    out += "</w:rPr>";
}

// A field other programs compute, with a result shown until they do.
void DocxBodyWriter::appendField(std::string& out, ZoneField field, const CharacterStyle& style)
{
    std::string_view instruction;
    std::string_view result;
    switch (field) {
    case ZoneField::page:
        instruction = " PAGE ";
        result = "1";
        break;
    case ZoneField::pageCount:
        instruction = " NUMPAGES ";
        result = "1";
        break;
    case ZoneField::date:
        instruction = " DATE ";
        break;
    case ZoneField::time:
        instruction = " TIME ";
        break;
    }
    out += "<w:fldSimple";
    appendAttribute(out, "w:instr", instruction);
    out += "><w:r>";
    appendRunProperties(out, style, false, m_runSwitches);
    if (!result.empty()) {
        out += "<w:t>";
        out += result;
        out += "</w:t>";
    }
    out += "</w:r></w:fldSimple>";
}

std::optional<std::string_view> DocxBodyWriter::highlightName(std::string_view color)
{
    struct Entry
    {
        std::string_view color;
        std::string_view name;
    };
    static constexpr Entry table[] = {
        {"FFFF00", "yellow"},   {"FFD700", "yellow"},     {"00FF00", "green"},     {"92D050", "green"},
        {"00FFFF", "cyan"},     {"00B0F0", "cyan"},       {"FF00FF", "magenta"},   {"FF0090", "magenta"},
        {"0000FF", "blue"},     {"4472C4", "blue"},       {"FF0000", "red"},       {"FF4040", "red"},
        {"000080", "darkBlue"}, {"008080", "darkCyan"},   {"008000", "darkGreen"}, {"800080", "darkMagenta"},
        {"800000", "darkRed"},  {"808000", "darkYellow"}, {"C0C0C0", "lightGray"}, {"D9D9D9", "lightGray"},
        {"808080", "darkGray"}, {"000000", "black"},
    };
    std::string upper(color);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    for (const auto& entry : table) {
        if (entry.color == upper) {
            return entry.name;
        }
    }
    return std::nullopt;
}

namespace {

constexpr std::string_view compatibilityNamespace =
    "http://schemas.openxmlformats.org/markup-compatibility/2006";

// Formats that programs reading the format do not commonly draw: with a
// fallback at hand and no way to ask for the first as its file did, the
// fallback is written in its place.
bool rarelyDrawn(const Bytes& data)
{
    const std::string_view extension = ImageFormat::detect(data).extension;
    return extension == "pdf" || extension == "bin";
}

} // namespace

namespace {

void appendDistance(std::string& out, std::string_view name, double points)
{
    appendAttribute(out, name, std::max(0LL, DocxBodyWriter::toUnits(points, 12700)));
}

void appendPosition(std::string& out, bool horizontal, std::string_view from,
                    const std::optional<PictureAnchor::Alignment>& alignment, double offset)
{
    out += horizontal ? "<wp:positionH" : "<wp:positionV";
    appendAttribute(out, "relativeFrom", from);
    out += '>';
    if (alignment) {
        out += "<wp:align>";
        out += docx::name(*alignment, horizontal);
        out += "</wp:align>";
    } else {
        out += "<wp:posOffset>";
        appendNumber(out, DocxBodyWriter::toUnits(offset, 12700));
        out += "</wp:posOffset>";
    }
    out += horizontal ? "</wp:positionH>" : "</wp:positionV>";
}

} // namespace

// A picture placed apart from the lines: where from, how far or aligned,
// in front of the text or behind it, and the room the text keeps.
void DocxBodyWriter::appendAnchorStart(std::string& out, const PictureAnchor& anchor)
{
    out += "<wp:anchor";
    appendDistance(out, "distT", anchor.distanceTop);
    appendDistance(out, "distB", anchor.distanceBottom);
    appendDistance(out, "distL", anchor.distanceLeft);
    appendDistance(out, "distR", anchor.distanceRight);
    appendAttribute(out, "simplePos", "0");
    appendAttribute(out, "relativeHeight", static_cast<long long>(anchor.stackOrder));
    appendAttribute(out, "behindDoc", anchor.behindText ? "1" : "0");
    appendAttribute(out, "locked", "0");
    appendAttribute(out, "layoutInCell", anchor.layoutInCell ? "1" : "0");
    appendAttribute(out, "allowOverlap", anchor.allowOverlap ? "1" : "0");
    out += "><wp:simplePos x=\"0\" y=\"0\"/>";
    appendPosition(out, true, docx::name(anchor.horizontalFrom), anchor.horizontalAlignment,
                   anchor.horizontalOffset);
    appendPosition(out, false, docx::name(anchor.verticalFrom), anchor.verticalAlignment,
                   anchor.verticalOffset);
}

// The wrap element; a tight or through wrap needs the outline the text
// keeps to, here the picture's own rectangle.
void DocxBodyWriter::appendAnchorWrap(std::string& out, PictureAnchor::Wrap wrap,
                                      PictureAnchor::WrapSide side)
{
    out += "<wp:";
    out += docx::wrapElementName(wrap);
    switch (wrap) {
    case PictureAnchor::Wrap::none:
    case PictureAnchor::Wrap::topAndBottom:
        out += "/>";
        return;
    case PictureAnchor::Wrap::square:
        appendAttribute(out, "wrapText", docx::name(side));
        out += "/>";
        return;
    case PictureAnchor::Wrap::tight:
    case PictureAnchor::Wrap::through:
        appendAttribute(out, "wrapText", docx::name(side));
        out += "><wp:wrapPolygon edited=\"0\"><wp:start x=\"0\" y=\"0\"/>"
               "<wp:lineTo x=\"0\" y=\"21600\"/><wp:lineTo x=\"21600\" y=\"21600\"/>"
               "<wp:lineTo x=\"21600\" y=\"0\"/><wp:lineTo x=\"0\" y=\"0\"/></wp:wrapPolygon></wp:";
        out += docx::wrapElementName(wrap);
        out += '>';
        return;
    }
}

void DocxBodyWriter::appendImageRun(std::string& out, const ImageRun& run)
{
    // The object the picture previews, where it can be written whole.
    if (run.object && appendKeptElement(out, *run.object))
        return;
    const auto data = run.resolveImageData();
    if (!data || data->empty()) {
        return;
    }
    m_skipLeadingPageBreaks = false;
    const auto fallback = run.resolveFallbackData();
    const bool hasFallback = fallback && !fallback->empty();
    // The two forms of a picture stand as the choice and the fallback of
    // alternate content, under the requirement the file they came from
    // named; readers that do not meet it show the fallback.
    const bool requirementKnown = hasFallback && !run.fallback->requirement.empty() &&
                                  run.fallback->requirement.find_first_not_of(' ') != std::string::npos;
    if (requirementKnown) {
        out += "<w:r><mc:AlternateContent";
        appendAttribute(out, "xmlns:mc", compatibilityNamespace);
        for (const auto& [prefix, uri] : run.fallback->namespaces)
            appendEscapedAttribute(out, "xmlns:" + prefix, uri);
        out += "><mc:Choice";
        appendEscapedAttribute(out, "Requires", run.fallback->requirement);
        out += '>';
        appendDrawing(out, run, data);
        out += "</mc:Choice><mc:Fallback>";
        appendDrawing(out, run, fallback);
        out += "</mc:Fallback></mc:AlternateContent></w:r>";
        return;
    }
    out += "<w:r>";
    appendDrawing(out, run, hasFallback && rarelyDrawn(*data) ? fallback : data);
    out += "</w:r>";
}

void DocxBodyWriter::appendDrawing(std::string& out, const ImageRun& run,
                                   const std::shared_ptr<const Bytes>& data)
{
    const int number = m_nextRelId++;
    bool added = false;
    const std::size_t distinct = m_distinctPictures.add(data, &added);
    if (added)
        m_mediaNumbers.push_back(number);
    const DistinctPictures::Picture& picture = m_distinctPictures.pictures()[distinct];
    m_imageEntries.push_back({number, m_mediaNumbers[distinct], picture.format.extension,
                              picture.format.mediaType, picture.bytes});

    const long long cx = std::max(0LL, toUnits(run.width, 12700));
    const long long cy = std::max(0LL, toUnits(run.height, 12700));
    const std::string name = "Picture " + std::to_string(number);

    out += "<w:drawing>";
    if (run.anchor) {
        appendAnchorStart(out, *run.anchor);
    } else {
        out += "<wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">";
    }
    out += "<wp:extent";
    appendAttribute(out, "cx", cx);
    appendAttribute(out, "cy", cy);
    out += "/>";
    if (run.anchor) {
        out += "<wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>";
        appendAnchorWrap(out, run.anchor->wrap, run.anchor->wrapSide);
    }
    out += "<wp:docPr";
    appendAttribute(out, "id", number);
    appendAttribute(out, "name", name);
    appendEscapedAttribute(out, "descr", run.altText ? std::string_view(*run.altText) : "Image");
    out += "/><a:graphic><a:graphicData";
    appendAttribute(out, "uri", pictureNamespace);
    out += "><pic:pic";
    appendAttribute(out, "xmlns:pic", pictureNamespace);
    out += "><pic:nvPicPr><pic:cNvPr";
    appendAttribute(out, "id", number);
    appendAttribute(out, "name", name);
    out += "/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rImg";
    appendNumber(out, number);
    out += "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" "
           "y=\"0\"/><a:ext";
    appendAttribute(out, "cx", cx);
    appendAttribute(out, "cy", cy);
    out += "/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
           "</a:graphic>";
    out += run.anchor ? "</wp:anchor>" : "</wp:inline>";
    out += "</w:drawing>";
}

} // namespace tarno
