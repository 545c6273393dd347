#include "TarnoEngine/ODTContentWriter.h"

#include "TarnoEngine/XmlText.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// Footnotes and endnotes, written where they are cited, and comments as
// annotations: over the runs that carry them, or over the whole paragraph
// they name.

namespace tarno::odtwriter {
namespace {

void writeComment(std::string& out, const DocumentComment& comment, const std::string& name)
{
    out += "<office:annotation office:name=\"" + name + "\">";
    if (!comment.author.empty()) {
        out += "<dc:creator>";
        XmlText::appendEscaped(out, comment.author);
        out += "</dc:creator>";
    }
    if (!comment.date.empty()) {
        out += "<dc:date>";
        XmlText::appendEscaped(out, comment.date);
        out += "</dc:date>";
    }
    if (!comment.initials.empty()) {
        // Declared here, so that files without initials keep their root.
        out += "<meta:creator-initials xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\">";
        XmlText::appendEscaped(out, comment.initials);
        out += "</meta:creator-initials>";
    }
    std::string_view text = comment.text;
    do {
        const auto end = text.find('\n');
        out += "<text:p>";
        appendText(out, text.substr(0, end));
        out += "</text:p>";
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    } while (!text.empty());
    out += "</office:annotation>";
}

// The note's number stands before its text, which a space sets apart, as
// a DOCX note's text follows its number; the model's text has neither.
std::vector<Paragraph> apartFromNumber(const std::vector<Paragraph>& note)
{
    std::vector<Paragraph> paragraphs = note;
    std::vector<Run>& runs = paragraphs.front().runs;
    auto* first = runs.empty() ? nullptr : std::get_if<TextRun>(&runs.front());
    if (first && !first->style.hyperlinkURL && first->style.commentIds.empty() &&
        first->style.fields.empty()) {
        first->text.insert(0, 1, ' ');
        return paragraphs;
    }
    CharacterStyle look = first ? first->style : CharacterStyle{};
    look.hyperlinkURL.reset();
    look.commentIds.clear();
    look.fields.clear();
    look.bookmarks.clear();
    runs.insert(runs.begin(), TextRun{" ", std::move(look)});
    return paragraphs;
}

} // namespace

ContentWriter::ContentWriter(const RichDocument& document) : m_document(document)
{
    for (const DocumentComment& comment : document.comments)
        m_commentMarks.try_emplace(comment.id, CommentMarks{&comment});
    if (!m_commentMarks.empty()) {
        for (const auto& [id, count] : bodyCommentRunCounts(document, ParagraphCut::sectionAndPageBreaks)) {
            if (const auto marks = m_commentMarks.find(id); marks != m_commentMarks.end())
                marks->second.runsLeft = count;
        }
    }
    const auto paragraphCount =
        std::count_if(document.blocks.begin(), document.blocks.end(),
                      [](const auto& b) { return std::holds_alternative<Paragraph>(b); });
    if (paragraphCount == 0)
        return;
    // An index past either end still puts the comment on a paragraph
    // rather than dropping it.
    const int last = static_cast<int>(paragraphCount) - 1;
    for (const DocumentComment& comment : document.comments) {
        const auto marks = m_commentMarks.find(comment.id);
        if (marks->second.comment == &comment && marks->second.runsLeft > 0)
            continue; // its runs say where it lies
        m_commentsByParagraph[std::clamp(comment.paragraphIndex, 0, last)].push_back(&comment);
    }
}

// A run of the body inside comments: each comment's annotation stands
// before its first run and its end after its last; an empty run alone
// is the comment's place, an annotation without an end.
void ContentWriter::writeCommentedRun(std::string& out, const TextRun& run, bool inNote)
{
    std::vector<const CommentMarks*> closing;
    for (const std::string& id : run.style.commentIds) {
        const auto found = m_commentMarks.find(id);
        if (found == m_commentMarks.end() || found->second.runsLeft <= 0)
            continue;
        CommentMarks& marks = found->second;
        const bool opens = marks.name.empty();
        if (opens)
            marks.name = "comment" + std::to_string(++m_commentCount);
        if (--marks.runsLeft == 0 && !(opens && run.text.empty()))
            closing.push_back(&marks);
        if (opens)
            writeComment(out, *marks.comment, marks.name);
    }
    if (!run.text.empty()) {
        TextRun text = run;
        text.style.commentIds.clear();
        writeRun(out, text, inNote);
    }
    for (const CommentMarks* marks : closing)
        out += "<office:annotation-end office:name=\"" + marks->name + "\"/>";
}

// Each comment spans its whole paragraph: it opens before the first run
// and the paragraph closes its range.
void ContentWriter::writeComments(std::string& out, const std::vector<const DocumentComment*>& comments)
{
    for (const DocumentComment* comment : comments)
        writeComment(out, *comment, "comment" + std::to_string(++m_commentCount));
}

void ContentWriter::writeNote(std::string& out, const FootnoteReference& reference)
{
    int& count = reference.isEndnote ? m_endnoteCount : m_noteCount;
    const std::string id = std::to_string(++count);
    out += reference.isEndnote ? "<text:note text:id=\"edn" + id + "\" text:note-class=\"endnote\">"
                               : "<text:note text:id=\"ftn" + id + "\" text:note-class=\"footnote\">";
    if (reference.customMark.empty()) {
        int& numbered = reference.isEndnote ? m_numberedEndnoteCount : m_numberedNoteCount;
        out += "<text:note-citation>" + std::to_string(++numbered) + "</text:note-citation>";
    } else {
        out += "<text:note-citation";
        attribute(out, "text:label", reference.customMark);
        out += ">";
        appendText(out, reference.customMark);
        out += "</text:note-citation>";
    }
    out += "<text:note-body>";
    const auto& notes = reference.isEndnote ? m_document.endnotes : m_document.footnotes;
    const auto found = notes.find(reference.id);
    if (found != notes.end() && !found->second.empty())
        writeParagraphs(out, apartFromNumber(found->second), true);
    else
        out += "<text:p/>";
    out += "</text:note-body></text:note>";
}

} // namespace tarno::odtwriter
