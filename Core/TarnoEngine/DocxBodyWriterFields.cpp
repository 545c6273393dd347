/*
 * Writes fields as begin, instruction and separate marks before their result and an end mark after
 * it, and puts bookmark marks around text. m_openFields is a stack, outermost field first:
 * enterFields makes it match the fields a run carries, and endParagraphFields closes what no later
 * paragraph needs. That decision rests on the counts countFieldParagraphs takes, so it has to go
 * over a story's blocks before they are written. Check box fields never enter the stack.
 */
#include "TarnoEngine/DocxBodyWriter.h"

#include "TarnoEngine/DocxBodyWriterMarkup.h"
#include "TarnoEngine/FormFieldData.h"
#include "TarnoEngine/XmlText.h"

#include <algorithm>

// Fields kept from an opened file, written back around their last result so
// that other programs can update them, and the bookmarks page references
// point at.

namespace tarno {

using namespace docxbodywriter;

namespace {

void appendFieldCharacter(std::string& out, std::string_view type)
{
    out += "<w:r><w:fldChar w:fldCharType=\"";
    out += type;
    out += "\"/></w:r>";
}

// A field's begin character, with a form field's settings inside it.
void appendFieldBegin(std::string& out, const FieldSpan& field)
{
    if (field.formData.empty()) {
        appendFieldCharacter(out, "begin");
        return;
    }
    out += "<w:r><w:fldChar w:fldCharType=\"begin\">";
    // Goes out as markup, unescaped, so it must already be well-formed; the instruction is plain
    // text and is escaped.
    out += field.formData;
    out += "</w:fldChar></w:r>";
}

void appendInstruction(std::string& out, const FieldSpan& field)
{
    // Without xml:space a reader may drop the spaces at the instruction's ends.
    out += "<w:r><w:instrText xml:space=\"preserve\">";
    XmlText::appendEscaped(out, field.instruction);
    out += "</w:instrText></w:r>";
}

} // namespace

void DocxBodyWriter::countFieldParagraphs(const std::vector<DocumentBlock>& blocks)
{
    m_fieldParagraphsLeft.clear();
    std::vector<std::string_view> seen;
    for (const DocumentBlock& block : blocks) {
        // Paragraphs inside tables are not counted: a field carried only there has no entry, which
        // endParagraphFields takes as none left.
        const auto* paragraph = std::get_if<Paragraph>(&block);
        if (!paragraph)
            continue;
        seen.clear();
        for (const Run& run : paragraph->runs) {
            const auto* text = std::get_if<TextRun>(&run);
            if (!text)
                continue;
            for (const FieldSpan& field : text->style.fields) {
                // Counted once per paragraph, however many runs carry it, because
                // endParagraphFields takes off one per paragraph.
                if (std::find(seen.begin(), seen.end(), field.id) == seen.end()) {
                    seen.push_back(field.id);
                    ++m_fieldParagraphsLeft[field.id];
                }
            }
        }
    }
}

void DocxBodyWriter::enterFields(std::string& out, const CharacterStyle& style)
{
    const std::vector<FieldSpan>& fields = style.fields;
    // A check box is opened and closed with its box (appendCheckBoxField).
    const std::size_t count = checkBoxOf(style) ? fields.size() - 1 : fields.size();
    std::size_t common = 0;
    // Fields nest, so they are compared by position from the outermost. With A and B open and a
    // run carrying A and C, common is 1: B is closed, then C is begun inside A.
    while (common < m_openFields.size() && common < count && m_openFields[common].id == fields[common].id)
        ++common;
    closeFieldsFrom(out, common);
    for (std::size_t i = common; i < count; ++i) {
        appendFieldBegin(out, fields[i]);
        appendInstruction(out, fields[i]);
        appendFieldCharacter(out, "separate");
        m_openFields.push_back(fields[i]);
    }
    // Goes over all fields, not just the first count, so that a check box's paragraph is taken off
    // its count too.
    for (const FieldSpan& field : fields) {
        if (std::find(m_fieldsInParagraph.begin(), m_fieldsInParagraph.end(), field.id) ==
            m_fieldsInParagraph.end())
            m_fieldsInParagraph.push_back(field.id);
    }
}

void DocxBodyWriter::appendCheckBoxField(std::string& out, const TextRun& run)
{
    // The run must carry at least one field, the check box being the innermost.
    const FieldSpan& field = run.style.fields.back();
    // A box its text split into pieces is still one field.
    if (field.id == m_lastCheckBoxId)
        return;
    m_lastCheckBoxId = field.id;
    m_skipLeadingPageBreaks = false;
    // Each run in the box's formatting: an automatic box is as large as its
    // text.
    CharacterStyle look = run.style;
    look.hyperlinkURL.reset();
    std::string properties;
    appendRunProperties(properties, look, false, m_runSwitches);
    out += "<w:r>" + properties + "<w:fldChar w:fldCharType=\"begin\">";
    out += field.formData;
    out += "</w:fldChar></w:r><w:r>" + properties + "<w:instrText xml:space=\"preserve\">";
    XmlText::appendEscaped(out, field.instruction);
    out += "</w:instrText></w:r><w:r>" + properties + "<w:fldChar w:fldCharType=\"end\"/></w:r>";
}

void DocxBodyWriter::closeFieldsFrom(std::string& out, std::size_t depth)
{
    // An end mark names no field and closes the innermost open one, so the stack is emptied from
    // the back down to depth fields.
    while (m_openFields.size() > depth) {
        appendFieldCharacter(out, "end");
        m_openFields.pop_back();
    }
}

void DocxBodyWriter::endParagraphFields(std::string& out)
{
    std::size_t keep = m_openFields.size();
    // This paragraph comes off the counts before they are tested: a field in three paragraphs goes
    // 3, 2, 1, 0 and closes at the end of the third.
    for (const std::string& id : m_fieldsInParagraph) {
        const auto left = m_fieldParagraphsLeft.find(id);
        if (left != m_fieldParagraphsLeft.end() && left->second > 0)
            --left->second;
    }
    m_fieldsInParagraph.clear();
    // An outer field that ends here ends the fields inside it too.
    for (std::size_t i = 0; i < m_openFields.size(); ++i) {
        const auto left = m_fieldParagraphsLeft.find(m_openFields[i].id);
        if (left == m_fieldParagraphsLeft.end() || left->second <= 0) {
            // With A, B and C open and 2, 0 and 1 paragraphs left, keep is 1: B and C close, and
            // enterFields begins C again at the next run carrying it.
            keep = i;
            break;
        }
    }
    closeFieldsFrom(out, keep);
}

std::vector<int> DocxBodyWriter::appendBookmarkStarts(std::string& out, const CharacterStyle& style)
{
    std::vector<int> started;
    for (const std::string& name : style.bookmarks) {
        // The size is read before the insertion, so ids run 0, 1, 2. A name met again is left out
        // of the result too, which keeps one end mark to each start.
        const auto [entry, added] = m_bookmarkIds.try_emplace(name, static_cast<int>(m_bookmarkIds.size()));
        if (!added)
            continue;
        out += "<w:bookmarkStart";
        appendAttribute(out, "w:id", entry->second);
        appendAttribute(out, "w:name", name);
        out += "/>";
        started.push_back(entry->second);
    }
    return started;
}

void DocxBodyWriter::appendBookmarkEnds(std::string& out, const std::vector<int>& ids)
{
    for (const int id : ids) {
        out += "<w:bookmarkEnd";
        appendAttribute(out, "w:id", id);
        out += "/>";
    }
}

} // namespace tarno
