/*
 * Turns the markup of a document part into blocks, notes and comment positions as the XML reader
 * delivers elements and text. startContent() decides whether an element is read or skipped, puts a
 * read one on a stack and hands it to start(); endContent() takes it off again and hands it to
 * end(). Between the two, text gathers in the innermost paragraph's open run. The stack and the
 * counts of open elements tell the same element name apart in different surroundings. A caller
 * gets the result in one go from parse() or block by block from Slices, and both close with
 * finish(), which moves the result out of the handler.
 */
#include "TarnoEngine/DocxBodyParser.h"

#include "TarnoEngine/DocxBodyHandler.h"
#include "TarnoEngine/DocxError.h"
#include "TarnoEngine/DocxPlacement.h"
#include "TarnoEngine/DocxValues.h"
#include "TarnoEngine/ReadBudget.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <string_view>

namespace tarno {
namespace docxbody {

// Closes the reading and gives the result away: it is moved out, so the handler has nothing left
// to deliver afterwards.
DocxBodyParser::Result BodyHandler::finish()
{
    // Placing a held paragraph in the body takes the pending comment ids and advances
    // m_paragraphIndex, so it has to come before both are looked at below.
    placeCarry(m_bodyCarry);
    // Ranges that start after the last paragraph belong to the last one.
    const int last = std::max(0, m_paragraphIndex - 1);
    // With three paragraphs placed, m_paragraphIndex is 3 and the ids get 2; with none placed,
    // they get 0 and not -1. An id recorded before takes this later position.
    for (auto& id : m_pendingCommentIds)
        m_result.commentRangeStarts.insert_or_assign(std::move(id), last);
    m_pendingCommentIds.clear();
    m_result.blocks.shrink_to_fit();
    return std::move(m_result);
}

// Moves the blocks that are settled to the end of the caller's list and leaves the others here.
// m_paragraphIndex is not lowered, so comment positions go on counting from the start of the part
// and not from the blocks still held.
void BodyHandler::takeSettledBlocks(std::vector<DocumentBlock>& into)
{
    const std::size_t count = settledBlockCount();
    auto& blocks = m_result.blocks;
    into.insert(into.end(), std::make_move_iterator(blocks.begin()),
                std::make_move_iterator(blocks.begin() + std::ptrdiff_t(count)));
    // The moved blocks are only empty shells now. Left in place, they would be counted and
    // delivered again by the next call.
    blocks.erase(blocks.begin(), blocks.begin() + std::ptrdiff_t(count));
}

// Notes content that the document model does not hold. Tracked changes set a flag; text boxes,
// equations and embedded objects are counted. An object whose ProgID starts with "Equation" is
// tested for first, so that it counts as an equation and not as an embedded object too.
void BodyHandler::noteUnkept(std::string_view name, const XmlAttributes& attributes)
{
    // Every element comes here: those of other lengths go at once.
    switch (name.size()) {
    // These are the lengths of the names compared below, from "ins" with 3 to "txbxContent" with
    // 11. A name of another length added below needs its length here as well, or it is never
    // reached.
    case 3:
    case 6:
    case 7:
    case 8:
    case 9:
    case 11:
        break;
    default:
        return;
    }
    // What kept markup holds is dropped only if the markup is not kept.
    UnkeptContent& unkept = m_keeping ? m_keeping->held : m_result.unkept;
    // Tracked changes go straight to the result, even inside kept markup, while the counts below
    // go to whichever holder `unkept` refers to.
    if (name == "ins" || name == "del" || name == "moveFrom" || name == "moveTo" || name == "rPrChange" ||
        name == "pPrChange")
        m_result.unkept.trackedChanges = true;
    else if (name == "txbxContent")
        ++unkept.textBoxes;
    else if (name == "OLEObject" && attributes.value("ProgID").value_or("").starts_with("Equation"))
        ++unkept.equations;
    else if (name == "OLEObject" || name == "control")
        ++unkept.embeddedObjects;
}

// Takes the start of an element. Until the push further down, isOpen() sees only the element's
// ancestors; a skipped element returns before the push and so never enters the stack or the
// counts.
void BodyHandler::startContent(std::string_view name, const XmlAttributes& attributes)
{
    // An empty stack means this is the outermost element. Its namespace declarations and its list
    // of ignorable prefixes are collected once for the whole part.
    if (m_stack.empty() && m_rootNamespaces.empty()) {
        m_rootNamespaces = docx::namespaceDeclarations(attributes);
        for (const auto& [prefix, uri] : m_rootNamespaces) {
            // The namespace is found by its URI, since a file may bind it to any prefix. The
            // prefix it did choose then makes the attribute's name: "mc" gives "mc:Ignorable".
            if (uri != docx::compatibilityNamespace)
                continue;
            std::string_view list = attributes.value(prefix + ":Ignorable").value_or("");
            // Splits the list at spaces. From "w14 wp14" the first round takes "w14" and leaves "
            // wp14"; the second drops the space, takes "wp14" and leaves nothing. Spaces at the
            // end leave through the break, so no empty prefix is stored.
            while (!list.empty()) {
                const auto start = list.find_first_not_of(' ');
                if (start == std::string_view::npos)
                    break;
                list.remove_prefix(start);
                const auto token = list.substr(0, list.find(' '));
                m_rootIgnorable.emplace_back(token);
                list.remove_prefix(token.size());
            }
        }
    }
    // This comes before the switch because elements skipped there, such as deletions, must be
    // noted too.
    noteUnkept(name, attributes);
    const Element element = elementFor(name);
    switch (element) {
    // The overflow count has to be 0 for the fallback to be watched: beyond the nesting limit no
    // entry was made for its block, and m_alternateContent.back() would be that of an outer block.
    case Element::skip:
        skipElement();
        // The fallback of a choice that held a picture is watched for the
        // same picture in another format.
        if (name == "Fallback" && m_alternateContentOverflow == 0 && !m_alternateContent.empty() &&
            m_alternateContent.back().picture)
            observeSkipped();
        return;
    // Only the ancestors tell what was deleted: the row's properties mean the row, the run
    // properties inside paragraph properties mean the paragraph mark. In every case the content of
    // the element is skipped, so deleted text never reaches a run. endParagraph() acts on
    // markDeleted.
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
            // The id stays set until endNote() files the note's paragraphs under it. A skipped
            // separator leaves it alone.
            m_noteId = std::string(id);
            m_separatorSpacePending = false;
        }
        break;
    case Element::Choice:
        // One choice of an alternative-content block is read.
        if (!m_alternateContent.empty()) {
            if (m_alternateContent.back().choiceRead) {
                skipElement();
                return;
            }
            startChoice(attributes);
        }
        break;
    default:
        break;
    }
    // The stack and the counts change together, and before start() runs. There, isOpen() therefore
    // includes the element itself, and a count of 1 means that it is the outermost of its kind.
    m_stack.push_back(element);
    ++m_open[static_cast<std::size_t>(element)];
    if (element != Element::pict && isOpen(Element::pict))
        vmlElementStart(name, attributes);
    startPropertyContent(element, name);
    start(element, attributes);
    // Only the outermost of these elements starts a keeping: while m_keeping is set, a drawing
    // inside an alternative-content block is part of what is already kept.
    if ((element == Element::drawing || element == Element::pict || element == Element::AlternateContent ||
         element == Element::object) &&
        !recording() && !m_keeping)
        startKeeping(element);
}

// Mirrors startContent(). The stack must not be empty. The element is taken off before end() runs,
// so isOpen() there tells of the elements around it only, while vmlElementEnd() still finds it
// open.
void BodyHandler::endContent(std::string_view name)
{
    // The reader delivers well-formed nesting, so the innermost open
    // element is the one that ends.
    const Element element = m_stack.back();
    if (element != Element::pict && isOpen(Element::pict))
        vmlElementEnd(name);
    m_stack.pop_back();
    --m_open[static_cast<std::size_t>(element)];
    endPropertyContent(element);
    end(element);
    // The depth is compared with the stack's size before the pop. A keeping of depth 4 ends with
    // the element that leaves 3 on the stack; a nested one of the same kind that leaves 5 does not
    // end it.
    if (m_keeping && m_keeping->element == element && m_keeping->depth == m_stack.size() + 1)
        endKeeping();
}

// Sends text where its innermost element wants it and drops the rest, such as the white space
// between elements. One text may come in several calls, so each branch appends.
void BodyHandler::contentCharacters(std::string_view text)
{
    if (m_stack.empty())
        return;
    if (m_stack.back() == Element::t) {
        runCharacters(text);
    } else if ((m_stack.back() == Element::align || m_stack.back() == Element::posOffset) &&
               isOpen(Element::drawing)) {
        // A number or a word: more is no placement.
        constexpr std::size_t maxPlacementText = 32;
        // With 30 bytes held, at most 2 more are taken. The inner min keeps the unsigned
        // subtraction from going below zero and wrapping to a huge length.
        m_placementText.append(
            text.substr(0, maxPlacementText - std::min(maxPlacementText, m_placementText.size())));
    } else if (m_stack.back() == Element::instrText) {
        // An instruction is the text before the field's result begins; once inResult is set, no
        // more is added. Its length is capped with the same arithmetic as the placement text.
        if (m_fieldOverflow == 0 && !m_fields.empty() && !m_fields.back().inResult) {
            auto& instruction = m_fields.back().instruction;
            instruction.append(
                text.substr(0, maxInstructionBytes - std::min(maxInstructionBytes, instruction.size())));
        }
    }
}

// Adds text to the open run of the innermost paragraph. Text in a hidden field or outside a run is
// dropped without being charged. Hyphens and known symbols come through here too, so the same
// conditions hold for them.
void BodyHandler::runCharacters(std::string_view text)
{
    if (m_hiddenFieldDepth == 0 && !m_frames.empty() && m_frames.back().runOpen) {
        // After a note's number, " Text" becomes "Text", and of two spaces the second stays. Text
        // that starts with something else is unchanged but still ends the wait; an empty piece
        // leaves the wait on for the next one.
        if (m_separatorSpacePending && !text.empty()) {
            m_separatorSpacePending = false;
            if (text.front() == ' ')
                text.remove_prefix(1);
        }
        charge(text.size());
        m_frames.back().runText += text;
    }
}

// Counts the bytes of the UTF-8 text, not its characters: a non-breaking hyphen counts 3. Without
// a budget nothing is counted.
void BodyHandler::charge(std::size_t characters)
{
    if (m_context.budget)
        m_context.budget->addCharacters(characters);
}

void BodyHandler::start(Element element, const XmlAttributes& attributes)
{
    // Paragraphs, tables, rows and cells each count as a block. They are counted before they are
    // handled, so a paragraph that startParagraph() ignores for its nesting counts too.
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
    // The same element aligns a table inside table properties and a paragraph elsewhere.
    case Element::jc:
        if (isOpen(Element::tblPr))
            tableElement(element, attributes);
        else
            paragraphProperty(element, attributes);
        break;
    case Element::spacing:
    case Element::ind:
    case Element::pageBreakBefore:
    case Element::bidi:
    case Element::snapToGrid:
    case Element::contextualSpacing:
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
    case Element::start:
    case Element::end:
        borderEdge(element, attributes);
        break;
    case Element::szCs:
    case Element::cs:
    case Element::rtl:
    case Element::rStyle:
    case Element::b:
    case Element::i:
    case Element::u:
    case Element::strike:
    case Element::vanish:
    case Element::smallCaps:
    case Element::caps:
    case Element::dstrike:
    case Element::shadow:
    case Element::outline:
    case Element::emboss:
    case Element::imprint:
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
    // One name serves two things: a tab character in the text, or, inside a list of tab stops, the
    // definition of a stop. A stop counts only in paragraph properties.
    case Element::tab:
        if (!isOpen(Element::tabs))
            addInline(Tab{});
        else if (isOpen(Element::pPr))
            paragraphProperty(element, attributes);
        break;
    case Element::ptab:
        positionalTab(attributes);
        break;
    case Element::sym:
        symbol(attributes);
        break;
    case Element::checkBox:
    case Element::checkbox:
    case Element::checked:
    case Element::defaultValue:
    case Element::docPartGallery:
        controlProperty(element, attributes);
        break;
    case Element::ffData:
        startFormData();
        break;
    case Element::sdt:
    case Element::sdtContent:
        contentControl(element, true);
        break;
    // The hyphens that are elements of their own are their characters in
    // the text, so that a word keeps where it may break.
    case Element::softHyphen:
        runCharacters("\u00AD");
        break;
    case Element::noBreakHyphen:
        runCharacters("\u2011");
        break;
    case Element::tbl:
    case Element::tblStyle:
    case Element::tr:
    case Element::tc:
    case Element::tcW:
    case Element::tblW:
    case Element::tblInd:
    case Element::bidiVisual:
    case Element::gridCol:
    case Element::vMerge:
    case Element::gridSpan:
    case Element::trHeight:
    case Element::tblHeader:
    case Element::vAlign:
    case Element::tblLook:
        tableElement(element, attributes);
        break;
    // What a picture is told before its image arrives waits in the pending fields. They are
    // cleared here, so that a drawing without a size or description does not take over those of
    // the one before.
    case Element::drawing:
        m_pendingImageWidth = 0;
        m_pendingImageHeight = 0;
        m_pendingImageDescription.reset();
        m_pendingImageFloats = false;
        m_pendingImageAlignment = ParagraphStyle::TextAlignment::left;
        m_pendingAnchor.reset();
        break;
    case Element::anchor:
        if (isOpen(Element::drawing)) {
            m_pendingImageFloats = true;
            m_pendingAnchor = docx::pictureAnchor(attributes);
        }
        break;
    case Element::positionH:
    case Element::positionV:
    case Element::posOffset:
    case Element::align:
    case Element::wrapNone:
    case Element::wrapSquare:
    case Element::wrapTight:
    case Element::wrapThrough:
    case Element::wrapTopAndBottom:
        anchorElement(element, attributes);
        break;
    case Element::framePr:
        // Paragraph properties can also hold the mark's run properties and a section's properties.
        // What stands inside those is not the paragraph's own frame.
        if (isOpen(Element::pPr) && !isOpen(Element::rPr) && !isOpen(Element::sectPr)) {
            if (auto* open = frame())
                open->entry.paragraph.style.frame = docx::framePlacement(attributes);
        }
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
            // The extent is in English Metric Units, 12700 to a point: 914400, an inch, gives 72.
            // A value that is absent or no number leaves the size as it was, which is 0 after the
            // reset at the drawing's start.
            if (auto cx = attributes.value("cx"); cx && docx::parseDecimal(*cx))
                m_pendingImageWidth = *docx::parseDecimal(*cx) / 12700;
            if (auto cy = attributes.value("cy"); cy && docx::parseDecimal(*cy))
                m_pendingImageHeight = *docx::parseDecimal(*cy) / 12700;
        }
        break;
    case Element::blip:
        image(attributes);
        break;
    case Element::object:
    case Element::pict:
        m_pendingImageWidth = 0;
        m_pendingImageHeight = 0;
        m_pendingImageDescription.reset();
        m_pendingImageFloats = false;
        m_pendingImageAlignment = ParagraphStyle::TextAlignment::left;
        m_pendingAnchor.reset();
        m_vmlShapeSkipped = false;
        // A picture inside a text box has a w:pict of its own.
        if (m_open[static_cast<std::size_t>(Element::pict)] == 1) {
            // The count includes this element, so 1 means the outermost. A nested one finds 2 and
            // leaves alone the boxes and pictures that the outer one is still collecting.
            m_vmlBoxes.clear();
            m_boxedPictures.clear();
            m_openTextBox.reset();
        }
        break;
    case Element::shape:
        if (isOpen(Element::pict) || isOpen(Element::object))
            vmlShape(attributes);
        break;
    case Element::imagedata:
        if (isOpen(Element::pict) || isOpen(Element::object))
            vmlImageData(attributes);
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
        if (auto id = attributes.value("id", "w:id"); id && !id->empty()) {
            // addInline() first flushes the text before the reference, which makes the reference
            // the last run of the paragraph.
            addInline(FootnoteReference{std::string(*id)});
            const auto custom = attributes.value("customMarkFollows", "w:customMarkFollows");
            // With three runs before it, the reference is at index 3 of 4. An index still holds
            // when the vector grows, which a pointer would not. flushRunText() makes the run's
            // next text the custom mark, and endRun() clears the index, so it is set only while a
            // run is open.
            if (auto* open = frame(); open && open->runOpen && custom && docx::isOn(custom))
                m_customMarkRun = open->entry.paragraph.runs.size() - 1;
        }
        break;
    case Element::endnoteReference:
        if (auto id = attributes.value("id", "w:id"); id && !id->empty())
            addInline(FootnoteReference{std::string(*id), true});
        break;
    // Outside a notes part this sets the flag to false, so body text keeps its leading space.
    case Element::footnoteRef:
    case Element::endnoteRef:
        // The note's number is not kept as text; the one space after
        // it separates it from the note's text.
        m_separatorSpacePending = m_context.notes;
        break;
    // Names wait here until flushRunText() gives them to the next text run. Beyond the limit they
    // are dropped, so that a long row of bookmarks with no text between them cannot grow the list
    // without end.
    case Element::bookmarkStart:
        if (auto name = attributes.value("name", "w:name");
            name && !name->empty() && m_pendingBookmarks.size() < maxPendingBookmarks)
            m_pendingBookmarks.emplace_back(*name);
        break;
    case Element::commentRangeStart:
        if (auto id = attributes.value("id", "w:id")) {
            // A range that starts between paragraphs has no paragraph yet: its id waits for the
            // next one placed in the body, or for finish() if none follows.
            if (auto* open = frame())
                open->entry.commentIds.emplace_back(*id);
            else
                m_pendingCommentIds.emplace_back(*id);
            // Two records with different lives: the open ranges give their ids to the runs started
            // until the range closes, while m_rangedCommentIds keeps the id after that, so that
            // the comment's later reference is not taken for a point of its own.
            m_openCommentRanges.open(*id);
            m_rangedCommentIds.emplace(*id);
        }
        break;
    case Element::commentRangeEnd:
        if (auto id = attributes.value("id", "w:id"))
            m_openCommentRanges.close(*id);
        break;
    case Element::commentReference:
        // A reference without a range anchors its comment at this point.
        if (auto id = attributes.value("id", "w:id"); id && !m_rangedCommentIds.contains(std::string(*id))) {
            if (auto* open = frame())
                open->entry.commentIds.emplace_back(*id);
            // An empty text run carries the id, so the comment has a place among the runs without
            // adding text.
            TextRun point;
            point.style.commentIds.emplace_back(*id);
            addInline(std::move(point));
        }
        break;
    case Element::sectPr:
        // Each section starts from default values; a property it leaves out is not inherited from
        // the section before.
        m_section = DocxBodyParser::SectionRead{};
        break;
    case Element::pgSz:
    case Element::pgMar:
    case Element::pgNumType:
    case Element::type:
    case Element::cols:
    case Element::col:
    case Element::numFmt:
    case Element::numRestart:
    case Element::numStart:
    case Element::headerReference:
    case Element::footerReference:
    case Element::titlePg:
    case Element::docGrid:
        if (isOpen(Element::sectPr))
            sectionProperty(element, attributes);
        break;
    // Blocks beyond the limit are only counted. As they lie innermost, they end first, which is
    // why end() lowers the overflow count before it closes a real entry. Hyperlinks and simple
    // fields are paired in the same way.
    case Element::AlternateContent:
        if (m_alternateContent.size() < maxAlternateContentNesting)
            startAlternateContent(attributes);
        else
            ++m_alternateContentOverflow;
        break;
    default:
        break;
    }
}

