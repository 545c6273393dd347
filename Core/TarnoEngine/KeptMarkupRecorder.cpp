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
                                       std::vector<std::string> rootIgnorable)
    : m_rootNamespaces(rootNamespaces), m_rootIgnorable(std::move(rootIgnorable))
{
    m_markup.pieces.emplace_back();
}

const std::string* KeptMarkupRecorder::resolve(std::string_view prefix)
{
    for (auto level = m_declared.rbegin(); level != m_declared.rend(); ++level) {
        for (const auto& [declared, uri] : *level) {
            if (declared == prefix)
                return &uri;
        }
    }
    for (const auto& [declared, uri] : m_borrowed) {
        if (declared == prefix)
            return &uri;
    }
    for (const auto& [declared, uri] : m_rootNamespaces) {
        if (declared == prefix) {
            m_borrowed.emplace_back(declared, uri);
            return &m_borrowed.back().second;
        }
    }
    return nullptr;
}

void KeptMarkupRecorder::usePrefix(std::string_view prefix)
{
    if (prefix.empty() || prefix == "xml" || prefix == "xmlns")
        return;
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

void KeptMarkupRecorder::hole(KeptMarkup::Hole hole)
{
    m_markup.holes.push_back(hole);
    m_markup.pieces.emplace_back();
}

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
    const bool root = !m_started;
    m_started = true;
    ++m_depth;
    m_holdsReferences = m_holdsReferences || isReference(XmlReader::localName(qualifiedName));
    // The element's declarations count for itself and what it holds.
    Namespaces& declared = m_declared.emplace_back();
    attributes.forEach([&](std::string_view name, std::string_view value) {
        if (name.starts_with("xmlns:"))
            declared.emplace_back(name.substr(6), value);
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
        if (compatibility && (attributeName == "Ignorable" || attributeName == "MustUnderstand"))
            usePrefixesIn(value, false);
        else if (compatibility && (attributeName == "ProcessContent" || attributeName == "PreserveElements" ||
                                   attributeName == "PreserveAttributes"))
            usePrefixesIn(value, true);
        else if (prefix.empty() && attributeName == "Requires" && localName == "Choice")
            usePrefixesIn(value, false);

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
    std::string& out = m_markup.pieces.back();
    if (m_startTagOpen) {
        out.back() = '/';
        out += '>';
    } else {
        out += "</";
        out += qualifiedName;
        out += '>';
    }
    m_startTagOpen = false;
    if (!m_declared.empty())
        m_declared.pop_back();
    --m_depth;
}

void KeptMarkupRecorder::characters(std::string_view text)
{
    m_bytes += text.size();
    if (m_bytes > maxKeptMarkupBytes || text.empty())
        return;
    m_startTagOpen = false;
    XmlText::appendEscaped(m_markup.pieces.back(), text);
}

std::optional<KeptMarkupRecorder::Markup> KeptMarkupRecorder::take()
{
    std::size_t total = 0;
    for (const std::string& piece : m_markup.pieces)
        total += piece.size();
    if (!finished() || m_unresolved || m_bytes > maxKeptMarkupBytes || total > maxKeptMarkupBytes)
        return std::nullopt;
    // What the part's root declared for it, on its own start tag; the
    // root's ignorable prefixes stay ignorable.
    std::string declarations;
    std::vector<std::string> ignorable;
    for (const auto& [prefix, uri] : m_borrowed) {
        declarations += " xmlns:" + prefix + "=\"";
        appendAttributeValue(declarations, uri);
        declarations += '"';
        if (std::find(m_rootIgnorable.begin(), m_rootIgnorable.end(), prefix) != m_rootIgnorable.end())
            ignorable.push_back(prefix);
    }
    if (!ignorable.empty() && !m_rootStatesIgnorable) {
        const bool compatibilityDeclared =
            std::any_of(m_borrowed.begin(), m_borrowed.end(),
                        [](const auto& declaration) { return declaration.second == compatibilityNamespace; });
        // A prefix of its own, so as not to shadow one the markup uses.
        const std::string mc = compatibilityDeclared ? std::string() : "tarnomc";
        if (!compatibilityDeclared)
            declarations += " xmlns:tarnomc=\"" + std::string(compatibilityNamespace) + "\"";
        std::string prefix = mc;
        if (prefix.empty()) {
            for (const auto& [declared, uri] : m_borrowed) {
                if (uri == compatibilityNamespace)
                    prefix = declared;
            }
        }
        declarations += " " + prefix + ":Ignorable=\"";
        for (std::size_t k = 0; k < ignorable.size(); ++k)
            declarations += (k > 0 ? " " : "") + ignorable[k];
        declarations += '"';
    }
    m_markup.pieces.front().insert(m_rootNameEnd, declarations);
    return std::move(m_markup);
}

} // namespace tarno
