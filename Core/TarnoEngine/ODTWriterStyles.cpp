#include "TarnoEngine/ODTContentWriter.h"

#include "TarnoEngine/ODTPageNumberFormats.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// "styles.xml": the fixed paragraph and heading styles, the page layouts
// with their sizes, margins, page-number formats and columns, and the master
// pages that hold the header and footer zones: the document's, and those of
// the later sections that start pages of their own.

namespace tarno::odtwriter {
namespace {

// One page layout: the paper, margins and bands of `page`, its page
// numbers and columns, and the pages it is for.
void appendPageLayout(std::string& out, std::string_view name, const PageSetup& page,
                      std::string_view numbering, const TextColumns& columns, SectionStart start, bool header,
                      bool footer, const std::optional<std::string>& pageColor)
{
    out += "<style:page-layout style:name=\"" + std::string(name) + "\"";
    // A section that starts on an odd or even page has a first page that
    // is only that.
    if (start == SectionStart::oddPage)
        out += " style:page-usage=\"right\"";
    else if (start == SectionStart::evenPage)
        out += " style:page-usage=\"left\"";
    out += "><style:page-layout-properties";
    if (numbering != "1")
        attribute(out, "style:num-format", numbering);
    if (const auto color = hexColor(pageColor))
        out += " fo:background-color=\"" + *color + "\"";
    const double headerDistance = std::clamp(page.headerDistance, 0.0, page.marginTop);
    const double footerDistance = std::clamp(page.footerDistance, 0.0, page.marginBottom);
    out += " fo:page-width=\"" + points(page.width) + "\" fo:page-height=\"" + points(page.height) + "\"";
    out += std::string(" style:print-orientation=\"") +
           (page.width > page.height ? "landscape" : "portrait") + "\"";
    out += " fo:margin-top=\"" + points(header ? headerDistance : page.marginTop) + "\" fo:margin-bottom=\"" +
           points(footer ? footerDistance : page.marginBottom) + "\" fo:margin-left=\"" +
           points(page.marginLeft) + "\" fo:margin-right=\"" + points(page.marginRight) + "\"";
    if (columns.isSingle()) {
        out += "/>";
    } else {
        out += "><style:columns fo:column-count=\"" + std::to_string(std::max(1, columns.count)) +
               "\" fo:column-gap=\"" + points(columns.spacing) + "\">";
        if (columns.separator)
            out += "<style:column-sep style:width=\"0.5pt\" style:color=\"#000000\" style:height=\"100%\"/>";
        out += "</style:columns></style:page-layout-properties>";
    }
    const double headerSpacing = std::clamp(page.headerSpacing, 0.0, page.marginTop - headerDistance);
    const double footerSpacing = std::clamp(page.footerSpacing, 0.0, page.marginBottom - footerDistance);
    out += "<style:header-style><style:header-footer-properties fo:min-height=\"" +
           points(header ? page.marginTop - headerDistance - headerSpacing : 0) + "\" fo:margin-bottom=\"" +
           points(header ? headerSpacing : 0) +
           "\"/></style:header-style><style:footer-style><style:header-footer-properties "
           "fo:min-height=\"" +
           points(footer ? page.marginBottom - footerDistance - footerSpacing : 0) + "\" fo:margin-top=\"" +
           points(footer ? footerSpacing : 0) + "\"/></style:footer-style></style:page-layout>";
}

bool writes(const std::vector<ContentWriter::WrittenZone>& zones, std::string_view kind)
{
    return std::any_of(zones.begin(), zones.end(), [&](const ContentWriter::WrittenZone& zone) {
        return std::string_view(zone.element).starts_with(kind);
    });
}

void appendMasterPage(std::string& out, std::string_view name, std::string_view layout,
                      const std::vector<ContentWriter::WrittenZone>& zones, std::string_view next = {},
                      std::string_view displayName = {})
{
    out += "<style:master-page style:name=\"" + std::string(name) + "\"";
    if (!displayName.empty())
        out += " style:display-name=\"" + std::string(displayName) + "\"";
    out += " style:page-layout-name=\"" + std::string(layout) + "\"";
    if (!next.empty())
        out += " style:next-style-name=\"" + std::string(next) + "\"";
    out += ">";
    for (const ContentWriter::WrittenZone& zone : zones)
        out += "<" + std::string(zone.element) + ">" + zone.xml + "</" + std::string(zone.element) + ">";
    out += "</style:master-page>";
}

// A note's number, before its text and where the text cites it, is raised
// and smaller; left to a reader's own style, the one before the text may
// stand as large as the text.
struct NoteStyles
{
    std::string_view number;
    std::string_view numberShownName;
    std::string_view citation;
    std::string_view citationShownName;
};
constexpr NoteStyles footnoteStyles{"Footnote_20_Symbol", "Footnote Symbol", "Footnote_20_anchor",
                                    "Footnote anchor"};
constexpr NoteStyles endnoteStyles{"Endnote_20_Symbol", "Endnote Symbol", "Endnote_20_anchor",
                                   "Endnote anchor"};

void appendRaisedTextStyle(std::string& out, std::string_view name, std::string_view shownName)
{
    out += "<style:style style:name=\"";
    out += name;
    out += "\" style:display-name=\"";
    out += shownName;
    out +=
        "\" style:family=\"text\"><style:text-properties style:text-position=\"super 58%\"/></style:style>";
}

void appendNoteStyles(std::string& out, const NoteStyles& styles)
{
    appendRaisedTextStyle(out, styles.number, styles.numberShownName);
    appendRaisedTextStyle(out, styles.citation, styles.citationShownName);
}

void appendNoteStyleNames(std::string& out, const NoteStyles& styles)
{
    attribute(out, "text:citation-style-name", styles.number);
    attribute(out, "text:citation-body-style-name", styles.citation);
}

// Each configuration is written whole: a reader fills in what it is not
// told with defaults of its own, which may show every number as 0 or
// number the notes of each page from 1. Endnotes show lower-case roman
// numerals, as they do here and in a word processor that is told nothing.
void appendNotesConfiguration(std::string& out, const NoteNumbering& footnotes, const ContentWriter& content)
{
    if (content.wroteFootnotes())
        appendNoteStyles(out, footnoteStyles);
    if (content.wroteEndnotes()) {
        appendNoteStyles(out, endnoteStyles);
        out += "<text:notes-configuration text:note-class=\"endnote\"";
        appendNoteStyleNames(out, endnoteStyles);
        out += " style:num-format=\"i\" text:start-value=\"0\"/>";
    }
    if (footnotes.empty() && !content.wroteFootnotes())
        return;
    out += "<text:notes-configuration text:note-class=\"footnote\"";
    if (content.wroteFootnotes())
        appendNoteStyleNames(out, footnoteStyles);
    attribute(out, "style:num-format",
              odtNoteNumberFormat(footnotes.format.value_or(NoteNumbering::Format::decimal)));
    // The format counts the first number from 0.
    out += " text:start-value=\"" + std::to_string(std::max(0, footnotes.start.value_or(1) - 1)) + "\"";
    out += " text:footnotes-position=\"page\"";
    using Restart = NoteNumbering::Restart;
    const Restart restart = footnotes.restart.value_or(Restart::continuous);
    out += " text:start-numbering-at=\"";
    out += restart == Restart::eachPage ? "page" : restart == Restart::eachSection ? "chapter" : "document";
    out += "\"/>";
}

} // namespace

std::string styles(const PageSetup& page, const PageNumbering& numbering, const TextColumns& columns,
                   const NoteNumbering& footnotes, const ContentWriter& content,
                   const std::optional<std::string>& pageColor)
{
    const std::string numberFormat = odtPageNumberFormat(numbering.format, numbering.formatName);
    std::string out = "<office:document-styles" + std::string(namespaces) + " office:version=\"1.2\">";
    content.appendFontFaces(out);
    // The size is the model's own default, as the DOCX writer states it:
    // text that names none (a header typed here, say) reads back at the
    // size a DOCX save gives it, not at the reader's smaller default.
    out += "<office:styles>"
           "<style:default-style style:family=\"paragraph\"><style:text-properties fo:font-size=\"12pt\"/>"
           "</style:default-style>"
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
    appendNotesConfiguration(out, footnotes, content);
    out += "</office:styles>";
    const std::vector<ContentWriter::WrittenZone>& zones = content.zones();
    const std::vector<ContentWriter::SectionMaster>& masters = content.sectionMasters();
    out += "<office:automatic-styles>";
    // The format puts a header at the page's top margin and the text below
    // it: the margin is the header's distance, and the header's least
    // height reaches down to where the text starts (a taller header pushes
    // the text down, as it does here). The footer alike.
    appendPageLayout(out, "pm1", page, numberFormat, columns, SectionStart::nextPage,
                     writes(zones, "style:header"), writes(zones, "style:footer"), pageColor);
    // The first page's own layout keeps the text where the other pages
    // have it, with or without the zones that page shows.
    if (const auto& first = content.firstPageZones())
        appendPageLayout(out, "pm1First", page, numberFormat, columns, SectionStart::nextPage,
                         writes(*first, "style:header"), writes(*first, "style:footer"), pageColor);
    for (const ContentWriter::SectionMaster& master : masters) {
        const std::string masterNumbers = odtPageNumberFormat(master.numberFormat, master.numberFormatName);
        const bool header = writes(master.zones, "style:header");
        const bool footer = writes(master.zones, "style:footer");
        appendPageLayout(out, "pm" + master.name, master.page, masterNumbers, master.columns, master.start,
                         header, footer, pageColor);
        if (master.firstPageZones)
            appendPageLayout(out, "pm" + master.name + "First", master.page, masterNumbers, master.columns,
                             master.start, writes(*master.firstPageZones, "style:header"),
                             writes(*master.firstPageZones, "style:footer"), pageColor);
        // The pages after an odd or even first page are of any kind.
        if (master.start == SectionStart::oddPage || master.start == SectionStart::evenPage)
            appendPageLayout(out, "pm" + master.name + "Pages", master.page, masterNumbers, master.columns,
                             SectionStart::nextPage, header, footer, pageColor);
    }
    out += content.zoneStyles();
    out += "</office:automatic-styles><office:master-styles>";
    appendMasterPage(out, "Standard", "pm1", zones);
    if (const auto& first = content.firstPageZones())
        appendMasterPage(out, ContentWriter::firstPageMaster, "pm1First", *first, "Standard", "First Page");
    for (const ContentWriter::SectionMaster& master : masters) {
        const bool parity = master.start == SectionStart::oddPage || master.start == SectionStart::evenPage;
        appendMasterPage(out, master.name, "pm" + master.name, master.zones,
                         parity ? master.name + "Pages" : "");
        if (parity)
            appendMasterPage(out, master.name + "Pages", "pm" + master.name + "Pages", master.zones);
        if (master.firstPageZones)
            appendMasterPage(out, master.name + "First", "pm" + master.name + "First", *master.firstPageZones,
                             parity ? master.name + "Pages" : master.name);
    }
    out += "</office:master-styles></office:document-styles>";
    return out;
}

} // namespace tarno::odtwriter