// Finishes what start() began. The element is already off the stack when this runs.
void BodyHandler::end(Element element)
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
    case Element::pPr:
        // The mark's look is settled as its properties end, before startRun() replaces charStyle
        // with that of a run. A paragraph without properties is settled by its first run or,
        // having none, by endParagraph().
        if (auto* open = frame(); open && !open->markRead)
            settleMark(*open);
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
            // Each kind undoes what it set up: a replaced field lifts the hiding of its text by
            // one level, a kept one leaves the list that startRun() copies into each run. Other
            // kinds only leave the stack.
            if (m_simpleFields.back() == SimpleField::replaced) {
                --m_hiddenFieldDepth;
            } else if (m_simpleFields.back() == SimpleField::kept && !m_keptFields.empty()) {
                m_keptFields.pop_back();
                keptFieldsChanged();
            }
            m_simpleFields.pop_back();
        }
        break;
    case Element::sdt:
    case Element::sdtContent:
        contentControl(element, false);
        break;
    case Element::ffData:
        endFormData();
        break;
    case Element::Choice:
        if (m_alternateContentOverflow == 0 && !m_alternateContent.empty())
            m_alternateContent.back().inChoice = false;
        break;
    case Element::posOffset:
    case Element::align:
        endAnchorPlacement(element);
        break;
    case Element::AlternateContent:
        if (m_alternateContentOverflow > 0)
            --m_alternateContentOverflow;
        else if (!m_alternateContent.empty())
            endAlternateContent();
        break;
    default:
        break;
    }
}

} // namespace docxbody

