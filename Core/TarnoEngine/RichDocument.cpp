#include "TarnoEngine/RichDocument.h"

#include "TarnoEngine/DocumentImageStore.h"

#include <algorithm>

namespace tarno {

CharacterStyle CharacterStyle::merging(const CharacterStyle& base) const
{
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
    return result;
}

ImageRun ImageRun::withData(Bytes data, double width, double height, std::optional<std::string> altText)
{
    ImageRun run;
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

std::vector<CellContent> cellContent(const TableCell& cell)
{
    std::vector<const NestedTable*> tables;
    tables.reserve(cell.nestedTables.size());
    for (const NestedTable& nested : cell.nestedTables)
        tables.push_back(&nested);
    std::stable_sort(tables.begin(), tables.end(), [](const NestedTable* a, const NestedTable* b) {
        return a->beforeParagraph < b->beforeParagraph;
    });
    std::vector<CellContent> content;
    content.reserve(cell.paragraphs.size() + tables.size());
    auto table = tables.begin();
    for (std::size_t k = 0; k < cell.paragraphs.size(); ++k) {
        for (; table != tables.end() && (*table)->beforeParagraph <= k; ++table)
            content.emplace_back(&(*table)->table);
        content.emplace_back(&cell.paragraphs[k]);
    }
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
        if (const auto* paragraph = std::get_if<Paragraph>(&block))
            result.push_back(*paragraph);
    }
    return result;
}

} // namespace tarno
