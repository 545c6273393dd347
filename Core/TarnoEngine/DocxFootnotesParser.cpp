/*
 * Collects the footnotes of a word-processing document as lists of plain paragraphs keyed by note
 * id. FootnotesHandler receives element and text events: a footnote start opens a note, each
 * paragraph pushes a frame, runs gather text and switches in the top frame, and the end events
 * turn these into runs, paragraphs and finally a map entry. Content outside an open note is
 * ignored, so the other handlers depend on currentId being set first.
 */
#include "TarnoEngine/DocxFootnotesParser.h"

#include "TarnoEngine/DocxPartHandler.h"
#include "TarnoEngine/DocxValues.h"

#include <optional>

namespace tarno {
namespace {

// Paragraphs nest only through text boxes; deeper nesting is read as part of
// the innermost paragraph kept.
constexpr std::size_t maxParagraphNesting = 32;

// The state of one open paragraph. Each nesting level has its own, so a text box inside a run does
// not disturb the run that holds it.
struct ParagraphFrame
{
    std::vector<Run> runs;
    // Text-box paragraphs met inside this one, emitted after it.
    std::vector<Paragraph> trailing;
    bool runOpen = false;
    std::string runText;
    bool bold = false;
    bool italic = false;
};

struct FootnotesHandler : DocxPartHandler<FootnotesHandler>
{
    std::map<std::string, std::vector<Paragraph>> footnotes;
    // Unset between notes and inside a skipped one, which is how separators lose their content.
    std::optional<std::string> currentId;
    std::vector<Paragraph> paragraphs;
    std::vector<ParagraphFrame> frames;
    int ignoredParagraphDepth = 0;
    int textDepth = 0;
    // After the note's reference mark, the one space that separates it from
    // the note's text (as this program's writer puts it there).
    bool separatorSpacePending = false;

    static Paragraph makeParagraph(std::vector<Run> runs)
    {
        Paragraph paragraph{std::move(runs), {}};
        paragraph.style.spacingAfter = 4;
        return paragraph;
    }

    void startContent(std::string_view name, const XmlAttributes& attributes)
    {
        if (name == "footnote") {
            const auto id = attributes.value("id", "w:id").value_or("");
            const auto type = attributes.value("type", "w:type").value_or("");
            // The separators and the continuation notice are page furniture,
            // not notes: no text refers to them.
            if (id.empty() || type == "separator" || type == "continuationSeparator" ||
                type == "continuationNotice")
                return;
            currentId = std::string(id);
            separatorSpacePending = false;
            paragraphs.clear();
            frames.clear();
            ignoredParagraphDepth = 0;
        } else if (!currentId) {
            return;
        } else if (name == "p") {
            // The 33rd nested paragraph gets no frame and is only counted; its end tag must lower
            // the count and not pop the frame of an outer paragraph.
            if (frames.size() >= maxParagraphNesting)
                ++ignoredParagraphDepth;
            else
                frames.emplace_back();
        } else if (frames.empty()) {
            return;
        } else if (name == "r") {
            auto& frame = frames.back();
            frame.runOpen = true;
            frame.runText.clear();
            frame.bold = false;
            frame.italic = false;
        } else if (name == "b") {
            if (frames.back().runOpen)
                frames.back().bold = docx::isOn(attributes.value("val", "w:val"));
        } else if (name == "i") {
            if (frames.back().runOpen)
                frames.back().italic = docx::isOn(attributes.value("val", "w:val"));
        } else if (name == "t") {
            ++textDepth;
        } else if (name == "footnoteRef") {
            separatorSpacePending = true;
        }
    }

    void contentCharacters(std::string_view text)
    {
        if (textDepth == 0 || !currentId || frames.empty() || !frames.back().runOpen || text.empty())
            return;
        // Only the first text after the mark is looked at, and it loses at most one space: "
        // Note" becomes " Note", and "Note" stays whole. A run holding just that space ends up
        // empty and is dropped at its end.
        if (separatorSpacePending) {
            separatorSpacePending = false;
            if (text.front() == ' ')
                text.remove_prefix(1);
        }
        frames.back().runText += text;
    }

    void endContent(std::string_view name)
    {
        if (name == "footnote") {
            // A note enters the map only here, so one cut off by an XML error is left out. A later
            // note with the same id replaces the earlier one.
            if (currentId)
                footnotes.insert_or_assign(*currentId, std::move(paragraphs));
            currentId.reset();
            paragraphs.clear();
            frames.clear();
        } else if (!currentId) {
            return;
        } else if (name == "t") {
            if (textDepth > 0)
                --textDepth;
        } else if (name == "r") {
            if (!frames.empty() && frames.back().runOpen) {
                auto& frame = frames.back();
                if (!frame.runText.empty()) {
                    CharacterStyle style;
                    style.fontSize = 10;
                    style.isBold = frame.bold;
                    style.isItalic = frame.italic;
                    frame.runs.emplace_back(TextRun{std::move(frame.runText), std::move(style)});
                }
                frame.runText.clear();
                frame.runOpen = false;
            }
        } else if (name == "p") {
            if (ignoredParagraphDepth > 0) {
                --ignoredParagraphDepth;
                return;
            }
            if (frames.empty())
                return;
            // The frame is moved out before the pop destroys it, and the destination is chosen
            // after the pop, when the top is the enclosing paragraph. If A holds text-box
            // paragraphs B and C, both wait in A's trailing list, and A's end emits A, B, C.
            ParagraphFrame frame = std::move(frames.back());
            frames.pop_back();
            auto& destination = frames.empty() ? paragraphs : frames.back().trailing;
            destination.push_back(makeParagraph(std::move(frame.runs)));
            for (auto& paragraph : frame.trailing)
                destination.push_back(std::move(paragraph));
        }
    }
};

} // namespace

std::map<std::string, std::vector<Paragraph>> DocxFootnotesParser::parse(const Bytes& xml)
{
    FootnotesHandler handler;
    XmlReader::parse(xml, handler); // an optional part: what was read before an error stands
    // The map is a member of the handler, so without the explicit move it would be copied.
    return std::move(handler.footnotes);
}

} // namespace tarno
