#include "TarnoEngine/DocxBodyHandler.h"

#include <algorithm>

namespace tarno::docxbody {

namespace {

// The token a header or footer shows in place of a field, by field type.
std::optional<std::string_view> placeholderFor(std::string_view instruction)
{
    const auto start = instruction.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return std::nullopt;
    instruction.remove_prefix(start);
    std::string type(instruction.substr(0, instruction.find_first_of(" \t\r\n\\")));
    std::transform(type.begin(), type.end(), type.begin(),
                   [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
    if (type == "NUMPAGES" || type == "SECTIONPAGES")
        return "{pages}";
    if (type == "PAGE")
        return "{page}";
    if (type == "DATE" || type == "CREATEDATE" || type == "SAVEDATE" || type == "PRINTDATE")
        return "{date}";
    if (type == "TIME")
        return "{time}";
    return std::nullopt;
}

} // namespace

void BodyHandler::placePlaceholder(std::string_view placeholder)
{
    auto* open = frame();
    if (!open)
        return;
    addInline(TextRun{std::string(placeholder), open->charStyle});
}

void BodyHandler::fieldCharacter(std::string_view type)
{
    if (type == "begin") {
        if (m_fields.size() >= maxFieldNesting) {
            ++m_fieldOverflow;
            return;
        }
        m_fields.emplace_back();
        ++m_hiddenFieldDepth; // the instruction is never text
    } else if (type == "separate") {
        if (m_fieldOverflow > 0 || m_fields.empty() || m_fields.back().inResult)
            return;
        FieldFrame& field = m_fields.back();
        field.inResult = true;
        const auto placeholder =
            m_context.fieldPlaceholders ? placeholderFor(field.instruction) : std::nullopt;
        if (placeholder) {
            if (enclosingFieldsVisible(1))
                placePlaceholder(*placeholder);
            field.resultReplaced = true; // stays hidden
        } else {
            --m_hiddenFieldDepth;
        }
    } else if (type == "end") {
        if (m_fieldOverflow > 0) {
            --m_fieldOverflow;
            return;
        }
        if (m_fields.empty())
            return;
        const FieldFrame field = std::move(m_fields.back());
        m_fields.pop_back();
        if (!field.inResult) {
            // A field without a shown result.
            const auto placeholder =
                m_context.fieldPlaceholders ? placeholderFor(field.instruction) : std::nullopt;
            if (placeholder && enclosingFieldsVisible(1))
                placePlaceholder(*placeholder);
            --m_hiddenFieldDepth;
        } else if (field.resultReplaced) {
            --m_hiddenFieldDepth;
        }
    }
}

void BodyHandler::startSimpleField(std::string_view instruction)
{
    if (m_simpleFields.size() >= maxFieldNesting) {
        ++m_simpleFieldOverflow;
        return;
    }
    const auto placeholder = m_context.fieldPlaceholders ? placeholderFor(instruction) : std::nullopt;
    if (placeholder && enclosingFieldsVisible(0))
        placePlaceholder(*placeholder);
    m_simpleFields.push_back(placeholder.has_value());
    if (placeholder)
        ++m_hiddenFieldDepth;
}

} // namespace tarno::docxbody
