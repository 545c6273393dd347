/*
 * Carries section settings between RTF and the editor's model: page, page and note numbering,
 * columns, and headers and footers. On reading, placeRtfSections turns each later section into a
 * DocumentSection and sets it on the matching break in the text. On saving, rtfLaterSections
 * collects the sections after the first and builds their RTF form, together with the header and
 * footer texts it points to. The smaller converters serve both paths and can be called for the
 * first section too. Enum values pass through pair tables that are searched in either direction.
 */
#include "Document/DocumentRtfSections.h"

#include "Document/DocumentRoundtrip.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/HeaderFooterZone.h"
#include "Document/Text/SectionBreaks.h"
#include "Platform/RtfReader.h"
#include "Platform/RtfWriter.h"

#include <algorithm>
#include <utility>

namespace tarno {

namespace {

using Layout = RtfSectionLayout;

constexpr std::pair<Layout::Start, SectionStart> starts[] = {
    {Layout::Start::nextPage, SectionStart::nextPage},
    {Layout::Start::continuous, SectionStart::continuous},
    {Layout::Start::nextColumn, SectionStart::nextColumn},
    {Layout::Start::oddPage, SectionStart::oddPage},
    {Layout::Start::evenPage, SectionStart::evenPage},
};

// The abjad style is not in this table because the model has no format value for it: it travels as
// a format name, which rtfPageNumbers and rtfPageNumbering handle before they search here.
constexpr std::pair<Layout::PageNumbers, PageNumbering::Format> numberFormats[] = {
    {Layout::PageNumbers::decimal, PageNumbering::Format::decimal},
    {Layout::PageNumbers::upperRoman, PageNumbering::Format::upperRoman},
    {Layout::PageNumbers::lowerRoman, PageNumbering::Format::lowerRoman},
    {Layout::PageNumbers::upperLetter, PageNumbering::Format::upperLetter},
    {Layout::PageNumbers::lowerLetter, PageNumbering::Format::lowerLetter},
};

constexpr std::pair<RtfNoteNumbering::Restart, NoteNumbering::Restart> noteRestarts[] = {
    {RtfNoteNumbering::Restart::continuous, NoteNumbering::Restart::continuous},
    {RtfNoteNumbering::Restart::eachSection, NoteNumbering::Restart::eachSection},
    {RtfNoteNumbering::Restart::eachPage, NoteNumbering::Restart::eachPage},
};

constexpr std::pair<RtfNoteNumbering::Format, NoteNumbering::Format> noteFormats[] = {
    {RtfNoteNumbering::Format::decimal, NoteNumbering::Format::decimal},
    {RtfNoteNumbering::Format::lowerLetter, NoteNumbering::Format::lowerLetter},
    {RtfNoteNumbering::Format::upperLetter, NoteNumbering::Format::upperLetter},
    {RtfNoteNumbering::Format::lowerRoman, NoteNumbering::Format::lowerRoman},
    {RtfNoteNumbering::Format::upperRoman, NoteNumbering::Format::upperRoman},
    {RtfNoteNumbering::Format::symbols, NoteNumbering::Format::symbols},
};

// The name a DOCX file gives the style RTF calls \pgnbidia.
constexpr char abjadFormatName[] = "arabicAbjad";

// The model's value for an RTF one and back, by a table of pairs; the
// first pair's where the table has none.
template <class Rtf, class Model, std::size_t size>
Model modelValue(const std::pair<Rtf, Model> (&table)[size], Rtf value)
{
    for (const auto& [rtf, model] : table) {
        if (rtf == value)
            return model;
    }
    return table[0].second;
}

// The order of a table matters as well as its content: its first pair is the fallback in both
// directions, so a new pair belongs after it.
template <class Rtf, class Model, std::size_t size>
Rtf rtfValue(const std::pair<Rtf, Model> (&table)[size], Model value)
{
    for (const auto& [rtf, model] : table) {
        if (model == value)
            return rtf;
    }
    return table[0].first;
}

// Each measure is filled in on its own, so a file that states only a width of 500 gets a page of
// 500 by 792 with the default margins and distances.
PageSetup pageWithDefaults(const RtfPageSetup& stated)
{
    PageSetup page;
    page.width = stated.width.value_or(612);
    page.height = stated.height.value_or(792);
    page.marginLeft = stated.marginLeft.value_or(90);
    page.marginRight = stated.marginRight.value_or(90);
    page.marginTop = stated.marginTop.value_or(72);
    page.marginBottom = stated.marginBottom.value_or(72);
    page.headerDistance = stated.headerDistance.value_or(36);
    page.footerDistance = stated.footerDistance.value_or(36);
    return page;
}

DocumentSection documentSection(const RtfSection& read)
{
    DocumentSection section;
    section.start = modelValue(starts, read.layout.start);
    // A later section is always on paper: the file's, or the format's own.
    section.page = pageWithDefaults(read.page);
    const PageNumbering numbering = rtfPageNumbering(read.layout);
    section.pageNumberFormat = numbering.format;
    section.pageNumberFormatName = numbering.formatName;
    // Taken from the layout and not from `numbering`, which has already turned a missing start
    // into 1. This way a section that states no start number stays without one.
    section.pageNumberStart = read.layout.pageNumberStart;
    section.footnoteNumbering = noteNumbering(read.layout.footnotes);
    section.differentFirstPage = read.zones.titlePage;
    section.columns = rtfTextColumns(read.layout);
    // Zones the file has no text for are left unset in the section.
    for (const HeaderFooterZone zone : allHeaderFooterZones) {
        if (const auto& text = read.zones.texts[zoneIndex(zone)])
            zoneBlocks(section, zone) = DocumentRoundtrip::headerFooterBlocks(*text);
    }
    return section;
}

} // namespace

// Unlike a later section, the first may have no page at all: a file that states no measure gives
// nullopt, while a single stated one brings in the defaults for the rest.
std::optional<PageSetup> rtfPageSetup(const RtfPageSetup& stated)
{
    if (stated == RtfPageSetup{})
        return std::nullopt;
    return pageWithDefaults(stated);
}

// The values are passed by position, top and bottom margins before left and right, so this order
// must follow the fields of RtfPageSetup.
RtfPageSetup rtfPageOf(const PageSetup& page)
{
    return RtfPageSetup{page.width,      page.height,      page.marginTop,      page.marginBottom,
                        page.marginLeft, page.marginRight, page.headerDistance, page.footerDistance};
}

// The name wins over the format. rtfPageNumbering gives abjad numbering the decimal format, so
// without this test it would be saved as plain decimal.
RtfSectionLayout::PageNumbers rtfPageNumbers(PageNumbering::Format format, const std::string& formatName)
{
    if (formatName == abjadFormatName)
        return Layout::PageNumbers::arabicAbjad;
    return rtfValue(numberFormats, format);
}

// An unstated restart or format stays unset instead of becoming the table's first value, so a
// section that states nothing remains distinct from one that asks for continuous decimal
// numbering.
NoteNumbering noteNumbering(const RtfNoteNumbering& notes)
{
    NoteNumbering model;
    if (notes.restart)
        model.restart = modelValue(noteRestarts, *notes.restart);
    if (notes.format)
        model.format = modelValue(noteFormats, *notes.format);
    model.start = notes.start;
    return model;
}

RtfNoteNumbering rtfNoteNumbering(const NoteNumbering& notes)
{
    RtfNoteNumbering rtf;
    if (notes.restart)
        rtf.restart = rtfValue(noteRestarts, *notes.restart);
    if (notes.format)
        rtf.format = rtfValue(noteFormats, *notes.format);
    rtf.start = notes.start;
    return rtf;
}

TextColumns rtfTextColumns(const RtfSectionLayout& layout)
{
    TextColumns columns;
    columns.count = layout.columns;
    columns.spacing = layout.columnSpacing;
    columns.separator = layout.columnSeparator;
    return columns;
}

// The layout holds one count and one spacing. Where columns are listed singly, the longer of count
// and list decides the number, and the space after the first column stands for all. With a count
// of 1 and three listed columns, the first followed by 18, the result is 3 columns spaced 18
// apart.
void setRtfColumns(RtfSectionLayout& layout, const TextColumns& columns)
{
    layout.columns = std::max(columns.count, int(columns.columns.size()));
    layout.columnSpacing = columns.columns.empty() ? columns.spacing : columns.columns.front().spaceAfter;
    layout.columnSeparator = columns.separator;
}

PageNumbering rtfPageNumbering(const RtfSectionLayout& layout)
{
    // Must come before the table search, which would fall back to decimal and lose the name that a
    // later save needs to restore the style.
    if (layout.pageNumbers == Layout::PageNumbers::arabicAbjad)
        return PageNumbering{PageNumbering::Format::decimal, layout.pageNumberStart.value_or(1),
                             abjadFormatName};
    return PageNumbering{modelValue(numberFormats, layout.pageNumbers), layout.pageNumberStart.value_or(1)};
}

// Pairs breaks and sections by order: the first later section goes to the first break, and so on.
// If the numbers differ, the surplus on either side is left alone.
void placeRtfSections(QTextDocument& text, const std::vector<RtfSection>& laterSections)
{
    if (laterSections.empty())
        return;
    // The positions are gathered once, before any section is set, so the loop relies on
    // setSectionAt not moving the breaks that follow.
    const std::vector<SectionBreak> breaks = sectionBreaks(text);
    const bool undo = text.isUndoRedoEnabled();
    // Keeps these settings from being recorded as edits the user could undo. Turning undo off also
    // clears the document's undo stack, and the previous state is put back at the end.
    text.setUndoRedoEnabled(false);
    for (std::size_t i = 0; i < std::min(breaks.size(), laterSections.size()); ++i)
        setSectionAt(text, breaks[i].position, documentSection(laterSections[i]));
    text.setUndoRedoEnabled(undo);
}

// The result owns the header and footer texts in zoneTexts, while each section's zones hold plain
// pointers into them. It must therefore be kept alive until the writer has finished with the
// sections.
RtfLaterSections rtfLaterSections(const QTextDocument& text, const DocumentSection& first)
{
    RtfLaterSections later;
    for (const DocumentSection& section : laterSectionsOf(text, first)) {
        RtfSectionPages& pages = later.sections.emplace_back();
        // A section without a page leaves the RTF page as it was constructed.
        if (section.page)
            pages.page = rtfPageOf(*section.page);
        pages.titlePage = section.differentFirstPage;
        pages.layout.start = rtfValue(starts, section.start);
        pages.layout.pageNumbers = rtfPageNumbers(section.pageNumberFormat, section.pageNumberFormatName);
        pages.layout.pageNumberStart = section.pageNumberStart;
        pages.layout.footnotes = rtfNoteNumbering(section.footnoteNumbering);
        setRtfColumns(pages.layout, section.columns);
        for (const HeaderFooterZone zone : allHeaderFooterZones) {
            if (const auto& blocks = zoneBlocks(section, zone)) {
                // The text is stored before its pointer is taken. Adding more texts moves only the
                // owning pointers, so the addresses already handed to earlier zones stay valid.
                later.zoneTexts.push_back(TarnoDocument::hfAttributedString(*blocks, section.page));
                pages.zones[zoneIndex(zone)] = later.zoneTexts.back().get();
            }
        }
    }
    return later;
}

} // namespace tarno
