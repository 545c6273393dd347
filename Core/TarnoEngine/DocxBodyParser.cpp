#include "TarnoEngine/DocxBodyParser.h"

#include "FormatKit/FormatKitError.h"
#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/DocumentImageStore.h"
#include "TarnoEngine/DocxError.h"
#include "TarnoEngine/DocxPartHandler.h"
#include "TarnoEngine/DocxValues.h"
#include "TarnoEngine/ReadBudget.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <tuple>
#include <unordered_map>

namespace tarno {
namespace {

// Nesting caps. Past each, content is still read, but as part of the
// innermost level kept, so a file never decides how much state we hold.
// Paragraphs nest only through text boxes, a few levels in real documents.
constexpr std::size_t maxParagraphNesting = 32;
// Fields nest inside fields' instructions and results (IF, nested REF).
constexpr std::size_t maxFieldNesting = 32;
constexpr std::size_t maxHyperlinkNesting = 32;
constexpr std::size_t maxAlternateContentNesting = 32;
// Only the field type at the start of an instruction matters.
constexpr std::size_t maxInstructionBytes = 1024;

// Default size of an image whose drawing gives no extent.
constexpr double defaultImageWidth = 200;
constexpr double defaultImageHeight = 150;
// Note text is small, with a little space after each paragraph.
constexpr double noteFontSize = 10;
constexpr double noteSpacingAfter = 4;
// Hyperlink runs are shown in the usual link colour, underlined.
constexpr std::string_view hyperlinkColor = "0563C1";

// The elements the reader reacts to, by local name. Everything else is
// passed over, its content read as if it were absent.
enum class Element : std::uint8_t
{
    other,
    skip, // see docx::isSkippedContent
    del,
    p,
    r,
    t,
    instrText,
    pPr,
    rPr,
    pStyle,
    jc,
    spacing,
    ind,
    shd,
    pBdr,
    top,
    left,
    bottom,
    right,
    insideH,
    insideV,
    pageBreakBefore,
    ilvl,
    numId,
    rStyle,
    b,
    i,
    u,
    strike,
    sz,
    rFonts,
    color,
    highlight,
    vertAlign,
    br,
    tab,
    tabs,
    tbl,
    tblBorders,
    tr,
    trPr,
    tc,
    tcPr,
    tcW,
    tblW,
    tblInd,
    gridCol,
    vMerge,
    gridSpan,
    drawing,
    extent,
    docPr,
    blip,
    hyperlink,
    fldChar,
    fldSimple,
    footnoteReference,
    endnoteReference,
    footnote,
    endnote,
    footnoteRef,
    endnoteRef,
    commentRangeStart,
    sectPr,
    pgSz,
    pgMar,
    type,
    headerReference,
    footerReference,
    titlePg,
    AlternateContent,
    Choice,
    count
};

// A switch on the length, then a few comparisons: this runs for every
// element of the part, so it avoids hashing.
Element elementFor(std::string_view name)
{
    switch (name.size()) {
    case 1:
        if (name == "p")
            return Element::p;
        if (name == "r")
            return Element::r;
        if (name == "t")
            return Element::t;
        if (name == "b")
            return Element::b;
        if (name == "i")
            return Element::i;
        if (name == "u")
            return Element::u;
        break;
    case 2:
        if (name == "jc")
            return Element::jc;
        if (name == "sz")
            return Element::sz;
        if (name == "br")
            return Element::br;
        if (name == "tr")
            return Element::tr;
        if (name == "tc")
            return Element::tc;
        break;
    case 3:
        if (name == "del")
            return Element::del;
        if (name == "pPr")
            return Element::pPr;
        if (name == "rPr")
            return Element::rPr;
        if (name == "ind")
            return Element::ind;
        if (name == "shd")
            return Element::shd;
        if (name == "top")
            return Element::top;
        if (name == "tab")
            return Element::tab;
        if (name == "tbl")
            return Element::tbl;
        if (name == "tcW")
            return Element::tcW;
        break;
    case 4:
        if (name == "pBdr")
            return Element::pBdr;
        if (name == "left")
            return Element::left;
        if (name == "ilvl")
            return Element::ilvl;
        if (name == "tabs")
            return Element::tabs;
        if (name == "pgSz")
            return Element::pgSz;
        if (name == "tblW")
            return Element::tblW;
        if (name == "type")
            return Element::type;
        if (name == "trPr")
            return Element::trPr;
        if (name == "tcPr")
            return Element::tcPr;
        if (name == "blip")
            return Element::blip;
        break;
    case 5:
        if (name == "right")
            return Element::right;
        if (name == "numId")
            return Element::numId;
        if (name == "color")
            return Element::color;
        if (name == "docPr")
            return Element::docPr;
        if (name == "pgMar")
            return Element::pgMar;
        break;
    case 6:
        if (name == "pStyle")
            return Element::pStyle;
        if (name == "bottom")
            return Element::bottom;
        if (name == "rStyle")
            return Element::rStyle;
        if (name == "strike")
            return Element::strike;
        if (name == "rFonts")
            return Element::rFonts;
        if (name == "vMerge")
            return Element::vMerge;
        if (name == "extent")
            return Element::extent;
        if (name == "sectPr")
            return Element::sectPr;
        if (name == "tblInd")
            return Element::tblInd;
        if (name == "Choice")
            return Element::Choice;
        break;
    case 7:
        if (name == "spacing")
            return Element::spacing;
        if (name == "insideH")
            return Element::insideH;
        if (name == "insideV")
            return Element::insideV;
        if (name == "drawing")
            return Element::drawing;
        if (name == "gridCol")
            return Element::gridCol;
        if (name == "fldChar")
            return Element::fldChar;
        if (name == "titlePg")
            return Element::titlePg;
        if (name == "delText")
            return Element::skip;
        if (name == "endnote")
            return Element::endnote;
        break;
    case 8:
        if (name == "gridSpan")
            return Element::gridSpan;
        if (name == "footnote")
            return Element::footnote;
        if (name == "moveFrom")
            return Element::skip;
        if (name == "Fallback")
            return Element::skip;
        break;
    case 9:
        if (name == "instrText")
            return Element::instrText;
        if (name == "highlight")
            return Element::highlight;
        if (name == "vertAlign")
            return Element::vertAlign;
        if (name == "hyperlink")
            return Element::hyperlink;
        if (name == "fldSimple")
            return Element::fldSimple;
        if (name == "pPrChange")
            return Element::skip;
        if (name == "rPrChange")
            return Element::skip;
        break;
    case 10:
        if (name == "tblBorders")
            return Element::tblBorders;
        if (name == "endnoteRef")
            return Element::endnoteRef;
        if (name == "tcPrChange")
            return Element::skip;
        if (name == "trPrChange")
            return Element::skip;
        break;
    case 11:
        if (name == "tblPrChange")
            return Element::skip;
        if (name == "footnoteRef")
            return Element::footnoteRef;
        break;
    case 12:
        if (name == "delInstrText")
            return Element::skip;
        if (name == "sectPrChange")
            return Element::skip;
        break;
    case 13:
        if (name == "tblGridChange")
            return Element::skip;
        break;
    case 15:
        if (name == "pageBreakBefore")
            return Element::pageBreakBefore;
        if (name == "headerReference")
            return Element::headerReference;
        if (name == "footerReference")
            return Element::footerReference;
        break;
    case 16:
        if (name == "AlternateContent")
            return Element::AlternateContent;
        if (name == "endnoteReference")
            return Element::endnoteReference;
        break;
    case 17:
        if (name == "footnoteReference")
            return Element::footnoteReference;
        if (name == "commentRangeStart")
            return Element::commentRangeStart;
        break;
    default:
        break;
    }
    return Element::other;
}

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
    return std::nullopt;
}

std::optional<int> headingLevelForStyleId(std::string_view id)
{
    static constexpr std::array<std::pair<std::string_view, int>, 22> known{{
        {"Heading1", 1},  {"heading1", 1},  {"Heading 1", 1}, {"Heading2", 2},  {"heading2", 2},
        {"Heading 2", 2}, {"Heading3", 3},  {"heading3", 3},  {"Heading 3", 3}, {"Heading4", 4},
        {"heading4", 4},  {"Heading 4", 4}, {"Heading5", 5},  {"heading5", 5},  {"Heading 5", 5},
        {"Heading6", 6},  {"heading6", 6},  {"Heading 6", 6}, {"Title", 1},     {"title", 1},
        {"Subtitle", 2},  {"subtitle", 2},
    }};
    for (const auto& [name, level] : known) {
        if (id == name)
            return level;
    }
    constexpr std::string_view prefix = "heading";
    if (id.size() < prefix.size())
        return std::nullopt;
    for (std::size_t k = 0; k < prefix.size(); ++k) {
        const char c = id[k];
        if (((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c) != prefix[k])
            return std::nullopt;
    }
    std::string_view rest = id.substr(prefix.size());
    const auto first = rest.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    rest = rest.substr(first, rest.find_last_not_of(" \t") - first + 1);
    const auto level = docx::parseInteger(rest);
    if (level && *level >= 1 && *level <= 9)
        return static_cast<int>(*level);
    return std::nullopt;
}

int clampedInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// A paragraph with the comment ranges that start in it.
struct ParagraphEntry
{
    Paragraph paragraph;
    std::vector<std::string> commentIds;
    // Its mark ends a section (a w:sectPr in its properties).
    bool endsSection = false;
};

// One open paragraph. Paragraphs nest through text boxes: the inner ones are
// collected in `trailing` and emitted right after the paragraph that holds
// them, so their text is neither lost nor mixed into the outer runs.
struct ParagraphFrame
{
    ParagraphEntry entry;
    // What the paragraph's style gives each of its runs.
    CharacterStyle baseCharStyle;
    // The formatting of the open run (or, before the first run, of the
    // paragraph mark).
    CharacterStyle charStyle;
    bool runOpen = false;
    std::string runText;
    std::vector<ParagraphEntry> trailing;
    bool markDeleted = false;
};

struct FinishedParagraph
{
    ParagraphEntry entry;
    std::vector<ParagraphEntry> trailing;
};

struct FieldFrame
{
    std::string instruction;
    bool inResult = false;
    // A placeholder stands for the result, whose shown text is then dropped.
    bool resultReplaced = false;
};

class BodyHandler : public DocxPartHandler<BodyHandler>
{
public:
    explicit BodyHandler(const DocxBodyParser::Context& context) : m_context(context) {}

    DocxBodyParser::Result finish()
    {
        placeCarry(m_bodyCarry);
        // Ranges that start after the last paragraph belong to the last one.
        const int last = std::max(0, m_paragraphIndex - 1);
        for (auto& id : m_pendingCommentIds)
            m_result.commentRangeStarts.insert_or_assign(std::move(id), last);
        m_pendingCommentIds.clear();
        return std::move(m_result);
    }

    // elementFor sorts out what is passed over in the same lookup, and a
    // deleted row or paragraph mark must be noted before its content goes.
    static bool isSkipped(std::string_view) { return false; }

    void startContent(std::string_view name, const XmlAttributes& attributes)
    {
        const Element element = elementFor(name);
        switch (element) {
        case Element::skip:
            skipElement();
            return;
        case Element::del:
            // A deleted row drops out when the change is accepted; so does a
            // deleted paragraph mark, joining its paragraph to the next.
            if (isOpen(Element::trPr) && structuralTableOpen())
                m_tables.back().rowDeleted = true;
            else if (isOpen(Element::pPr) && isOpen(Element::rPr) && frame())
                frame()->markDeleted = true;
            skipElement();
            return;
        case Element::footnote:
        case Element::endnote:
            if (m_context.notes) {
                // The separators and the continuation notice are page
                // furniture, not notes: no text refers to them.
                const auto id = attributes.value("id", "w:id").value_or("");
                const auto type = attributes.value("type", "w:type").value_or("");
                if (id.empty() || type == "separator" || type == "continuationSeparator" ||
                    type == "continuationNotice") {
                    skipElement();
                    return;
                }
                m_noteId = std::string(id);
                m_separatorSpacePending = false;
            }
            break;
        case Element::Choice:
            // One choice of an alternative-content block is read.
            if (!m_alternateContent.empty()) {
                if (m_alternateContent.back()) {
                    skipElement();
                    return;
                }
                m_alternateContent.back() = true;
            }
            break;
        default:
            break;
        }
        m_stack.push_back(element);
        ++m_open[static_cast<std::size_t>(element)];
        start(element, attributes);
    }

    void endContent(std::string_view)
    {
        // The reader delivers well-formed nesting, so the innermost open
        // element is the one that ends.
        const Element element = m_stack.back();
        m_stack.pop_back();
        --m_open[static_cast<std::size_t>(element)];
        end(element);
    }

    void contentCharacters(std::string_view text)
    {
        if (m_stack.empty())
            return;
        if (m_stack.back() == Element::t) {
            if (m_hiddenFieldDepth == 0 && !m_frames.empty() && m_frames.back().runOpen) {
                if (m_separatorSpacePending && !text.empty()) {
                    m_separatorSpacePending = false;
                    if (text.front() == ' ')
                        text.remove_prefix(1);
                }
                charge(text.size());
                m_frames.back().runText += text;
            }
        } else if (m_stack.back() == Element::instrText) {
            if (m_fieldOverflow == 0 && !m_fields.empty() && !m_fields.back().inResult) {
                auto& instruction = m_fields.back().instruction;
                instruction.append(
                    text.substr(0, maxInstructionBytes - std::min(maxInstructionBytes, instruction.size())));
            }
        }
    }

private:
    bool isOpen(Element element) const { return m_open[static_cast<std::size_t>(element)] > 0; }
    bool structuralTableOpen() const { return !m_tables.empty() && m_flatTableDepth == 0; }
    std::optional<TableCell>& openCell() { return m_tables.back().cell; }
    ParagraphFrame* frame() { return m_frames.empty() ? nullptr : &m_frames.back(); }

    void charge(std::size_t characters)
    {
        if (m_context.budget)
            m_context.budget->addCharacters(characters);
    }

    void start(Element element, const XmlAttributes& attributes)
    {
        if (m_context.budget && (element == Element::p || element == Element::tbl || element == Element::tr ||
                                 element == Element::tc))
            m_context.budget->addBlock();
        switch (element) {
        case Element::p:
            startParagraph();
            break;
        case Element::r:
            startRun();
            break;
        case Element::pStyle:
            if (auto val = attributes.value("val", "w:val"))
                applyParagraphStyle(*val);
            break;
        case Element::jc:
        case Element::spacing:
        case Element::ind:
        case Element::pageBreakBefore:
        case Element::ilvl:
        case Element::numId:
            paragraphProperty(element, attributes);
            break;
        case Element::shd:
            shading(attributes);
            break;
        case Element::top:
        case Element::left:
        case Element::bottom:
        case Element::right:
        case Element::insideH:
        case Element::insideV:
            borderEdge(element, attributes);
            break;
        case Element::rStyle:
        case Element::b:
        case Element::i:
        case Element::u:
        case Element::strike:
        case Element::sz:
        case Element::rFonts:
        case Element::color:
        case Element::highlight:
        case Element::vertAlign:
            runProperty(element, attributes);
            break;
        case Element::br:
            lineOrPageBreak(attributes);
            break;
        case Element::tab:
            if (!isOpen(Element::tabs))
                addInline(Tab{});
            break;
        case Element::tbl:
        case Element::tr:
        case Element::tc:
        case Element::tcW:
        case Element::tblW:
        case Element::tblInd:
        case Element::gridCol:
        case Element::vMerge:
        case Element::gridSpan:
            tableElement(element, attributes);
            break;
        case Element::drawing:
            m_pendingImageWidth = 0;
            m_pendingImageHeight = 0;
            m_pendingImageDescription.reset();
            break;
        case Element::docPr:
            // The description is what a screen reader says; the title is
            // the shorter fallback some programs fill instead.
            if (isOpen(Element::drawing)) {
                auto description = attributes.value("descr");
                if (!description || description->empty())
                    description = attributes.value("title");
                if (description && !description->empty())
                    m_pendingImageDescription = std::string(*description);
            }
            break;
        case Element::extent:
            if (isOpen(Element::drawing)) {
                if (auto cx = attributes.value("cx"); cx && docx::parseDecimal(*cx))
                    m_pendingImageWidth = *docx::parseDecimal(*cx) / 12700;
                if (auto cy = attributes.value("cy"); cy && docx::parseDecimal(*cy))
                    m_pendingImageHeight = *docx::parseDecimal(*cy) / 12700;
            }
            break;
        case Element::blip:
            image(attributes);
            break;
        case Element::hyperlink:
            startHyperlink(attributes);
            break;
        case Element::fldChar:
            fieldCharacter(attributes.value("fldCharType", "w:fldCharType").value_or(""));
            break;
        case Element::fldSimple:
            startSimpleField(attributes.value("instr", "w:instr").value_or(""));
            break;
        case Element::footnoteReference:
            if (auto id = attributes.value("id", "w:id"); id && !id->empty())
                addInline(FootnoteReference{std::string(*id)});
            break;
        case Element::endnoteReference:
            if (auto id = attributes.value("id", "w:id"); id && !id->empty())
                addInline(FootnoteReference{std::string(*id), true});
            break;
        case Element::footnoteRef:
        case Element::endnoteRef:
            // The note's number is not kept as text; the one space after
            // it separates it from the note's text.
            m_separatorSpacePending = m_context.notes;
            break;
        case Element::commentRangeStart:
            if (auto id = attributes.value("id", "w:id")) {
                if (auto* open = frame())
                    open->entry.commentIds.emplace_back(*id);
                else
                    m_pendingCommentIds.emplace_back(*id);
            }
            break;
        case Element::sectPr:
            m_section = SectionState{};
            break;
        case Element::pgSz:
        case Element::pgMar:
        case Element::type:
            if (isOpen(Element::sectPr))
                sectionProperty(element, attributes);
            break;
        case Element::headerReference:
        case Element::footerReference:
            if (isOpen(Element::sectPr)) {
                if (auto id = attributes.value("id", "r:id")) {
                    m_result.sectionReferences.push_back(
                        {element == Element::headerReference,
                         std::string(attributes.value("type", "w:type").value_or("default")),
                         std::string(*id)});
                }
            }
            break;
        case Element::titlePg:
            if (isOpen(Element::sectPr) && docx::isOn(attributes.value("val", "w:val")))
                m_result.titlePage = true;
            break;
        case Element::AlternateContent:
            if (m_alternateContent.size() < maxAlternateContentNesting)
                m_alternateContent.push_back(false);
            else
                ++m_alternateContentOverflow;
            break;
        default:
            break;
        }
    }

    void end(Element element)
    {
        switch (element) {
        case Element::p:
            endParagraph();
            break;
        case Element::footnote:
        case Element::endnote:
            if (m_context.notes && m_noteId)
                endNote();
            break;
        case Element::r:
            endRun();
            break;
        case Element::tbl:
        case Element::tr:
        case Element::tc:
            endTableElement(element);
            break;
        case Element::sectPr:
            endSection();
            break;
        case Element::hyperlink:
            if (m_hyperlinkOverflow > 0)
                --m_hyperlinkOverflow;
            else if (!m_hyperlinks.empty())
                m_hyperlinks.pop_back();
            break;
        case Element::fldSimple:
            if (m_simpleFieldOverflow > 0) {
                --m_simpleFieldOverflow;
            } else if (!m_simpleFields.empty()) {
                if (m_simpleFields.back())
                    --m_hiddenFieldDepth;
                m_simpleFields.pop_back();
            }
            break;
        case Element::AlternateContent:
            if (m_alternateContentOverflow > 0)
                --m_alternateContentOverflow;
            else if (!m_alternateContent.empty())
                m_alternateContent.pop_back();
            break;
        default:
            break;
        }
    }

    // Paragraphs and runs.

    void startParagraph()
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
        }
    }

