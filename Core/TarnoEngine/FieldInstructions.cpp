/*
 * Splits field instructions into a type and the rest, and builds on that split to find, keep and
 * rename tables of contents. Searches go through a run's fields in order and return pointers into
 * the caller's data, valid only while that data stays unchanged.
 */
#include "TarnoEngine/FieldInstructions.h"

#include <algorithm>

namespace tarno {

namespace {

std::string_view trimmed(std::string_view text)
{
    const auto start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return {};
    const auto end = text.find_last_not_of(" \t\r\n");
    return text.substr(start, end - start + 1);
}

} // namespace

std::pair<std::string, std::string_view> fieldTypeAndRest(std::string_view instruction)
{
    instruction = trimmed(instruction);
    // A backslash also ends the type, so "TOC\o" splits into "TOC" and "\o". Taking the minimum
    // turns "not found" into the full length, for an instruction that is the type alone.
    const auto split = std::min(instruction.find_first_of(" \t\r\n\\"), instruction.size());
    std::string type(instruction.substr(0, split));
    std::transform(type.begin(), type.end(), type.begin(),
                   [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
    return {std::move(type), trimmed(instruction.substr(split))};
}

bool isTableOfContents(const FieldSpan& field)
{
    return fieldTypeAndRest(field.instruction).first == "TOC";
}

const FieldSpan* tableOfContentsIn(const std::vector<FieldSpan>& fields)
{
    const auto found = std::find_if(fields.begin(), fields.end(), isTableOfContents);
    return found == fields.end() ? nullptr : &*found;
}

const FieldSpan* tableOfContentsOf(const Paragraph& paragraph)
{
    for (const Run& run : paragraph.runs) {
        if (const auto* text = std::get_if<TextRun>(&run)) {
            if (const FieldSpan* field = tableOfContentsIn(text->style.fields))
                return field;
        }
    }
    return nullptr;
}

void keepLineInTableOfContents(std::vector<Run>& runs, const std::vector<FieldSpan>& around)
{
    if (!tableOfContentsIn(around))
        return;
    const bool showsText = std::any_of(runs.begin(), runs.end(), [](const Run& run) {
        const auto* text = std::get_if<TextRun>(&run);
        // An empty text run that already carries the table counts too, so a second call adds no
        // further run.
        return text && (!text->text.empty() || tableOfContentsIn(text->style.fields));
    });
    if (showsText)
        return;
    TextRun line;
    // The run takes all the fields around it, not just the table of contents, so their nesting is
    // kept.
    line.style.fields = around;
    runs.emplace_back(std::move(line));
}

std::string asTableOfContents(std::string_view instruction)
{
    // "TM \h" becomes "TOC \h".
    const std::string_view rest = fieldTypeAndRest(instruction).second;
    return rest.empty() ? std::string("TOC") : "TOC " + std::string(rest);
}

} // namespace tarno
