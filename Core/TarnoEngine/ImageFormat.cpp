#include "TarnoEngine/ImageFormat.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace tarno {

namespace {

bool startsWith(const Bytes& data, std::size_t offset, std::string_view signature)
{
    return data.size() >= offset + signature.size() &&
           std::memcmp(data.data() + offset, signature.data(), signature.size()) == 0;
}

// SVG is text: an optional byte order mark, white space, an XML declaration
// or comments, then the root element. Looking at the first few kilobytes is
// enough for the files editors write.
bool looksLikeSvg(const Bytes& data)
{
    constexpr std::size_t headLimit = 4096;
    std::string_view head(reinterpret_cast<const char*>(data.data()), std::min(data.size(), headLimit));
    if (head.starts_with("\xEF\xBB\xBF")) {
        head.remove_prefix(3);
    }
    const auto first = head.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || head[first] != '<') {
        return false;
    }
    head.remove_prefix(first);
    if (head.starts_with("<svg")) {
        return true;
    }
    return (head.starts_with("<?xml") || head.starts_with("<!--") || head.starts_with("<!DOCTYPE svg")) &&
           head.find("<svg") != std::string_view::npos;
}

} // namespace

ImageFormat ImageFormat::detect(const Bytes& data)
{
    using namespace std::string_view_literals;
    if (startsWith(data, 0, "\x89PNG\r\n\x1A\n"sv)) {
        return {"png", "image/png"};
    }
    if (startsWith(data, 0, "\xFF\xD8\xFF"sv)) {
        return {"jpeg", "image/jpeg"};
    }
    if (startsWith(data, 0, "GIF87a"sv) || startsWith(data, 0, "GIF89a"sv)) {
        return {"gif", "image/gif"};
    }
    if (startsWith(data, 0, "II*\0"sv) || startsWith(data, 0, "MM\0*"sv)) {
        return {"tiff", "image/tiff"};
    }
    if (startsWith(data, 0, "RIFF"sv) && startsWith(data, 8, "WEBP"sv)) {
        return {"webp", "image/webp"};
    }
    if (startsWith(data, 0, "\x01\0\0\0"sv) && startsWith(data, 40, " EMF"sv)) {
        return {"emf", "image/x-emf"};
    }
    if (startsWith(data, 0, "\xD7\xCD\xC6\x9A"sv) || startsWith(data, 0, "\x01\0\x09\0"sv) ||
        startsWith(data, 0, "\x02\0\x09\0"sv)) {
        return {"wmf", "image/x-wmf"};
    }
    // The BMP magic is only two letters: also ask for a plausible header
    // size so that text starting with "BM" is not taken for a bitmap.
    if (startsWith(data, 0, "BM"sv) && data.size() >= 26) {
        return {"bmp", "image/bmp"};
    }
    if (startsWith(data, 0, "%PDF-"sv)) {
        return {"pdf", "application/pdf"};
    }
    if (looksLikeSvg(data)) {
        return {"svg", "image/svg+xml"};
    }
    return {"bin", "application/octet-stream"};
}

} // namespace tarno
