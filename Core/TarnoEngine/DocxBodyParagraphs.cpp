#include "TarnoEngine/DocxBodyHandler.h"
#include "TarnoEngine/DocxSymbolFonts.h"
#include "TarnoEngine/FieldInstructions.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace tarno::docxbody {

namespace {

// `later` becomes `earlier` followed by what `later` held.
template <typename T> void appendAfter(std::vector<T>& earlier, std::vector<T>& later)
{
    earlier.insert(earlier.end(), std::make_move_iterator(later.begin()),
                   std::make_move_iterator(later.end()));
    later = std::move(earlier);
}

} // namespace

void BodyHandler::startParagraph()
{
    if (m_frames.size() >= maxParagraphNesting) {
        ++m_ignoredParagraphDepth;
        return;
    }
    ParagraphFrame& open = m_frames.emplace_back();
    if (const DocxStyleDefaults* defaults = m_context.defaults) {
        open.entry.paragraph.style = defaults->paragraph;
        open.baseCharStyle = defaults->paragraphCharacter;
        open.charStyle = open.baseCharStyle;
        open.baseComplexScript = defaults->paragraphComplexScript;
        if (const ParsedStyle* tableStyle = cellTableStyle()) {
            // The default paragraph style over the table's, over the
            // document defaults.
            ParagraphStyle& style = open.entry.paragraph.style;
            style = defaults->documentParagraph;
            style.styleName = defaults->paragraph.styleName;
            tableStyle->paragraph.applyTo(style);
            CharacterStyle character = tableStyle->characterStyle.merging(defaults->documentCharacter);
            if (const auto found = m_context.styles.find(style.styleName); found != m_context.styles.end()) {
                found->second.paragraph.applyTo(style);
                character = found->second.characterStyle.merging(character);
            }
            open.baseCharStyle = character;
            open.charStyle = character;
        }
    } else {
        open.entry.paragraph.style = fileFormatParagraphDefaults();
    }
    if (tableOfContentsIn(m_keptFields))
        open.tableOfContentsAtStart = m_keptFields;
}

void BodyHandler::endParagraph()
{
    if (m_ignoredParagraphDepth > 0) {
        --m_ignoredParagraphDepth;
        return;
    }
    if (m_frames.empty())
        return;
    if (!m_frames.back().markRead)
        settleMark(m_frames.back());
    ParagraphFrame finished = std::move(m_frames.back());
    m_frames.pop_back();
    if (finished.runOpen)
        flushRunText(finished);
    // The empty line a table of contents ends with holds its field's end
    // only: the field open at its start says it is the table's.
    keepLineInTableOfContents(finished.entry.paragraph.runs, finished.tableOfContentsAtStart.empty()
                                                                 ? m_keptFields
                                                                 : finished.tableOfContentsAtStart);
    // A long document holds thousands of paragraphs for as long as it is
    // open: none keeps the room its runs grew into.
    finished.entry.paragraph.runs.shrink_to_fit();

    if (!m_frames.empty()) {
        auto& trailing = m_frames.back().trailing;
        for (Paragraph& above : finished.leading)
            trailing.push_back(ParagraphEntry{std::move(above), {}, false});
        trailing.push_back(std::move(finished.entry));
        std::move(finished.trailing.begin(), finished.trailing.end(), std::back_inserter(trailing));
        return;
    }
    FinishedParagraph paragraph{std::move(finished.entry), std::move(finished.trailing),
                                std::move(finished.leading)};
    // A paragraph whose mark was deleted joins the next one of its
    // story, which keeps its own formatting.
    auto& carry = m_tables.empty() ? m_bodyCarry : m_tables.back().cellCarry;
    if (carry) {
        // The joined paragraph grows at its end: a file of thousands of
        // deleted marks in a row costs what its runs do.
        appendAfter(carry->entry.paragraph.runs, paragraph.entry.paragraph.runs);
        appendAfter(carry->entry.commentIds, paragraph.entry.commentIds);
        appendAfter(carry->trailing, paragraph.trailing);
        appendAfter(carry->leading, paragraph.leading);
        carry.reset();
        if (!finished.markDeleted)
            paragraph.entry.paragraph.runs.shrink_to_fit();
    }
    if (finished.markDeleted) {
        carry = std::move(paragraph);
        return;
    }
    place(std::move(paragraph));
}

