#pragma once

// The field tokens of header and footer text ("{page}", "{pages}",
// "{pageXofY}", "{date}", "{time}"), which the writers save as fields that
// other programs compute and the readers read back as these tokens.

#include <optional>
#include <string_view>
#include <vector>

namespace tarno {

enum class ZoneField
{
    page,
    pageCount,
    date,
    time
};

// A stretch of zone text: plain text, or one field.
struct ZoneTextPiece
{
    std::string_view text; // empty for a field
    std::optional<ZoneField> field;
};

// The token a header or footer shows in place of a field with this
// instruction ("PAGE", " NUMPAGES \* ARABIC "...): page numbers, page
// counts (of the document or the section), dates and times; none for any
// other field, which keeps its last shown result.
std::optional<std::string_view> zoneFieldToken(std::string_view instruction);

// The text cut at its tokens, in order; "{pageXofY}" gives "Page ", the
// page, " of " and the page count. Text without tokens is one piece.
std::vector<ZoneTextPiece> splitZoneFields(std::string_view text);

} // namespace tarno
