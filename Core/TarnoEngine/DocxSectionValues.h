#pragma once

// The names DOCX gives a section's settings, read and written alike: how a
// section starts (w:type), page number styles (w:pgNumType w:fmt), and how
// notes are numbered (w:footnotePr in a section and in the settings part),
// and the line grid (w:docGrid).

#include "TarnoEngine/RichDocument.h"

#include <string_view>

namespace tarno {

class XmlAttributes;

namespace docxsection {

// An unknown name is a new page.
SectionStart startNamed(std::string_view name);
std::string_view startName(SectionStart start);

// An unknown name is decimal.
PageNumbering::Format pageNumberFormatNamed(std::string_view name);
std::string_view pageNumberFormatName(PageNumbering::Format format);
// Whether a w:fmt value has the shape of the format's style names (letters
// and digits, "ideographDigital", "decimalEnclosedCircle"...), which may be
// written back as read.
bool isFormatName(std::string_view name);

std::optional<NoteNumbering::Format> noteFormatNamed(std::string_view name);
std::string_view noteFormatName(NoteNumbering::Format format);
std::optional<NoteNumbering::Restart> noteRestartNamed(std::string_view name);
std::string_view noteRestartName(NoteNumbering::Restart restart);

// A w:docGrid: its type, line pitch and character spacing; what it cannot
// read stays unstated.
LineGrid lineGridOf(const XmlAttributes& attributes);
// The w:docGrid element of a grid, nothing when it states nothing.
void appendLineGrid(std::string& out, const LineGrid& grid);

// One child of a w:footnotePr: w:numFmt (`format`), w:numRestart
// (`restart`) or else w:numStart. A value it cannot read leaves the part
// unstated.
void readNoteNumbering(NoteNumbering& numbering, bool format, bool restart, const XmlAttributes& attributes);
// The w:footnotePr element of a numbering, nothing when it states nothing.
void appendNoteNumbering(std::string& out, const NoteNumbering& numbering);

} // namespace docxsection

} // namespace tarno
