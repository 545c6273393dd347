/*
 * Turns Word fields and content controls into text runs while the part is read. A complex field
 * moves from begin through separate to end on a stack of frames, and its text is hidden through a
 * shared depth counter until its result may show. At separate, or at end if there was none, it
 * becomes a placeholder or a ballot box; otherwise its result stays visible and the field is kept
 * as a span on the runs. Form data has to be recorded before separate, because the choice between
 * these depends on it.
 */
#include "TarnoEngine/DocxBodyHandler.h"
#include "TarnoEngine/DocxValues.h"
#include "TarnoEngine/FieldInstructions.h"
#include "TarnoEngine/ZoneFieldTokens.h"

namespace tarno::docxbody {

void BodyHandler::placePlaceholder(std::string_view placeholder)
{
    auto* open = frame();
    if (!open)
        return;
    addInline(TextRun{std::string(placeholder), open->charStyle});
}

std::optional<std::string_view> BodyHandler::fieldPlaceholder(const FieldFrame& field) const
{
    // The stated state wins over the default: with no checked element and a default of on, the box
    // is drawn checked.
    if (field.isCheckBox)
        return ballotBox(field.checkBoxChecked.value_or(field.checkBoxDefault));
    return m_context.fieldPlaceholders ? zoneFieldToken(field.instruction) : std::nullopt;
}

void BodyHandler::controlProperty(Element element, const XmlAttributes& attributes)
{
    const auto val = attributes.value("val", "w:val");
    // The values count for the innermost field; while begins beyond the nesting limit are open,
    // they are dropped, since that field has no frame.
    if (isOpen(Element::fldChar)) {
        // A legacy form field: w:ffData inside the field's begin character.
        if (m_fieldOverflow > 0 || m_fields.empty())
            return;
        FieldFrame& field = m_fields.back();
        if (element == Element::checkBox)
            field.isCheckBox = true;
        else if (element == Element::checked && isOpen(Element::checkBox))
            field.checkBoxChecked = docx::isOn(val);
        else if (element == Element::defaultValue && isOpen(Element::checkBox))
            field.checkBoxDefault = docx::isOn(val);
        return;
    }
    if (!isOpen(Element::sdtPr) || m_contentControlOverflow > 0 || m_contentControls.empty())
        return;
    ContentControlFrame& control = m_contentControls.back();
    if (element == Element::docPartGallery)
        control.tableOfContents = val == std::optional<std::string_view>("Table of Contents");
    else if (element == Element::checkbox)
        control.checkBox = false;
    else if (element == Element::checked && isOpen(Element::checkbox))
        control.checkBox = docx::isOn(attributes.value("w14:val", "val"));
}

void BodyHandler::contentControl(Element element, bool starts)
{
    // Ends are matched with the overflow count first, because the controls past the limit are the
    // innermost ones.
    if (element == Element::sdt) {
        if (starts) {
            if (m_contentControls.size() < maxContentControlNesting)
                m_contentControls.emplace_back().keptFieldsBefore = m_keptFields.size();
            else
                ++m_contentControlOverflow;
        } else if (m_contentControlOverflow > 0) {
            --m_contentControlOverflow;
        } else if (!m_contentControls.empty()) {
            m_contentControls.pop_back();
        }
        return;
    }
    if (m_contentControlOverflow > 0 || m_contentControls.empty())
        return;
    ContentControlFrame& control = m_contentControls.back();
    if (starts) {
        // The box stands for the content, whose glyph may come from a font
        // that is not installed.
        auto* open = frame();
        // An empty checkBox means the control is no check box at all, while false means an
        // unchecked one, which is still drawn.
        if (!control.checkBox || !open)
            return;
        if (m_hiddenFieldDepth == 0)
            addInline(TextRun{std::string(ballotBox(*control.checkBox)), open->charStyle});
        // Set even if an outer field already hides the box, so that the end of the content gives
        // back exactly the level taken here.
        control.contentHidden = true;
        ++m_hiddenFieldDepth;
    } else if (control.contentHidden) {
        control.contentHidden = false;
        --m_hiddenFieldDepth;
    }
}

void BodyHandler::fieldCharacter(std::string_view type)
{
    if (type == "begin") {
        if (m_fields.size() >= maxFieldNesting) {
            ++m_fieldOverflow;
            return;
        }
        m_fields.emplace_back();
        // This level is given back once: at separate if the result is shown, otherwise at end.
        ++m_hiddenFieldDepth; // the instruction is never text
    } else if (type == "separate") {
        if (m_fieldOverflow > 0 || m_fields.empty() || m_fields.back().inResult)
            return;
        FieldFrame& field = m_fields.back();
        field.inResult = true;
        if (field.isCheckBox && !field.formData.empty()) {
            // The argument is 1 because this field's own hidden level is still counted here;
            // startSimpleField passes 0, as it has not added one yet.
            if (enclosingFieldsVisible(1))
                placeCheckBoxField(field);
            field.resultReplaced = true; // the box is the result
            return;
        }
        const auto placeholder = fieldPlaceholder(field);
        if (placeholder) {
            if (enclosingFieldsVisible(1))
                placePlaceholder(*placeholder);
            field.resultReplaced = true; // stays hidden
        } else {
            --m_hiddenFieldDepth;
            field.kept = keepField(field.instruction, field.formData);
        }
    } else if (type == "end") {
        if (m_fieldOverflow > 0) {
            --m_fieldOverflow;
            return;
        }
        if (m_fields.empty())
            return;
        // Taken off the stack before anything is placed, but its data is still needed below.
        const FieldFrame field = std::move(m_fields.back());
        m_fields.pop_back();
        if (!field.inResult) {
            // A field without a shown result.
            const auto placeholder = fieldPlaceholder(field);
            if (field.isCheckBox && !field.formData.empty()) {
                if (enclosingFieldsVisible(1))
                    placeCheckBoxField(field);
            } else if (placeholder && enclosingFieldsVisible(1)) {
                placePlaceholder(*placeholder);
            }
            --m_hiddenFieldDepth;
        } else if (field.resultReplaced) {
            --m_hiddenFieldDepth;
        } else if (field.kept && !m_keptFields.empty()) {
            // Spans nest like their fields, so the last one belongs to the field ending now. A
            // field with a blank instruction was never kept and must not pop another's span.
            m_keptFields.pop_back();
            keptFieldsChanged();
        }
    }
}

// Returns false for a blank instruction, which leaves the result as plain text with no span to
// close later.
bool BodyHandler::keepField(std::string_view instruction, std::string formData)
{
    if (instruction.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return false;
    // A table of contents in the language of the program that wrote it
    // (a French "TM") is one only to that program; named TOC, every
    // reader of a save lists its entries.
    std::string kept(instruction);
    if (m_contentControlOverflow == 0 && !m_contentControls.empty()) {
        ContentControlFrame& control = m_contentControls.back();
        // Holds for the outermost kept field of the control, and once. If the control opened with
        // one span around it, a field directly inside still finds 1, whereas a field nested in
        // that one finds 2 and keeps its instruction.
        if (control.tableOfContents && control.keptFieldsBefore == m_keptFields.size() && formData.empty()) {
            kept = asTableOfContents(kept);
            control.tableOfContents = false;
        }
    }
    // The counter never goes back when a field closes, so ids such as f1 and f2 are not reused.
    m_keptFields.push_back(
        FieldSpan{"f" + std::to_string(++m_keptFieldCount), std::move(kept), std::move(formData)});
    keptFieldsChanged();
    return true;
}

void BodyHandler::placeCheckBoxField(const FieldFrame& field)
{
    auto* open = frame();
    if (!open)
        return;
    TextRun box{std::string(ballotBox(field.checkBoxChecked.value_or(field.checkBoxDefault))),
                open->charStyle};
    // The box carries the enclosing spans plus one of its own. That span never enters
    // m_keptFields, so the field's end has nothing to pop.
    box.style.fields = m_keptFields;
    box.style.fields.push_back(
        FieldSpan{"f" + std::to_string(++m_keptFieldCount), field.instruction, field.formData});
    addInline(std::move(box));
}

void BodyHandler::startFormData()
{
    // One recording at a time: inside kept markup the field data is part of
    // that markup already.
    if (!isOpen(Element::fldChar) || m_fieldOverflow > 0 || m_fields.empty() || recording())
        return;
    m_formDataRecorder.emplace(m_rootNamespaces, m_rootIgnorable);
    recordElement(*m_formDataRecorder);
}

void BodyHandler::endFormData()
{
    if (!m_formDataRecorder || !m_formDataRecorder->finished())
        return;
    std::optional<KeptMarkupRecorder::Markup> markup = m_formDataRecorder->take();
    // Reset even when the markup turns out unusable, so that a later field can record.
    m_formDataRecorder.reset();
    // Field data names no other part: markup with a hole is none of it.
    if (markup && markup->holes.empty() && markup->pieces.size() == 1 && m_fieldOverflow == 0 &&
        !m_fields.empty())
        m_fields.back().formData = std::move(markup->pieces.front());
}

void BodyHandler::keptFieldsChanged()
{
    auto* open = frame();
    if (!open || !open->runOpen)
        return;
    // Text gathered so far belongs to the old set of fields and has to leave before the style
    // changes.
    flushRunText(*open);
    open->charStyle.fields = m_keptFields;
}

void BodyHandler::startSimpleField(std::string_view instruction)
{
    if (m_simpleFields.size() >= maxFieldNesting) {
        // Past the limit a simple field is just counted: it gets no placeholder and no span.
        ++m_simpleFieldOverflow;
        return;
    }
    const auto placeholder = m_context.fieldPlaceholders ? zoneFieldToken(instruction) : std::nullopt;
    if (placeholder && enclosingFieldsVisible(0))
        placePlaceholder(*placeholder);
    // keepField runs just when there is no placeholder, so a replaced field adds no span. The
    // entry records which of the two, if either, has to be undone.
    m_simpleFields.push_back(placeholder              ? SimpleField::replaced
                             : keepField(instruction) ? SimpleField::kept
                                                      : SimpleField::shown);
    // Raised after the placeholder is placed, so that it hides the field's content and not the
    // placeholder itself.
    if (placeholder)
        ++m_hiddenFieldDepth;
}

} // namespace tarno::docxbody
