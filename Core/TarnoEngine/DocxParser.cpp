#include "TarnoEngine/DocxParser.h"

#include "FormatKit/FormatKitError.h"
#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/DocumentImageStore.h"
#include "TarnoEngine/DocxBodyParser.h"
#include "TarnoEngine/DocxCommentsParser.h"
#include "TarnoEngine/DocxError.h"
#include "TarnoEngine/DocxFootnotesParser.h"
#include "TarnoEngine/DocxNumberingParser.h"
#include "TarnoEngine/DocxRelationshipsParser.h"
#include "TarnoEngine/DocxStylesParser.h"
#include "TarnoEngine/DocxValues.h"
#include "TarnoEngine/XmlCharacterFilter.h"
#include "TarnoEngine/XmlReader.h"

#include <optional>
#include <set>
#include <string_view>
#include <variant>
#include <vector>

namespace tarno {
namespace {

constexpr std::string_view mainPartPath = "word/document.xml";

// An optional part: absent or damaged counts as absent, so a document never
// fails to open because of its styles, notes, comments, headers or footers.
std::optional<Bytes> readOptionalPart(const OOXMLArchive& archive, const std::string& path)
{
    try {
        return removeDisallowedXmlCharacters(archive.readPart(path));
    } catch (const FormatKitError&) {
        return std::nullopt;
    }
}

// The document settings part, by the main part's relationship where it
// names one.
std::string settingsPartPath(const DocxRelationshipTable& relationships)
{
    for (const auto& [id, relationship] : relationships) {
        if (!relationship.isExternal && relationship.type.ends_with("/settings")) {
            if (auto path = DocxRelationshipsParser::resolveTarget(mainPartPath, relationship.target))
                return *path;
        }
    }
    return "word/settings.xml";
}

// Whether the settings ask for separate even-page headers and footers.
bool readsEvenAndOddHeaders(const Bytes& settings)
{
    struct Handler : XmlHandler
    {
        bool on = false;
        void startElement(std::string_view name, const XmlAttributes& attributes) override
        {
            if (XmlReader::localName(name) == "evenAndOddHeaders")
                on = docx::isOn(attributes.value("val", "w:val"));
        }
    } handler;
    XmlReader::parse(settings, handler); // what was read before an error stands
    return handler.on;
}

struct SharedTables
{
    DocxStyleTable styles;
    DocxNumberingTable numbering;
};

// Header and footer parts in the order they are tried for one kind
// ("default", "first" or "even"): those the sections name for it. The default
// kind then falls back on any other header or footer relationship, in Id
// order, that no section names for the first or even pages.
std::vector<std::string> headerFooterCandidates(bool header, std::string_view kind,
                                                const DocxBodyParser::Result& body,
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
    for (const auto& reference : body.sectionReferences) {
        if (reference.isHeader != header)
            continue;
        if (reference.type == kind)
            add(reference.relationshipId);
        else if (reference.type == "first" || reference.type == "even")
            otherKinds.insert(reference.relationshipId);
    }
    if (!isDefault)
        return ids;
    for (const auto& reference : body.sectionReferences) {
        if (reference.isHeader == header && !otherKinds.contains(reference.relationshipId))
            add(reference.relationshipId);
    }
    std::set<std::string> others;
    for (const auto& [id, relationship] : relationships) {
        const std::string_view target = relationship.target;
        if (target.ends_with(".xml") && target.find(header ? "header" : "footer") != std::string_view::npos &&
            !otherKinds.contains(id))
            others.insert(id);
    }
    for (const auto& id : others)
        add(id);
    return ids;
}

std::optional<std::string> headerFooterPartPath(const DocxRelationship& relationship)
{
    if (relationship.isExternal || !relationship.target.ends_with(".xml"))
        return std::nullopt;
    if (relationship.target.starts_with("word/"))
        return relationship.target;
    return DocxRelationshipsParser::resolveTarget(mainPartPath, relationship.target);
}

// The paragraphs of the first candidate part that reads and holds any.
std::vector<Paragraph> readHeaderOrFooter(bool header, std::string_view kind,
                                          const DocxBodyParser::Result& body,
                                          const DocxRelationshipTable& relationships,
                                          const SharedTables& tables,
                                          const std::shared_ptr<const OOXMLArchive>& archive,
                                          const std::shared_ptr<DocumentImageStore>& store)
{
    for (const auto& id : headerFooterCandidates(header, kind, body, relationships)) {
        const auto relationship = relationships.find(id);
        if (relationship == relationships.end())
            continue;
        const auto path = headerFooterPartPath(relationship->second);
        if (!path)
            continue;
        const auto bytes = readOptionalPart(*archive, *path);
        if (!bytes)
            continue;
        // A header's pictures and links are named by its own relationships.
        const auto ownRelationshipsBytes =
            readOptionalPart(*archive, DocxRelationshipsParser::relationshipsPartPath(*path));
        const DocxRelationshipTable ownRelationships =
            ownRelationshipsBytes ? DocxRelationshipsParser::parse(*ownRelationshipsBytes)
                                  : DocxRelationshipTable{};
        try {
            const DocxBodyParser::Context context{
                tables.styles, tables.numbering, ownRelationships, *path, store, archive, true};
            auto part = DocxBodyParser::parse(*bytes, context);
            std::vector<Paragraph> paragraphs;
            for (auto& block : part.blocks) {
                if (auto* paragraph = std::get_if<Paragraph>(&block))
                    paragraphs.push_back(std::move(*paragraph));
            }
            if (!paragraphs.empty())
                return paragraphs;
        } catch (const DocxError&) {
            // A malformed header or footer is skipped like a missing one.
        }
    }
    return {};
}

} // namespace

RichDocument DocxParser::parse(const Bytes& data)
{
    return parseArchive(std::make_shared<const OOXMLArchive>(data));
}

RichDocument DocxParser::parse(const std::filesystem::path& url)
{
    return parseArchive(std::make_shared<const OOXMLArchive>(url));
}

RichDocument DocxParser::parseArchive(const std::shared_ptr<const OOXMLArchive>& archive)
{
    auto store = std::make_shared<DocumentImageStore>(archive);

    // The one required part: its absence or damage is the package layer's error.
    const Bytes mainPart = removeDisallowedXmlCharacters(archive->readPart(mainPartPath));
    const auto stylesPart = readOptionalPart(*archive, "word/styles.xml");
    const auto numberingPart = readOptionalPart(*archive, "word/numbering.xml");
    const auto footnotesPart = readOptionalPart(*archive, "word/footnotes.xml");
    const auto commentsPart = readOptionalPart(*archive, "word/comments.xml");
    const auto relationshipsPart =
        readOptionalPart(*archive, DocxRelationshipsParser::relationshipsPartPath(mainPartPath));

    SharedTables tables;
    if (stylesPart)
        tables.styles = DocxStylesParser::parse(*stylesPart);
    if (numberingPart)
        tables.numbering = DocxNumberingParser::parse(*numberingPart);
    const DocxRelationshipTable relationships =
        relationshipsPart ? DocxRelationshipsParser::parse(*relationshipsPart) : DocxRelationshipTable{};

    const DocxBodyParser::Context context{
        tables.styles, tables.numbering, relationships, std::string(mainPartPath), store, archive, false};
    auto body = DocxBodyParser::parse(mainPart, context);

    RichDocument document;
    document.blocks = std::move(body.blocks);
    document.imageStore = store;

    if (footnotesPart)
        document.footnotes = DocxFootnotesParser::parse(*footnotesPart);

    if (commentsPart) {
        for (auto& comment : DocxCommentsParser::parse(*commentsPart)) {
            const auto start = body.commentRangeStarts.find(comment.id);
            const int paragraphIndex = start == body.commentRangeStarts.end() ? 0 : start->second;
            document.comments.push_back(DocumentComment{std::move(comment.id), std::move(comment.author),
                                                        std::move(comment.date), std::move(comment.text),
                                                        paragraphIndex, 0, 0});
        }
    }

    const auto zone = [&](bool header, std::string_view kind) {
        return readHeaderOrFooter(header, kind, body, relationships, tables, archive, store);
    };
    document.headerParagraphs = zone(true, "default");
    document.footerParagraphs = zone(false, "default");
    document.firstPageHeaderParagraphs = zone(true, "first");
    document.firstPageFooterParagraphs = zone(false, "first");
    document.evenHeaderParagraphs = zone(true, "even");
    document.evenFooterParagraphs = zone(false, "even");
    document.differentFirstPage = body.titlePage;
    if (const auto settingsPart = readOptionalPart(*archive, settingsPartPath(relationships)))
        document.oddEvenHeaders = readsEvenAndOddHeaders(*settingsPart);
    return document;
}

} // namespace tarno