// A note's paragraphs (a table in a note gives its cells' paragraphs)
// with the look of note text: their lines set as their file sets them
// (spacing, indents, alignment, direction, tab stops), which a save writes
// back, but no other paragraph formatting; and 10-point runs where the
// file sets no size.
void BodyHandler::endNote()
{
    placeCarry(m_bodyCarry);
    std::vector<Paragraph> paragraphs;
    const auto take = [&](Paragraph& paragraph) {
        ParagraphStyle& read = paragraph.style;
        ParagraphStyle style;
        style.alignment = read.alignment;
        style.isRightToLeft = read.isRightToLeft;
        style.spacingBefore = read.spacingBefore;
        style.spacingAfter = read.spacingAfter;
        style.autoSpacingBefore = read.autoSpacingBefore;
        style.autoSpacingAfter = read.autoSpacingAfter;
        style.contextualSpacing = read.contextualSpacing;
        style.styleName = std::move(read.styleName);
        style.lineSpacing = read.lineSpacing;
        style.lineRule = read.lineRule;
        style.indent = read.indent;
        style.indentRight = read.indentRight;
        style.firstLineIndent = read.firstLineIndent;
        style.tabStops = std::move(read.tabStops);
        paragraph.style = std::move(style);
        for (Run& run : paragraph.runs) {
            if (auto* text = std::get_if<TextRun>(&run); text && !text->style.fontSize)
                text->style.fontSize = noteFontSize;
        }
        paragraphs.push_back(std::move(paragraph));
    };
    for (DocumentBlock& block : m_result.blocks) {
        if (auto* paragraph = std::get_if<Paragraph>(&block)) {
            take(*paragraph);
            continue;
        }
        for (TableRow& row : std::get<DocTable>(block).rows)
            for (TableCell& cell : row.cells)
                for (Paragraph& paragraph : cell.paragraphs)
                    take(paragraph);
    }
    m_result.blocks.clear();
    m_result.notes.insert_or_assign(std::move(*m_noteId), std::move(paragraphs));
    m_noteId.reset();
    m_separatorSpacePending = false;
}

// Puts a finished outermost paragraph, and the text-box paragraphs that
// follow it, where it belongs: the open cell, or the body.
void BodyHandler::place(FinishedParagraph paragraph)
{
    // A page the paragraph starts begins with its floating pictures.
    if (!paragraph.leading.empty() && paragraph.entry.paragraph.style.isPageBreakBefore) {
        paragraph.leading.front().style.isPageBreakBefore = true;
        paragraph.entry.paragraph.style.isPageBreakBefore = false;
    }
    if (!m_tables.empty()) {
        // Comments anchored in a cell count for the next body paragraph.
        auto takeComments = [this](ParagraphEntry& entry) {
            std::move(entry.commentIds.begin(), entry.commentIds.end(),
                      std::back_inserter(m_pendingCommentIds));
        };
        takeComments(paragraph.entry);
        for (auto& entry : paragraph.trailing)
            takeComments(entry);
        auto& cell = openCell();
        if (!cell)
            return;
        std::move(paragraph.leading.begin(), paragraph.leading.end(), std::back_inserter(cell->paragraphs));
        cell->paragraphs.push_back(std::move(paragraph.entry.paragraph));
        for (auto& entry : paragraph.trailing)
            cell->paragraphs.push_back(std::move(entry.paragraph));
        return;
    }
    for (Paragraph& above : paragraph.leading)
        emitBodyParagraph(ParagraphEntry{std::move(above), {}, false});
    emitBodyParagraph(std::move(paragraph.entry));
    for (auto& entry : paragraph.trailing)
        emitBodyParagraph(std::move(entry));
}

// A deleted paragraph mark with nothing after it in its story stays a
// paragraph of its own.
void BodyHandler::placeCarry(std::optional<FinishedParagraph>& carry)
{
    if (!carry)
        return;
    auto paragraph = std::move(*carry);
    carry.reset();
    place(std::move(paragraph));
}

void BodyHandler::emitBodyParagraph(ParagraphEntry entry)
{
    for (auto& id : m_pendingCommentIds)
        m_result.commentRangeStarts.insert_or_assign(std::move(id), m_paragraphIndex);
    m_pendingCommentIds.clear();
    for (auto& id : entry.commentIds)
        m_result.commentRangeStarts.insert_or_assign(std::move(id), m_paragraphIndex);
    // Every section but the last ends in the mark of its last paragraph.
    if (entry.endsSection)
        appendSectionBreak(entry.paragraph);
    m_result.blocks.emplace_back(std::move(entry.paragraph));
    ++m_paragraphIndex;
}

void BodyHandler::settleMark(ParagraphFrame& open)
{
    open.markRead = true;
    // Called before the first run starts: the open run's formatting is
    // still the mark's.
    CharacterStyle mark = open.charStyle;
    mark.hyperlinkURL.reset();
    mark.commentIds.clear();
    mark.fields.clear();
    mark.bookmarks.clear();
    DocxComplexScript complex = open.complexScript;
    complex.inheritFrom(open.baseComplexScript);
    if (open.entry.paragraph.style.isRightToLeft || mark.isRightToLeft || open.markedComplex) {
        if (complex.fontSize)
            mark.fontSize = complex.fontSize;
        if (complex.fontName)
            mark.fontName = complex.fontName;
    }
    if (!m_lastMark || *m_lastMark != mark)
        m_lastMark = MarkStyle(std::move(mark));
    open.entry.paragraph.style.markStyle = m_lastMark;
    if (m_context.defaults) {
        if (!m_lastStyleText || *m_lastStyleText != open.baseCharStyle)
            m_lastStyleText = MarkStyle(open.baseCharStyle);
        open.entry.paragraph.style.styleText = m_lastStyleText;
    }
}

