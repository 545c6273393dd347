/*
 * Turns the editor's text back into a RichDocument and puts header and footer texts into its
 * zones. A Converter walks the text into blocks, lets carryOver restore properties the text cannot
 * hold, then assembles the blocks with document-level settings, notes and comments. The order
 * matters, because assembling moves the collected blocks and sections out, so a Converter serves
 * one run. Header and footer zones pass through the same Converter without an opened model, and
 * only the resulting blocks are used.
 */
#include "Document/DocumentRoundtrip.h"

#include "Document/DocumentRoundtripConverter.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/CanonicalText.h"
#include "Document/Text/PageSetupLimits.h"
#include "Document/Text/SectionBreaks.h"
#include "Document/Text/TextAttributes.h"

#include <QSet>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>

namespace tarno {

// The conversion's outline: the text's blocks, then what carries over
// from the opened model, then the whole document with its notes, comments
// and what only the opened model knows; and the header and footer zones.

namespace roundtrip {

std::string stdString(const QString& text)
{
    return text.toStdString();
}

RichDocument Converter::run()
{
    // Without an opened model, later sections are derived against a default DocumentSection. This
    // list and the break positions below are what textWidthAt reads, so both are filled before the
    // walk over the text.
    m_laterSections =
        laterSectionsOf(m_document, m_previous ? firstSectionOf(*m_previous) : DocumentSection{});
    for (const SectionBreak& sectionBreak : sectionBreaks(m_document))
        m_sectionBreakPositions.push_back(sectionBreak.position);
    collectComments();
    walkFrame(*m_document.rootFrame());
    // The model gets at least one block: a text that yields none becomes a single empty paragraph.
    // Its entry in m_paragraphFirstBlock keeps that list in step with the paragraphs, as
    // paragraphIndexForBlock searches it to place comments.
    if (m_blocks.empty()) {
        m_blocks.emplace_back(Paragraph{});
        m_paragraphFirstBlock.push_back(0);
    }
    // Has to come after the walk, which supplies the blocks to align, and before assemble(), which
    // moves them away.
    if (m_previous)
        carryOver();
    return assemble();
}

RichDocument Converter::assemble()
{
    RichDocument document(std::move(m_blocks));
    // Works from the collected comments and m_paragraphFirstBlock, so it still gives correct
    // paragraph indexes after m_blocks has been moved from.
    std::vector<DocumentComment> comments = collectedComments();
    if (m_previous) {
        document.metadata = m_previous->metadata;
        for (const HeaderFooterZone zone : allHeaderFooterZones)
            zoneBlocks(document, zone) = zoneBlocks(*m_previous, zone);
        document.differentFirstPage = m_previous->differentFirstPage;
        document.oddEvenHeaders = m_previous->oddEvenHeaders;
        document.pageSetup = m_previous->pageSetup;
        document.pageColor = m_previous->pageColor;
        document.columns = m_previous->columns;
        document.lineGrid = m_previous->lineGrid;
        document.sectionFootnoteNumbering = m_previous->sectionFootnoteNumbering;
        document.sectionKeptProperties = m_previous->sectionKeptProperties;
        document.keptPackage = m_previous->keptPackage;
        document.footnoteNumbering = m_previous->footnoteNumbering;
        document.largerSpacingBetweenParagraphs = m_previous->largerSpacingBetweenParagraphs;
        document.linesWithoutFontGap = m_previous->linesWithoutFontGap;
    }
    document.laterSections = std::move(m_laterSections);
    document.footnotes = noteParagraphs(m_footnotes, false);
    document.endnotes = noteParagraphs(m_endnotes, true);
    if (m_previous) {
        // Only what the text could not show comes from the opened model;
        // what the user deleted stays deleted.
        // Sets: a made-up file may leave thousands unplaced.
        const QStringList notesList = unplacedFootnoteIds(m_document);
        const QSet<QString> unplacedNotes(notesList.cbegin(), notesList.cend());
        for (const auto& [id, paragraphs] : m_previous->footnotes) {
            // try_emplace leaves an existing entry alone, so a note already read from the text
            // wins over the opened model's note with the same id.
            if (unplacedNotes.contains(QString::fromStdString(id)))
                document.footnotes.try_emplace(id, paragraphs);
        }
        const QStringList commentsList = unplacedCommentIds(m_document);
        const QSet<QString> unplacedComments(commentsList.cbegin(), commentsList.cend());
        for (const DocumentComment& comment : m_previous->comments) {
            if (unplacedComments.contains(QString::fromStdString(comment.id)))
                comments.push_back(comment);
        }
    }
    document.comments = std::move(comments);
    return document;
}

// Finds the page in force at a position by stepping through the section breaks before it, which
// must be in ascending order. With breaks at 100 and 250, position 180 passes only the first and
// takes m_laterSections[0]'s page; position 100 itself still belongs to the first section.
double Converter::textWidthAt(int position) const
{
    PageSetup page = m_firstPage;
    for (std::size_t k = 0; k < m_sectionBreakPositions.size() && m_sectionBreakPositions[k] < position;
         ++k) {
        // A later section without a page of its own keeps the page of the section before it.
        if (k < m_laterSections.size() && m_laterSections[k].page)
            page = *m_laterSections[k].page;
    }
    // A page with no room for text draws on a Letter page's text width.
    return leavesTextArea(page) ? page.width - page.marginLeft - page.marginRight : 468;
}

} // namespace roundtrip

namespace {

// A band shows a tab-separated line as left, centre and right parts, by
// stops it sets itself at the middle and the right edge of the text; the
// file gets those stops written, so that other programs set it the same.
void giveBandStops(std::vector<DocumentBlock>& blocks, const std::optional<PageSetup>& page)
{
    const PageSetup paper = page.value_or(PageSetup{});
    const double width = paper.width - paper.marginLeft - paper.marginRight;
    // Written as a negation so that a NaN width is turned away along with zero and negative ones.
    if (!(width > 0))
        return;
    for (DocumentBlock& block : blocks) {
        auto* paragraph = std::get_if<Paragraph>(&block);
        // Tables, paragraphs with stops of their own and paragraphs without a tab are left as they
        // are. A tab counts both as a separate Tab run and as a character inside a text run.
        if (!paragraph || !paragraph->style.tabStops.empty() ||
            std::none_of(paragraph->runs.begin(), paragraph->runs.end(), [](const Run& run) {
                const auto* text = std::get_if<TextRun>(&run);
                return std::holds_alternative<Tab>(run) ||
                       (text && text->text.find('\t') != std::string::npos);
            }))
            continue;
        // For a text width of 468 the centre stop lands at 234 and the right stop at 468, measured
        // from the left margin.
        paragraph->style.tabStops = {{width / 2, TabStop::Alignment::center, TabStop::Leader::none},
                                     {width, TabStop::Alignment::right, TabStop::Leader::none}};
    }
}

} // namespace

RichDocument DocumentRoundtrip::richDocument(const QTextDocument& text, const RichDocument* previous,
                                             const std::optional<PageSetup>& firstPage)
{
    const PageSetup page = firstPage                         ? *firstPage
                           : previous && previous->pageSetup ? *previous->pageSetup
                                                             : PageSetup{};
    return roundtrip::Converter(text, previous, page).run();
}

std::vector<DocumentBlock> DocumentRoundtrip::headerFooterBlocks(const QTextDocument& zone)
{
    // The null model makes run() skip carryOver and the copying of document settings. An empty
    // zone would still come back as one empty paragraph, which is why applyHeaderFooterTexts tests
    // for empty text before calling this.
    return roundtrip::Converter(zone, nullptr, PageSetup{}, roundtrip::Converter::Story::headerFooter)
        .run()
        .blocks;
}

void DocumentRoundtrip::applyHeaderFooterTexts(RichDocument& document, const HeaderFooterTexts& zones,
                                               const RichDocument* previous)
{
    document.differentFirstPage = zones.differentFirstPage;
    document.oddEvenHeaders = zones.oddEvenHeaders;
    document.pageNumbering = zones.pageNumbering;
    for (const HeaderFooterZone zone : allHeaderFooterZones) {
        const std::shared_ptr<QTextDocument>& text = zones[zone];
        if (!text)
            continue;
        // Both sides of the comparison below are canonical text: the opened blocks are first
        // rendered to a text document, so what rendering itself does to them does not count as an
        // edit.
        const QString plain = CanonicalText(*text).text();
        if (previous) {
            const std::vector<DocumentBlock>& opened = zoneBlocks(*previous, zone);
            if (!opened.empty() &&
                CanonicalText(*TarnoDocument::hfAttributedString(opened)).text() == plain) {
                // Skipping the rest of the loop also skips giveBandStops, so blocks taken from the
                // opened model keep exactly the tab stops they had.
                zoneBlocks(document, zone) = opened;
                continue;
            }
        }
        zoneBlocks(document, zone) =
            plain.isEmpty() ? std::vector<DocumentBlock>{} : headerFooterBlocks(*text);
        // Measures with the document's own page setup, so that must be set before the zones are
        // applied; without one, a default PageSetup gives the width.
        giveBandStops(zoneBlocks(document, zone), document.pageSetup);
    }
}

} // namespace tarno