// Reads a whole part at once. An error in a body throws and nothing is returned. In a notes part,
// the note being read at the error is not among the results, since endNote() files a note only
// when its element ends.
DocxBodyParser::Result DocxBodyParser::parse(const Bytes& xml, const Context& context)
{
    docxbody::BodyHandler handler(context);
    const auto result = XmlReader::parse(xml, handler);
    // The notes part is optional: the notes completed before an error stand.
    if (!result.ok && !context.notes)
        throw DocxError::xmlParsingFailed(result.errorDescription);
    return handler.finish();
}

// What has to survive between two calls of read(): the markup still to come, the half-built
// document and the position in the XML.
struct DocxBodyParser::Slices::State
{
    State(MarkupPieces markup, const Context& context)
        : pieces(std::move(markup)), handler(context), stream(handler)
    {
    }

    MarkupPieces pieces;
    // The stream is built on the handler, so the handler must be declared first: members are
    // constructed in this order and destroyed in reverse.
    docxbody::BodyHandler handler;
    XmlReader::Stream stream;
    bool ended = false;
    // Kept so that later reads report the same error and do not feed a stream that has already
    // failed.
    std::exception_ptr failure;
};

DocxBodyParser::Slices::Slices(std::shared_ptr<const Bytes> xml, const Context& context,
                               std::size_t pieceBytes)
    : Slices(MarkupPieces(std::move(xml), pieceBytes), context)
{
}

