#pragma once

// Section breaks in the editor's text: the character U+001D, which ends a
// section and its page, carries the settings of the section it starts (the
// engine's DocumentSection, property sectionProperty of its char format).
// The first section's settings are the document's own (its page geometry,
// page numbering and zones). A break without settings starts a section
// like the one before it, on a new page, its pages numbered on.
//
// Only breaks in the body's own paragraphs count; one inside a table cell
// is a character of the cell's text and starts nothing, as in the files.

#include "TarnoEngine/RichDocument.h"

#include <QMetaType>
#include <QTextFormat>

#include <optional>
#include <vector>

class QTextBlock;
class QTextDocument;

Q_DECLARE_METATYPE(tarno::DocumentSection)

namespace tarno {

inline constexpr QChar sectionBreakChar(0x1D);

// The settings a section break carries (a QVariant holding a DocumentSection).
// Its own number: a break of hidden text carries TextKeys::hiddenText too.
inline constexpr int sectionProperty = QTextFormat::UserProperty + 95;

std::optional<DocumentSection> sectionOf(const QTextFormat& format);
void setSection(QTextFormat& format, const DocumentSection& section);

// Whether a block is one of the body's own paragraphs (not a cell's).
bool isBodyBlock(const QTextBlock& block);

// One section break of the body: the position of its character and the
// settings it carries, if any.
struct SectionBreak
{
    int position = 0;
    std::optional<DocumentSection> section;
};

// Every section break of the body, in text order.
std::vector<SectionBreak> sectionBreaks(const QTextDocument& document);
// The sections the body's breaks start after the first one, `first`, in
// order: a break without settings starts one like the section before it.
std::vector<DocumentSection> laterSectionsOf(const QTextDocument& document, const DocumentSection& first);
// Whether a later section's break states a header (or a footer) zone with
// something to show: a file may give its first pages no header and every
// later section one.
bool laterSectionShowsZone(const QTextDocument& document, bool header);
// The break that starts the section holding `position` (the last one
// before it), or none in the first section.
std::optional<SectionBreak> sectionBreakBefore(const QTextDocument& document, int position);
// How often the section breaks of any document were looked for through its
// whole text: an edit looks only at what it changed, so typing leaves this
// unchanged (for tests).
int sectionBreakFullScans();
// Gives the break at `position` the settings: one edit of its format.
void setSectionAt(QTextDocument& document, int position, const DocumentSection& section);

} // namespace tarno
