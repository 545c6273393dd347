#include "TarnoEngine/DocxBodyHandler.h"

#include "FormatKit/FormatKitError.h"
#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/DocxRelationshipsParser.h"

#include <algorithm>
#include <deque>
#include <map>

namespace tarno::docxbody {

namespace {

// Parts one kept element may lead to (a chart's workbook, colours and
// style); a larger web of parts is not kept.
constexpr std::size_t maxKeptParts = 64;

constexpr std::string_view officeRelationshipTypes =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The relationships parser shortens the two types it tells apart.
std::string fullRelationshipType(const DocxRelationship& relationship)
{
    if (relationship.type == "image" || relationship.type == "hyperlink")
        return std::string(officeRelationshipTypes) + relationship.type;
    return relationship.type;
}

// The style ids markup names.
class StyleNames : public XmlHandler
{
public:
    void startElement(std::string_view name, const XmlAttributes& attributes) override
    {
        const std::string_view local = XmlReader::localName(name);
        if (local != "pStyle" && local != "rStyle" && local != "tblStyle")
            return;
        if (const auto id = attributes.value("w:val", "val");
            id && !id->empty() && std::find(ids.begin(), ids.end(), *id) == ids.end())
            ids.emplace_back(*id);
    }

    std::vector<std::string> ids;
};

// Each w:style of a styles part, written down as it is read.
class StyleRecorder : public XmlHandler
{
public:
    // Far more than a styles part defines; a larger one keeps the first.
    static constexpr std::size_t maxStyles = 4096;

    void startElement(std::string_view name, const XmlAttributes& attributes) override
    {
        ++m_depth;
        if (m_recorder) {
            m_recorder->start(name, attributes);
            if (XmlReader::localName(name) == "basedOn")
                m_basedOn = std::string(attributes.value("w:val", "val").value_or(""));
            return;
        }
        if (m_depth == 1) {
            attributes.forEach([&](std::string_view attribute, std::string_view value) {
                if (attribute.starts_with("xmlns:"))
                    m_namespaces.emplace_back(attribute.substr(6), value);
                else if (XmlReader::localName(attribute) == "Ignorable")
                    m_ignorable = splitList(value);
            });
            return;
        }
        if (m_depth == 2 && XmlReader::localName(name) == "style" && styles.size() < maxStyles) {
            m_id = std::string(attributes.value("w:styleId", "styleId").value_or(""));
            m_basedOn.clear();
            m_recorder.emplace(m_namespaces, m_ignorable);
            m_recorder->start(name, attributes);
        }
    }

    void endElement(std::string_view name) override
    {
        --m_depth;
        if (!m_recorder)
            return;
        m_recorder->end(name);
        if (!m_recorder->finished())
            return;
        std::optional<KeptMarkupRecorder::Markup> markup = m_recorder->take();
        m_recorder.reset();
        if (!m_id.empty() && markup && markup->holes.empty() && markup->pieces.size() == 1)
            styles.try_emplace(m_id, Entry{KeptStyle{m_id, std::move(markup->pieces.front())}, m_basedOn});
    }

    void characters(std::string_view text) override
    {
        if (m_recorder)
            m_recorder->characters(text);
    }

    struct Entry
    {
        KeptStyle style;
        std::string basedOn;
    };
    std::map<std::string, Entry> styles;

private:
    static std::vector<std::string> splitList(std::string_view list)
    {
        std::vector<std::string> items;
        std::size_t start = 0;
        while (start < list.size()) {
            const std::size_t end = std::min(list.find(' ', start), list.size());
            if (end > start)
                items.emplace_back(list.substr(start, end - start));
            start = end + 1;
        }
        return items;
    }