    void endParagraph()
    {
        if (m_ignoredParagraphDepth > 0) {
            --m_ignoredParagraphDepth;
            return;
        }
        if (m_frames.empty())
            return;
        ParagraphFrame finished = std::move(m_frames.back());
        m_frames.pop_back();
        if (finished.runOpen)
            flushRunText(finished);

        if (!m_frames.empty()) {
            auto& trailing = m_frames.back().trailing;
            trailing.push_back(std::move(finished.entry));
            std::move(finished.trailing.begin(), finished.trailing.end(), std::back_inserter(trailing));
            return;
        }
        FinishedParagraph paragraph{std::move(finished.entry), std::move(finished.trailing)};
        // A paragraph whose mark was deleted joins the next one of its
        // story, which keeps its own formatting.
        auto& carry = m_tables.empty() ? m_bodyCarry : m_tables.back().cellCarry;
        if (carry) {
            auto& runs = paragraph.entry.paragraph.runs;
            runs.insert(runs.begin(), std::make_move_iterator(carry->entry.paragraph.runs.begin()),
                        std::make_move_iterator(carry->entry.paragraph.runs.end()));
            auto& ids = paragraph.entry.commentIds;
            ids.insert(ids.begin(), carry->entry.commentIds.begin(), carry->entry.commentIds.end());
            paragraph.trailing.insert(paragraph.trailing.begin(),
                                      std::make_move_iterator(carry->trailing.begin()),
                                      std::make_move_iterator(carry->trailing.end()));
            carry.reset();
        }
        if (finished.markDeleted) {
            carry = std::move(paragraph);
            return;
        }
        place(std::move(paragraph));
    }

