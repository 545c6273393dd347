/*
 * Rewrites in place the text that FILENAME fields show, leaving the fields themselves on their
 * runs. The document overload of showFileName walks the body, headers, footers and notes; showIn
 * goes down through blocks, table cells and nested tables, and the paths meet in showInParagraph,
 * which edits the runs. That asks fileNameFieldText for the value, so the choice between bare name
 * and whole path is made in one place. A bool travels back up to say whether a text really
 * changed.
 */
#include "TarnoEngine/FileNameFields.h"

#include "TarnoEngine/FieldInstructions.h"

namespace tarno {

namespace {

// The FILENAME field among the fields around a run's text, innermost
// first: the field that shows the text.
const FieldSpan* fileNameField(const TextRun& run)
{
    for (auto field = run.style.fields.rbegin(); field != run.style.fields.rend(); ++field) {
        if (fieldTypeAndRest(field->instruction).first == "FILENAME")
            return &*field;
    }
    return nullptr;
}

// The runs of one field's result after its first are emptied: the first
// shows the whole name, in its own look.
bool showInParagraph(Paragraph& paragraph, std::string_view path)
{
    bool changed = false;
    const FieldSpan* shown = nullptr;
    for (Run& run : paragraph.runs) {
        auto* text = std::get_if<TextRun>(&run);
        const FieldSpan* field = text ? fileNameField(*text) : nullptr;
        if (!field) {
            shown = nullptr;
            continue;
        }
        // Runs carry their own copies of the field, so a continuing field is known by equal value,
        // not by address. With the path "/docs/Plan.docx", runs "Old" and ".docx" of one field
        // become "Plan.docx" and "".
        if (shown && *shown == *field) {
            changed = changed || !text->text.empty();
            text->text.clear();
            continue;
        }
        // Writing only a differing text keeps the result honest: a second call with the same path
        // returns false.
        if (const auto value = fileNameFieldText(field->instruction, path); value && text->text != *value) {
            text->text = *value;
            changed = true;
        }
        shown = field;
    }
    return changed;
}

bool showIn(std::vector<DocumentBlock>& blocks, std::string_view path);

bool showIn(DocTable& table, std::string_view path)
{
    bool changed = false;
    for (TableRow& row : table.rows) {
        for (TableCell& cell : row.cells) {
            // The call stands left of the || here and in the other loops; the other way round, the
            // first change would short-circuit the rest and leave later fields with their old
            // text.
            changed = showFileName(cell.paragraphs, path) || changed;
            for (NestedTable& nested : cell.nestedTables)
                changed = showIn(nested.table, path) || changed;
        }
    }
    return changed;
}

bool showIn(std::vector<DocumentBlock>& blocks, std::string_view path)
{
    bool changed = false;
    for (DocumentBlock& block : blocks) {
        if (auto* paragraph = std::get_if<Paragraph>(&block)) {
            changed = showInParagraph(*paragraph, path) || changed;
        } else {
            changed = showIn(std::get<DocTable>(block), path) || changed;
        }
    }
    return changed;
}

} // namespace

std::optional<std::string> fileNameFieldText(std::string_view instruction, std::string_view path)
{
    const auto [type, rest] = fieldTypeAndRest(instruction);
    if (type != "FILENAME")
        return std::nullopt;
    // Switches are \p, \* and \@ words; "\p" and "\P" both ask for the path.
    bool wholePath = false;
    // The letter must end the switch: a space, another backslash or the end of the instruction has
    // to follow. So "\p \* MERGEFORMAT" asks for the path, while a longer word such as "\pq" does
    // not.
    for (std::size_t at = rest.find('\\'); at != std::string_view::npos; at = rest.find('\\', at + 1)) {
        if (at + 1 < rest.size() && (rest[at + 1] == 'p' || rest[at + 1] == 'P') &&
            (at + 2 == rest.size() || rest[at + 2] == ' ' || rest[at + 2] == '\\'))
            wholePath = true;
    }
    if (wholePath)
        return std::string(path);
    // In "/docs/Plan.docx" the last slash is at 5, so the name starts at 6; a path without a slash
    // is returned whole.
    const std::size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool showFileName(std::vector<Paragraph>& paragraphs, std::string_view path)
{
    bool changed = false;
    for (Paragraph& paragraph : paragraphs)
        changed = showInParagraph(paragraph, path) || changed;
    return changed;
}

bool showFileName(RichDocument& document, std::string_view path)
{
    bool changed = showIn(document.blocks, path);
    for (auto* zone :
         {&document.headerBlocks, &document.footerBlocks, &document.firstPageHeaderBlocks,
          &document.firstPageFooterBlocks, &document.evenHeaderBlocks, &document.evenFooterBlocks})
        changed = showIn(*zone, path) || changed;
    for (DocumentSection& section : document.laterSections) {
        for (auto* zone :
             {&section.headerBlocks, &section.footerBlocks, &section.firstPageHeaderBlocks,
              &section.firstPageFooterBlocks, &section.evenHeaderBlocks, &section.evenFooterBlocks}) {
            // A later section may lack a zone of its own; there is then nothing to rewrite.
            if (*zone)
                changed = showIn(**zone, path) || changed;
        }
    }
    for (auto* notes : {&document.footnotes, &document.endnotes}) {
        for (auto& [id, paragraphs] : *notes)
            changed = showFileName(paragraphs, path) || changed;
    }
    return changed;
}

} // namespace tarno
