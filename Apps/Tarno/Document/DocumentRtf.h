#pragma once

// RTF (and through it .doc) for the editor's text: the platform RTF layer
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
// the editor's note markers and comments the editor's comment marks; with
// `zones`, the headers and footers are read into it, their page and date
// fields as the field tokens the pages fill in.
std::unique_ptr<QTextDocument> readRtfText(const QByteArray& rtf, RtfZones* zones = nullptr);
// The text with its notes and comments, horizontal rules as the bottom
// border of their paragraph; with the zones' texts as headers and footers,
// their field tokens as fields, and with the page.
QByteArray writeRtfText(const QTextDocument& text, const HeaderFooterTexts& zones = {},
                        const std::optional<PageSetup>& page = std::nullopt);

// The page an RTF file states, the format's defaults filling in what it
// leaves out (Letter paper, margins of 1.25 inches at the sides and 1 inch
// above and below); absent when it states nothing of its page.
std::optional<PageSetup> rtfPageSetup(const QByteArray& rtf);

} // namespace tarno