    // A note's paragraphs (a table in a note gives its cells' paragraphs)
    // with the fixed look of note text: no paragraph formatting but a little
    // space after, and 10-point runs where the file sets no size.
    void endNote()
    {
        placeCarry(m_bodyCarry);
        std::vector<Paragraph> paragraphs;
        const auto take = [&](Paragraph& paragraph) {
            ParagraphStyle style;
            style.spacingAfter = noteSpacingAfter;
            paragraph.style = style;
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
    void place(FinishedParagraph paragraph)
    {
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
            cell->paragraphs.push_back(std::move(paragraph.entry.paragraph));
            for (auto& entry : paragraph.trailing)
                cell->paragraphs.push_back(std::move(entry.paragraph));
            return;
        }
        emitBodyParagraph(std::move(paragraph.entry));
        for (auto& entry : paragraph.trailing)
            emitBodyParagraph(std::move(entry));
    }

    // A deleted paragraph mark with nothing after it in its story stays a
    // paragraph of its own.
    void placeCarry(std::optional<FinishedParagraph>& carry)
    {
        if (!carry)
            return;
        auto paragraph = std::move(*carry);
        carry.reset();
        place(std::move(paragraph));
    }

    void emitBodyParagraph(ParagraphEntry entry)
    {
        for (auto& id : m_pendingCommentIds)
            m_result.commentRangeStarts.insert_or_assign(std::move(id), m_paragraphIndex);
        m_pendingCommentIds.clear();
        for (auto& id : entry.commentIds)
            m_result.commentRangeStarts.insert_or_assign(std::move(id), m_paragraphIndex);
        m_result.blocks.emplace_back(std::move(entry.paragraph));
        if (entry.endsSection)
            m_sectionEndBlock = m_result.blocks.size() - 1;
        ++m_paragraphIndex;
    }

    // Sections. A section's w:type says how it starts, so the break after
    // a section's last paragraph is known only at the next w:sectPr.

    void sectionProperty(Element element, const XmlAttributes& attributes)
    {
        const auto twips = [&](std::string_view name, std::string_view prefixed) -> std::optional<double> {
            const auto text = attributes.value(name, prefixed);
            const auto value = text ? docx::parseDecimal(*text) : std::nullopt;
            return value ? std::optional<double>(*value / 20) : std::nullopt;
        };
        PageSetup& page = m_section.page;
        switch (element) {
        case Element::type:
            m_section.continuous = attributes.value("val", "w:val") == "continuous";
            break;
        case Element::pgSz: {
            m_section.statesPage = true;
            if (const auto width = twips("w", "w:w"))
                page.width = *width;
            if (const auto height = twips("h", "w:h"))
                page.height = *height;
            // Most writers swap the sizes themselves; some give the portrait
            // sizes and only the orientation.
            const bool landscape = attributes.value("orient", "w:orient") == "landscape";
            if (landscape != (page.width > page.height) && page.width != page.height)
                std::swap(page.width, page.height);
            break;
        }
        case Element::pgMar:
            m_section.statesPage = true;
            for (const auto& [name, prefixed, field] :
                 {std::tuple{"top", "w:top", &PageSetup::marginTop},
                  std::tuple{"bottom", "w:bottom", &PageSetup::marginBottom},
                  std::tuple{"left", "w:left", &PageSetup::marginLeft},
                  std::tuple{"right", "w:right", &PageSetup::marginRight},
                  std::tuple{"header", "w:header", &PageSetup::headerDistance},
                  std::tuple{"footer", "w:footer", &PageSetup::footerDistance}}) {
                if (const auto value = twips(name, prefixed))
                    page.*field = *value;
            }
            break;
        default:
            break;
        }
    }

    void endSection()
    {
        if (m_section.statesPage)
            m_result.pageSetup = m_section.page;
        // The previous section's last paragraph ends its page unless this
        // section continues on it.
        if (m_sectionEndBlock) {
            if (!m_section.continuous) {
                if (auto* paragraph = std::get_if<Paragraph>(&m_result.blocks[*m_sectionEndBlock]))
                    appendPageBreak(*paragraph);
            }
            m_sectionEndBlock.reset();
        }
        if (auto* open = frame(); open && m_tables.empty())
            open->entry.endsSection = true;
    }

    static void appendPageBreak(Paragraph& paragraph)
    {
        if (!paragraph.runs.empty()) {
            if (auto* text = std::get_if<TextRun>(&paragraph.runs.back())) {
                text->text += '\f';
                return;
            }
        }
        paragraph.runs.emplace_back(TextRun{"\f", {}});
    }

    void startRun()
    {
        auto* open = frame();
        if (!open)
            return;
        open->runOpen = true;
        open->runText.clear();
        open->charStyle = open->baseCharStyle;
        if (!m_hyperlinks.empty() && m_hyperlinks.back()) {
            open->charStyle.hyperlinkURL = *m_hyperlinks.back();
            open->charStyle.color = std::string(hyperlinkColor);
            open->charStyle.isUnderline = true;
        }
    }

    void endRun()
    {
        auto* open = frame();
        if (!open || !open->runOpen)
            return;
        flushRunText(*open);
        open->runOpen = false;
    }

    static void flushRunText(ParagraphFrame& open)
    {
        if (open.runText.empty())
            return;
        open.entry.paragraph.runs.emplace_back(TextRun{std::move(open.runText), open.charStyle});
        open.runText.clear();
    }

    // An inline object lands after the text its run has collected so far.
    void addInline(Run run)
    {
        auto* open = frame();
        if (!open)
            return;
        m_separatorSpacePending = false;
        if (open->runOpen)
            flushRunText(*open);
        open->entry.paragraph.runs.push_back(std::move(run));
    }

    void lineOrPageBreak(const XmlAttributes& attributes)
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

    // Paragraph formatting.

    void applyParagraphStyle(std::string_view styleId)
    {
        auto* open = frame();
        if (!open)
            return;
        auto& style = open->entry.paragraph.style;
        if (const auto found = m_context.styles.find(std::string(styleId)); found != m_context.styles.end()) {
            mergeDocxParagraphStyle(style, found->second.paragraphStyle);
            // A named style brings its own base styles: beneath it lie the
            // document defaults, not the default paragraph style.
            const CharacterStyle beneath =
                m_context.defaults ? m_context.defaults->documentCharacter : CharacterStyle{};
            open->baseCharStyle = found->second.characterStyle.merging(beneath);
            open->charStyle = open->baseCharStyle;
        }
        if (auto level = headingLevelForStyleId(styleId))
            style.headingLevel = level;
    }

    void paragraphProperty(Element element, const XmlAttributes& attributes)
    {
        auto* open = frame();
        if (!open)
            return;
        auto& style = open->entry.paragraph.style;
        const auto val = attributes.value("val", "w:val");
        const auto decimal = [&](std::string_view name, std::string_view prefixed) {
            const auto text = attributes.value(name, prefixed);
            return text ? docx::parseDecimal(*text) : std::nullopt;
        };
        switch (element) {
        case Element::jc:
            if (!isOpen(Element::pPr))
                break;
            if (val == "left" || val == "start")
                style.alignment = ParagraphStyle::TextAlignment::left;
            else if (val == "center")
                style.alignment = ParagraphStyle::TextAlignment::center;
            else if (val == "right" || val == "end")
                style.alignment = ParagraphStyle::TextAlignment::right;
            else if (val == "both")
                style.alignment = ParagraphStyle::TextAlignment::justified;
            break;
        case Element::spacing:
            if (!isOpen(Element::pPr))
                break;
            if (auto before = decimal("before", "w:before"))
                style.spacingBefore = *before / 20;
            if (auto after = decimal("after", "w:after"))
                style.spacingAfter = *after / 20;
            if (auto line = attributes.value("line", "w:line"))
                applyDocxLineSpacing(style, *line, attributes.value("lineRule", "w:lineRule"));
            break;
        case Element::ind: {
            auto left = decimal("left", "w:left");
            if (!attributes.value("left", "w:left"))
                left = decimal("start", "w:start");
            auto right = decimal("right", "w:right");
            if (!attributes.value("right", "w:right"))
                right = decimal("end", "w:end");
            if (left)
                style.indent = *left / 20;
            if (right)
                style.indentRight = *right / 20;
            if (auto firstLine = decimal("firstLine", "w:firstLine"))
                style.firstLineIndent = *firstLine / 20;
            if (auto hanging = decimal("hanging", "w:hanging"))
                style.firstLineIndent = -(*hanging / 20);
            break;
        }
        case Element::pageBreakBefore:
            if (isOpen(Element::pPr) && docx::isOn(val))
                style.isPageBreakBefore = true;
            break;
        case Element::ilvl:
            if (auto level = val ? docx::parseInteger(*val) : std::nullopt)
                style.listLevel = static_cast<int>(std::clamp<long long>(*level, 0, docx::maxListLevel));
            break;
        case Element::numId:
            if (!val)
                break;
            if (*val == "0") {
                style.listType.reset();
                style.listId = 0;
                style.listStart.reset();
                break;
            }
            if (auto found =
                    m_context.numbering.find(std::string(*val) + ":" + std::to_string(style.listLevel));
                found != m_context.numbering.end()) {
                applyListLevel(style, found->second);
            } else if (auto bare = m_context.numbering.find(std::string(*val));
                       bare != m_context.numbering.end()) {
                applyListLevel(style, bare->second);
            } else {
                style.listType = ParagraphStyle::ListType::bullet;
                style.listStart.reset();
            }
            style.listId = listIdFor(*val);
            break;
        default:
            break;
        }
    }

    void shading(const XmlAttributes& attributes)
    {
        const auto fill = attributes.value("fill", "w:fill");
        const auto color = fill ? docx::normalizedColor(*fill) : std::nullopt;
        if (!color)
            return;
        if (isOpen(Element::tcPr)) {
            if (structuralTableOpen() && openCell())
                openCell()->backgroundColor = color;
        } else if (isOpen(Element::pPr)) {
            if (auto* open = frame())
                open->entry.paragraph.style.backgroundColor = color;
        }
    }

    void borderEdge(Element element, const XmlAttributes& attributes)
    {
        if (isOpen(Element::tblBorders)) {
            const auto val = attributes.value("val", "w:val").value_or("");
            if ((val == "none" || val == "nil") && structuralTableOpen())
                m_tables.back().table.hasBorders = false;
            return;
        }
        auto* open = frame();
        if (!isOpen(Element::pBdr) || !open)
            return;
        auto& style = open->entry.paragraph.style;
        const auto colorValue = attributes.value("color", "w:color");
        auto color = colorValue ? docx::normalizedColor(*colorValue) : std::nullopt;
        const auto sizeValue = attributes.value("sz", "w:sz");
        std::optional<int> size;
        if (const auto parsed = sizeValue ? docx::parseInteger(*sizeValue) : std::nullopt)
            size = clampedInt(*parsed);
        switch (element) {
        case Element::top:
            style.topBorderColor = color.value_or("999999");
            if (size)
                style.topBorderSize = size;
            break;
        case Element::left:
            style.leftBorderColor = color.value_or("007AFF");
            if (size)
                style.leftBorderSize = size;
            // Keep the text clear of the bar; a later w:ind sets its own.
            style.indent = std::max(style.indent, 20.0);
            break;
        case Element::bottom:
            style.bottomBorderColor = color.value_or("999999");
            if (size)
                style.bottomBorderSize = size;
            break;
        case Element::right:
            style.rightBorderColor = color.value_or("999999");
            if (size)
                style.rightBorderSize = size;
            break;
        default:
            break;
        }
    }

    // Run formatting.

    void runProperty(Element element, const XmlAttributes& attributes)
    {
        auto* open = frame();
        if (!open)
            return;
        auto& style = open->charStyle;
        const auto val = attributes.value("val", "w:val");
        const bool inRunProperties = isOpen(Element::rPr);
        switch (element) {
        case Element::rStyle:
            if (val) {
                if (auto found = m_context.styles.find(std::string(*val)); found != m_context.styles.end())
                    style = style.merging(found->second.characterStyle);
            }
            break;
        case Element::b:
            if (inRunProperties)
                style.isBold = docx::isOn(val);
            break;
        case Element::i:
            if (inRunProperties)
                style.isItalic = docx::isOn(val);
            break;
        case Element::u:
            if (inRunProperties)
                style.isUnderline = val != "none";
            break;
        case Element::strike:
            if (inRunProperties)
                style.isStrikethrough = docx::isOn(val);
            break;
        case Element::sz:
            if (inRunProperties && val) {
                if (auto size = docx::fontSizeFromHalfPoints(*val))
                    style.fontSize = size;
            }
            break;
        case Element::rFonts:
            if (auto font =
                    docxFontOf(attributes, m_context.themeFonts ? *m_context.themeFonts : DocxThemeFonts{}))
                style.fontName = std::move(font);
            break;
        case Element::color:
            if (inRunProperties)
                style.color = val ? docx::normalizedColor(*val) : std::nullopt;
            break;
        case Element::highlight:
            if (val)
                style.highlightColor = docx::highlightColor(*val);
            break;
        case Element::vertAlign:
            if (inRunProperties && val) {
                style.isSuperscript = *val == "superscript";
                style.isSubscript = *val == "subscript";
            }
            break;
        default:
            break;
        }
    }

    // Tables. A table in the body or directly in a cell has rows and cells
    // of its own, down to maxTableNesting levels; a table in a text box or
    // deeper is flattened: its paragraphs join the enclosing cell or
    // paragraph.

    void tableElement(Element element, const XmlAttributes& attributes)
    {
        if (element == Element::tbl) {
            const bool nestable =
                m_tables.empty() || (m_tables.back().cell && m_tables.size() < maxTableNesting);
            if (!m_frames.empty() || m_flatTableDepth > 0 || !nestable) {
                ++m_flatTableDepth;
            } else {
                placeCarry(m_tables.empty() ? m_bodyCarry : m_tables.back().cellCarry);
                m_tables.emplace_back();
            }
            return;
        }
        if (!structuralTableOpen())
            return;
        const auto val = attributes.value("val", "w:val");
        auto& open = m_tables.back();
        auto& table = open.table;
        auto& row = open.row;
        auto& cell = open.cell;
        switch (element) {
        case Element::tr:
            row = TableRow{};
            open.rowDeleted = false;
            break;
        case Element::tc:
            cell = TableCell{};
            break;
        case Element::tcW:
            if (cell)
                readWidth(attributes, cell->width, cell->widthPercent);
            break;
        case Element::tblW:
            if (!row)
                readWidth(attributes, table.width, table.widthPercent);
            break;
        case Element::tblInd:
            if (!row) {
                std::optional<double> indent;
                std::optional<double> percent;
                readWidth(attributes, indent, percent);
                table.indent = indent.value_or(0);
            }
            break;
        case Element::gridCol:
            if (!row && table.gridColumns.size() < std::size_t(docx::maxGridSpan)) {
                const auto text = attributes.value("w", "w:w");
                const auto twips = text ? docx::parseDecimal(*text) : std::nullopt;
                table.gridColumns.push_back(
                    std::clamp(twips.value_or(0) / 20, 0.0, docx::maxImageExtentPoints));
            }
            break;
        case Element::vMerge:
            if (cell) {
                cell->verticalMerge = val == "restart" ? TableCell::VerticalMerge::restart
                                                       : TableCell::VerticalMerge::continues;
            }
            break;
        case Element::gridSpan:
            if (auto span = val ? docx::parseInteger(*val) : std::nullopt; span && *span >= 2 && cell)
                cell->columnSpan = static_cast<int>(std::min(*span, docx::maxGridSpan));
            break;
        default:
            break;
        }
    }

    // A w:tcW or w:tblW by its w:type: dxa (the default) in twentieths of a
    // point, pct in fiftieths of a percent or as "N%"; auto and nil state no
    // width, so the column takes its share of what is left.
    static void readWidth(const XmlAttributes& attributes, std::optional<double>& points,
                          std::optional<double>& percent)
    {
        const auto text = attributes.value("w", "w:w");
        if (!text)
            return;
        const auto type = attributes.value("type", "w:type").value_or("dxa");
        std::string_view value = *text;
        if (type == "pct" || value.ends_with('%')) {
            const bool literal = value.ends_with('%');
            if (literal)
                value.remove_suffix(1);
            if (const auto number = docx::parseDecimal(value); number && *number > 0)
                percent = std::min(literal ? *number : *number / 50, 100.0);
        } else if (type == "dxa") {
            if (const auto number = docx::parseDecimal(value); number && *number > 0)
                points = std::min(*number / 20, docx::maxImageExtentPoints);
        }
    }

    void endTableElement(Element element)
    {
        if (element == Element::tbl) {
            if (m_flatTableDepth > 0) {
                --m_flatTableDepth;
            } else if (!m_tables.empty()) {
                DocTable table = std::move(m_tables.back().table);
                m_tables.pop_back();
                if (m_tables.empty()) {
                    m_result.blocks.emplace_back(std::move(table));
                } else if (auto& cell = openCell()) {
                    const std::size_t before = cell->paragraphs.size();
                    cell->nestedTables.push_back(NestedTable{before, std::move(table)});
                }
            }
            return;
        }
        if (!structuralTableOpen())
            return;
        auto& open = m_tables.back();
        if (element == Element::tc) {
            placeCarry(open.cellCarry);
            if (open.cell && open.row)
                open.row->cells.push_back(std::move(*open.cell));
            open.cell.reset();
        } else if (element == Element::tr) {
            if (open.row && !open.rowDeleted)
                open.table.rows.push_back(std::move(*open.row));
            open.row.reset();
            open.rowDeleted = false;
        }
    }

    // Images, hyperlinks, fields.

    void image(const XmlAttributes& attributes)
    {
        const auto id = attributes.value("embed", "r:embed");
        if (!id)
            return;
        const auto relationship = m_context.relationships.find(std::string(*id));
        if (relationship == m_context.relationships.end() || relationship->second.type != "image" ||
            relationship->second.isExternal)
            return;
        const auto path =
            DocxRelationshipsParser::resolveTarget(m_context.partPath, relationship->second.target);
        const double width = m_pendingImageWidth > 0
                                 ? std::min(m_pendingImageWidth, docx::maxImageExtentPoints)
                                 : defaultImageWidth;
        const double height = m_pendingImageHeight > 0
                                  ? std::min(m_pendingImageHeight, docx::maxImageExtentPoints)
                                  : defaultImageHeight;
        auto description = std::move(m_pendingImageDescription);
        m_pendingImageWidth = 0;
        m_pendingImageHeight = 0;
        m_pendingImageDescription.reset();
        if (!path)
            return;
        if (m_context.imageStore) {
            addInline(ImageRun::lazy(m_context.imageStore, *path, width, height, std::move(description)));
        } else if (m_context.archive) {
            try {
                addInline(ImageRun::withData(m_context.archive->readPart(*path), width, height,
                                             std::move(description)));
            } catch (const FormatKitError&) {
                // An unreadable picture is left out; the rest of the part reads on.
            }
        }
    }

    void startHyperlink(const XmlAttributes& attributes)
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

    // Whether the field, if it were shown now, would be visible: no enclosing
    // field is in its instruction or has its result replaced.
    bool enclosingFieldsVisible(int ownHiddenCount) const { return m_hiddenFieldDepth - ownHiddenCount == 0; }

    void placePlaceholder(std::string_view placeholder)
    {
        auto* open = frame();
        if (!open)
            return;
        addInline(TextRun{std::string(placeholder), open->charStyle});
    }

    void fieldCharacter(std::string_view type)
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

    void startSimpleField(std::string_view instruction)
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

    static void applyListLevel(ParagraphStyle& style, const DocxListLevel& level)
    {
        style.listType = level.type;
        style.listStart = level.start != 1 ? std::optional<int>(level.start) : std::nullopt;
    }

    // Each numbering instance is a list of its own, numbered 1, 2, ... in the
    // order the part first uses them.
    int listIdFor(std::string_view numberingId)
    {
        const auto [found, added] =
            m_listIds.try_emplace(std::string(numberingId), static_cast<int>(m_listIds.size()) + 1);
        return found->second;
    }

    const DocxBodyParser::Context& m_context;
    DocxBodyParser::Result m_result;
    std::unordered_map<std::string, int> m_listIds;

    std::vector<Element> m_stack;
    std::array<int, static_cast<std::size_t>(Element::count)> m_open{};

    std::vector<ParagraphFrame> m_frames;
    int m_ignoredParagraphDepth = 0;
    int m_paragraphIndex = 0;
    std::vector<std::string> m_pendingCommentIds;

    // The tables being read, the outermost first.
    struct OpenTable
    {
        DocTable table;
        std::optional<TableRow> row;
        std::optional<TableCell> cell;
        bool rowDeleted = false;
        std::optional<FinishedParagraph> cellCarry;
    };
    std::vector<OpenTable> m_tables;
    int m_flatTableDepth = 0;
    std::optional<FinishedParagraph> m_bodyCarry;

    double m_pendingImageWidth = 0;
    double m_pendingImageHeight = 0;
    std::optional<std::string> m_pendingImageDescription;

    std::vector<std::optional<std::string>> m_hyperlinks;
    int m_hyperlinkOverflow = 0;

    std::vector<FieldFrame> m_fields;
    int m_fieldOverflow = 0;
    std::vector<bool> m_simpleFields; // true: the field's result is replaced
    int m_simpleFieldOverflow = 0;
    // Open fields whose text is not shown (instructions, replaced results).
    int m_hiddenFieldDepth = 0;

    struct SectionState
    {
        PageSetup page;
        bool statesPage = false;
        bool continuous = false;
    };
    SectionState m_section;
    // The body paragraph that ends the last section read, until the next
    // section says whether a page break follows it.
    std::optional<std::size_t> m_sectionEndBlock;
    std::optional<std::string> m_noteId; // the note being read, in a notes part
    bool m_separatorSpacePending = false;

    std::vector<bool> m_alternateContent; // true once a choice was read
    int m_alternateContentOverflow = 0;
};

} // namespace

DocxBodyParser::Result DocxBodyParser::parse(const Bytes& xml, const Context& context)
{
    BodyHandler handler(context);
    const auto result = XmlReader::parse(xml, handler);
    // The notes part is optional: the notes completed before an error stand.
    if (!result.ok && !context.notes)
        throw DocxError::xmlParsingFailed(result.errorDescription);
    return handler.finish();
}

} // namespace tarno
