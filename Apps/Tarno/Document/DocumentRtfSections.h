#pragma once

// Sections between the editor's text and RTF: each later section on the
// break character that starts it, as the other formats' readers put it,
// and back into the section words and zones the RTF writer writes.

#include "Platform/RtfPageSetup.h"
#include "Platform/RtfSection.h"
#include "TarnoEngine/RichDocument.h"

#include <QTextDocument>

#include <memory>
#include <optional>
#include <vector>

namespace tarno {

struct RtfSection;
struct RtfSectionPages;

// The page an RTF section states, the format's defaults filling in what it
// leaves out (Letter paper, margins of 1.25 inches at the sides and 1 inch
// above and below); absent when it states nothing of its page.
std::optional<PageSetup> rtfPageSetup(const RtfPageSetup& stated);
PageNumbering rtfPageNumbering(const RtfSectionLayout& layout);
RtfPageSetup rtfPageOf(const PageSetup& page);
// `formatName` is the name a file gave a style the model shows as decimal
// (PageNumbering::formatName): RTF keeps the Arabic abjad one.
RtfSectionLayout::PageNumbers rtfPageNumbers(PageNumbering::Format format,
                                             const std::string& formatName = {});
NoteNumbering noteNumbering(const RtfNoteNumbering& notes);
RtfNoteNumbering rtfNoteNumbering(const NoteNumbering& notes);
// RTF keeps columns of equal width: columns of their own widths are
// written as that many equal ones.
TextColumns rtfTextColumns(const RtfSectionLayout& layout);
void setRtfColumns(RtfSectionLayout& layout, const TextColumns& columns);

// Gives the body's section breaks the sections after the first, in order.
void placeRtfSections(QTextDocument& text, const std::vector<RtfSection>& laterSections);

// The sections after the first as the RTF writer takes them, with the zone
// texts they point at.
struct RtfLaterSections
{
    std::vector<std::unique_ptr<QTextDocument>> zoneTexts;
    std::vector<RtfSectionPages> sections;
};
RtfLaterSections rtfLaterSections(const QTextDocument& text, const DocumentSection& first);

} // namespace tarno
