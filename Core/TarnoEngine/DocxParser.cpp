#include "TarnoEngine/DocxParser.h"

#include "FormatKit/FormatKitError.h"
#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/CustomNoteMarks.h"
#include "TarnoEngine/DocumentImageStore.h"
#include "TarnoEngine/DocxBodyHandler.h"
#include "TarnoEngine/DocxBodyParser.h"
#include "TarnoEngine/DocxCommentsParser.h"
#include "TarnoEngine/DocxError.h"
#include "TarnoEngine/DocxNumberingParser.h"
#include "TarnoEngine/DocxPackageKeep.h"
#include "TarnoEngine/DocxRelationshipsParser.h"
#include "TarnoEngine/DocxSectionScan.h"
#include "TarnoEngine/DocxSectionValues.h"
#include "TarnoEngine/DocxStylesParser.h"
#include "TarnoEngine/DocxThemeParser.h"
#include "TarnoEngine/DocxValues.h"
#include "TarnoEngine/MarkupPieces.h"
#include "TarnoEngine/ReadBudget.h"
#include "TarnoEngine/XmlCharacterFilter.h"
#include "TarnoEngine/XmlReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace tarno {
namespace {

// Where the main part is when the package relationships do not say.
constexpr std::string_view defaultMainPartPath = "word/document.xml";

bool hasRelationshipType(std::string_view type, std::string_view name)
{
    // Transitional and strict packages spell the same type under different
    // namespaces; the last path segment is what they share.
    return type.size() > name.size() && type.ends_with(name) && type[type.size() - name.size() - 1] == '/';
}

// The main part the package relationship of type officeDocument names.
std::string mainPartPath(const OOXMLArchive& archive)
{
    for (const auto& [id, relationship] : archive.relationships()) {
        if (!hasRelationshipType(relationship.type, "officeDocument"))
            continue;
        if (auto path = DocxRelationshipsParser::resolveTarget("", relationship.target);
            path && archive.hasPart(*path))
            return *path;
    }
    return std::string(defaultMainPartPath);
}

// A part the main part names by relationship type ("styles", "numbering",
// ...), else its usual place beside the main part.
std::string namedPartPath(const DocxRelationshipTable& relationships, const std::string& mainPath,
                          std::string_view type, std::string_view usualName)
{
    for (const auto& [id, relationship] : relationships) {
        if (relationship.isExternal || !hasRelationshipType(relationship.type, type))
            continue;
        if (auto path = DocxRelationshipsParser::resolveTarget(mainPath, relationship.target))
            return *path;
    }
    return mainPath.substr(0, mainPath.rfind('/') + 1) + std::string(usualName);
}

// An optional part: absent or damaged counts as absent, so a document never
// fails to open because of its styles, notes, comments, headers or footers.
// A part's markup is charged to the budget before it is inflated.
Bytes readBudgetedPart(const OOXMLArchive& archive, const std::string& path, ReadBudget& budget)
{
    budget.addMarkup(archive.declaredPartSize(path).value_or(0));
    return removeDisallowedXmlCharacters(archive.readPart(path));
}

std::optional<Bytes> readOptionalPart(const OOXMLArchive& archive, const std::string& path,
                                      ReadBudget& budget)
{
    try {
        return readBudgetedPart(archive, path, budget);
    } catch (const FormatKitError&) {
        return std::nullopt;
    }
}

// A password-protected package is not a ZIP at all: the encrypted ZIP sits
// in a compound file (the older binary container) as the stream
// "EncryptedPackage", beside "EncryptionInfo". Stream names are UTF-16 in the
// container's directory, so finding both names is enough to tell it from a
// damaged file, without reading the container's structure.
bool isEncryptedPackage(const Bytes& data)
{
    constexpr std::array<std::uint8_t, 8> compoundFileSignature{0xD0, 0xCF, 0x11, 0xE0,
                                                                0xA1, 0xB1, 0x1A, 0xE1};
    if (data.size() < compoundFileSignature.size() ||
        !std::equal(compoundFileSignature.begin(), compoundFileSignature.end(), data.begin()))
        return false;
    const auto holdsName = [&](std::string_view name) {
        std::vector<std::uint8_t> utf16;
        for (const char c : name) {
            utf16.push_back(static_cast<std::uint8_t>(c));
            utf16.push_back(0);
        }
        return std::search(data.begin(), data.end(), utf16.begin(), utf16.end()) != data.end();
    };
    return holdsName("EncryptedPackage") && holdsName("EncryptionInfo");
}

bool isEncryptedPackage(const std::filesystem::path& url)
{
    std::ifstream file(url, std::ios::binary);
    std::array<char, 8> start{};
    if (!file.read(start.data(), start.size()) || static_cast<std::uint8_t>(start[0]) != 0xD0)
        return false;
    file.seekg(0);
    const Bytes data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return isEncryptedPackage(data);
}

// What the settings part says that the reading needs.
struct DocxSettings
{
    bool evenAndOddHeaders = false;
    // The version of the format whose layout rules the file follows; 0
    // when it names none (the earliest).
    long long compatibilityMode = 0;
    // How footnotes are numbered wherever a section does not say.
    NoteNumbering footnoteNumbering;
    // Web-style paragraph spacing is on unless the settings turn it off; a
    // package without settings (written by a tool, not a word processor)
    // adds the spaces up.
    bool largerSpacingBetweenParagraphs = false;
    bool linesWithoutFontGap = false;
    // Whether the pages show the document's background.
    bool displayBackgroundShape = false;
};

DocxSettings readDocxSettings(const Bytes& settings)
{
    struct Handler : XmlHandler
    {
        DocxSettings read{.largerSpacingBetweenParagraphs = true};
        int footnoteProperties = 0;
        void startElement(std::string_view name, const XmlAttributes& attributes) override
        {
            const std::string_view local = XmlReader::localName(name);
            if (local == "evenAndOddHeaders") {
                read.evenAndOddHeaders = docx::isOn(attributes.value("val", "w:val"));
            } else if (local == "doNotUseHTMLParagraphAutoSpacing") {
                read.largerSpacingBetweenParagraphs = !docx::isOn(attributes.value("val", "w:val"));
            } else if (local == "noLeading") {
                read.linesWithoutFontGap = docx::isOn(attributes.value("val", "w:val"));
            } else if (local == "displayBackgroundShape") {
                read.displayBackgroundShape = docx::isOn(attributes.value("val", "w:val"));
            } else if (local == "compatSetting" &&
                       attributes.value("name", "w:name") == "compatibilityMode") {
                const auto val = attributes.value("val", "w:val");
                read.compatibilityMode = val ? docx::parseInteger(*val).value_or(0) : 0;
            } else if (local == "footnotePr") {
                ++footnoteProperties;
            } else if (footnoteProperties > 0 &&
                       (local == "numFmt" || local == "numRestart" || local == "numStart")) {
                docxsection::readNoteNumbering(read.footnoteNumbering, local == "numFmt",
                                               local == "numRestart", attributes);
            }
        }
        void endElement(std::string_view name) override
        {
            if (XmlReader::localName(name) == "footnotePr" && footnoteProperties > 0)
                --footnoteProperties;
        }
    } handler;
    XmlReader::parse(settings, handler); // what was read before an error stands
    return handler.read;
}

struct SharedTables
{
    DocxStyleTable styles;
    DocxNumberingTable numbering;
    DocxStyleDefaults defaults;
    DocxThemeFonts themeFonts;
};

// The theme part the main part names; absent or damaged counts as none.
DocxThemeFonts readThemeFonts(const OOXMLArchive& archive, const DocxRelationshipTable& relationships,
                              const std::string& mainPath, ReadBudget& budget)
{
    for (const auto& [id, relationship] : relationships) {
        if (relationship.isExternal || !relationship.type.ends_with("/theme"))
            continue;
        const auto path = DocxRelationshipsParser::resolveTarget(mainPath, relationship.target);
        if (!path)
            continue;
        if (const auto bytes = readOptionalPart(archive, *path, budget))
            return DocxThemeParser::parse(*bytes);
    }
    return {};
}

using SectionReferences = std::vector<DocxBodyParser::SectionPartReference>;

// Header and footer parts in the order they are tried for one kind
// ("default", "first" or "even") of the first section: those it names for
// it. The default kind then falls back on any other header or footer
// relationship, in Id order, that no section names.
std::vector<std::string> headerFooterCandidates(bool header, std::string_view kind,
                                                const SectionReferences& firstReferences,
                                                const SectionReferences& allReferences,
                                                const DocxRelationshipTable& relationships)
{
    std::vector<std::string> ids;
    std::set<std::string> seen;
    const auto add = [&](const std::string& id) {
        if (seen.insert(id).second)
            ids.push_back(id);
    };
    const bool isDefault = kind == "default";
    std::set<std::string> otherKinds;
    for (const auto& reference : firstReferences) {
        if (reference.isHeader != header)
            continue;
        if (reference.type == kind)
            add(reference.relationshipId);
        else if (reference.type == "first" || reference.type == "even")
            otherKinds.insert(reference.relationshipId);
    }
    if (!isDefault)
        return ids;
    for (const auto& reference : firstReferences) {
        if (reference.isHeader == header && !otherKinds.contains(reference.relationshipId))
            add(reference.relationshipId);
    }
    std::set<std::string> named;
    for (const auto& reference : allReferences)
        named.insert(reference.relationshipId);
    std::set<std::string> others;
    for (const auto& [id, relationship] : relationships) {
        const std::string_view target = relationship.target;
        if (target.ends_with(".xml") && target.find(header ? "header" : "footer") != std::string_view::npos &&
            !named.contains(id))
            others.insert(id);
    }
    for (const auto& id : others)
        add(id);
    return ids;
}

std::optional<std::string> headerFooterPartPath(const DocxRelationship& relationship,
                                                const std::string& mainPath)
{
    if (relationship.isExternal || !relationship.target.ends_with(".xml"))
        return std::nullopt;
    if (relationship.target.starts_with("word/"))
        return relationship.target;
    return DocxRelationshipsParser::resolveTarget(mainPath, relationship.target);
}

// Where header and footer parts are read from.
struct ZoneSource
{
    const DocxRelationshipTable& relationships;
    const SharedTables& tables;
    const std::string& mainPath;
    const std::shared_ptr<const OOXMLArchive>& archive;
    const std::shared_ptr<DocumentImageStore>& store;
    ReadBudget& budget;
};

// The blocks of the part a relationship names; nothing when it names no
// part, or one that is missing or malformed.
std::optional<std::vector<DocumentBlock>> readZonePart(const std::string& id, const ZoneSource& source)
{
    const auto relationship = source.relationships.find(id);
    if (relationship == source.relationships.end())
        return std::nullopt;
    const auto path = headerFooterPartPath(relationship->second, source.mainPath);
    if (!path)
        return std::nullopt;
    const auto bytes = readOptionalPart(*source.archive, *path, source.budget);
    if (!bytes)
        return std::nullopt;
    // A header's pictures and links are named by its own relationships.
    const auto ownRelationshipsBytes = readOptionalPart(
        *source.archive, DocxRelationshipsParser::relationshipsPartPath(*path), source.budget);
    const DocxRelationshipTable ownRelationships =
        ownRelationshipsBytes ? DocxRelationshipsParser::parse(*ownRelationshipsBytes)
                              : DocxRelationshipTable{};
    const SharedTables& tables = source.tables;
    try {
        const DocxBodyParser::Context context{
            tables.styles,  tables.numbering, ownRelationships,  *path, source.store, source.archive, true,
            &source.budget, &tables.defaults, &tables.themeFonts};
        return DocxBodyParser::parse(*bytes, context).blocks;
    } catch (const DocxError&) {
        // A malformed header or footer is skipped like a missing one.
    }
    return std::nullopt;
}

// The blocks of the first candidate part that reads and holds any.
std::vector<DocumentBlock> readHeaderOrFooter(const std::vector<std::string>& candidates,
                                              const ZoneSource& source)
{
    for (const auto& id : candidates) {
        auto blocks = readZonePart(id, source);
        if (blocks && !blocks->empty())
            return std::move(*blocks);
    }
    return {};
}

// The zone of `kind` a later section names, read; absent when it names
// none (or only parts that cannot be read), so that it goes on with the
// section before's.
std::optional<std::vector<DocumentBlock>> laterSectionZone(bool header, std::string_view kind,
                                                           const SectionReferences& references,
                                                           const ZoneSource& source)
{
    for (const auto& reference : references) {
        if (reference.isHeader != header || reference.type != kind)
            continue;
        if (auto blocks = readZonePart(reference.relationshipId, source))
            return blocks;
    }
    return std::nullopt;
}

} // namespace

