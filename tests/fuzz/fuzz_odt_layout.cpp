// Opens bytes as the application opens an ODT file and lays the first pages
// out in the page layout. Crashing, hanging, leaking or any sanitizer report
// is a bug.
//
// Bytes that are no ZIP archive are taken as the content part of a package
// beside fixed styles and a picture, so that the fuzzer reaches the reader's
// styles and text, and the layout of what they make, without having to
// build archives; its seeds are such content parts.

#include "FuzzPagedLayout.h"

#include "../Apps/Tarno/PictureBytes.h"
#include "FormatKit/OOXMLArchiveWriter.h"

#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view styles =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<office:document-styles xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
    R"( xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0")"
    R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")"
    R"( xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.2">)"
    R"(<office:styles><style:default-style style:family="paragraph"><style:text-properties)"
    R"( style:font-name="Liberation Serif" fo:font-size="12pt"/></style:default-style>)"
    R"(<style:style style:name="Standard" style:family="paragraph"/>)"
    R"(<style:style style:name="Heading" style:family="paragraph" style:parent-style-name="Standard">)"
    R"(<style:text-properties fo:font-size="14pt" fo:font-weight="bold"/></style:style></office:styles>)"
    R"(<office:automatic-styles><style:page-layout style:name="L"><style:page-layout-properties)"
    R"( fo:page-width="8.5in" fo:page-height="11in" fo:margin-top="1in" fo:margin-bottom="1in")"
    R"( fo:margin-left="1in" fo:margin-right="1in"/></style:page-layout></office:automatic-styles>)"
    R"(<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="L">)"
    R"(<style:header><text:p>Header <text:page-number/></text:p></style:header></style:master-page>)"
    R"(</office:master-styles></office:document-styles>)";

tarno::Bytes bytesOf(std::string_view text)
{
    return tarno::Bytes(text.cbegin(), text.cend());
}

// A picture of one pixel.
const tarno::Bytes& png()
{
    static const tarno::Bytes picture = [] {
        const QByteArray data = tarno::test::pngData(1, 1);
        return tarno::Bytes(data.cbegin(), data.cend());
    }();
    return picture;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const tarno::ContentType odt = tarno::ContentType::odt();
    if (size >= 4 && std::memcmp(data, "PK\x03\x04", 4) == 0) {
        tarno::fuzz::layOutFirstPages(odt, data, size);
        return 0;
    }
    tarno::Bytes package;
    try {
        tarno::OOXMLArchiveWriter writer;
        writer.addPart("mimetype", bytesOf("application/vnd.oasis.opendocument.text"));
        writer.addPart("content.xml", tarno::Bytes(data, data + size));
        writer.addPart("styles.xml", bytesOf(styles));
        writer.addPart("Pictures/a.png", png());
        package = writer.writeToData();
    } catch (const std::exception&) {
        return 0; // the temporary package could not be written; nothing to test
    }
    tarno::fuzz::layOutFirstPages(odt, package.data(), package.size());
    return 0;
}
