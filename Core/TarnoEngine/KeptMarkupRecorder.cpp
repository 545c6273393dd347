/*
 * Turns the parser's events for one element into markup that can stand in another document. start,
 * characters and end append to the last piece, and a value the writer must supply closes that
 * piece with a hole. Prefixes are resolved as they are met, and those found only on the part's
 * root are noted as borrowed; take() then writes their declarations into the element's start tag.
 * With Leaves set, the element's own start is held back until the next event shows whether it is
 * empty, so that a repeated leaf is looked up instead of recorded again.
 */
#include "TarnoEngine/KeptMarkupRecorder.h"

#include "TarnoEngine/DocxValues.h"
#include "TarnoEngine/XmlReader.h"
#include "TarnoEngine/XmlText.h"

#include <algorithm>

namespace tarno {
namespace {

using docx::compatibilityNamespace;

// Larger markup (a drawing canvas of thousands of shapes) is not kept: a
// save then leaves it out, as it did before such markup was kept.
constexpr std::size_t maxKeptMarkupBytes = 8u << 20;

// The Transitional and Strict forms of the same namespace; an attribute in either one holds a
// relationship id.
constexpr std::string_view relationshipNamespaces[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "http://purl.oclc.org/ooxml/officeDocument/relationships",
};
constexpr std::string_view vmlOfficeNamespace = "urn:schemas-microsoft-com:office:office";

std::string_view prefixOf(std::string_view qualifiedName)
{
    const auto colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? std::string_view() : qualifiedName.substr(0, colon);
}

// Escaped for a double-quoted attribute: tabs and line feeds as references,
// which attribute normalisation would otherwise turn into spaces.
void appendAttributeValue(std::string& out, std::string_view value)
{
    if (value.find('\t') == std::string_view::npos && value.find('\n') == std::string_view::npos) {
        XmlText::appendEscaped(out, value);
        return;
    }
    // Stretches between tabs and line feeds go through the usual escaping, and the references are
    // added outside it, or their ampersands would be escaped too. A value of a, tab, b comes out
    // as "a&#9;b".
    std::size_t start = 0;
    for (std::size_t k = 0; k < value.size(); ++k) {
        if (value[k] != '\t' && value[k] != '\n')
            continue;
        XmlText::appendEscaped(out, value.substr(start, k - start));
        out += value[k] == '\t' ? "&#9;" : "&#10;";
        start = k + 1;
    }
    XmlText::appendEscaped(out, value.substr(start));
}

bool isReference(std::string_view localName)
{
    return localName == "footnoteReference" || localName == "endnoteReference" ||
           localName == "commentReference" || localName == "commentRangeStart" ||
           localName == "commentRangeEnd";
}

} // namespace

KeptMarkupRecorder::KeptMarkupRecorder(const Namespaces& rootNamespaces,
                                       const std::vector<std::string>& rootIgnorable)
    : m_rootNamespaces(rootNamespaces), m_rootIgnorable(rootIgnorable)
{
}

// The search runs from the innermost declaration outwards, so an inner redeclaration of a prefix
// shadows the root's. Looking among the borrowed ones before the root's list keeps each root
// declaration from being noted twice, which would put the same xmlns attribute on the start tag
// twice.
const std::string* KeptMarkupRecorder::resolve(std::string_view prefix)
{
    for (auto declaration = m_declared.rbegin(); declaration != m_declared.rend(); ++declaration) {
        if (declaration->prefix == prefix)
            return &declaration->uri;
    }
    for (const auto* borrowed : m_borrowed) {
        if (borrowed->first == prefix)
            return &borrowed->second;
    }
    for (const auto& declaration : m_rootNamespaces) {
        if (declaration.first == prefix) {
            m_borrowed.push_back(&declaration);
            return &declaration.second;
        }
    }
    return nullptr;
}

void KeptMarkupRecorder::usePrefix(std::string_view prefix)
{
    if (prefix.empty() || prefix == "xml" || prefix == "xmlns")
        return;
    // The failure is only remembered here; recording goes on, and takeRecorded then gives no
    // markup.
    if (!resolve(prefix))
        m_unresolved = true;
}

// The prefixes a compatibility attribute names: of prefixes ("w14 wp14"),
// or of qualified names ("w14:para").
void KeptMarkupRecorder::usePrefixesIn(std::string_view list, bool qualifiedNames)
{
    while (!list.empty()) {
        const auto start = list.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos)
            break;
        list.remove_prefix(start);
        const std::string_view token = list.substr(0, list.find_first_of(" \t\r\n"));
        list.remove_prefix(token.size());
        usePrefix(qualifiedNames ? prefixOf(token) : token);
    }
}

// Opening a new piece with each hole keeps one piece more than there are holes, so the markup can
// end in a piece even when a hole comes last.
void KeptMarkupRecorder::hole(KeptMarkup::Hole hole)
{
    m_markup.holes.push_back(hole);
    m_markup.pieces.emplace_back();
}