RichDocument DocxParser::parse(const Bytes& data)
{
    if (isEncryptedPackage(data))
        throw DocxError::passwordProtected();
    return parseArchive(std::make_shared<const OOXMLArchive>(data));
}

RichDocument DocxParser::parse(std::shared_ptr<const Bytes> data)
{
    if (data && isEncryptedPackage(*data))
        throw DocxError::passwordProtected();
    return parseArchive(std::make_shared<const OOXMLArchive>(std::move(data)));
}

RichDocument DocxParser::parse(const std::filesystem::path& url)
{
    if (isEncryptedPackage(url))
        throw DocxError::passwordProtected();
    return parseArchive(std::make_shared<const OOXMLArchive>(url));
}

namespace {

// What a main part read in pieces gives before its body is read: its
// sections' markup (DocxSectionScan), and whether its characters are to be
// cleaned as a whole read cleans them.
struct MainPartScan
{
    std::string sections;
    bool cleaned = false;
    // The part's first piece, which holds what precedes the body.
    std::string head;
};

// The colour of the document's background, stated before the body; the
// head of the main part is enough to find it.
std::optional<std::string> backgroundColorOf(std::string_view head)
{
    struct Handler : XmlHandler
    {
        std::optional<std::string> color;
        int depth = 0;
        bool inBody = false;
        void startElement(std::string_view name, const XmlAttributes& attributes) override
        {
            const std::string_view local = XmlReader::localName(name);
            inBody = inBody || local == "body";
            if (!inBody && depth == 1 && local == "background") {
                const auto value = attributes.value("color", "w:color");
                color = value && *value != "auto" ? docx::normalizedColor(*value) : std::nullopt;
            }
            ++depth;
        }
        void endElement(std::string_view) override { --depth; }
    } handler;
    // Cut off inside the body: the error there leaves what was read.
    XmlReader::parse(head, handler);
    return handler.color;
}

// One pass over the inflated part, which also proves it whole. The scan
// sees the text the whole read parses; in the one case where the cleaning
// done on the way proves wrong (something removed, then no UTF-8), a
// second pass scans the text as it is.
MainPartScan scanMainPart(const std::shared_ptr<const OOXMLArchive>& archive, const std::string& path)
{
    DocxSectionScan scan;
    XmlCharacterPieces characters;
    MarkupPieces pieces(archive, path, false);
    std::string cleaned;
    std::string head;
    for (;;) {
        const std::string_view piece = pieces.next();
        if (head.empty())
            head = piece;
        cleaned.clear();
        if (piece.empty())
            characters.finish(cleaned);
        else
            characters.add(piece, cleaned);
        scan.feed(cleaned);
        if (piece.empty())
            break;
    }
    if (characters.valid() || !characters.removedAny())
        return {scan.finish(), characters.valid() && characters.removedAny(), std::move(head)};
    DocxSectionScan asItIs;
    MarkupPieces again(archive, path, false);
    for (std::string_view piece = again.next(); !piece.empty(); piece = again.next())
        asItIs.feed(piece);
    return {asItIs.finish(), false, std::move(head)};
}

// The sections' markup read by the body's own handler.
DocxBodyParser::Result readSections(const std::string& sections, const DocxBodyParser::Context& context)
{
    docxbody::BodyHandler handler(context);
    XmlReader::parse(sections, handler);
    return handler.finish();
}

// One package's reading: what the body needs before it, and what is read
// around it. The body itself is read whole or in slices by the caller.
struct PackageReading
{
    // Streamed, the main part is only passed through here for its sections
    // (and proved whole); the whole read inflates it here instead.
    PackageReading(std::shared_ptr<const OOXMLArchive> package, bool streamed)
        : archive(std::move(package)), store(std::make_shared<DocumentImageStore>(archive)),
          mainPath(mainPartPath(*archive))
    {
        // The one required part: its absence or damage is the package layer's error.
        if (streamed) {
            budget.addMarkup(archive->declaredPartSize(mainPath).value_or(0));
            mainScan = scanMainPart(archive, mainPath);
            backgroundColor = backgroundColorOf(mainScan->head);
        } else {
            mainPart = std::make_shared<const Bytes>(readBudgetedPart(*archive, mainPath, budget));
            const std::string_view text(reinterpret_cast<const char*>(mainPart->data()), mainPart->size());
            backgroundColor = backgroundColorOf(text.substr(0, MarkupPieces::defaultPieceBytes));
        }
        if (const auto part =
                readOptionalPart(*archive, DocxRelationshipsParser::relationshipsPartPath(mainPath), budget))
            relationships = DocxRelationshipsParser::parse(*part);
        tables.themeFonts = readThemeFonts(*archive, relationships, mainPath, budget);
        auto stylesPart = namedPart("styles", "styles.xml");
        if (stylesPart)
            tables.styles = DocxStylesParser::parse(*stylesPart, tables.themeFonts, &tables.defaults);
        if (const auto numberingPart = namedPart("numbering", "numbering.xml"))
            tables.numbering = DocxNumberingParser::parse(*numberingPart);
        const auto settingsPart = namedPart("settings", "settings.xml");
        if (settingsPart)
            settings = readDocxSettings(*settingsPart);
        tables.defaults.tableIndentToText = settings.compatibilityMode < docxTableEdgeIndentMode;
        keptPackage = docx::readKeptPackage(*archive, store, mainPath, relationships,
                                            stylesPart ? std::make_shared<const Bytes>(std::move(*stylesPart))
                                                       : nullptr,
                                            settingsPart, settings.compatibilityMode);
    }

