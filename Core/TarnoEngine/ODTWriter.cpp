/*
 * Turns a document into the finished bytes of a package. The content writer's write() has to run
 * first, because content(), pictures() and the fonts draw on what it gathered. The font faces,
 * automatic styles and body are joined into one part, while the list of pictures feeds both the
 * manifest and the parts added at the end. Whether settings are present is decided once and used
 * for the manifest entry and the part alike, so the two agree.
 */
#include "TarnoEngine/ODTWriter.h"

#include "FormatKit/OOXMLArchiveWriter.h"
#include "TarnoEngine/ODTContentWriter.h"
#include "TarnoEngine/ODTSettings.h"

#include <string>
#include <string_view>
#include <vector>

// The package: "mimetype" first, the manifest, "content.xml" and
// "styles.xml" from one content writer, "settings.xml" where the document
// needs it, and the pictures the content writer collected.

namespace tarno {
namespace odtwriter {

// Declares the faces the styles refer to by name. The list holds each face once, as the style
// methods look before they add.
void ContentWriter::appendFontFaces(std::string& out) const
{
    out += "<office:font-face-decls>";
    for (const std::string& font : m_fonts) {
        out += "<style:font-face";
        attribute(out, "style:name", font);
        // The inner quotes keep a family name with spaces in one piece; style:name stays bare
        // because style:font-name refers to it in that form.
        attribute(out, "svg:font-family", "'" + font + "'");
        out += "/>";
    }
    out += "</office:font-face-decls>";
}

std::string ContentWriter::content()
{
    std::string out;
    // The extra 1024 is room for the fixed markup and the font faces; a longer result only costs
    // another allocation.
    out.reserve(m_body.size() + m_bodyStyles.xml.size() + 1024);
    out += "<office:document-content";
    out += namespaces;
    out += " office:version=\"1.2\">";
    // The schema wants the font faces before the automatic styles, and both before the body.
    appendFontFaces(out);
    out += "<office:automatic-styles>";
    out += m_bodyStyles.xml;
    out += "</office:automatic-styles>";
    out += "<office:body><office:text>";
    out += m_body;
    out += "</office:text></office:body></office:document-content>";
    return out;
}

} // namespace odtwriter

namespace {

using odtwriter::ContentWriter;
using odtwriter::Picture;

// The manifest's entry for "/" states this same type, so the two have to change together.
constexpr std::string_view mimetype = "application/vnd.oasis.opendocument.text";

std::string manifest(const std::vector<Picture>& pictures, bool withSettings)
{
    std::string out =
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.2\">"
        "<manifest:file-entry manifest:media-type=\"application/vnd.oasis.opendocument.text\" "
        "manifest:full-path=\"/\"/>"
        "<manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"content.xml\"/>"
        "<manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"styles.xml\"/>";
    if (withSettings)
        out += "<manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"settings.xml\"/>";
    for (const Picture& picture : pictures)
        out += "<manifest:file-entry manifest:media-type=\"" + std::string(picture.mediaType) +
               "\" manifest:full-path=\"" + picture.path + "\"/>";
    out += "</manifest:manifest>";
    return out;
}

} // namespace

Bytes ODTWriter::writeToData(const RichDocument& document)
{
    ContentWriter content(document);
    content.write();
    const std::string contentXml = content.content();
    const std::string settingsXml = odtsettings::settingsXml(document);

    OOXMLArchiveWriter writer;
    writer.addPart("mimetype", Bytes(mimetype.begin(), mimetype.end()));
    writer.addXMLPart("META-INF/manifest.xml", manifest(content.pictures(), !settingsXml.empty()));
    writer.addXMLPart("content.xml", contentXml);
    // The format numbers notes alike throughout: the first section's own
    // numbering, over the document's.
    NoteNumbering footnotes = document.footnoteNumbering;
    // Each field is taken by itself: a first section that sets only a start of 5 keeps the
    // document's format and restart.
    const NoteNumbering& first = document.sectionFootnoteNumbering;
    if (first.format)
        footnotes.format = first.format;
    if (first.restart)
        footnotes.restart = first.restart;
    if (first.start)
        footnotes.start = first.start;
    // The page is always stated, the default one where the document names
    // none: a reader's own default may be another paper.
    writer.addXMLPart("styles.xml", styles(document.pageSetup.value_or(PageSetup{}), document.pageNumbering,
                                           document.columns, footnotes, content, document.pageColor));
    if (!settingsXml.empty())
        writer.addXMLPart("settings.xml", settingsXml);
    // The paths are those the manifest was given, from the same list.
    for (const Picture& picture : content.pictures())
        writer.addPart(picture.path, *picture.bytes);
    return writer.writeToData();
}

} // namespace tarno
