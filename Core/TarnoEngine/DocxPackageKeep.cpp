#include "TarnoEngine/DocxPackageKeep.h"

#include "FormatKit/FormatKitError.h"
#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/DocxContentTypes.h"
#include "TarnoEngine/DocxKeptProperties.h"
#include "TarnoEngine/DocxValues.h"
#include "TarnoEngine/KeptMarkupRecorder.h"
#include "TarnoEngine/XmlReader.h"

#include <algorithm>
#include <deque>
#include <map>

namespace tarno::docx {

namespace {

// Parts the kept ones lead to (a glossary's own styles, fonts embedded in
// the font table); a larger web of parts is not kept.
constexpr std::size_t maxKeptPackageParts = 256;
// Far more than a styles part defines; a larger one keeps the first.
constexpr std::size_t maxKeptStyles = 4096;

constexpr std::string_view officeRelationshipTypes =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The main part's relationships to parts a save makes no form of. Those a
// save writes afresh (styles, numbering, notes, comments, headers, settings)
// and those the stories name (pictures, links, objects) are not among them.
constexpr std::string_view keptDocumentRelationshipTypes[] = {"theme",
                                                              "fontTable",
                                                              "webSettings",
                                                              "customXml",
                                                              "keyMapCustomizations",
                                                              "glossaryDocument",
                                                              "stylesWithEffects",
                                                              "people",
                                                              "webextensiontaskpanes"};

std::string_view lastSegment(std::string_view type)
{
    return type.substr(type.rfind('/') + 1);
}

std::string fullRelationshipType(const DocxRelationship& relationship)
{
    if (relationship.type == "image" || relationship.type == "hyperlink")
        return std::string(officeRelationshipTypes) + relationship.type;
    return relationship.type;
}

// Records the children of the root of a part at depth 2 whose local names
// `wanted` accepts, each as a whole element.
template <typename Wanted, typename Taken> class ChildRecorder : public XmlHandler
{
public:
    ChildRecorder(Wanted wanted, Taken taken) : m_wanted(std::move(wanted)), m_taken(std::move(taken)) {}

    void startElement(std::string_view name, const XmlAttributes& attributes) override
    {
        ++m_depth;
        if (m_recorder) {
            m_recorder->start(name, attributes);
            return;
        }
        if (m_depth == 1) {
            attributes.forEach([&](std::string_view attribute, std::string_view value) {
                if (attribute.starts_with("xmlns:"))
                    m_namespaces.emplace_back(attribute.substr(6), value);
            });
            for (const auto& [prefix, uri] : m_namespaces) {
                if (uri == compatibilityNamespace)
                    m_ignorable = splitList(attributes.value(prefix + ":Ignorable").value_or(""));
            }
            return;
        }
        const std::string_view local = XmlReader::localName(name);
        if (m_depth == 2)
            m_parent = std::string(local);
        if (m_wanted(m_depth, m_parent, local)) {
            m_name = std::string(local);
            m_inside = m_depth == 2 ? std::string() : m_parent;
            m_recorder.emplace(m_namespaces, m_ignorable);
            recordForWordPart(*m_recorder);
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
        // What names a relationship would need the part's own: it goes.
        if (markup && markup->holes.empty() && markup->pieces.size() == 1)
            m_taken(m_inside, m_name, withoutWordDeclaration(std::move(markup->pieces.front())));
    }

    void characters(std::string_view text) override
    {
        if (m_recorder)
            m_recorder->characters(text);
    }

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

    Wanted m_wanted;
    Taken m_taken;
    int m_depth = 0;
    KeptMarkupRecorder::Namespaces m_namespaces;
    std::vector<std::string> m_ignorable;
    std::optional<KeptMarkupRecorder> m_recorder;
    std::string m_name;
    std::string m_parent; // the local name of the open child of the root
    std::string m_inside; // that of the recording, where it stands deeper
};

template <typename Wanted, typename Taken> void recordChildren(const Bytes& xml, Wanted wanted, Taken taken)
{
    ChildRecorder<Wanted, Taken> recorder(std::move(wanted), std::move(taken));
    XmlReader::parse(xml, recorder); // what was read before an error stands
}

// Every element of the local name `local` (any prefix) with what it holds,
// taken out of markup the recorder wrote: well-formed, its attribute
// values escaped.
std::string withoutElements(std::string markup, std::string_view local)
{
    std::size_t at = 0;
    while ((at = markup.find('<', at)) != std::string::npos) {
        const std::size_t nameEnd = markup.find_first_of(" \t\r\n/>", at + 1);
        if (nameEnd == std::string::npos)
            break;
        const std::string_view name = std::string_view(markup).substr(at + 1, nameEnd - at - 1);
        const std::size_t tagEnd = markup.find('>', nameEnd);
        if (name.starts_with('/') || XmlReader::localName(name) != local || tagEnd == std::string::npos) {
            ++at;
            continue;
        }
        std::size_t end = tagEnd + 1;
        if (markup[tagEnd - 1] != '/') {
            const std::string close = "</" + std::string(name) + ">";
            const std::size_t closeAt = markup.find(close, tagEnd);
            if (closeAt == std::string::npos)
                break;
            end = closeAt + close.size();
        }
        markup.erase(at, end - at);
    }
    return markup;
}

// The value of an attribute of the local name `local` in the start tag
// that begins the markup.
std::string startTagValue(std::string_view markup, std::string_view local)
{
    const std::string_view tag = markup.substr(0, markup.find('>'));
    for (std::size_t at = tag.find(local); at != std::string_view::npos; at = tag.find(local, at + 1)) {
        const char before = at > 0 ? tag[at - 1] : ' ';
        if ((before != ' ' && before != ':') || tag.substr(at + local.size(), 2) != "=\"")
            continue;
        const std::size_t start = at + local.size() + 2;
        return std::string(tag.substr(start, tag.find('"', start) - start));
    }
    return {};
}

// The w:name of a whole w:style element; none when it has none.
std::optional<std::string> nameOf(const std::string& markup)
{
    struct Handler : XmlHandler
    {
        int depth = 0;
        std::optional<std::string> name;
        void startElement(std::string_view element, const XmlAttributes& attributes) override
        {
            if (++depth == 2 && !name && XmlReader::localName(element) == "name") {
                if (const auto val = attributes.value("w:val", "val"))
                    name = std::string(*val);
            }
        }
        void endElement(std::string_view) override { --depth; }
    } handler;
    XmlReader::parse(std::string_view(markup), handler);
    return handler.name;
}

} // namespace

KeptStyles readKeptStyles(const Bytes& xml)
{
    KeptStyles kept;
    recordChildren(
        xml,
        [&](int depth, std::string_view, std::string_view local) {
            return depth == 2 && (local == "docDefaults" || local == "latentStyles" ||
                                  (local == "style" && kept.styles.size() < maxKeptStyles));
        },
        [&](const std::string&, const std::string& name, std::string markup) {
            if (name == "docDefaults") {
                kept.defaults = std::move(markup);
            } else if (name == "latentStyles") {
                kept.latent = std::move(markup);
            } else {
                // A list its numbering names is the file's numbering part's,
                // which a save writes afresh: paragraphs state their own.
                std::string id = startTagValue(markup, "styleId");
                if (!id.empty())
                    kept.styles.push_back(
                        KeptStyle{std::move(id), withoutElements(std::move(markup), "numPr")});
            }
        });
    // Once, here: a save looks styles up by name again and again.
    for (const KeptStyle& style : kept.styles)
        kept.names.push_back(nameOf(style.markup));
    return kept;
}

namespace {

void readSettings(KeptPackage& kept, const Bytes& xml)
{
    std::vector<KeptProperty> settings;
    std::vector<KeptProperty> compatibility;
    recordChildren(
        xml,
        [&](int depth, std::string_view parent, std::string_view local) {
            if (depth == 2)
                return local != "compat" && !isModelledProperty(PropertyElement::settings, local);
            return depth == 3 && parent == "compat" &&
                   !isModelledProperty(PropertyElement::compatibility, local);
        },
        [&](const std::string& inside, const std::string& name, std::string markup) {
            // The notes these name are the separators of the notes part
            // the file had; a save writes its own, or none.
            if (name == "footnotePr")
                settings.push_back({name, withoutElements(std::move(markup), "footnote")});
            else if (name == "endnotePr")
                settings.push_back({name, withoutElements(std::move(markup), "endnote")});
            else if (inside == "compat")
                compatibility.push_back({name, std::move(markup)});
            else
                settings.push_back({name, std::move(markup)});
        });
    kept.settings = KeptProperties(std::move(settings));
    kept.compatibility = KeptProperties(std::move(compatibility));
}

} // namespace

std::shared_ptr<const KeptPackage>
readKeptPackage(const OOXMLArchive& archive, std::shared_ptr<DocumentImageStore> store,
                const std::string& mainPath, const DocxRelationshipTable& mainRelationships,
                std::shared_ptr<const Bytes> styles, const std::optional<Bytes>& settings,
                long long compatibilityMode)
{
    auto kept = std::make_shared<KeptPackage>();
    kept->store = std::move(store);
    kept->compatibilityMode = compatibilityMode;
    if (styles) {
        kept->hasStyles = true;
        kept->stylesPart = KeptStylesPart(std::move(styles));
    }
    if (settings)
        readSettings(*kept, *settings);

    DocxContentTypes contentTypes;
    try {
        contentTypes = DocxContentTypes::parse(archive.readPart("[Content_Types].xml"));
    } catch (const FormatKitError&) {
        // Its parts are written as untyped bytes.
    }
    std::map<std::string, std::size_t> partIndex; // by package path
    std::deque<std::size_t> unread;               // parts whose relationships are to be read
    // A relationship of the part at `source` (the package's own: ""), its
    // target resolved inside the package: one that leaves it or names no
    // part keeps nothing.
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
        if (!path || !archive.hasPart(*path) || *path == mainPath)
            return std::nullopt;
        const auto [found, added] = partIndex.try_emplace(*path, kept->parts.size());
        if (added) {
            if (kept->parts.size() >= maxKeptPackageParts) {
                partIndex.erase(found);
                return std::nullopt;
            }
            std::string type = contentTypes.typeOf(*path);
            kept->parts.push_back(
                KeptPart{*path, type.empty() ? "application/octet-stream" : std::move(type), {}});
            unread.push_back(found->second);
        }
        result.part = found->second;
        return result;
    };
    const auto readRelationships = [&](const std::string& path) -> std::optional<DocxRelationshipTable> {
        const std::string relationshipsPath = DocxRelationshipsParser::relationshipsPartPath(path);
        try {
            if (!archive.hasPart(relationshipsPath))
                return DocxRelationshipTable{};
            return DocxRelationshipsParser::parse(archive.readPart(relationshipsPath));
        } catch (const FormatKitError&) {
            return std::nullopt;
        }
    };
    // In the order of their ids, so that writing twice gives the same.
    const auto sorted = [](const DocxRelationshipTable& table) {
        std::vector<std::pair<std::string, DocxRelationship>> entries(table.begin(), table.end());
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        return entries;
    };

