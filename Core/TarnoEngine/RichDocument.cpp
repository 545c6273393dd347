/*
 * Builds, combines and takes apart values of the document model. A picture made by withData or
 * lazy holds bytes or a store path, and the resolve methods look for them in that order.
 * splitAfterBreaks cuts a paragraph for a writer, and bodyCommentRunCounts counts over the same
 * pieces, so both need the same ParagraphCut for the counts to match what is written.
 * firstSectionOf and continuedSection give the document's first section and an unstated later one
 * the form of a DocumentSection.
 */
#include "TarnoEngine/RichDocument.h"

#include "TarnoEngine/DocumentImageStore.h"

#include <algorithm>

namespace tarno {

ParagraphStyle fileFormatParagraphDefaults()
{
    // A new ParagraphStyle has 8 points after it and a line spacing of 1.15, which an opened file
    // must not get unasked.
    ParagraphStyle style;
    style.spacingBefore = 0;
    style.spacingAfter = 0;
    style.lineSpacing = 1;
    style.lineRule = ParagraphStyle::LineRule::multiple;
    return style;
}

std::string defaultListLabel(int level)
{
    // The level is held to 0 to 8 because a placeholder has one digit, "%1" to "%9": level 12
    // gives "%9." and level -3 gives "%1.".
    return "%" + std::to_string(std::clamp(level, 0, 8) + 1) + ".";
}

std::vector<int> listLabelLevels(std::string_view label)
{
    std::vector<int> levels;
    // Written as i + 1 < size() because size() - 1 would wrap around for an empty label.
    for (std::size_t i = 0; i + 1 < label.size(); ++i) {
        // Anything else is plain text: "%0" names no level, and "%10" is level 0 followed by the
        // text "0". A level shown twice is listed twice.
        if (label[i] == '%' && label[i + 1] >= '1' && label[i + 1] <= '9') {
            levels.push_back(label[i + 1] - '1');
            ++i;
        }
    }
    return levels;
}

CharacterStyle CharacterStyle::merging(const CharacterStyle& base) const
{
    // The result starts empty, so a field added to CharacterStyle is lost in merging until it gets
    // a line here. For the optional fields presence decides, not content: an empty string set here
    // still wins over the base.
    CharacterStyle result;
    result.fontName = fontName ? fontName : base.fontName;
    result.fontSize = fontSize ? fontSize : base.fontSize;
    result.color = color ? color : base.color;
    result.highlightColor = highlightColor ? highlightColor : base.highlightColor;
    result.hyperlinkURL = hyperlinkURL ? hyperlinkURL : base.hyperlinkURL;
    result.isBold = isBold || base.isBold;
    result.isItalic = isItalic || base.isItalic;
    result.isUnderline = isUnderline || base.isUnderline;
    result.isStrikethrough = isStrikethrough || base.isStrikethrough;
    result.isSuperscript = isSuperscript || base.isSuperscript;
    result.isSubscript = isSubscript || base.isSubscript;
    result.isRightToLeft = isRightToLeft || base.isRightToLeft;
    result.isHidden = isHidden || base.isHidden;
    result.isSmallCaps = isSmallCaps || base.isSmallCaps;
    result.isAllCaps = isAllCaps || base.isAllCaps;
    result.isDoubleStrikethrough = isDoubleStrikethrough || base.isDoubleStrikethrough;
    result.hasShadow = hasShadow || base.hasShadow;
    result.isOutline = isOutline || base.isOutline;
    result.isEmbossed = isEmbossed || base.isEmbossed;
    result.isEngraved = isEngraved || base.isEngraved;
    // Each list comes whole from one side and is not joined: own ids {"2"} over base ids {"1",
    // "3"} give {"2"}.
    result.commentIds = commentIds.empty() ? base.commentIds : commentIds;
    result.fields = fields.empty() ? base.fields : fields;
    result.bookmarks = bookmarks.empty() ? base.bookmarks : bookmarks;
    // Taken from this style alone, even when it holds nothing.
    result.keptProperties = keptProperties;
    return result;
}

ImageRun ImageRun::withData(Bytes data, double width, double height, std::optional<std::string> altText)
{
    ImageRun run;
    // The bytes move into one shared, constant buffer, so copies of the run do not copy the
    // picture.
    run.imageData = std::make_shared<const Bytes>(std::move(data));
    run.width = width;
    run.height = height;
    run.altText = std::move(altText);
    return run;
}

ImageRun ImageRun::lazy(std::shared_ptr<DocumentImageStore> store, std::string path, double width,
                        double height, std::optional<std::string> altText)
{
    ImageRun run;
    // Nothing is loaded here; the run's share in the store keeps it alive until resolveImageData
    // asks for the path.
    run.imageStore = std::move(store);
    run.imagePath = std::move(path);
    run.width = width;
    run.height = height;
    run.altText = std::move(altText);
    return run;
}

std::shared_ptr<const Bytes> ImageRun::resolveImageData() const
{
    if (imageData)
        return imageData;
    if (imageStore && imagePath)
        return imageStore->imageData(*imagePath);
    return nullptr;
}

std::shared_ptr<const Bytes> ImageRun::resolveFallbackData() const
{
    if (!fallback)
        return nullptr;
    if (fallback->imageData)
        return fallback->imageData;
    // ImageFallback has no store of its own, so its path is looked up in the picture's.
    if (imageStore && fallback->imagePath)
        return imageStore->imageData(*fallback->imagePath);
    return nullptr;
}

std::vector<Paragraph> splitAfterBreaks(const Paragraph& paragraph, ParagraphCut cut)
{
    const std::string_view breaks =
        cut == ParagraphCut::sectionBreaks ? std::string_view("\x1D") : std::string_view("\x1D\f");
    const bool anyBreak = std::any_of(paragraph.runs.begin(), paragraph.runs.end(), [breaks](const Run& run) {
        const auto* text = std::get_if<TextRun>(&run);
        return text && text->text.find_first_of(breaks) != std::string::npos;
    });
    // An empty result tells the caller to use the paragraph itself, as bodyCommentRunCounts does.
    if (!anyBreak)
        return {};
    // A page break ahead of all content stays a break before the first
    // piece.
    bool content = false;
    std::vector<Paragraph> pieces(1);
    pieces.back().style = paragraph.style;
    // The first piece alone keeps the list type, the label and the page break before, so the item
    // is not labelled again and no extra page starts.
    const auto nextPiece = [&] {
        Paragraph next;
        next.style = paragraph.style;
        next.style.isPageBreakBefore = false;
        next.style.listType.reset();
        next.style.listLabel.reset();
        pieces.push_back(std::move(next));
    };
    for (const Run& run : paragraph.runs) {
        const auto* text = std::get_if<TextRun>(&run);
        // An empty text run is passed on here, since the loop below would add nothing for it and a
        // comment anchored there would be lost. It is not content, while a tab, picture or other
        // non-text run is.
        if (!text || text->text.empty()) {
            content = content || !text;
            pieces.back().runs.push_back(run);
            continue;
        }
        std::size_t start = 0;
        std::size_t at = 0;
        for (; at < text->text.size(); ++at) {
            const char c = text->text[at];
            // A section break cuts even with nothing before it, a page break only after content:
            // with page breaks included, "\fA\fB" becomes "\fA\f" and "B". Content is never reset
            // after a cut, so "A\f\fB" gives "A\f", "\f" and "B", and the blank page survives.
            const bool cuts = c == sectionBreakCharacter ||
                              (c == '\f' && content && cut == ParagraphCut::sectionAndPageBreaks);
            if (!cuts) {
                content = content || (c != '\f' && c != sectionBreakCharacter);
                continue;
            }
            // The length takes in the break itself, which thus ends its piece.
            pieces.back().runs.emplace_back(TextRun{text->text.substr(start, at + 1 - start), text->style});
            nextPiece();
            start = at + 1;
        }
        // False when the run ended with a cut, which would otherwise leave an empty run behind.
        if (start < text->text.size())
            pieces.back().runs.emplace_back(TextRun{text->text.substr(start), text->style});
    }
    // Breaks at the end cut nothing off: they, and an empty run there (a
    // comment's place), stay with the content before them.
    const auto hasContent = [breaks](const Paragraph& piece) {
        // Only the characters this cut looks for count as breaks: when cutting at section breaks
        // alone, a page break is content and keeps its piece.
        return std::any_of(piece.runs.begin(), piece.runs.end(), [breaks](const Run& run) {
            const auto* text = std::get_if<TextRun>(&run);
            return !text || text->text.find_first_not_of(breaks) != std::string::npos;
        });
    };
    // Works back from the end, one piece at a time: "A\f\f" is first cut into "A\f", "\f" and an
    // empty piece, and both tails then rejoin the first. Pieces in the middle that hold only a
    // break are left alone.
    while (pieces.size() > 1 && !hasContent(pieces.back())) {
        // The runs are moved out first because pop_back destroys the piece that holds them.
        std::vector<Run> rest = std::move(pieces.back().runs);
        pieces.pop_back();
        pieces.back().runs.insert(pieces.back().runs.end(), rest.begin(), rest.end());
    }
    // Every cut was undone, so this counts as nothing to cut.
    if (pieces.size() == 1)
        return {};
    return pieces;
}

std::vector<Paragraph> splitAfterSectionBreaks(const Paragraph& paragraph)
{
    return splitAfterBreaks(paragraph, ParagraphCut::sectionBreaks);
}

bool endsWithSectionBreak(const Paragraph& paragraph)
{
    if (paragraph.runs.empty())
        return false;
    // Looks at the last run alone: a break followed by a tab gives false.
    const auto* text = std::get_if<TextRun>(&paragraph.runs.back());
    return text && !text->text.empty() && text->text.back() == sectionBreakCharacter;
}

std::vector<CellContent> cellContent(const TableCell& cell)
{
    // The result points into the cell, so it is valid only while the cell lives and its paragraphs
    // and nested tables are not changed.
    std::vector<const NestedTable*> tables;
    tables.reserve(cell.nestedTables.size());
    for (const NestedTable& nested : cell.nestedTables)
        tables.push_back(&nested);
    // The sort must be stable: tables before the same paragraph keep the order they have in the
    // cell.
    std::stable_sort(tables.begin(), tables.end(), [](const NestedTable* a, const NestedTable* b) {
        return a->beforeParagraph < b->beforeParagraph;
    });
    std::vector<CellContent> content;
    content.reserve(cell.paragraphs.size() + tables.size());
    auto table = tables.begin();
    for (std::size_t k = 0; k < cell.paragraphs.size(); ++k) {
        // Two paragraphs with tables at indexes 1, 0 and 5 come out as table 0, paragraph 0, table
        // 1, paragraph 1, table 5.
        for (; table != tables.end() && (*table)->beforeParagraph <= k; ++table)
            content.emplace_back(&(*table)->table);
        content.emplace_back(&cell.paragraphs[k]);
    }
    // Also places the tables of a cell that has no paragraphs.
    for (; table != tables.end(); ++table)
        content.emplace_back(&(*table)->table);
    return content;
}

RichDocument::RichDocument(std::vector<DocumentBlock> blocks, DocumentMetadata metadata)
    : blocks(std::move(blocks)), metadata(std::move(metadata))
{
}

RichDocument RichDocument::fromParagraphs(std::vector<Paragraph> paragraphs, DocumentMetadata metadata)
{
    std::vector<DocumentBlock> blocks;
    blocks.reserve(paragraphs.size());
    for (auto& paragraph : paragraphs)
        blocks.emplace_back(std::move(paragraph));
    return RichDocument(std::move(blocks), std::move(metadata));
}

std::vector<Paragraph> RichDocument::paragraphs() const
{
    std::vector<Paragraph> result;
    for (const auto& block : blocks) {
        // Skipping tables makes positions in the result agree with
        // DocumentComment::paragraphIndex.
        if (const auto* paragraph = std::get_if<Paragraph>(&block))
            result.push_back(*paragraph);
    }
    return result;
}

DocumentSection continuedSection(const DocumentSection& previous)
{
    // Page, first page number and zones stay absent, which already means the previous section's.
    // The fields copied below have no absent state, so leaving one out would reset it to its
    // default.
    DocumentSection next;
    next.pageNumberFormat = previous.pageNumberFormat;
    next.pageNumberFormatName = previous.pageNumberFormatName;
    next.columns = previous.columns;
    next.lineGrid = previous.lineGrid;
    next.footnoteNumbering = previous.footnoteNumbering;
    next.keptProperties = previous.keptProperties;
    return next;
}

DocumentSection firstSectionOf(const RichDocument& document)
{
    DocumentSection first;
    first.page = document.pageSetup;
    first.pageNumberFormat = document.pageNumbering.format;
    first.pageNumberFormatName = document.pageNumbering.formatName;
    first.pageNumberStart = document.pageNumbering.start;
    first.differentFirstPage = document.differentFirstPage;
    first.columns = document.columns;
    first.lineGrid = document.lineGrid;
    first.footnoteNumbering = document.sectionFootnoteNumbering;
    // Assigning makes each zone present even when it is empty, as a first section has none before
    // it to take zones from.
    first.headerBlocks = document.headerBlocks;
    first.footerBlocks = document.footerBlocks;
    first.firstPageHeaderBlocks = document.firstPageHeaderBlocks;
    first.firstPageFooterBlocks = document.firstPageFooterBlocks;
    first.evenHeaderBlocks = document.evenHeaderBlocks;
    first.evenFooterBlocks = document.evenFooterBlocks;
    first.keptProperties = document.sectionKeptProperties;
    return first;
}

std::map<std::string, int> bodyCommentRunCounts(const RichDocument& document, ParagraphCut cut)
{
    std::map<std::string, int> counts;
    const auto countRuns = [&counts](const Paragraph& paragraph) {
        for (const Run& run : paragraph.runs) {
            if (const auto* text = std::get_if<TextRun>(&run)) {
                // Empty text runs count too, since they can anchor a comment.
                for (const std::string& id : text->style.commentIds)
                    ++counts[id];
            }
        }
    };
    // A lambda cannot name itself, so it is passed in as self to reach tables nested in cells. The
    // stated void return type is needed for that call to compile. Paragraphs in cells are counted
    // whole, whatever breaks they hold.
    const auto countTable = [&](const DocTable& table, auto& self) -> void {
        for (const TableRow& row : table.rows) {
            for (const TableCell& cell : row.cells) {
                for (const Paragraph& paragraph : cell.paragraphs)
                    countRuns(paragraph);
                for (const NestedTable& nested : cell.nestedTables)
                    self(nested.table, self);
            }
        }
    };
    for (const DocumentBlock& block : document.blocks) {
        if (const auto* paragraph = std::get_if<Paragraph>(&block)) {
            const std::vector<Paragraph> pieces = splitAfterBreaks(*paragraph, cut);
            // No pieces means the paragraph is written uncut. Otherwise a run that spans a cut
            // counts once in each piece: "a", a section break and "b" in one run with id "7" add 2
            // to "7".
            if (pieces.empty())
                countRuns(*paragraph);
            for (const Paragraph& piece : pieces)
                countRuns(piece);
        } else {
            countTable(std::get<DocTable>(block), countTable);
        }
    }
    return counts;
}

} // namespace tarno
