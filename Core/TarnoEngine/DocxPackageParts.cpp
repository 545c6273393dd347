// The parts of a word-processing package other than the body, and their
// assembly in package order.

#include "TarnoEngine/DocxWriter.h"

#include "TarnoEngine/DocxBodyWriterMarkup.h"
#include "TarnoEngine/DocxFontTable.h"
#include "TarnoEngine/DocxKeptProperties.h"
#include "TarnoEngine/DocxRelationshipsParser.h"
#include "TarnoEngine/DocxSectionValues.h"
#include "TarnoEngine/DocxStyleIds.h"
#include "TarnoEngine/KeptPackage.h"
#include "TarnoEngine/ListBullets.h"
#include "TarnoEngine/XmlText.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>

namespace tarno {

namespace {

constexpr std::string_view packageRelationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view contentTypesNamespace =
    "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr std::string_view relationshipTypeBase =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view mainContentTypeBase =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.";

constexpr int listLevelCount = 9;

void appendAttribute(std::string& out, std::string_view name, std::string_view value)
{
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
}

std::string wordRootStart(std::string_view root)
{
    std::string out = "<";
    out += root;
    appendAttribute(out, "xmlns:w", DocxBodyWriter::wordNamespace);
    out += '>';
    return out;
}

void appendRelationship(std::string& out, std::string_view id, std::string_view type, std::string_view target,
                        bool external = false)
{
    out += "<Relationship";
    appendAttribute(out, "Id", id);
    out += " Type=\"";
    out += relationshipTypeBase;
    out += type;
    out += "\" Target=\"";
    XmlText::appendEscaped(out, target);
    out += '"';
    if (external) {
        appendAttribute(out, "TargetMode", "External");
    }
    out += "/>";
}

// A relationship of a full type, as kept markup names it.
void appendTypedRelationship(std::string& out, const DocxHyperlinkEntry& entry)
{
    out += "<Relationship";
    appendAttribute(out, "Id", entry.relationshipId);
    out += " Type=\"";
    XmlText::appendEscaped(out, entry.type);
    out += "\" Target=\"";
    XmlText::appendEscaped(out, entry.url);
    out += '"';
    if (entry.isExternal)
        appendAttribute(out, "TargetMode", "External");
    out += "/>";
}

std::string mediaTarget(const DocxImageEntry& entry)
{
    return "media/image" + std::to_string(entry.mediaNumber) + "." + std::string(entry.extension);
}

// Relationships of the images and links in [begin, end) of the writer's
// entries; images before links, as the body's part has them.
void appendEntryRelationships(std::string& out, const DocxBodyWriter& body, std::size_t imageBegin,
                              std::size_t imageEnd, std::size_t linkBegin, std::size_t linkEnd)
{
    for (std::size_t i = imageBegin; i < imageEnd; ++i) {
        const auto& entry = body.imageEntries()[i];
        appendRelationship(out, "rImg" + std::to_string(entry.number), "image", mediaTarget(entry));
    }
    for (std::size_t i = linkBegin; i < linkEnd; ++i) {
        const auto& entry = body.hyperlinkEntries()[i];
        if (entry.type.empty())
            appendRelationship(out, entry.relationshipId, "hyperlink", entry.url, true);
        else
            appendTypedRelationship(out, entry);
    }
}

std::string packageRelationships(const std::vector<DocxHyperlinkEntry>& kept)
{
    std::string out = "<Relationships";
    appendAttribute(out, "xmlns", packageRelationshipsNamespace);
    out += '>';
    appendRelationship(out, "rId1", "officeDocument", "word/document.xml");
    for (const DocxHyperlinkEntry& entry : kept)
        appendTypedRelationship(out, entry);
    out += "</Relationships>";
    return out;
}

void appendOverride(std::string& out, std::string_view partName, std::string_view kind)
{
    out += "<Override";
    appendAttribute(out, "PartName", partName);
    out += " ContentType=\"";
    out += mainContentTypeBase;
    out += kind;
    out += "+xml\"/>";
}

void appendDefault(std::string& out, std::string_view extension, std::string_view contentType)
{
    out += "<Default";
    appendAttribute(out, "Extension", extension);
    appendAttribute(out, "ContentType", contentType);
    out += "/>";
}

// The settings part holds what applies to every section.
bool writesSettings(const RichDocument& document)
{
    const KeptPackage* kept = document.keptPackage.get();
    return document.oddEvenHeaders || !document.footnoteNumbering.empty() ||
           document.largerSpacingBetweenParagraphs || document.linesWithoutFontGap ||
           docxbodywriter::isValidColor(document.pageColor) ||
           (kept && (!kept->settings.empty() || !kept->compatibility.empty()));
}

std::string generateSettingsXML(const RichDocument& document)
{
    std::string settings = wordRootStart("w:settings");
    const std::size_t childrenStart = settings.size();
    // Without it the background is kept but not shown.
    if (docxbodywriter::isValidColor(document.pageColor))
        settings += "<w:displayBackgroundShape/>";
    if (document.oddEvenHeaders)
        settings += "<w:evenAndOddHeaders/>";
    docxsection::appendNoteNumbering(settings, document.footnoteNumbering);
    // Settings of their own would turn web-style spacing on where the
    // document adds its spaces up. The file's other options go with them.
    const KeptPackage* kept = document.keptPackage.get();
    const std::size_t compatStart = settings.size();
    settings += "<w:compat>";
    const std::size_t compatChildrenStart = settings.size();
    if (document.linesWithoutFontGap)
        settings += "<w:noLeading/>";
    if (!document.largerSpacingBetweenParagraphs)
        settings += "<w:doNotUseHTMLParagraphAutoSpacing/>";
    if (kept)
        docx::insertKeptProperties(settings, compatChildrenStart, docx::PropertyElement::compatibility,
                                   kept->compatibility);
    if (settings.size() == compatChildrenStart)
        settings.resize(compatStart);
    else
        settings += "</w:compat>";
    if (kept)
        docx::insertKeptProperties(settings, childrenStart, docx::PropertyElement::settings, kept->settings);
    settings += "</w:settings>";
    return settings;
}

std::string generateContentTypes(const RichDocument& document, const DocxBodyWriter& body, bool fontTable)
{
    std::string out = "<Types";
    appendAttribute(out, "xmlns", contentTypesNamespace);
    out += '>';
    appendDefault(out, "rels", "application/vnd.openxmlformats-package.relationships+xml");
    appendDefault(out, "xml", "application/xml");
    appendDefault(out, "png", "image/png");
    appendDefault(out, "jpeg", "image/jpeg");
    appendDefault(out, "jpg", "image/jpeg");
    std::set<std::string_view> declared = {"png", "jpeg", "jpg"};
    for (const auto& entry : body.imageEntries()) {
        if (declared.insert(entry.extension).second) {
            appendDefault(out, entry.extension, entry.mediaType);
        }
    }
    appendOverride(out, "/word/document.xml", "document.main");
    appendOverride(out, "/word/styles.xml", "styles");
    appendOverride(out, "/word/numbering.xml", "numbering");
    if (!document.footnotes.empty()) {
        appendOverride(out, "/word/footnotes.xml", "footnotes");
    }
    if (!document.endnotes.empty()) {
        appendOverride(out, "/word/endnotes.xml", "endnotes");
    }
    if (!document.comments.empty()) {
        appendOverride(out, "/word/comments.xml", "comments");
    }
    for (const auto& part : DocxBodyWriter::headerFooterParts(document)) {
        appendOverride(out, "/word/" + std::string(part.fileName), part.isHeader ? "header" : "footer");
    }
    if (writesSettings(document)) {
        appendOverride(out, "/word/settings.xml", "settings");
    }
    if (fontTable) {
        appendOverride(out, "/word/fontTable.xml", "fontTable");
    }
    // Kept parts as they were typed.
    for (const DocxKeptPart& part : body.keptParts()) {
        out += "<Override";
        appendAttribute(out, "PartName", "/" + part.path);
        out += " ContentType=\"";
        XmlText::appendEscaped(out, part.contentType);
        out += "\"/>";
    }
    out += "</Types>";
    return out;
}

std::string generateCommentsXML(const RichDocument& document)
{
    std::string out = wordRootStart("w:comments");
    for (std::size_t i = 0; i < document.comments.size(); ++i) {
        const auto& comment = document.comments[i];
        out += "<w:comment w:id=\"";
        out += std::to_string(i);
        out += '"';
        if (!comment.author.empty()) {
            out += " w:author=\"";
            XmlText::appendEscaped(out, comment.author);
            out += '"';
        }
        if (!comment.date.empty()) {
            out += " w:date=\"";
            XmlText::appendEscaped(out, comment.date);
            out += '"';
        }
        if (!comment.initials.empty()) {
            out += " w:initials=\"";
            XmlText::appendEscaped(out, comment.initials);
            out += '"';
        }
        out += '>';
        // Each line of the text is a paragraph of the comment, as it was read.
        std::string_view rest = comment.text;
        while (true) {
            const auto lineEnd = rest.find('\n');
            out += "<w:p><w:r><w:t xml:space=\"preserve\">";
            XmlText::appendEscaped(out, rest.substr(0, lineEnd));
            out += "</w:t></w:r></w:p>";
            if (lineEnd == std::string_view::npos)
                break;
            rest.remove_prefix(lineEnd + 1);
        }
        out += "</w:comment>";
    }
    out += "</w:comments>";
    return out;
}

} // namespace

CharacterStyle DocxWriter::prevailingNoteLook(const std::map<std::string, std::vector<Paragraph>>& notes)
{
    std::map<std::pair<std::optional<std::string>, std::optional<double>>, std::size_t> characters;
    for (const auto& [id, paragraphs] : notes) {
        for (const Paragraph& paragraph : paragraphs) {
            for (const Run& run : paragraph.runs) {
                if (const auto* text = std::get_if<TextRun>(&run))
                    characters[{text->style.fontName, text->style.fontSize}] += text->text.size();
            }
        }
    }
    CharacterStyle look;
    std::size_t most = 0;
    for (const auto& [key, count] : characters) {
        if (count > most) {
            most = count;
            look.fontName = key.first;
            look.fontSize = key.second;
        }
    }
    return look;
}

namespace {

// A note text style's run properties: the notes' face, and their size or
// else 10 points.
std::string noteTextProperties(const CharacterStyle& look)
{
    std::string out = "<w:rPr>";
    if (look.fontName && !look.fontName->empty()) {
        out += "<w:rFonts w:ascii=\"";
        XmlText::appendEscaped(out, *look.fontName);
        out += "\" w:hAnsi=\"";
        XmlText::appendEscaped(out, *look.fontName);
        out += "\" w:cs=\"";
        XmlText::appendEscaped(out, *look.fontName);
        out += "\"/>";
    }
    const double points = look.fontSize && *look.fontSize > 0 && *look.fontSize < 1600 ? *look.fontSize : 10;
    const std::string halfPoints = std::to_string(static_cast<long long>(points * 2 + 0.5));
    out += "<w:sz w:val=\"" + halfPoints + "\"/><w:szCs w:val=\"" + halfPoints + "\"/></w:rPr>";
    return out;
}

} // namespace

std::string DocxWriter::generateStylesXML(const CharacterStyle& footnoteText,
                                          const CharacterStyle& endnoteText,
                                          const std::vector<KeptStyle>& kept, const KeptPackage* package)
{
    std::string out = wordRootStart("w:styles");
    const bool fileStyles = package && package->hasStyles;
    if (fileStyles) {
        // The file's own defaults and styles, as it defined them: what was
        // written back as it was read (a text box's paragraphs) is laid out
        // as the file had it, and every style keeps its name. The styles
        // below are added only where the file has none of that id; the
        // body states its paragraphs' and runs' formatting over them.
        out += package->styleDefaults();
        out += package->latentStyles();
        for (const KeptStyle& style : package->styles())
            out += style.markup;
    }
    const auto fileDefines = [&](std::string_view id) {
        return fileStyles && std::any_of(package->styles().begin(), package->styles().end(),
                                         [&](const KeptStyle& style) { return style.id == id; });
    };
    // One default paragraph style: the file's, where it has one.
    const bool fileHasDefault =
        fileStyles &&
        std::any_of(package->styles().begin(), package->styles().end(), [](const KeptStyle& style) {
            const std::string_view tag = std::string_view(style.markup).substr(0, style.markup.find('>'));
            return tag.find("type=\"paragraph\"") != std::string_view::npos &&
                   (tag.find("default=\"1\"") != std::string_view::npos ||
                    tag.find("default=\"true\"") != std::string_view::npos ||
                    tag.find("default=\"on\"") != std::string_view::npos);
        });
    // The defaults are the model's own (no family, 12 points, 8 points
    // after, 1.15 lines), so that a file read back gives the paragraphs and
    // runs that were written; every run the editor writes names its family
    // and size. The size is stated: the format's own is 10 points.
    if (!fileStyles)
        out += "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/></w:rPr>"
               "</w:rPrDefault></w:docDefaults>";
    // The styles of its own the body may name, each added where the file
    // has no style of its id or name; those added build on the file's
    // "Normal" where it has one. The headings keep their ids, by which they
    // are read back as headings, and so are added unless the file has the id.
    struct OwnStyle
    {
        std::string id;
        std::string_view name;
        std::string markup;
        bool keepsId = false;
    };
    const std::string normal = docx::styleIdFor(package, "Normal", "Normal");
    const std::string basedOnNormal = "<w:basedOn w:val=\"" + normal + "\"/>";
    std::vector<OwnStyle> own;
    own.push_back(
        {"Normal", "Normal",
         std::string("<w:style w:type=\"paragraph\"") + (fileHasDefault ? "" : " w:default=\"1\"") +
             " w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
             "<w:pPr><w:spacing w:after=\"160\" w:line=\"276\" w:lineRule=\"auto\"/></w:pPr></w:style>"});
    constexpr int headingHalfPoints[DocxBodyWriter::headingStyleCount] = {32, 26, 24, 22, 20, 20, 20, 20, 20};
    constexpr std::string_view headingNames[DocxBodyWriter::headingStyleCount] = {
        "heading 1", "heading 2", "heading 3", "heading 4", "heading 5",
        "heading 6", "heading 7", "heading 8", "heading 9"};
    for (int level = 1; level <= DocxBodyWriter::headingStyleCount; ++level) {
        const std::string n = std::to_string(level);
        const std::string size = std::to_string(headingHalfPoints[level - 1]);
        own.push_back({"Heading" + n, headingNames[level - 1],
                       "<w:style w:type=\"paragraph\" w:styleId=\"Heading" + n +
                           "\"><w:name w:val=\"heading " + n + "\"/>" + basedOnNormal +
                           "<w:pPr><w:keepNext/><w:keepLines/>"
                           "<w:spacing w:before=\"240\" w:after=\"0\"/><w:outlineLvl w:val=\"" +
                           std::to_string(level - 1) + "\"/></w:pPr><w:rPr><w:b/><w:bCs/><w:sz w:val=\"" +
                           size + "\"/><w:szCs w:val=\"" + size + "\"/></w:rPr></w:style>"});
    }
    own.push_back(
        {"ListParagraph", "List Paragraph",
         "<w:style w:type=\"paragraph\" w:styleId=\"ListParagraph\"><w:name w:val=\"List Paragraph\"/>" +
             basedOnNormal + "<w:pPr><w:ind w:left=\"720\"/></w:pPr></w:style>"});
    own.push_back(
        {"FootnoteText", "footnote text",
         "<w:style w:type=\"paragraph\" w:styleId=\"FootnoteText\"><w:name w:val=\"footnote text\"/>" +
             basedOnNormal +
             "<w:pPr><w:spacing w:after=\"0\" w:line=\"240\" "
             "w:lineRule=\"auto\"/></w:pPr>" +
             noteTextProperties(footnoteText) + "</w:style>"});
    own.push_back({"FootnoteReference", "footnote reference",
                   "<w:style w:type=\"character\" w:styleId=\"FootnoteReference\"><w:name "
                   "w:val=\"footnote reference\"/>"
                   "<w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr></w:style>"});
    own.push_back(
        {"EndnoteText", "endnote text",
         "<w:style w:type=\"paragraph\" w:styleId=\"EndnoteText\"><w:name w:val=\"endnote text\"/>" +
             basedOnNormal +
             "<w:pPr><w:spacing w:after=\"0\" w:line=\"240\" "
             "w:lineRule=\"auto\"/></w:pPr>" +
             noteTextProperties(endnoteText) + "</w:style>"});
    own.push_back({"EndnoteReference", "endnote reference",
                   "<w:style w:type=\"character\" w:styleId=\"EndnoteReference\"><w:name "
                   "w:val=\"endnote reference\"/>"
                   "<w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr></w:style>"});
    for (const OwnStyle& style : own) {
        if (!fileDefines(style.id) &&
            (style.keepsId || docx::styleIdFor(package, style.id, style.name) == style.id))
            out += style.markup;
    }
    for (const KeptStyle& style : kept) {
        if (out.find("w:styleId=\"" + style.id + "\"") == std::string::npos)
            out += style.markup;
    }
    out += "</w:styles>";
    return out;
}

// One abstract definition per look of the lists the body wrote, each level
// in the format its items use, and one instance of it per list. Lists of
// one look share their definition; each but the first states on itself
// where it starts (w:startOverride), or it would count on from the first.
// For the office suite's Word 97 export each list takes a definition of
// its own instead: the export reads a start stated on a list as a restart
// part way, numbering chapters 1, 1, 2.
std::string DocxWriter::generateNumberingXML(const std::vector<DocxListInstance>& instances,
                                             DocxListDefinitions form)
{
    struct Definition
    {
        std::string_view format;
        bool isBullet;
    };
    // By list type.
    constexpr Definition definitions[] = {
        {"bullet", true},      {"decimal", false},    {"lowerLetter", false},      {"upperLetter", false},
        {"lowerRoman", false}, {"upperRoman", false}, {"decimalFullWidth", false},
    };
    // The type a level's items show: the list's own where they state none.
    const auto levelType = [](const DocxListInstance& instance, int level) {
        const auto used = instance.levelTypes.find(level);
        return used != instance.levelTypes.end() ? used->second : instance.type;
    };
    const auto levelDefinition = [&](const DocxListInstance& instance, int level) -> const Definition& {
        return definitions[static_cast<std::size_t>(levelType(instance, level))];
    };
    const auto levelStart = [](const DocxListInstance& instance, int level) {
        const auto start = instance.levelStarts.find(level);
        return start != instance.levelStarts.end() ? start->second : 1;
    };

    // Lists look alike when every level shows the same: the same format,
    // label, face and legal numbering. Where they count from is each
    // list's own.
    struct Look
    {
        std::array<ParagraphStyle::ListType, listLevelCount> formats{};
        std::map<int, std::string> labels;
        std::set<int> legalLevels;
        std::map<int, std::string> fonts;
        bool operator<(const Look& other) const
        {
            return std::tie(formats, labels, legalLevels, fonts) <
                   std::tie(other.formats, other.labels, other.legalLevels, other.fonts);
        }
    };
    const auto lookOf = [&](const DocxListInstance& instance) {
        Look look{{}, instance.levelLabels, instance.legalLevels, instance.levelFonts};
        for (int level = 0; level < listLevelCount; ++level)
            look.formats[static_cast<std::size_t>(level)] = levelType(instance, level);
        return look;
    };
    std::map<Look, int> definitionOfLook;
    std::vector<std::size_t> owners;    // the first list of each definition, by abstract id
    std::vector<int> definitionOf;      // by list
    std::vector<bool> sharesDefinition; // by list: a list before it has the definition
    definitionOf.reserve(instances.size());
    sharesDefinition.reserve(instances.size());
    for (std::size_t i = 0; i < instances.size(); ++i) {
        int id = static_cast<int>(owners.size());
        bool added = true;
        if (form == DocxListDefinitions::shared) {
            const auto found = definitionOfLook.try_emplace(lookOf(instances[i]), id);
            id = found.first->second;
            added = found.second;
        }
        if (added)
            owners.push_back(i);
        definitionOf.push_back(id);
        sharesDefinition.push_back(!added);
    }

    std::string out = wordRootStart("w:numbering");
    for (std::size_t id = 0; id < owners.size(); ++id) {
        const DocxListInstance& owner = instances[owners[id]];
        out += "<w:abstractNum w:abstractNumId=\"" + std::to_string(id) + "\">";
        for (int level = 0; level < listLevelCount; ++level) {
            const Definition& definition = levelDefinition(owner, level);
            const int first = definition.isBullet ? 1 : levelStart(owner, level);
            out += "<w:lvl w:ilvl=\"" + std::to_string(level) + "\"><w:start w:val=\"" +
                   std::to_string(first) + "\"/><w:numFmt w:val=\"";
            out += definition.format;
            out += "\"/>";
            if (!definition.isBullet && owner.legalLevels.contains(level))
                out += "<w:isLgl/>";
            out += "<w:lvlText w:val=\"";
            const auto label = owner.levelLabels.find(level);
            const bool labelled = label != owner.levelLabels.end();
            // A bullet is written as the level shows it.
            const std::string bullet(labelled ? label->second : levelBullet(level));
            if (definition.isBullet)
                XmlText::appendEscaped(out, bullet);
            else
                XmlText::appendEscaped(out, labelled ? label->second : defaultListLabel(level));
            out += "\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"" +
                   std::to_string(720 * (level + 1)) + "\" w:hanging=\"360\"/></w:pPr>";
            // A label in a face of its own is written in it; the symbol
            // font holds the round bullet alone; the other glyphs take the
            // paragraph's face.
            if (const auto face = owner.levelFonts.find(level); face != owner.levelFonts.end()) {
                out += "<w:rPr><w:rFonts w:ascii=\"";
                XmlText::appendEscaped(out, face->second);
                out += "\" w:hAnsi=\"";
                XmlText::appendEscaped(out, face->second);
                out += "\" w:cs=\"";
                XmlText::appendEscaped(out, face->second);
                out += "\" w:hint=\"default\"/></w:rPr>";
            } else if (definition.isBullet && bullet == levelBullet(0)) {
                out += "<w:rPr><w:rFonts w:ascii=\"Symbol\" w:hAnsi=\"Symbol\" w:hint=\"default\"/></w:rPr>";
            }
            out += "</w:lvl>";
        }
        out += "</w:abstractNum>";
    }
    for (std::size_t i = 0; i < instances.size(); ++i) {
        out += "<w:num w:numId=\"" + std::to_string(i + 1) + "\"><w:abstractNumId w:val=\"" +
               std::to_string(definitionOf[i]) + "\"/>";
        // Every numbered level the list's items use starts afresh: a list
        // that opens with a nested item counts it from its own start too.
        // So does a level above them that their labels show uncounted.
        if (sharesDefinition[i]) {
            std::set<int> restarted;
            for (const auto& [level, type] : instances[i].levelTypes) {
                if (isNumbered(type))
                    restarted.insert(level);
            }
            for (const auto& [level, start] : instances[i].levelStarts) {
                if (!instances[i].levelTypes.contains(level) && isNumbered(levelType(instances[i], level)))
                    restarted.insert(level);
            }
            for (const int level : restarted) {
                out += "<w:lvlOverride w:ilvl=\"" + std::to_string(level) + "\"><w:startOverride w:val=\"" +
                       std::to_string(levelStart(instances[i], level)) + "\"/></w:lvlOverride>";
            }
        }
        out += "</w:num>";
    }
    out += "</w:numbering>";
    return out;
}

// A font table of the document's own faces, where the file had none to
// keep.
bool DocxWriter::writesFontTable() const
{
    return !m_fontFaces.empty() && !docx::keepsFontTable(m_document);
}

std::vector<DocxWriter::Part> DocxWriter::generateParts() const
{
    DocxBodyWriter body(m_document);
    std::string documentXML = body.generateDocumentXML();

    // Each header and footer part with the range of the writer's image and
    // link entries its blocks added.
    struct WrittenZone
    {
        DocxBodyWriter::HeaderFooterPart part;
        std::string xml;
        std::size_t imageBegin, imageEnd, linkBegin, linkEnd;
    };
    std::vector<WrittenZone> zones;
    for (const auto& part : DocxBodyWriter::headerFooterParts(m_document)) {
        const std::size_t imageBegin = body.imageEntries().size();
        const std::size_t linkBegin = body.hyperlinkEntries().size();
        std::string xml = body.generateHeaderFooterXML(part);
        zones.push_back({part, std::move(xml), imageBegin, body.imageEntries().size(), linkBegin,
                         body.hyperlinkEntries().size()});
    }
    // Each notes part with the range of image and link entries its notes
    // added, as for the zones.
    struct WrittenNotes
    {
        std::string xml;
        std::size_t imageBegin = 0;
        std::size_t imageEnd = 0;
        std::size_t linkBegin = 0;
        std::size_t linkEnd = 0;
    };
    const auto writeNotes = [&](bool endnotes) {
        WrittenNotes notes;
        notes.imageBegin = body.imageEntries().size();
        notes.linkBegin = body.hyperlinkEntries().size();
        notes.xml = endnotes ? body.generateEndnotesXML() : body.generateFootnotesXML();
        notes.imageEnd = body.imageEntries().size();
        notes.linkEnd = body.hyperlinkEntries().size();
        return notes;
    };
    std::optional<WrittenNotes> footnotes;
    if (!m_document.footnotes.empty())
        footnotes = writeNotes(false);
    std::optional<WrittenNotes> endnotes;
    if (!m_document.endnotes.empty())
        endnotes = writeNotes(true);
    const std::vector<DocxHyperlinkEntry> keptPackageRelationships = body.keepPackage();
    const std::size_t allImages = body.imageEntries().size();
    const std::size_t allLinks = body.hyperlinkEntries().size();

    // The document's relationships list every image and link, also those of
    // the header and footer: readers that resolve header content against the
    // body's relationships find them, and the unused ones do no harm.
    std::string documentRels = "<Relationships";
    appendAttribute(documentRels, "xmlns", packageRelationshipsNamespace);
    documentRels += '>';
    appendRelationship(documentRels, "rIdStyles", "styles", "styles.xml");
    appendRelationship(documentRels, "rIdNumbering", "numbering", "numbering.xml");
    if (!m_document.footnotes.empty()) {
        appendRelationship(documentRels, "rIdFootnotes", "footnotes", "footnotes.xml");
    }
    if (!m_document.endnotes.empty()) {
        appendRelationship(documentRels, "rIdEndnotes", "endnotes", "endnotes.xml");
    }
    if (!m_document.comments.empty()) {
        appendRelationship(documentRels, "rIdComments", "comments", "comments.xml");
    }
    for (const auto& zone : zones) {
        appendRelationship(documentRels, zone.part.relationshipId, zone.part.isHeader ? "header" : "footer",
                           zone.part.fileName);
    }
    if (writesSettings(m_document)) {
        appendRelationship(documentRels, "rIdSettings", "settings", "settings.xml");
    }
    if (writesFontTable()) {
        appendRelationship(documentRels, "rIdFontTable", "fontTable", "fontTable.xml");
    }
    appendEntryRelationships(documentRels, body, 0, allImages, 0, allLinks);
    documentRels += "</Relationships>";

    const auto partRelationships = [&](std::size_t imageBegin, std::size_t imageEnd, std::size_t linkBegin,
                                       std::size_t linkEnd) {
        std::string out = "<Relationships";
        appendAttribute(out, "xmlns", packageRelationshipsNamespace);
        out += '>';
        appendEntryRelationships(out, body, imageBegin, imageEnd, linkBegin, linkEnd);
        out += "</Relationships>";
        return out;
    };

    std::vector<Part> parts;
    parts.reserve(12 + allImages);
    parts.push_back(
        {"[Content_Types].xml", generateContentTypes(m_document, body, writesFontTable()), nullptr});
    parts.push_back({"_rels/.rels", packageRelationships(keptPackageRelationships), nullptr});
    parts.push_back({"word/document.xml", std::move(documentXML), nullptr});
    parts.push_back(
        {"word/styles.xml",
         generateStylesXML(prevailingNoteLook(m_document.footnotes), prevailingNoteLook(m_document.endnotes),
                           body.keptStyles(), m_document.keptPackage.get()),
         nullptr});
    parts.push_back(
        {"word/numbering.xml", generateNumberingXML(body.listInstances(), m_listDefinitions), nullptr});
    parts.push_back({"word/_rels/document.xml.rels", std::move(documentRels), nullptr});
    const auto addNotes = [&](std::optional<WrittenNotes>& notes, std::string_view name) {
        if (!notes)
            return;
        parts.push_back({"word/" + std::string(name), std::move(notes->xml), nullptr});
        // The notes' own links and pictures.
        if (notes->imageEnd > notes->imageBegin || notes->linkEnd > notes->linkBegin) {
            parts.push_back(
                {"word/_rels/" + std::string(name) + ".rels",
                 partRelationships(notes->imageBegin, notes->imageEnd, notes->linkBegin, notes->linkEnd),
                 nullptr});
        }
    };
    addNotes(footnotes, "footnotes.xml");
    addNotes(endnotes, "endnotes.xml");
    if (!m_document.comments.empty()) {
        parts.push_back({"word/comments.xml", generateCommentsXML(m_document), nullptr});
    }
    for (auto& zone : zones) {
        const std::string path = "word/" + std::string(zone.part.fileName);
        parts.push_back({path, std::move(zone.xml), nullptr});
        if (zone.imageEnd > zone.imageBegin || zone.linkEnd > zone.linkBegin) {
            parts.push_back({DocxRelationshipsParser::relationshipsPartPath(path),
                             partRelationships(zone.imageBegin, zone.imageEnd, zone.linkBegin, zone.linkEnd),
                             nullptr});
        }
    }
    if (writesSettings(m_document))
        parts.push_back({"word/settings.xml", generateSettingsXML(m_document), nullptr});
    if (writesFontTable())
        parts.push_back({"word/fontTable.xml", docx::fontTableXML(m_fontFaces), nullptr});
    // Each picture once, however many uses point at it.
    for (const auto& entry : body.imageEntries()) {
        if (entry.number == entry.mediaNumber)
            parts.push_back({"word/" + mediaTarget(entry), {}, entry.data});
    }
    for (const DocxKeptPart& part : body.keptParts()) {
        parts.push_back({part.path, {}, part.data});
        if (part.relationships.empty())
            continue;
        std::string relationships = "<Relationships";
        appendAttribute(relationships, "xmlns", packageRelationshipsNamespace);
        relationships += '>';
        for (const DocxHyperlinkEntry& entry : part.relationships)
            appendTypedRelationship(relationships, entry);
        relationships += "</Relationships>";
        parts.push_back(
            {DocxRelationshipsParser::relationshipsPartPath(part.path), std::move(relationships), nullptr});
    }
    return parts;
}

} // namespace tarno