    int m_depth = 0;
    KeptMarkupRecorder::Namespaces m_namespaces;
    std::vector<std::string> m_ignorable;
    std::optional<KeptMarkupRecorder> m_recorder;
    std::string m_id;
    std::string m_basedOn;
};

} // namespace

std::vector<KeptStyle> BodyHandler::keptStylesFor(const std::vector<std::string>& pieces)
{
    std::string markup;
    for (std::size_t k = 0; k < pieces.size(); ++k)
        markup += k == 0 ? pieces[k] : "0" + pieces[k]; // a hole's value is of no matter here
    StyleNames names;
    if (!XmlReader::parse(markup, names).ok || names.ids.empty())
        return {};
    if (!m_fileStyles) {
        m_fileStyles.emplace();
        try {
            if (m_context.archive && m_context.archive->hasPart(m_context.stylesPath)) {
                StyleRecorder recorder;
                XmlReader::parse(m_context.archive->readPart(m_context.stylesPath), recorder);
                for (auto& [id, entry] : recorder.styles)
                    m_fileStyles->try_emplace(id,
                                              FileStyle{std::move(entry.style), std::move(entry.basedOn)});
            }
        } catch (const FormatKitError&) {
            // Without its styles part the markup goes as it is.
        }
    }
    // Each named style after its bases; a cycle of bases ends at the repeat.
    std::vector<KeptStyle> styles;
    std::vector<std::string> added;
    for (const std::string& named : names.ids) {
        std::vector<const FileStyle*> chain;
        for (std::string id = named; !id.empty();) {
            const auto found = m_fileStyles->find(id);
            if (found == m_fileStyles->end() || std::find(added.begin(), added.end(), id) != added.end() ||
                std::any_of(chain.begin(), chain.end(),
                            [&](const FileStyle* s) { return s->style.id == id; }))
                break;
            chain.push_back(&found->second);
            id = found->second.basedOn;
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            added.push_back((*it)->style.id);
            styles.push_back((*it)->style);
        }
    }
    return styles;
}

void BodyHandler::startKeeping(Element element)
{
    auto* open = frame();
    // Only what stands in a run, shown, in a story that is written back.
    if (!open || !open->runOpen || m_hiddenFieldDepth != 0 || m_ignoredParagraphDepth != 0 ||
        m_context.notes || !m_context.archive)
        return;
    m_keeping =
        Keeping{element, m_stack.size(), m_frames.size() - 1, m_picturesPlaced, open->trailing.size()};
    m_keptRecorder.emplace(m_rootNamespaces, m_rootIgnorable);
    recordElement(*m_keptRecorder);
}

void BodyHandler::endKeeping()
{
    const Keeping keeping = *m_keeping;
    m_keeping.reset();
    std::optional<KeptMarkupRecorder::Markup> markup;
    const bool standsAlone = m_keptRecorder->finished() && !m_keptRecorder->holdsReferences();
    if (standsAlone)
        markup = m_keptRecorder->take();
    m_keptRecorder.reset();
    // Kept, a save writes back what it held; else that goes.
    bool kept = false;
    const auto noteDropped = [&] {
        if (kept)
            return;
        UnkeptContent& unkept = m_result.unkept;
        const UnkeptContent& held = keeping.held;
        // A shape whose picture the model shows is the model's; one that
        // leaves nothing behind is a drawing lost.
        if (m_picturesPlaced == keeping.pictures && held.textBoxes == 0 && held.equations == 0 &&
            held.embeddedObjects == 0)
            ++unkept.drawings;
        unkept += held;
    };
    if (!markup || m_frames.size() != keeping.frame + 1) {
        noteDropped();
        return;
    }
    // An embedded object's preview is the model's picture, which carries
    // the object for a DOCX save; any other picture it held is the
    // model's now, as is its paragraph.
    const bool preview = keeping.held.equations + keeping.held.embeddedObjects == 1 &&
                         keeping.held.textBoxes == 0 && m_picturesPlaced == keeping.pictures + 1;
    if (m_picturesPlaced != keeping.pictures && !preview) {
        noteDropped();
        return;
    }
    std::optional<KeptMarkup> element = keptMarkupFor(std::move(*markup));
    if (!element) {
        noteDropped();
        return;
    }
    if (preview) {
        ParagraphFrame& open = m_frames.back();
        std::vector<Run>& runs = m_lastPictureAbove ? open.leading.back().runs : open.entry.paragraph.runs;
        if (auto* picture = runs.empty() ? nullptr : std::get_if<ImageRun>(&runs.back())) {
            picture->object = std::make_shared<const KeptMarkup>(std::move(*element));
            kept = true;
        }
        noteDropped();
        return;
    }
    auto& trailing = m_frames.back().trailing;
    for (std::size_t k = keeping.trailing; k < trailing.size(); ++k)
        element->shownParagraphs.push_back(shownText(trailing[k].paragraph));
    auto shared = std::make_shared<const KeptMarkup>(std::move(*element));
    for (std::size_t k = keeping.trailing; k < trailing.size(); ++k)
        trailing[k].paragraph.shownBy = shared;
    addInline(KeptElement{std::move(shared)});
}

const DocxContentTypes& BodyHandler::contentTypes()
{
    if (!m_contentTypes) {
        try {
            m_contentTypes = DocxContentTypes::parse(m_context.archive->readPart("[Content_Types].xml"));
        } catch (const FormatKitError&) {
            // A package without its content types still opened; its parts
            // are written as untyped bytes.
            m_contentTypes = DocxContentTypes{};
        }
    }
    return *m_contentTypes;
}

std::optional<KeptMarkup> BodyHandler::keptMarkupFor(KeptMarkupRecorder::Markup markup)
{
    const OOXMLArchive& archive = *m_context.archive;
    KeptMarkup kept;
    kept.pieces = std::move(markup.pieces);
    kept.holes = std::move(markup.holes);
    kept.store = m_context.imageStore;
    std::map<std::string, std::size_t> partIndex; // by package path
    std::deque<std::size_t> unread;               // parts whose relationships are to be read

    // A relationship of the part at `source`, its target resolved inside the
    // package: a target that leaves it or names no part keeps nothing.
    const auto keptRelationship = [&](const DocxRelationship& relationship,
                                      std::string_view source) -> std::optional<KeptRelationship> {
        KeptRelationship result;
        result.type = fullRelationshipType(relationship);
        if (relationship.isExternal) {
            result.isExternal = true;
            result.target = relationship.target;
            return result;
        }
        const auto path = DocxRelationshipsParser::resolveTarget(source, relationship.target);
        if (!path || !archive.hasPart(*path))
            return std::nullopt;
        const auto [found, added] = partIndex.try_emplace(*path, kept.parts.size());
        if (added) {
            if (kept.parts.size() >= maxKeptParts)
                return std::nullopt;
            std::string type = contentTypes().typeOf(*path);
            kept.parts.push_back(
                KeptPart{*path, type.empty() ? "application/octet-stream" : std::move(type), {}});
            unread.push_back(found->second);
        }
        result.part = found->second;
        return result;
    };

    for (const std::string& id : markup.relationshipIds) {
        const auto relationship = m_context.relationships.find(id);
        if (relationship == m_context.relationships.end())
            return std::nullopt;
        auto resolved = keptRelationship(relationship->second, m_context.partPath);
        if (!resolved)
            return std::nullopt;
        kept.relationships.push_back(std::move(*resolved));
    }
    // The parts those lead to, and the parts theirs lead to in turn.
    while (!unread.empty()) {
        const std::size_t index = unread.front();
        unread.pop_front();
        const std::string path = kept.parts[index].path;
        const std::string relationshipsPath = DocxRelationshipsParser::relationshipsPartPath(path);
        if (!archive.hasPart(relationshipsPath))
            continue;
        DocxRelationshipTable relationships;
        try {
            relationships = DocxRelationshipsParser::parse(archive.readPart(relationshipsPath));
        } catch (const FormatKitError&) {
            return std::nullopt;
        }
        std::vector<std::pair<std::string, KeptRelationship>> own;
        for (const auto& [id, relationship] : relationships) {
            auto resolved = keptRelationship(relationship, path);
            if (!resolved)
                return std::nullopt;
            own.emplace_back(id, std::move(*resolved));
        }
        // In the order of their ids, so that writing twice gives the same.
        std::sort(own.begin(), own.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        kept.parts[index].relationships = std::move(own);
    }
    kept.styles = keptStylesFor(kept.pieces);
    return kept;
}

} // namespace tarno::docxbody