void BodyHandler::startRun()
{
    auto* open = frame();
    if (!open)
        return;
    if (!open->markRead)
        settleMark(*open);
    open->runOpen = true;
    open->runText.clear();
    open->charStyle = open->baseCharStyle;
    open->charStyle.commentIds = m_openCommentRanges.runIds();
    open->charStyle.fields = m_keptFields;
    open->complexScript = open->baseComplexScript;
    open->markedComplex = false;
    if (!m_hyperlinks.empty() && m_hyperlinks.back()) {
        open->charStyle.hyperlinkURL = *m_hyperlinks.back();
        open->charStyle.color = std::string(hyperlinkColor);
        open->charStyle.isUnderline = true;
    }
}

void BodyHandler::endRun()
{
    auto* open = frame();
    if (!open || !open->runOpen)
        return;
    flushRunText(*open);
    m_customMarkRun.reset();
    open->runOpen = false;
}

void BodyHandler::flushRunText(ParagraphFrame& open)
{
    if (open.runText.empty())
        return;
    CharacterStyle style = open.charStyle;
    const DocxComplexScript& complex = open.complexScript;
    if ((complex.fontSize || complex.fontName) &&
        (open.markedComplex || style.isRightToLeft || docx::holdsComplexScript(open.runText))) {
        if (complex.fontSize)
            style.fontSize = complex.fontSize;
        if (complex.fontName)
            style.fontName = complex.fontName;
    }
    // Text typed in a symbol font shows the font's marks, not its letters.
    // Once all of it is Unicode, it is drawn in the text's own font: a
    // symbol font installed here may show nothing else.
    if (style.fontName && docx::isSymbolFont(*style.fontName)) {
        open.runText = docx::symbolFontText(*style.fontName, open.runText);
        if (!docx::holdsSymbolCodes(open.runText))
            style.fontName.reset();
    }
    // The text after a reference with a custom mark, up to the run's end or
    // its next object, is that mark, not text of the paragraph; a reference
    // with none is numbered after all.
    if (const auto at = std::exchange(m_customMarkRun, std::nullopt);
        at && *at < open.entry.paragraph.runs.size()) {
        if (auto* reference = std::get_if<FootnoteReference>(&open.entry.paragraph.runs[*at])) {
            reference->customMark = std::move(open.runText);
            open.runText.clear();
            return;
        }
    }
    if (!m_pendingBookmarks.empty()) {
        style.bookmarks = std::move(m_pendingBookmarks);
        m_pendingBookmarks.clear();
    }
    open.entry.paragraph.runs.emplace_back(TextRun{std::move(open.runText), std::move(style)});
    open.runText.clear();
}

void BodyHandler::symbol(const XmlAttributes& attributes)
{
    auto* open = frame();
    if (!open || !open->runOpen || m_hiddenFieldDepth != 0)
        return;
    const auto code = docx::symbolCode(attributes.value("char", "w:char").value_or(""));
    if (!code)
        return;
    const std::string_view font = attributes.value("font", "w:font").value_or("");
    if (const auto character = docx::symbolFontCharacter(font, *code)) {
        if (*character >= 0x20 && *character != 0x7F)
            runCharacters(docx::utf8(*character));
        return;
    }
    if (font.empty() || *code < 0x20 || (*code > 0xFF && *code < 0xF020) || *code > 0xF0FF)
        return;
    // A mark no table knows keeps its font, which shows it where installed.
    flushRunText(*open);
    CharacterStyle style = open->charStyle;
    style.fontName = std::string(font);
    std::string text = docx::utf8(*code <= 0xFF ? *code + 0xF000 : *code);
    charge(text.size());
    open->entry.paragraph.runs.emplace_back(TextRun{std::move(text), std::move(style)});
}

// An inline object lands after the text its run has collected so far.
void BodyHandler::addInline(Run run)
{
    auto* open = frame();
    if (!open)
        return;
    m_separatorSpacePending = false;
    if (open->runOpen)
        flushRunText(*open);
    open->entry.paragraph.runs.push_back(std::move(run));
}

void BodyHandler::lineOrPageBreak(const XmlAttributes& attributes)
{
    auto* open = frame();
    if (!open)
        return;
    if (attributes.value("type", "w:type") != "page") {
        addInline(LineBreak{});
    } else if (open->runOpen) {
        open->runText += '\f';
    } else {
        open->entry.paragraph.runs.emplace_back(TextRun{"\f", open->charStyle});
    }
}

void BodyHandler::startHyperlink(const XmlAttributes& attributes)
{
    if (m_hyperlinks.size() >= maxHyperlinkNesting) {
        ++m_hyperlinkOverflow;
        return;
    }
    std::optional<std::string> url;
    if (auto id = attributes.value("id", "r:id")) {
        if (auto found = m_context.relationships.find(std::string(*id));
            found != m_context.relationships.end() && found->second.type == "hyperlink")
            url = found->second.target;
    }
    m_hyperlinks.push_back(std::move(url));
}

} // namespace tarno::docxbody
