#include "TarnoEngine/ODTContentWriter.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// "styles.xml": the fixed paragraph and heading styles, the page layout
// with its size, margins and page-number format, and the one master page
// that holds the header and footer zones.

namespace tarno::odtwriter {
namespace {

// The num-format of a page layout: how the page fields show the numbers.
std::string_view numberFormat(PageNumbering::Format format)
{
    switch (format) {
    case PageNumbering::Format::upperRoman:
        return "I";
    case PageNumbering::Format::lowerRoman:
        return "i";
    case PageNumbering::Format::upperLetter:
        return "A";
    case PageNumbering::Format::lowerLetter:
        return "a";
    case PageNumbering::Format::decimal:
        break;
    }
    return "1";
}

} // namespace

std::string styles(const std::optional<PageSetup>& page, PageNumbering::Format numbering,
                   const ContentWriter& content)
{
    std::string out = "<office:document-styles" + std::string(namespaces) + " office:version=\"1.2\">";
    content.appendFontFaces(out);
    out += "<office:styles>"
           "<style:style style:name=\"Standard\" style:family=\"paragraph\">"
           "<style:paragraph-properties fo:margin-top=\"0pt\" fo:margin-bottom=\"8pt\"/>"
           "<style:text-properties style:font-name=\"Calibri\" fo:font-size=\"11pt\"/></style:style>";
    static constexpr std::string_view sizes[] = {"28.0", "22.0", "18.0", "16.0", "14.0",
                                                 "12.0", "12.0", "12.0", "12.0"};
    for (int level = 1; level <= headingStyles; ++level) {
        out += "<style:style style:name=\"Heading_20_" + std::to_string(level) +
               "\" style:family=\"paragraph\" style:parent-style-name=\"Standard\">"
               "<style:paragraph-properties fo:margin-top=\"12pt\" fo:margin-bottom=\"4pt\"/>"
               "<style:text-properties fo:font-size=\"" +
               std::string(sizes[level - 1]) + "pt\" fo:font-weight=\"bold\"/></style:style>";
    }
    out += "</office:styles>";
    const std::vector<ContentWriter::WrittenZone>& zones = content.zones();
    const bool hasLayout = page || numbering != PageNumbering::Format::decimal;
    if (!hasLayout && zones.empty()) {
        out += "</office:document-styles>";
        return out;
    }
    out += "<office:automatic-styles>";
    if (hasLayout) {
        const auto writes = [&](std::string_view kind) {
            return std::any_of(zones.begin(), zones.end(), [&](const ContentWriter::WrittenZone& zone) {
                return std::string_view(zone.element).starts_with(kind);
            });
        };
        // The format puts a header at the page's top margin and the text
        // below it: the margin is the header's distance, and the header's
        // least height reaches down to where the text starts (a taller
        // header pushes the text down, as it does here). The footer alike.
        const bool header = page && writes("style:header");
        const bool footer = page && writes("style:footer");
        out += "<style:page-layout style:name=\"pm1\"><style:page-layout-properties";
        if (numbering != PageNumbering::Format::decimal)
            out += " style:num-format=\"" + std::string(numberFormat(numbering)) + "\"";
        if (page) {
            const double headerDistance = std::clamp(page->headerDistance, 0.0, page->marginTop);
            const double footerDistance = std::clamp(page->footerDistance, 0.0, page->marginBottom);
            const double headerSpacing =
                std::clamp(page->headerSpacing, 0.0, page->marginTop - headerDistance);
            const double footerSpacing =
                std::clamp(page->footerSpacing, 0.0, page->marginBottom - footerDistance);
            out += " fo:page-width=\"" + points(page->width) + "\" fo:page-height=\"" + points(page->height) +
                   "\"";
            out += std::string(" style:print-orientation=\"") +
                   (page->width > page->height ? "landscape" : "portrait") + "\"";
            out += " fo:margin-top=\"" + points(header ? headerDistance : page->marginTop) +
                   "\" fo:margin-bottom=\"" + points(footer ? footerDistance : page->marginBottom) +
                   "\" fo:margin-left=\"" + points(page->marginLeft) + "\" fo:margin-right=\"" +
                   points(page->marginRight) + "\"/>";
            out += "<style:header-style><style:header-footer-properties fo:min-height=\"" +
                   points(header ? page->marginTop - headerDistance - headerSpacing : 0) +
                   "\" fo:margin-bottom=\"" + points(header ? headerSpacing : 0) +
                   "\"/></style:header-style><style:footer-style><style:header-footer-properties "
                   "fo:min-height=\"" +
                   points(footer ? page->marginBottom - footerDistance - footerSpacing : 0) +
                   "\" fo:margin-top=\"" + points(footer ? footerSpacing : 0) +
                   "\"/></style:footer-style></style:page-layout>";
        } else {
            out += "/>";
            // A header or footer takes its height from its content.
            out += "<style:header-style><style:header-footer-properties fo:min-height=\"0pt\"/>"
                   "</style:header-style><style:footer-style><style:header-footer-properties "
                   "fo:min-height=\"0pt\"/></style:footer-style></style:page-layout>";
        }
    }
    out += content.zoneStyles();
    out += "</office:automatic-styles><office:master-styles><style:master-page style:name=\"Standard\"";
    if (hasLayout)
        out += " style:page-layout-name=\"pm1\"";
    out += ">";
    for (const ContentWriter::WrittenZone& zone : zones) {
        out += "<" + std::string(zone.element) + ">" + zone.xml + "</" + std::string(zone.element) + ">";
    }
    out += "</style:master-page></office:master-styles></office:document-styles>";
    return out;
}

} // namespace tarno::odtwriter