    std::optional<Bytes> namedPart(std::string_view type, std::string_view usualName)
    {
        return readOptionalPart(*archive, namedPartPath(relationships, mainPath, type, usualName), budget);
    }

    DocxBodyParser::Context bodyContext()
    {
        return DocxBodyParser::Context{tables.styles,
                                       tables.numbering,
                                       relationships,
                                       mainPath,
                                       store,
                                       archive,
                                       false,
                                       &budget,
                                       &tables.defaults,
                                       &tables.themeFonts,
                                       false,
                                       namedPartPath(relationships, mainPath, "styles", "styles.xml")};
    }

    // Each notes part's links and pictures are named by its own
    // relationships.
    void readNotes()
    {
        const auto read = [&](std::string_view type, std::string_view usualName) {
            const auto part = namedPart(type, usualName);
            if (!part)
                return std::map<std::string, std::vector<Paragraph>>{};
            const std::string notesPath = namedPartPath(relationships, mainPath, type, usualName);
            const auto notesRelationshipsPart =
                readOptionalPart(*archive, DocxRelationshipsParser::relationshipsPartPath(notesPath), budget);
            const DocxRelationshipTable notesRelationships =
                notesRelationshipsPart ? DocxRelationshipsParser::parse(*notesRelationshipsPart)
                                       : DocxRelationshipTable{};
            const DocxBodyParser::Context notesContext{
                tables.styles, tables.numbering, notesRelationships, notesPath,          store, archive,
                false,         &budget,          &tables.defaults,   &tables.themeFonts, true};
            DocxBodyParser::Result notes = DocxBodyParser::parse(*part, notesContext);
            notesUnkept += notes.unkept;
            return std::move(notes.notes);
        };
        document.footnotes = read("footnotes", "footnotes.xml");
        document.endnotes = read("endnotes", "endnotes.xml");
    }

