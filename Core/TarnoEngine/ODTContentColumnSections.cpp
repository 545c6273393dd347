#include "TarnoEngine/ODTContentState.h"

#include <algorithm>

// Sections of columns on a page (text:section with a section style's
// columns): the text inside one is a section of its own that starts on the
// same page, and the text after it another, in the page's columns.

namespace tarno {

std::string ODTContentParser::State::currentMasterPage() const
{
    for (auto it = sectionStarts.rbegin(); it != sectionStarts.rend(); ++it) {
        if (!it->columnsOnPage)
            return it->masterPage;
    }
    return firstMasterPage.value_or(styles.firstMasterPage.value_or(std::string()));
}

void ODTContentParser::State::startColumnSection(const XmlAttributes& attributes)
{
    const bool topLevel = inBody && !readsZones && paragraphs.empty() && tables.empty() &&
                          (containers.empty() || containers.back().kind == ContainerKind::body);
    const ParsedODTStyle* style = topLevel ? resolve(attributes.value("text:style-name")) : nullptr;
    // Nested sections and those of one column lie inside the one around
    // them.
    const bool setsColumns =
        style && style->sectionColumns && !style->sectionColumns->isSingle() &&
        std::find(columnSections.begin(), columnSections.end(), true) == columnSections.end();
    columnSections.push_back(setsColumns);
    if (setsColumns)
        pendingColumns = *style->sectionColumns;
}

void ODTContentParser::State::endColumnSection()
{
    if (columnSections.empty())
        return;
    const bool setColumns = columnSections.back();
    columnSections.pop_back();
    if (!setColumns)
        return;
    // An empty section started nothing; after one, the page's columns.
    if (pendingColumns)
        pendingColumns.reset();
    else
        pendingColumns = styles.sectionOf(currentMasterPage()).columns;
}

void ODTContentParser::State::startPendingColumns()
{
    const bool topLevel = inBody && !readsZones && paragraphs.empty() && tables.empty() &&
                          (containers.empty() || containers.back().kind == ContainerKind::body);
    if (!pendingColumns || !topLevel)
        return;
    TextColumns columns = std::move(*pendingColumns);
    pendingColumns.reset();
    if (blocks.empty() && sectionStarts.empty()) {
        firstColumns = std::move(columns);
        return;
    }
    breakSectionBeforeNextBlock({currentMasterPage(), std::nullopt, std::move(columns)});
}

void ODTContentParser::State::breakSectionBeforeNextBlock(SectionStartRead start)
{
    // After a table, a paragraph of its own holds the break.
    auto* last = blocks.empty() ? nullptr : std::get_if<Paragraph>(&blocks.back());
    if (!last) {
        blocks.emplace_back(Paragraph{{}, fileFormatParagraphDefaults()});
        ++bodyParagraphCount;
        last = &std::get<Paragraph>(blocks.back());
    }
    auto* text = last->runs.empty() ? nullptr : std::get_if<TextRun>(&last->runs.back());
    if (text)
        text->text += sectionBreakCharacter;
    else
        last->runs.emplace_back(TextRun{std::string(1, sectionBreakCharacter), {}});
    sectionStarts.push_back(std::move(start));
}

} // namespace tarno
