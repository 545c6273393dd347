#pragma once

// The encoded format of an image, recognised from its leading bytes, so that
// writers name and label image parts after what they really hold.

#include "FormatKit/Bytes.h"

#include <string_view>

namespace tarno {

struct ImageFormat
{
    std::string_view extension; // file-name ending without the dot: "png", "jpeg", ...
    std::string_view mediaType; // "image/png", ...

    bool operator==(const ImageFormat&) const = default;

    // PNG, JPEG, GIF, BMP, TIFF, WebP, SVG, EMF, WMF and PDF are recognised;
    // anything else is "bin" with "application/octet-stream", so unknown
    // bytes are kept but never labelled as a format they are not.
    static ImageFormat detect(const Bytes& data);
};

} // namespace tarno