    std::vector<DocxParsedComment> readComments()
    {
        const auto part = namedPart("comments", "comments.xml");
        return part ? DocxCommentsParser::parse(*part) : std::vector<DocxParsedComment>{};
    }

    void placeComments(std::vector<DocxParsedComment> comments,
                       const std::unordered_map<std::string, int>& rangeStarts)
    {
        for (auto& comment : comments) {
            const auto start = rangeStarts.find(comment.id);
            const int paragraphIndex = start == rangeStarts.end() ? 0 : start->second;
            document.comments.push_back(DocumentComment{std::move(comment.id), std::move(comment.author),
                                                        std::move(comment.date), std::move(comment.text),
                                                        paragraphIndex, 0, 0, std::move(comment.initials)});
        }
    }

    // What the sections of the body give the document: the first
    // section's page, page numbers, headers and footers, and every later
    // section with its own.
    void applySections(const DocxBodyParser::Result& body)
    {
        static const DocxBodyParser::SectionRead unstated;
        const auto& sections = body.sections;
        const DocxBodyParser::SectionRead& first = sections.empty() ? unstated : sections.front();
        const DocumentSection& own = first.settings;
        document.pageSetup = own.page;
        // A file that states its paper only in a later section opens on it.
        for (std::size_t i = 1; !document.pageSetup && i < sections.size(); ++i)
            document.pageSetup = sections[i].settings.page;
        document.pageNumbering = {own.pageNumberFormat, own.pageNumberStart.value_or(1),
                                  own.pageNumberFormatName};
        document.differentFirstPage = own.differentFirstPage;
        document.columns = own.columns;
        document.lineGrid = own.lineGrid;
        document.sectionFootnoteNumbering = own.footnoteNumbering;
        document.sectionKeptProperties = own.keptProperties;
        // Headers and footers stand on the text width of the page.
        if (const auto& page = document.pageSetup;
            page && page->width - page->marginLeft - page->marginRight > 0)
            tables.defaults.textWidth = page->width - page->marginLeft - page->marginRight;

        SectionReferences allReferences;
        for (const auto& section : sections)
            allReferences.insert(allReferences.end(), section.references.begin(), section.references.end());
        const ZoneSource source{relationships, tables, mainPath, archive, store, budget};
        const auto zone = [&](bool header, std::string_view kind) {
            return readHeaderOrFooter(
                headerFooterCandidates(header, kind, first.references, allReferences, relationships), source);
        };
        document.headerBlocks = zone(true, "default");
        document.footerBlocks = zone(false, "default");
        document.firstPageHeaderBlocks = zone(true, "first");
        document.firstPageFooterBlocks = zone(false, "first");
        document.evenHeaderBlocks = zone(true, "even");
        document.evenFooterBlocks = zone(false, "even");

        document.laterSections.clear();
        for (std::size_t i = 1; i < sections.size(); ++i) {
            DocumentSection later = sections[i].settings;
            const SectionReferences& references = sections[i].references;
            later.headerBlocks = laterSectionZone(true, "default", references, source);
            later.footerBlocks = laterSectionZone(false, "default", references, source);
            later.firstPageHeaderBlocks = laterSectionZone(true, "first", references, source);
            later.firstPageFooterBlocks = laterSectionZone(false, "first", references, source);
            later.evenHeaderBlocks = laterSectionZone(true, "even", references, source);
            later.evenFooterBlocks = laterSectionZone(false, "even", references, source);
            document.laterSections.push_back(std::move(later));
        }
    }

