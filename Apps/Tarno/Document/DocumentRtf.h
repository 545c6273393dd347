#pragma once

// RTF for the editor's text (and a .doc's when saved): the platform RTF layer
// with pictures as the editor's own picture objects, whose bytes a save
// takes from the picture's image run, so a picture never drawn keeps them.

#include "Document/Text/HeaderFooterZone.h"
#include "TarnoEngine/RichDocument.h"

#include <QByteArray>

#include <memory>
#include <optional>

class QTextDocument;

namespace tarno {

struct RtfZones;

// Throws RtfError when the bytes are not RTF. Footnotes and endnotes become
// the editor's note markers and comments the editor's comment marks; each
// section after the first is put on the break that starts it. With
// `zones`, the first section's headers and footers are read into it, their
// page and date fields as the field tokens the pages fill in; with
// `firstSection`, its page (absent when the file states none), how its
// pages and its own footnotes are numbered and its columns; with
// `footnotes`, how the whole document numbers its footnotes.
std::unique_ptr<QTextDocument> readRtfText(const QByteArray& rtf, RtfZones* zones = nullptr,
                                           DocumentSection* firstSection = nullptr,
                                           NoteNumbering* footnotes = nullptr);
// The text with its notes and comments, horizontal rules as the bottom
// border of their paragraph; with the zones' texts as headers and footers,
// their field tokens as fields, and with the page, columns and footnote
// numbering of the first section (`firstFootnotes`) over the whole
// document's (`footnotes`); the later sections' settings come from their
// breaks in the text.
// `firstGrid` is the line grid of the first section's body.
QByteArray writeRtfText(const QTextDocument& text, const HeaderFooterTexts& zones = {},
                        const std::optional<PageSetup>& page = std::nullopt, const TextColumns& columns = {},
                        const NoteNumbering& footnotes = {}, const NoteNumbering& firstFootnotes = {},
                        const LineGrid& firstGrid = {});

} // namespace tarno
