// Footnotes and endnotes, and annotations, which become comments.

#include "TarnoEngine/ODTContentState.h"

#include <utility>

namespace tarno {

// Gathers the text of a note or annotation in a container of its own while the surrounding
// paragraph stays open, and files it when the element ends. A note's body hands its paragraphs to
// the entry on the notes stack, and the note's end stores them and puts a reference into the
// owning paragraph. An annotation is reduced to one string. Ranges share openCommentRanges with
// flush, so pending text is flushed before a range opens or closes.
void ODTContentParser::State::startNote(const XmlAttributes& attributes)
{
    OpenNote note;
    note.endnote = attributes.value("text:note-class") == std::optional<std::string_view>("endnote");
    if (directParagraph())
        note.owner = paragraphs.size() - 1;
    notes.push_back(std::move(note));
}

void ODTContentParser::State::startNoteBody()
{
    // A body with no open note has nowhere to go, so its subtree is skipped.
    if (!notes.empty()) {
        Container body;
        body.kind = ContainerKind::noteBody;
        containers.push_back(std::move(body));
    } else {
        skipDepth = 1;
    }
}

void ODTContentParser::State::endNoteBody()
{
    auto& target = notes.back().paragraphs;
    // The one space that sets the text apart from the note's number is no
    // part of the text, as in a DOCX note.
    if (target.empty() && !containers.back().paragraphs.empty()) {
        std::vector<Run>& runs = containers.back().paragraphs.front().runs;
        if (auto* text = runs.empty() ? nullptr : std::get_if<TextRun>(&runs.front());
            text && !text->text.empty() && text->text.front() == ' ') {
            text->text.erase(0, 1);
            // A run that held only the space goes, unless it carries comment ids, which would be
            // lost with it.
            if (text->text.empty() && text->style.commentIds.empty())
                runs.erase(runs.begin());
        }
    }
    for (Paragraph& paragraph : containers.back().paragraphs)
        target.push_back(std::move(paragraph));
    containers.pop_back();
}

void ODTContentParser::State::endNote()
{
    if (notes.empty())
        return;
    // Popped before the reference is added: addRun flushes the text that precedes the note, and
    // flush gives text its comment ids only while no note is open.
    OpenNote note = std::move(notes.back());
    notes.pop_back();
    // Footnotes and endnotes count separately, so both maps can hold an id "1".
    const std::string id = std::to_string(note.endnote ? ++endnoteCount : ++noteCount);
    (note.endnote ? endnotes : footnotes)[id] = std::move(note.paragraphs);
    // The reference is added only if the paragraph that held the note's start is again the
    // innermost one: owner 0 needs exactly one open paragraph.
    if (note.owner != npos && note.owner + 1 == paragraphs.size() && directParagraph())
        addRun(paragraphs.back(), FootnoteReference{id, note.endnote, std::move(note.label)});
}

void ODTContentParser::State::startAnnotation(const XmlAttributes& attributes)
{
    Container annotation;
    annotation.kind = ContainerKind::annotation;
    annotation.title = std::string(attributes.value("office:name").value_or(""));
    containers.push_back(std::move(annotation));
}

// A comment belongs to the body paragraph it sits in; one inside a table
// or a note goes with the next body paragraph.
void ODTContentParser::State::endAnnotation()
{
    // Popped before any flush below, since flush withholds comment ids while an annotation
    // container is open.
    Container annotation = std::move(containers.back());
    containers.pop_back();
    capture.reset();
    std::string text;
    for (const Paragraph& paragraph : annotation.paragraphs) {
        // Empty paragraphs at the start add no line: "", "a", "", "b" gives "a", a blank line,
        // then "b".
        if (!text.empty())
            text += '\n';
        for (const Run& run : paragraph.runs) {
            if (const auto* textRun = std::get_if<TextRun>(&run))
                text += textRun->text;
            else if (std::holds_alternative<Tab>(run))
                text += '\t';
            else if (std::holds_alternative<LineBreak>(run))
                text += '\n';
        }
    }
    const bool ranged = !annotation.title.empty() && rangedAnnotations.contains(annotation.title);
    std::string id = annotation.title.empty() ? std::to_string(comments.size() + 1) : annotation.title;
    if (OpenParagraph* paragraph = directParagraph()) {
        if (ranged) {
            // Its range starts here and runs to its annotation-end.
            flush(*paragraph);
            openCommentRanges.open(id);
        } else {
            // No end: the comment stands at this point.
            TextRun point;
            point.style.commentIds.push_back(id);
            addRun(*paragraph, std::move(point));
        }
    }
    // The count rises only when a body paragraph is delivered, so here it is the index the open
    // one will get.
    comments.push_back(DocumentComment{std::move(id), std::move(annotation.author),
                                       std::move(annotation.date), std::move(text), bodyParagraphCount, 0, 0,
                                       std::move(annotation.initials)});
}

void ODTContentParser::State::endAnnotationRange(const XmlAttributes& attributes)
{
    const auto name = attributes.value("office:name");
    if (!name)
        return;
    // The text still pending lies inside the range and must get its id before the range closes.
    if (OpenParagraph* paragraph = directParagraph())
        flush(*paragraph);
    openCommentRanges.close(*name);
}

} // namespace tarno
