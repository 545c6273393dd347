#pragma once

// The paper and margins of an RTF section: the document's \paperw,
// \paperh, \margl, \margr, \margt and \margb, with the section's own
// (\pgwsxn, \pghsxn, \marglsxn ..., \headery, \footery) over them, in
// points; absent where neither says.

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

} // namespace tarno