DocxBodyParser::Slices::Slices(MarkupPieces markup, const Context& context)
    : m_state(std::make_unique<State>(std::move(markup), context))
{
}

// Defined here, where State is a complete type, as the unique_ptr needs to delete it.
DocxBodyParser::Slices::~Slices() = default;

// Appends at least `count` blocks, or fewer only when the part ends, and returns whether it has
// ended. One piece of markup may settle more blocks than asked for, and all of them are handed
// over. The call that returns true has moved the handler's result out and is meant to be the last.
bool DocxBodyParser::Slices::read(std::vector<DocumentBlock>& into, std::size_t count)
{
    State& state = *m_state;
    if (state.failure)
        std::rethrow_exception(state.failure);
    // The goal is a total: with 5 blocks in the list and 10 wanted, reading goes on until those 5
    // and the settled ones make 15.
    const std::size_t wanted = into.size() + count;
    try {
        while (!state.ended && into.size() + state.handler.settledBlockCount() < wanted) {
            const std::string_view piece = state.pieces.next();
            // An empty piece stands for the end of the markup. It is still fed, to tell the stream
            // that nothing follows.
            const bool last = piece.empty();
            const auto result = state.stream.feed(piece, last);
            if (!result.ok)
                throw DocxError::xmlParsingFailed(result.errorDescription);
            state.ended = last;
        }
    } catch (...) {
        // Whatever is thrown while feeding is kept, from the handler as well as from the XML.
        // Blocks settled before the error are not handed over, so the caller's list stays as it
        // was.
        state.failure = std::current_exception();
        throw;
    }
    state.handler.takeSettledBlocks(into);
    if (!state.ended)
        return false;
    // What the end of the part places (a paragraph whose mark was deleted).
    m_rest = state.handler.finish();
    into.insert(into.end(), std::make_move_iterator(m_rest.blocks.begin()),
                std::make_move_iterator(m_rest.blocks.end()));
    // The moved-from blocks go; the notes, comment positions and other results stay in m_rest.
    m_rest.blocks.clear();
    return true;
}

} // namespace tarno
