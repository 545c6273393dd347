#pragma once

// The paper and margins an RTF file states: the document's \paperw,
// \paperh, \margl, \margr, \margt, \margb, \headery and \footery, with the
// section's own (\pgwsxn, \pghsxn, \marglsxn ...) over them, in points.

#include <QByteArray>

#include <optional>

namespace tarno {

struct RtfPageSetup
{
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> marginTop;
    std::optional<double> marginBottom;
    std::optional<double> marginLeft;
    std::optional<double> marginRight;
    std::optional<double> headerDistance;
    std::optional<double> footerDistance;

    bool operator==(const RtfPageSetup&) const = default;
};

// What the control words at the top level of the file say; a later section
// wins over an earlier one. Absent when the file states no page property.
// Groups (fonts, pictures, text) are passed over without being read.
std::optional<RtfPageSetup> readRtfPageSetup(const QByteArray& rtf);

} // namespace tarno
