// Kept markup: an element read from a DOCX story that the model has no form
// for, written back as it was, with the parts and addresses it names under
// ids and names of this package's own.

#include "TarnoEngine/DocxBodyWriter.h"

#include "TarnoEngine/DocumentImageStore.h"
#include "TarnoEngine/DocxBodyWriterMarkup.h"
#include "TarnoEngine/KeptMarkup.h"
#include "TarnoEngine/KeptPackage.h"

#include <algorithm>

namespace tarno {

using namespace docxbodywriter;

namespace {

// The extension a kept part is written with: its own, where it is a short
// word of letters and digits; the name it had is the reader's input and is
// not used otherwise.
std::string keptExtension(std::string_view path)
{
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return "bin";
    const std::string_view extension = path.substr(dot + 1);
    const bool word = !extension.empty() && extension.size() <= 8 &&
                      std::all_of(extension.begin(), extension.end(), [](char c) {
                          return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                      });
    return word ? std::string(extension) : "bin";
}

// A kept part's name in its folder, which is how the story parts in "word"
// and the kept parts beside each other name it.
std::string fileName(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

} // namespace

std::optional<std::vector<std::size_t>>
DocxBodyWriter::writeKeptParts(const std::shared_ptr<DocumentImageStore>& keptStore,
                               const std::vector<KeptPart>& parts)
{
    const DocumentImageStore* store = keptStore.get();
    // Every part they lead to, before anything is written: without one of
    // them the markup would name what the package does not hold.
    std::vector<std::shared_ptr<const Bytes>> unwritten(parts.size());
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (m_keptPartIndex.contains({store, parts[k].path}))
            continue;
        unwritten[k] = keptStore ? keptStore->partData(parts[k].path) : nullptr;
        if (!unwritten[k])
            return std::nullopt;
    }
    std::vector<std::size_t> written(parts.size());
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const KeptPart& part = parts[k];
        if (!unwritten[k]) {
            written[k] = m_keptPartIndex.at({store, part.path});
            continue;
        }
        written[k] = m_keptParts.size();
        m_keptPartIndex.emplace(std::pair{store, part.path}, written[k]);
        m_keptParts.push_back(
            {"word/kept/part" + std::to_string(written[k] + 1) + "." + keptExtension(part.path),
             part.contentType,
             std::move(unwritten[k]),
             {}});
    }
    for (std::size_t k = 0; k < parts.size(); ++k) {
        DocxKeptPart& part = m_keptParts[written[k]];
        if (!part.relationships.empty() || parts[k].relationships.empty())
            continue;
        for (const auto& [id, relationship] : parts[k].relationships)
            part.relationships.push_back(
                {id, keptTarget(relationship, written), relationship.type, relationship.isExternal});
    }
    return written;
}

std::string DocxBodyWriter::keptTarget(const KeptRelationship& relationship,
                                       const std::vector<std::size_t>& written) const
{
    return relationship.isExternal ? relationship.target
                                   : fileName(m_keptParts[written[relationship.part]].path);
}

std::vector<DocxHyperlinkEntry> DocxBodyWriter::keepPackage()
{
    const KeptPackage* package = m_document.keptPackage.get();
    if (!package)
        return {};
    const auto written = writeKeptParts(package->store, package->parts);
    if (!written)
        return {};
    // The main part's, under ids of this package: the story parts are in
    // "word", the kept parts in "word/kept".
    for (const KeptRelationship& relationship : package->documentRelationships)
        m_hyperlinkEntries.push_back(
            {"rKeep" + std::to_string(m_nextRelId++),
             relationship.isExternal ? relationship.target : "kept/" + keptTarget(relationship, *written),
             relationship.type, relationship.isExternal});
    std::vector<DocxHyperlinkEntry> packageEntries;
    for (const KeptRelationship& relationship : package->packageRelationships)
        packageEntries.push_back({"rKeep" + std::to_string(m_nextRelId++),
                                  relationship.isExternal ? relationship.target
                                                          : "word/kept/" + keptTarget(relationship, *written),
                                  relationship.type, relationship.isExternal});
    return packageEntries;
}

bool DocxBodyWriter::appendKeptElement(std::string& out, const KeptMarkup& markup)
{
    const auto writtenParts = writeKeptParts(markup.store, markup.parts);
    if (!writtenParts)
        return false;
    const std::vector<std::size_t>& written = *writtenParts;
    const auto target = [&](const KeptRelationship& relationship) {
        return keptTarget(relationship, written);
    };

    // The story's own relationships to them, under ids of this package.
    std::vector<std::string> ids;
    ids.reserve(markup.relationships.size());
    for (const KeptRelationship& relationship : markup.relationships) {
        std::string id = "rKeep" + std::to_string(m_nextRelId++);
        // The story parts are in "word", the kept parts in "word/kept".
        m_hyperlinkEntries.push_back(
            {id, relationship.isExternal ? relationship.target : "kept/" + target(relationship),
             relationship.type, relationship.isExternal});
        ids.push_back(std::move(id));
    }
    m_skipLeadingPageBreaks = false;
    out += "<w:r>";
    for (std::size_t k = 0; k < markup.pieces.size(); ++k) {
        out += markup.pieces[k];
        if (k >= markup.holes.size())
            continue;
        const KeptMarkup::Hole& hole = markup.holes[k];
        if (hole.kind == KeptMarkup::Hole::Kind::relationship && hole.index < ids.size())
            out += ids[hole.index];
        else
            appendNumber(out, m_nextRelId++); // drawing ids are unique among the pictures' too
    }
    out += "</w:r>";
    m_keptWritten.insert(&markup);
    for (const KeptStyle& style : markup.styles) {
        if (std::none_of(m_keptStyles.begin(), m_keptStyles.end(),
                         [&](const KeptStyle& kept) { return kept.id == style.id; }))
            m_keptStyles.push_back(style);
    }
    return true;
}

bool DocxBodyWriter::isShownByKeptMarkup(const Paragraph& paragraph, bool endsSection, bool commented) const
{
    if (!paragraph.shownBy || !m_keptWritten.contains(paragraph.shownBy.get()) || endsSection || commented)
        return false;
    // Only text: a picture, a note or a comment added to it is written with
    // it, and the comments around it stay whole. Its fields and bookmarks
    // are the markup's own.
    const bool textOnly = std::all_of(paragraph.runs.begin(), paragraph.runs.end(), [](const Run& run) {
        if (const auto* text = std::get_if<TextRun>(&run))
            return text->style.commentIds.empty();
        return std::holds_alternative<Tab>(run) || std::holds_alternative<LineBreak>(run);
    });
    const std::vector<std::string>& shown = paragraph.shownBy->shownParagraphs;
    return textOnly && std::find(shown.begin(), shown.end(), shownText(paragraph)) != shown.end();
}

} // namespace tarno
