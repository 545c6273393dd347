#include "TarnoEngine/DocxBodyHandler.h"

namespace tarno::docxbody {

// Kept properties. What a property element holds beyond what the model
// stands for goes back into a DOCX save as it was read, so that a file
// keeps its kerning, its widow control or its vertical cell alignment
// through an edit elsewhere.

namespace {

// Beyond this many distinct sets in one part, sets are no longer shared:
// the lookup would cost more than the copies it saves.
constexpr std::size_t maxSharedKeptSets = 4096;

} // namespace

void BodyHandler::startPropertyContent(Element element, std::string_view name)
{
    const std::size_t depth = m_stack.size();
    if (!m_openProperties.empty() && m_openProperties.back().depth + 1 == depth && !recordingProperty() &&
        !isModelledChild(m_openProperties.back().element, element, name)) {
        m_propertyRecorder.emplace(m_rootNamespaces, m_rootIgnorable);
        docx::recordForWordPart(*m_propertyRecorder);
        m_propertyRecorder->rememberLeavesIn(m_propertyLeaves);
        recordProperty(*m_propertyRecorder);
        m_propertyName = std::string(name);
    }
    const Element parent = depth >= 2 ? m_stack[depth - 2] : Element::other;
    std::optional<docx::PropertyElement> kind;
    switch (element) {
    case Element::rPr:
        // A run's, or its paragraph's mark's.
        if (frame() && ((parent == Element::r && frame()->runOpen) || parent == Element::pPr))
            kind = docx::PropertyElement::run;
        break;
    case Element::pPr:
        if (parent == Element::p && frame())
            kind = docx::PropertyElement::paragraph;
        break;
    case Element::tblPr:
        if (parent == Element::tbl && structuralTableOpen() && !m_tables.back().row)
            kind = docx::PropertyElement::table;
        break;
    case Element::trPr:
        if (parent == Element::tr && structuralTableOpen() && m_tables.back().row && !openCell())
            kind = docx::PropertyElement::row;
        break;
    case Element::tcPr:
        if (parent == Element::tc && structuralTableOpen() && openCell())
            kind = docx::PropertyElement::cell;
        break;
    case Element::sectPr:
        kind = docx::PropertyElement::section;
        break;
    default:
        break;
    }
    if (kind)
        m_openProperties.push_back(OpenProperties{*kind, depth, {}});
}

void BodyHandler::endPropertyContent(Element element)
{
    const std::size_t depth = m_stack.size() + 1;
    if (m_propertyRecorder && m_propertyRecorder->finished()) {
        std::optional<KeptMarkupRecorder::Markup> markup = m_propertyRecorder->take();
        m_propertyRecorder.reset();
        // A child naming a relationship (a section's printer settings) would
        // need its part: it goes.
        if (markup && markup->holes.empty() && markup->pieces.size() == 1 && !m_openProperties.empty() &&
            m_openProperties.back().depth + 1 == depth)
            m_openProperties.back().children.push_back(KeptProperty{
                std::move(m_propertyName), docx::withoutWordDeclaration(std::move(markup->pieces.front()))});
    }
    if (m_openProperties.empty() || m_openProperties.back().depth != depth)
        return;
    OpenProperties open = std::move(m_openProperties.back());
    m_openProperties.pop_back();
    if (open.children.empty())
        return;
    KeptProperties kept = sharedKeptProperties(std::move(open.children));
    switch (element) {
    case Element::rPr:
        if (auto* paragraph = frame())
            paragraph->charStyle.keptProperties = std::move(kept);
        break;
    case Element::pPr:
        if (auto* paragraph = frame())
            paragraph->entry.paragraph.style.keptProperties = std::move(kept);
        break;
    case Element::tblPr:
        if (structuralTableOpen())
            m_tables.back().table.keptProperties = std::move(kept);
        break;
    case Element::trPr:
        if (structuralTableOpen() && m_tables.back().row)
            m_tables.back().row->keptProperties = std::move(kept);
        break;
    case Element::tcPr:
        if (structuralTableOpen() && openCell())
            openCell()->keptProperties = std::move(kept);
        break;
    case Element::sectPr:
        m_section.settings.keptProperties = std::move(kept);
        break;
    default:
        break;
    }
}

bool BodyHandler::isModelledChild(docx::PropertyElement parent, Element element, std::string_view name)
{
    // Every child of every run's and paragraph's properties asks: a known
    // element has the one name elementFor gives it, so its answer is kept.
    if (element == Element::other || element == Element::skip)
        return docx::isModelledProperty(parent, name);
    std::int8_t& known =
        m_modelledChildren[static_cast<std::size_t>(parent)][static_cast<std::size_t>(element)];
    if (known < 0)
        known = docx::isModelledProperty(parent, name) ? 1 : 0;
    return known == 1;
}

KeptProperties BodyHandler::sharedKeptProperties(std::vector<KeptProperty> children)
{
    std::string& key = m_sharedKeptKey;
    key.clear();
    for (const KeptProperty& child : children) {
        key += child.markup;
        key += '\0';
    }
    if (const auto found = m_sharedKeptProperties.find(key); found != m_sharedKeptProperties.end())
        return found->second;
    KeptProperties kept(std::move(children));
    if (m_sharedKeptProperties.size() < maxSharedKeptSets)
        m_sharedKeptProperties.emplace(key, kept);
    return kept;
}

} // namespace tarno::docxbody
