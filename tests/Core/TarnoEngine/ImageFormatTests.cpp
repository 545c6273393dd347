/*
 * Feeds hand-made byte strings to ImageFormat::detect and compares the extension and media type it
 * returns, with near misses and empty data expected to come back as bin and
 * application/octet-stream.
 */
#include "TarnoEngine/ImageFormat.h"

#include <gtest/gtest.h>

#include <string>

using namespace tarno;

namespace {

// Pads with zeros up to padTo and never shortens: text already that long is returned whole.
Bytes bytesOf(const std::string& text, std::size_t padTo = 0)
{
    Bytes data(text.begin(), text.end());
    if (data.size() < padTo) {
        data.resize(padTo, 0);
    }
    return data;
}

} // namespace

TEST(ImageFormat, RecognisesFormatsFromTheirLeadingBytes)
{
    using namespace std::string_literals;
    // The s suffix keeps the embedded zero bytes, where a plain literal would end at the first
    // one. 4 bytes plus 36 zeros put " EMF" at offset 40.
    std::string emf = "\x01\0\0\0"s + std::string(36, '\0') + " EMF"s;
    struct Case
    {
        const char* name;
        Bytes data;
        std::string_view extension;
        std::string_view mediaType;
    };
    // Some rows differ only in what follows a shared start: BM padded to 64 bytes is a bitmap but
    // the three bytes of BMW are not, and an XML declaration counts as svg only with an svg root
    // after it.
    const Case cases[] = {
        {"png", bytesOf("\x89PNG\r\n\x1A\n", 32), "png", "image/png"},
        {"truncated png signature", bytesOf("\x89P\0\0\0"s), "bin", "application/octet-stream"},
        {"jpeg", bytesOf("\xFF\xD8\xFF\xE0", 32), "jpeg", "image/jpeg"},
        {"gif", bytesOf("GIF89a", 32), "gif", "image/gif"},
        {"bmp", bytesOf("BM", 64), "bmp", "image/bmp"},
        {"short text starting with BM", bytesOf("BMW"), "bin", "application/octet-stream"},
        {"tiff little endian", bytesOf("II*\0"s, 16), "tiff", "image/tiff"},
        {"tiff big endian", bytesOf("MM\0*"s, 16), "tiff", "image/tiff"},
        {"webp", bytesOf("RIFF\x10\0\0\0WEBPVP8 "s), "webp", "image/webp"},
        {"emf", bytesOf(emf, 64), "emf", "image/x-emf"},
        {"svg", bytesOf("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"), "svg", "image/svg+xml"},
        {"svg after declaration", bytesOf("\xEF\xBB\xBF <?xml version=\"1.0\"?>\n<svg/>"), "svg",
         "image/svg+xml"},
        {"other xml", bytesOf("<?xml version=\"1.0\"?><html/>"), "bin", "application/octet-stream"},
        {"empty", Bytes{}, "bin", "application/octet-stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto format = ImageFormat::detect(c.data);
        EXPECT_EQ(format.extension, c.extension);
        EXPECT_EQ(format.mediaType, c.mediaType);
    }
}