// Repeated ids share an entry: rId4, rId7, rId4 give the indexes 0, 1, 0.
std::size_t KeptMarkupRecorder::relationshipIndex(std::string_view id)
{
    auto& ids = m_markup.relationshipIds;
    const auto found = std::find(ids.begin(), ids.end(), id);
    if (found != ids.end())
        return std::size_t(found - ids.begin());
    ids.emplace_back(id);
    return ids.size() - 1;
}

void KeptMarkupRecorder::start(std::string_view qualifiedName, const XmlAttributes& attributes)
{
    // Something inside the element means it is no leaf, so its held start must be written before
    // this one.
    if (m_holdingStart) {
        recordHeldStart();
    } else if (!m_started && m_leaves) {
        std::string& key = m_leaves->m_key;
        key.assign(qualifiedName);
        key += '\0';
        attributes.forEach([&](std::string_view name, std::string_view value) {
            key += name;
            key += '\0';
            key += value;
            key += '\0';
        });
        // Started and depth are set as if the start had been recorded, so that finished() stays
        // right when a known leaf ends without being written. The reference flag is set now for
        // the same reason.
        m_started = true;
        ++m_depth;
        m_holdsReferences = isReference(XmlReader::localName(qualifiedName));
        m_holdingStart = true;
        return;
    }
    startRecorded(qualifiedName, attributes);
}

void KeptMarkupRecorder::recordHeldStart()
{
    // Undoes what holding the start had counted; startRecorded must see m_started false to treat
    // this element as the root.
    m_holdingStart = false;
    m_started = false;
    --m_depth;
    const std::string& key = m_leaves->m_key;
    std::vector<const char*> pairs;
    // Every name and value in the key ends in a NUL, so pointers into it serve as C strings. For
    // w:kern with w:val="24" the key is 16 bytes: the pairs start at 7 and 13, and the next
    // position, 16, ends the loop. The key must stay unchanged until startRecorded returns.
    std::size_t at = key.find('\0') + 1;
    for (; at < key.size(); at = key.find('\0', at) + 1)
        pairs.push_back(key.data() + at);
    pairs.push_back(nullptr);
    startRecorded(std::string_view(key.data(), key.find('\0')), XmlAttributes(pairs.data()));
}

void KeptMarkupRecorder::startRecorded(std::string_view qualifiedName, const XmlAttributes& attributes)
{
    const bool root = !m_started;
    if (root)
        m_markup.pieces.emplace_back();
    m_started = true;
    ++m_depth;
    m_holdsReferences = m_holdsReferences || isReference(XmlReader::localName(qualifiedName));
    // The element's declarations count for itself and what it holds.
    attributes.forEach([&](std::string_view name, std::string_view value) {
        if (name.starts_with("xmlns:"))
            m_declared.push_back({m_depth, std::string(name.substr(6)), std::string(value)});
    });
    usePrefix(prefixOf(qualifiedName));

    std::string& out = m_markup.pieces.back();
    out += '<';
    out += qualifiedName;
    if (root)
        m_rootNameEnd = out.size();
    const std::string_view localName = XmlReader::localName(qualifiedName);
    attributes.forEach([&](std::string_view name, std::string_view value) {
        const std::string_view prefix = prefixOf(name);
        const std::string_view attributeName = XmlReader::localName(name);
        if (prefix != "xmlns")
            usePrefix(prefix);
        const std::string* uri = prefix.empty() || prefix == "xmlns" ? nullptr : resolve(prefix);
        const bool compatibility = uri && *uri == compatibilityNamespace;
        if (root && compatibility && attributeName == "Ignorable")
            m_rootStatesIgnorable = true;
        // These attributes name prefixes inside their values. A prefix mentioned nowhere else must
        // still be declared on the element, or the attribute would name an unknown one.
        if (compatibility && (attributeName == "Ignorable" || attributeName == "MustUnderstand"))
            usePrefixesIn(value, false);
        else if (compatibility && (attributeName == "ProcessContent" || attributeName == "PreserveElements" ||
                                   attributeName == "PreserveAttributes"))
            usePrefixesIn(value, true);
        else if (prefix.empty() && attributeName == "Requires" && localName == "Choice")
            usePrefixesIn(value, false);

        // Fetched anew for each attribute, since hole() adds a piece and may move the others; the
        // closing quote below goes to the new last piece. So r:id="rId5" ends one piece after the
        // opening quote and begins the next with the closing one.
        std::string& piece = m_markup.pieces.back();
        piece += ' ';
        piece += name;
        piece += "=\"";
        const bool relationshipId =
            uri && (std::find(std::begin(relationshipNamespaces), std::end(relationshipNamespaces), *uri) !=
                        std::end(relationshipNamespaces) ||
                    (*uri == vmlOfficeNamespace && attributeName == "relid"));
        if (relationshipId && !value.empty()) {
            hole({KeptMarkup::Hole::Kind::relationship, relationshipIndex(value)});
        } else if (localName == "docPr" && name == "id") {
            hole({KeptMarkup::Hole::Kind::drawingId, 0});
        } else {
            appendAttributeValue(piece, value);
        }
        m_markup.pieces.back() += '"';
    });
    m_markup.pieces.back() += '>';
    m_bytes += qualifiedName.size() + 2;
    m_startTagOpen = true;
}