    if (const auto package = readRelationships("")) {
        for (const auto& [id, relationship] : sorted(*package)) {
            if (lastSegment(relationship.type) == "officeDocument")
                continue;
            if (auto resolved = keptRelationship(relationship, ""))
                kept->packageRelationships.push_back(std::move(*resolved));
        }
    }
    for (const auto& [id, relationship] : sorted(mainRelationships)) {
        const std::string_view type = lastSegment(relationship.type);
        if (std::find(std::begin(keptDocumentRelationshipTypes), std::end(keptDocumentRelationshipTypes),
                      type) == std::end(keptDocumentRelationshipTypes))
            continue;
        if (auto resolved = keptRelationship(relationship, mainPath))
            kept->documentRelationships.push_back(std::move(*resolved));
    }
    // The parts those lead to, and the parts theirs lead to in turn; a
    // relationship that leads nowhere kept is left out.
    while (!unread.empty()) {
        const std::size_t index = unread.front();
        unread.pop_front();
        const std::string path = kept->parts[index].path;
        const auto relationships = readRelationships(path);
        if (!relationships)
            continue;
        std::vector<std::pair<std::string, KeptRelationship>> own;
        for (const auto& [id, relationship] : sorted(*relationships)) {
            if (auto resolved = keptRelationship(relationship, path))
                own.emplace_back(id, std::move(*resolved));
        }
        kept->parts[index].relationships = std::move(own);
    }
    return kept;
}

} // namespace tarno::docx