    void readSettings()
    {
        document.keptPackage = keptPackage;
        document.oddEvenHeaders = settings.evenAndOddHeaders;
        document.footnoteNumbering = settings.footnoteNumbering;
        document.largerSpacingBetweenParagraphs = settings.largerSpacingBetweenParagraphs;
        document.linesWithoutFontGap = settings.linesWithoutFontGap;
        // A background the settings keep out of sight is not the page's
        // colour where the file's own program shows it.
        document.pageColor = settings.displayBackgroundShape ? backgroundColor : std::nullopt;
    }

    // What the body read says the model does not keep.
    void applyUnkept(UnkeptContent unkept)
    {
        document.unkept = unkept;
        document.unkept += notesUnkept;
    }

    ReadBudget budget;
    std::shared_ptr<const OOXMLArchive> archive;
    std::shared_ptr<DocumentImageStore> store;
    std::string mainPath;
    std::shared_ptr<const Bytes> mainPart;
    std::optional<MainPartScan> mainScan;
    DocxRelationshipTable relationships;
    SharedTables tables;
    DocxSettings settings;
    std::shared_ptr<const KeptPackage> keptPackage;
    std::optional<std::string> backgroundColor;
    // What the notes hold that the model does not keep.
    UnkeptContent notesUnkept;
    RichDocument document;
};

RichDocument readPackage(PackageReading& reading)
{
    auto body = DocxBodyParser::parse(*reading.mainPart, reading.bodyContext());
    reading.mainPart.reset();
    RichDocument& document = reading.document;
    document.blocks = std::move(body.blocks);
    document.imageStore = reading.store;
    reading.readNotes();
    removeCustomMarksFromNotes(document.blocks, document);
    reading.placeComments(reading.readComments(), body.commentRangeStarts);
    reading.applySections(body);
    reading.applyUnkept(body.unkept);
    reading.readSettings();
    return std::move(document);
}

bool sameSections(const DocxBodyParser::Result& a, const DocxBodyParser::Result& b)
{
    return a.sections == b.sections;
}

} // namespace