void KeptMarkupRecorder::end(std::string_view qualifiedName)
{
    if (m_holdingStart) {
        // A known leaf needs no writing: take() returns what was stored, and only the depth is
        // brought back to zero.
        const auto known = m_leaves->m_known.find(m_leaves->m_key);
        if (known != m_leaves->m_known.end()) {
            m_holdingStart = false;
            m_known = &known->second;
            --m_depth;
            return;
        }
        recordHeldStart();
        // Decided after the held start is written, while the key still describes it. Once the
        // table is full or the tag is too long, the leaf is simply recorded each time.
        m_rememberLeaf =
            m_leaves->m_known.size() < Leaves::maxKnown && m_leaves->m_key.size() <= Leaves::maxKeyBytes;
    }
    std::string& out = m_markup.pieces.back();
    if (m_startTagOpen) {
        // The last character is still the start tag's '>', so <w:b> becomes <w:b/> without a
        // separate end tag.
        out.back() = '/';
        out += '>';
    } else {
        out += "</";
        out += qualifiedName;
        out += '>';
    }
    m_startTagOpen = false;
    // Drops the declarations this element made, so its siblings no longer see them; this has to
    // come before the depth is lowered.
    while (!m_declared.empty() && m_declared.back().depth == m_depth)
        m_declared.pop_back();
    --m_depth;
}

void KeptMarkupRecorder::characters(std::string_view text)
{
    if (m_holdingStart)
        recordHeldStart();
    // Counted before the check: past the limit the text is no longer stored, yet the count stays
    // over it, and takeRecorded refuses the markup.
    m_bytes += text.size();
    if (m_bytes > maxKeptMarkupBytes || text.empty())
        return;
    m_startTagOpen = false;
    XmlText::appendEscaped(m_markup.pieces.back(), text);
}

std::optional<KeptMarkupRecorder::Markup> KeptMarkupRecorder::take()
{
    // Returns a copy, so the stored leaf can serve again. A stored "none" is returned as well,
    // sparing another attempt at a leaf that cannot stand alone.
    if (m_known)
        return *m_known;
    std::optional<Markup> markup = takeRecorded();
    // Taken right after its end, so the leaves' key is still its start tag.
    if (m_rememberLeaf)
        m_leaves->m_known.emplace(m_leaves->m_key, markup);
    return markup;
}

std::optional<KeptMarkupRecorder::Markup> KeptMarkupRecorder::takeRecorded()
{
    std::size_t total = 0;
    for (const std::string& piece : m_markup.pieces)
        total += piece.size();
    // m_bytes leaves out attributes and escaping, so the pieces' real size is checked as well.
    if (!finished() || m_unresolved || m_bytes > maxKeptMarkupBytes || total > maxKeptMarkupBytes)
        return std::nullopt;
    // What the part's root declared for it, on its own start tag; the
    // root's ignorable prefixes stay ignorable.
    std::string declarations;
    std::vector<std::string> ignorable;
    for (const auto* borrowed : m_borrowed) {
        const auto& [prefix, uri] = *borrowed;
        if (prefix != m_destinationPrefix || uri != m_destinationUri) {
            declarations += " xmlns:";
            declarations += prefix;
            declarations += "=\"";
            appendAttributeValue(declarations, uri);
            declarations += '"';
        }
        // Checked even for a prefix the destination declares, since its being ignorable is a
        // separate matter. Only borrowed prefixes are listed: if the root ignores "w14 wp14" and
        // the element uses w14 alone, the list is "w14".
        if (std::find(m_rootIgnorable.begin(), m_rootIgnorable.end(), prefix) != m_rootIgnorable.end())
            ignorable.push_back(prefix);
    }
    // If the element has an Ignorable of its own, a second one would repeat the attribute on one
    // tag, which is not well-formed XML.
    if (!ignorable.empty() && !m_rootStatesIgnorable) {
        const bool compatibilityDeclared =
            std::any_of(m_borrowed.begin(), m_borrowed.end(), [](const auto* declaration) {
                return declaration->second == compatibilityNamespace;
            });
        // A prefix of its own, so as not to shadow one the markup uses.
        const std::string mc = compatibilityDeclared ? std::string() : "tarnomc";
        if (!compatibilityDeclared)
            declarations += " xmlns:tarnomc=\"" + std::string(compatibilityNamespace) + "\"";
        std::string prefix = mc;
        if (prefix.empty()) {
            for (const auto* borrowed : m_borrowed) {
                if (borrowed->second == compatibilityNamespace)
                    prefix = borrowed->first;
            }
        }
        declarations += " " + prefix + ":Ignorable=\"";
        for (std::size_t k = 0; k < ignorable.size(); ++k)
            declarations += (k > 0 ? " " : "") + ignorable[k];
        declarations += '"';
    }
    // The name's end lies in the first piece, because holes arise only from attributes, which
    // follow the name. Inserting there puts the declarations ahead of the attributes already
    // written.
    if (!declarations.empty())
        m_markup.pieces.front().insert(m_rootNameEnd, declarations);
    // Moves the recording out, so a recorded element can be taken only once.
    return std::move(m_markup);
}

} // namespace tarno
