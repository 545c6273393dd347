// Paragraphs and headings, the spans and links inside them and their
// text, and where each finished paragraph or table goes: the cell, note or
// annotation being read, beside the paragraph that holds it, or the body.

#include "TarnoEngine/DocxValues.h"
#include "TarnoEngine/FieldInstructions.h"
#include "TarnoEngine/ODTContentState.h"

#include <algorithm>
#include <charconv>

namespace tarno {
namespace {

// A text:s count comes from the file; past this many spaces it is taken as
// damage and clamped, so a hostile count cannot exhaust memory.
constexpr long long maxRepeatedSpaces = 10000;
// OpenDocument outline levels run from 1 to 10.
constexpr int maxOutlineLevel = 10;

bool isCollapsibleSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

std::optional<long long> odtcontent::parseInteger(std::optional<std::string_view> text)
{
    if (!text || text->empty())
        return std::nullopt;
    std::string_view value = *text;
    if (value.front() == '+')
        value.remove_prefix(1);
    long long number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size())
        return std::nullopt;
    return number;
}

void ODTContentParser::State::flush(OpenParagraph& paragraph) const
{
    if (paragraph.text.empty())
        return;
    const Formatting& formatting = paragraph.formatting.back();
    TextRun run{std::move(paragraph.text), formatting.style};
    if ((formatting.complexFontName || formatting.complexFontSize) && docx::holdsComplexScript(run.text)) {
        if (formatting.complexFontName)
            run.style.fontName = formatting.complexFontName;
        if (formatting.complexFontSize)
            run.style.fontSize = formatting.complexFontSize;
    }
    // A note's or a comment's own text is not part of the range around it.
    if (notes.empty() && std::none_of(containers.begin(), containers.end(), [](const Container& container) {
            return container.kind == ContainerKind::annotation;
        }))
        run.style.commentIds = openCommentRanges.runIds();
    run.style.fields = keptFields;
    run.style.bookmarks = std::move(pendingBookmarks);
    pendingBookmarks.clear();
    paragraph.runs.emplace_back(std::move(run));
    paragraph.text.clear();
}

void ODTContentParser::State::addRun(OpenParagraph& paragraph, Run run) const
{
    flush(paragraph);
    paragraph.runs.push_back(std::move(run));
    paragraph.hasContent = true;
    paragraph.endsInCollapsibleSpace = false;
}

void ODTContentParser::State::addCharacterData(OpenParagraph& paragraph, std::string_view data)
{
    for (const char c : data) {
        if (isCollapsibleSpace(c)) {
            if (!paragraph.hasContent || paragraph.endsInCollapsibleSpace)
                continue;
            paragraph.text += ' ';
            paragraph.endsInCollapsibleSpace = true;
        } else {
            paragraph.text += c;
            paragraph.hasContent = true;
            paragraph.endsInCollapsibleSpace = false;
        }
    }
}

// Where a finished paragraph or table goes: the innermost cell or note
// body opened inside the enclosing paragraph, else after that paragraph,
// else the body.
template <typename OnContainer, typename OnBody, typename OnFollower>
void ODTContentParser::State::route(OnContainer&& toContainer, OnBody&& toBody, OnFollower&& toFollower)
{
    const bool hasOwner = !paragraphs.empty();
    const std::size_t ownerDepth = hasOwner ? paragraphs.back().containerDepth : 0;
    for (std::size_t i = containers.size(); i-- > ownerDepth;) {
        Container& container = containers[i];
        if (container.kind == ContainerKind::cell || container.kind == ContainerKind::noteBody ||
            container.kind == ContainerKind::annotation)
            return toContainer(container);
        if (container.kind == ContainerKind::body)
            return toBody();
    }
    if (hasOwner)
        return toFollower(floatingFrame() ? paragraphs.back().leaders : paragraphs.back().followers);
    toBody();
}

// The innermost floating frame whose content is being read, where no
// cell or note inside it takes the content first.
const ODTContentParser::State::Container* ODTContentParser::State::floatingFrame() const
{
    const std::size_t ownerDepth = paragraphs.empty() ? 0 : paragraphs.back().containerDepth;
    for (std::size_t i = containers.size(); i-- > ownerDepth;) {
        const Container& container = containers[i];
        if (container.kind == ContainerKind::frame)
            return container.floats ? &container : nullptr;
        if (container.kind != ContainerKind::textBox)
            return nullptr;
    }
    return nullptr;
}

void ODTContentParser::State::deliver(Paragraph paragraph)
{
    // A frame's text fills the frame; a frame narrower than the text
    // stands where its style puts it, and its text with it.
    const Container* frame = floatingFrame();
    if (frame && frame->alignment && paragraph.style.alignment == ParagraphStyle::TextAlignment::left)
        paragraph.style.alignment = *frame->alignment;
    // A frame at the page's foot takes its paragraphs there.
    if (frame && frame->footFrame && !paragraph.style.frame)
        paragraph.style.frame = frame->footFrame;
    route([&](Container& target) { target.paragraphs.push_back(std::move(paragraph)); },
          [&] {
              blocks.emplace_back(std::move(paragraph));
              ++bodyParagraphCount;
          },
          [&](std::vector<DocumentBlock>& followers) { followers.emplace_back(std::move(paragraph)); });
}

// A table in a note, an annotation or a text box, or nested deeper
// than the model keeps, gives up its grid and keeps its text.
void ODTContentParser::State::flatten(const DocTable& table, std::vector<Paragraph>& target)
{
    for (const TableRow& row : table.rows) {
        for (const TableCell& cell : row.cells) {
            for (const CellContent& item : cellContent(cell)) {
                if (const auto* paragraph = std::get_if<const Paragraph*>(&item))
                    target.push_back(**paragraph);
                else
                    flatten(*std::get<const DocTable*>(item), target);
            }
        }
    }
}

void ODTContentParser::State::deliver(DocTable table)
{
    route(
        [&](Container& target) {
            // `tables` still holds the tables around this one.
            if (target.kind == ContainerKind::cell && tables.size() < maxTableNesting)
                target.nestedTables.push_back(NestedTable{target.paragraphs.size(), std::move(table)});
            else
                flatten(table, target.paragraphs);
        },
        [&] { blocks.emplace_back(std::move(table)); },
        [&](std::vector<DocumentBlock>& followers) { followers.emplace_back(std::move(table)); });
}

void ODTContentParser::State::deliver(DocumentBlock block)
{
    if (auto* paragraph = std::get_if<Paragraph>(&block))
        deliver(std::move(*paragraph));
    else
        deliver(std::move(std::get<DocTable>(block)));
}

void ODTContentParser::State::startParagraph(std::string_view local, const XmlAttributes& attributes)
{
    chargeBlock();
    startPendingColumns();
    OpenParagraph paragraph;
    paragraph.containerDepth = containers.size();
    ParsedODTStyle base;
    paragraph.style = fileFormatParagraphDefaults();
    // A paragraph that states no writing mode runs as its page does.
    bool pageDirection = true;
    bool statesAlignment = false;
    // The default style lies beneath every paragraph style: its face and
    // size are the body text's wherever the styles above name none.
    if (const auto& defaults = styles.defaultParagraphStyle) {
        ParsedODTStyle::applyParagraph(paragraph.style, *defaults);
        ParsedODTStyle::applyCharacter(base.characterStyle, *defaults);
        ParsedODTStyle::applyComplexScript(base, *defaults);
        if (defaults->paragraphFields & ParsedODTStyle::writingModeField)
            pageDirection = defaults->writingModeIsPage;
        statesAlignment = defaults->paragraphFields & ParsedODTStyle::alignmentField;
    }
    std::uint32_t paragraphFields = 0;
    const auto styleName = attributes.value("text:style-name");
    const ParsedODTStyle* style = resolve(styleName);
    if (style) {
        paragraph.style.styleName =
            style->isAutomatic ? style->parentStyleName.value_or(std::string()) : std::string(*styleName);
        ParsedODTStyle::applyParagraph(paragraph.style, *style);
        ParsedODTStyle::applyCharacter(base.characterStyle, *style);
        ParsedODTStyle::applyComplexScript(base, *style);
        paragraphFields = style->paragraphFields;
        if (paragraphFields & ParsedODTStyle::writingModeField)
            pageDirection = style->writingModeIsPage;
        statesAlignment = statesAlignment || (paragraphFields & ParsedODTStyle::alignmentField);
        // A body paragraph that starts a master page after other content
        // starts a new section: the page before it ends with a section
        // break (the first page's master is the document's page).
        const bool topLevel = paragraphs.empty() && tables.empty() &&
                              (containers.empty() || containers.back().kind == ContainerKind::body);
        if (inBody && !readsZones && topLevel && blocks.empty()) {
            if (style->pageNumber)
                firstPageNumber = style->pageNumber;
            if (style->masterPageName && !firstMasterPage)
                firstMasterPage = style->masterPageName;
        }
        if (style->masterPageName && inBody && !readsZones && topLevel && !blocks.empty()) {
            paragraph.style.isPageBreakBefore = false;
            breakSectionBeforeNextBlock({*style->masterPageName, style->pageNumber, std::nullopt});
        }
    }
    // A paragraph its style hides is hidden down to its mark.
    if (base.characterStyle.isHidden)
        paragraph.style.markStyle = MarkStyle(base.characterStyle);
    if (pageDirection)
        paragraph.style.isRightToLeft = styles.pageRightToLeft();
    // The office suite writes the alignment of a right-to-left paragraph as
    // the page's left and right (its start is the page's right), so
    // aligned to its start it reads "end".
    using Alignment = ParagraphStyle::TextAlignment;
    if (paragraph.style.isRightToLeft && statesAlignment) {
        if (paragraph.style.alignment == Alignment::left)
            paragraph.style.alignment = Alignment::right;
        else if (paragraph.style.alignment == Alignment::right)
            paragraph.style.alignment = Alignment::left;
    }
    ParsedODTStyle::tabStopsFromIndent(paragraph.style);
    if (local == "h") {
        const auto level = odtcontent::parseInteger(attributes.value("text:outline-level"));
        paragraph.style.headingLevel =
            level ? static_cast<int>(std::clamp<long long>(*level, 0, maxOutlineLevel)) : 1;
        paragraph.style.headingStyledByFile = style != nullptr;
    }
    if (!lists.empty())
        applyListLevel(paragraph.style, paragraphFields);
    paragraph.formatting.push_back(
        Formatting{std::move(base.characterStyle), std::move(base.complexFontName), base.complexFontSize});
    paragraphs.push_back(std::move(paragraph));
}

void ODTContentParser::State::endParagraph()
{
    OpenParagraph paragraph = std::move(paragraphs.back());
    paragraphs.pop_back();
    flush(paragraph);
    if (paragraph.endsInCollapsibleSpace && !paragraph.runs.empty()) {
        if (auto* last = std::get_if<TextRun>(&paragraph.runs.back())) {
            if (!last->text.empty() && last->text.back() == ' ')
                last->text.pop_back();
            if (last->text.empty())
                paragraph.runs.pop_back();
        }
    }
    if (!paragraph.leaders.empty()) {
        // The page or section the paragraph starts begins with its frames.
        auto* first = std::get_if<Paragraph>(&paragraph.leaders.front());
        if (first && paragraph.style.isPageBreakBefore) {
            first->style.isPageBreakBefore = true;
            paragraph.style.isPageBreakBefore = false;
        }
        // Its comments stay with it, behind the frames.
        const int index = bodyParagraphCount;
        for (DocumentBlock& leader : paragraph.leaders)
            deliver(std::move(leader));
        for (DocumentComment& comment : comments) {
            if (comment.paragraphIndex == index)
                comment.paragraphIndex = bodyParagraphCount;
        }
    }
    keepLineInTableOfContents(paragraph.runs, keptFields);
    deliver(Paragraph{std::move(paragraph.runs), paragraph.style});
    for (DocumentBlock& follower : paragraph.followers)
        deliver(std::move(follower));
}

void ODTContentParser::State::startSpan(std::string_view local, const XmlAttributes& attributes)
{
    OpenParagraph* paragraph = directParagraph();
    formattingPushed.push_back(paragraph != nullptr);
    if (!paragraph)
        return;
    flush(*paragraph);
    Formatting next = paragraph->formatting.back();
    if (local == "span") {
        if (const ParsedODTStyle* style = resolve(attributes.value("text:style-name"))) {
            ParsedODTStyle::applyCharacter(next.style, *style);
            if (style->characterFields & ParsedODTStyle::complexFontNameField)
                next.complexFontName = style->complexFontName;
            if (style->characterFields & ParsedODTStyle::complexFontSizeField)
                next.complexFontSize = style->complexFontSize;
        }
    } else if (const auto href = attributes.value("xlink:href")) {
        next.style.hyperlinkURL = std::string(*href);
    }
    paragraph->formatting.push_back(std::move(next));
}

void ODTContentParser::State::endSpan()
{
    if (formattingPushed.empty())
        return;
    const bool pushed = formattingPushed.back();
    formattingPushed.pop_back();
    if (pushed && !paragraphs.empty() && paragraphs.back().formatting.size() > 1) {
        flush(paragraphs.back());
        paragraphs.back().formatting.pop_back();
    }
}

void ODTContentParser::State::repeatedSpaces(const XmlAttributes& attributes)
{
    if (OpenParagraph* paragraph = directParagraph()) {
        const auto count = odtcontent::parseInteger(attributes.value("text:c"));
        const long long spaces = count && *count >= 0 ? std::min(*count, maxRepeatedSpaces) : 1;
        chargeCharacters(static_cast<std::size_t>(spaces));
        paragraph->text.append(static_cast<std::size_t>(spaces), ' ');
        if (spaces > 0) {
            paragraph->hasContent = true;
            paragraph->endsInCollapsibleSpace = false;
        }
    }
}

} // namespace tarno