struct DocxParser::InParts::State
{
    explicit State(std::shared_ptr<const OOXMLArchive> archive) : reading(std::move(archive), true) {}

    PackageReading reading;
    DocxBodyParser::Context context = reading.bodyContext();
    DocxBodyParser::Result sections;
    std::optional<DocxBodyParser::Slices> slices;
    bool ended = false;
};

DocxParser::InParts::InParts(Key, std::unique_ptr<State> state) : m_state(std::move(state)) {}

DocxParser::InParts::~InParts() = default;

std::unique_ptr<DocxParser::InParts> DocxParser::parseInParts(std::shared_ptr<const Bytes> data)
{
    if (data && isEncryptedPackage(*data))
        throw DocxError::passwordProtected();
    try {
        auto state = std::make_unique<InParts::State>(std::make_shared<const OOXMLArchive>(std::move(data)));
        PackageReading& reading = state->reading;
        // A comment's place is known only once the whole body is read.
        auto comments = reading.readComments();
        if (!comments.empty())
            return nullptr;
        reading.document.imageStore = reading.store;
        reading.readNotes();
        state->sections = readSections(reading.mainScan->sections, state->context);
        reading.applySections(state->sections);
        reading.readSettings();
        state->slices.emplace(MarkupPieces(reading.archive, reading.mainPath, reading.mainScan->cleaned),
                              state->context);
        reading.mainScan.reset();
        return std::make_unique<InParts>(InParts::Key{}, std::move(state));
    } catch (const ReadBudget::Exceeded& exceeded) {
        throw DocxError::documentTooLarge(ReadBudget::description(exceeded.limit));
    }
}

const RichDocument& DocxParser::InParts::document() const
{
    return m_state->reading.document;
}

bool DocxParser::InParts::atEnd() const
{
    return m_state->ended;
}

bool DocxParser::InParts::read(std::size_t count)
{
    State& state = *m_state;
    if (state.ended)
        return true;
    PackageReading& reading = state.reading;
    std::vector<DocumentBlock>& blocks = reading.document.blocks;
    const std::size_t readBefore = blocks.size();
    // The notes were read first: the references that show marks of their
    // own say which notes hold their mark as text, to take away before the
    // blocks are shown.
    const auto withoutMarks = [&] {
        removeCustomMarksFromNotes(std::span(blocks).subspan(readBefore), reading.document);
    };
    try {
        if (!state.slices->read(blocks, count)) {
            withoutMarks();
            return false;
        }
        withoutMarks();
    } catch (const ReadBudget::Exceeded& exceeded) {
        throw DocxError::documentTooLarge(ReadBudget::description(exceeded.limit));
    }
    state.ended = true;
    const DocxBodyParser::Result& body = state.slices->rest();
    // The sections as the read found them decide, should the scan have
    // missed one (markup in a comment, say).
    if (!sameSections(body, state.sections))
        reading.applySections(body);
    reading.applyUnkept(body.unkept);
    state.slices.reset();
    return true;
}

std::vector<DocumentBlock> DocxParser::InParts::takeBlocks()
{
    return std::exchange(m_state->reading.document.blocks, {});
}

RichDocument DocxParser::InParts::take()
{
    return std::move(m_state->reading.document);
}

RichDocument DocxParser::parseArchive(const std::shared_ptr<const OOXMLArchive>& archive)
{
    try {
        PackageReading reading(archive, false);
        return readPackage(reading);
    } catch (const ReadBudget::Exceeded& exceeded) {
        throw DocxError::documentTooLarge(ReadBudget::description(exceeded.limit));
    }
}

} // namespace tarno
