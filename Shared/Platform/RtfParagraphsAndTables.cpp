/*
 * Gathers text, pictures and notes as runs of the current paragraph and moves finished paragraphs
 * outward into cells, rows, tables and blocks. emitText and emitPicture add runs to m_para,
 * finishParagraph gives it its formats and list number, and endParagraph, endCell and endRow file
 * the result at the right table depth. Tables within tables wait on the stack m_nested until
 * enterDepth closes them, and closeTable puts the outermost one among the blocks. beginStory sets
 * the body's unfinished state aside in m_body so that a note or header can use the same members,
 * and endStory brings it back.
 */
#include "Platform/RtfParser.h"

#include "Platform/ComplexScript.h"
#include "Platform/RtfMetafile.h"

#include <QImage>
#include <QSizeF>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarno::rtfreader {

// The group's destination decides where the text goes: to a name, an instruction or a value,
// nowhere, or into the paragraph. Only body text gets past the switch.
void Parser::emitText(const QString& text)
{
    GroupState& s = state();
    switch (s.destination) {
    case Destination::skip:
    case Destination::picture:
    case Destination::colorTable:
        return;
    case Destination::fieldInstruction:
        // Text is appended, here and in the cases below, because one instruction or name may
        // arrive over several calls. Without an open field it is dropped.
        if (!m_fields.empty())
            m_fields.back().instruction += text;
        return;
    case Destination::listTable:
    case Destination::listOverrideTable:
        return;
    case Destination::listLevelText:
        // Kept raw, with its length character and level indexes; levelLabel decodes it.
        if (!m_lists.empty() && !m_lists.back().levels.empty())
            m_lists.back().levels.back().text += text;
        return;
    case Destination::fontTable:
        // A semicolon ends a font's name. What was gathered stays in m_fontName between calls, and
        // is thrown away when no font number is set.
        for (const QChar c : text) {
            if (c == QLatin1Char(';')) {
                if (m_fontBeingNamed >= 0) {
                    // Font numbers may skip or come in any order, so the table grows to the number
                    // at hand; the gaps hold empty names.
                    if (m_fonts.size() <= size_t(m_fontBeingNamed))
                        m_fonts.resize(m_fontBeingNamed + 1);
                    m_fonts[m_fontBeingNamed] = m_fontName.trimmed();
                }
                m_fontName.clear();
            } else {
                m_fontName += c;
            }
        }
        return;
    case Destination::styleSheet:
        // Characters outside a style entry are dropped; endStyleName closes the entry at the
        // semicolon.
        for (const QChar c : text) {
            if (c == QLatin1Char(';'))
                endStyleName();
            else if (m_styleBeingNamed)
                m_styleEntry.name += c;
        }
        return;
    case Destination::shapeInstruction:
        return;
    case Destination::value:
        m_value += text;
        return;
    case Destination::body:
        break;
    }
    m_shapePictureJustRead = false;
    if (s.tableOfContents && m_story == Story::none)
        m_para.tableOfContents = s.tableOfContents;
    QString shown = text;
    if (const int field = state().fieldResult; field >= 0 && field < int(m_fields.size())) {
        // A result a replacement stands for: the replacement, once, in the
        // result's format.
        Field& replaced = m_fields[std::size_t(field)];
        // The result of one field may arrive in several pieces. The first brings the whole
        // replacement and the rest add nothing, or it would show once for each piece. A
        // replacement without a value shows as empty text.
        if (replaced.replacementPlaced)
            return;
        replaced.replacementPlaced = true;
        shown = replaced.replacement.value_or(QString());
    } else if (inSymbolFont()) {
        shown = fromSymbolEncoding(shown);
    }
    // A section break in the body's own text ends its section, however
    // it came (\sect, or the character itself); in a cell it starts none.
    if (m_story == Story::none && !state().para.inTable) {
        // Counted in the text as shown, so two break characters in one piece end two sections, and
        // breaks in dropped field results end none.
        for (qsizetype k = shown.count(rtfSectionBreak); k > 0; --k)
            endSection();
    }
    const bool rightToLeft = state().chars.rightToLeft;
    RtfRunEffects effects = state().chars.effects;
    effects.smallCapsBeneathCapitals = state().chars.allCaps && state().chars.smallCaps;
    // Spaces, digits and marks between the words of a complex script are
    // set as those words are.
    if (std::any_of(shown.begin(), shown.end(), [](QChar c) { return c.isLetter(); }))
        m_complexScriptText = containsComplexScript(shown);
    // Text without a letter leaves m_complexScriptText as the last text with letters set it, so
    // "12, " after an Arabic word is formatted like that word. finishParagraph clears the flag, so
    // it does not reach the next paragraph.
    const QTextCharFormat format = charFormat(m_complexScriptText);
    // Text joins the last run only if that is a text run of the same format, direction and
    // effects, with no barrier between. Otherwise one sentence read in pieces would become many
    // equal runs.
    if (!m_para.runs.empty() && m_para.runs.back().isText() && m_para.runs.back().format == format &&
        m_para.runs.back().rightToLeft == rightToLeft && m_para.runs.back().effects == effects &&
        !std::exchange(m_runBarrier, false))
        m_para.runs.back().text += shown;
    else
        m_para.runs.push_back(
            Run{.text = shown, .format = format, .rightToLeft = rightToLeft, .effects = effects});
}

// Depends on the names gathered from the font table; a font number outside that table counts as an
// ordinary font.
bool Parser::inSymbolFont() const
{
    const int font = m_stack.back().chars.font;
    return font >= 0 && size_t(font) < m_fonts.size() &&
           m_fonts[std::size_t(font)].compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
}

// Adds a picture as a run of its own. Kinds other than PNG, JPEG and the two metafiles are dropped
// without a trace.
void Parser::emitPicture(const Picture& picture)
{
    const bool metafile =
        picture.kind == PictureKind::enhancedMetafile || picture.kind == PictureKind::windowsMetafile;
    if (picture.kind != PictureKind::png && picture.kind != PictureKind::jpeg && !metafile)
        return;
    QSizeF size;
    // The size is in points. A goal wins if both sides are given: 2880 twips at a scale of 50 make
    // 144 * 0.5 = 72 points. Without one, a metafile 2540 wide comes to 72 points as well, since
    // 2540 of its units are an inch.
    if (picture.widthGoal > 0 && picture.heightGoal > 0) {
        size = QSizeF(picture.widthGoal / twipsPerPoint * picture.scaleX / 100.0,
                      picture.heightGoal / twipsPerPoint * picture.scaleY / 100.0);
    } else if (metafile) {
        // A metafile's \picw and \pich are hundredths of a millimetre.
        size = QSizeF(picture.width * 72.0 / 2540 * picture.scaleX / 100.0,
                      picture.height * 72.0 / 2540 * picture.scaleY / 100.0);
    } else {
        // Decoded only to learn the size in pixels, each taken as one point. If that fails, the
        // width and height the file names stand in, and the picture is still kept.
        QImage image;
        image.loadFromData(picture.data);
        const QSizeF pixels = image.isNull() ? QSizeF(picture.width, picture.height) : QSizeF(image.size());
        size = QSizeF(pixels.width() * picture.scaleX / 100.0, pixels.height() * picture.scaleY / 100.0);
    }
    QByteArray data = picture.data;
    if (picture.kind == PictureKind::windowsMetafile) {
        // The records alone are no file a program opens.
        const std::optional<QByteArray> file =
            rtfmetafile::windowsMetafileFile(data, int(std::lround(size.width() * twipsPerPoint)),
                                             int(std::lround(size.height() * twipsPerPoint)));
        // Returns before the shape flags change, so a picture that could not be used does not
        // count as one the shape gave.
        if (!file)
            return;
        data = *file;
    } else if (picture.kind == PictureKind::enhancedMetafile && !rtfmetafile::isEnhancedMetafile(data)) {
        return;
    }
    m_shapePictureJustRead = false;
    m_shapeGavePicture = true;
    RtfPicture read{data, size};
    // Only a picture that belongs to a shape takes the shape's placement; others stand in the
    // line.
    if (picture.ofShape)
        read.placement = m_shapePlacement;
    // The object replacement character gives the picture one place in the text, so the paragraph
    // does not count as empty.
    m_para.runs.push_back(Run{.text = QString(QChar::ObjectReplacementCharacter),
                              .format = charFormat(),
                              .picture = std::move(read)});
}

// Completes m_para but leaves it in place for endParagraph or endCell to move. It reads the
// formats from the current group state, so it must run before that state changes for the next
// paragraph.
void Parser::finishParagraph()
{
    m_complexScriptText = false;
    m_para.format = blockFormat();
    m_para.extras = paragraphExtras();
    m_para.markFormat = charFormat();
    // A line of a table of contents that shows no text of it (the empty
    // line it ends with) ends inside the result.
    if (m_story == Story::none)
        m_para.extras.tableOfContents =
            m_para.tableOfContents ? m_para.tableOfContents : state().tableOfContents;
    if (RtfList* list = m_para.extras.list ? &*m_para.extras.list : nullptr) {
        // Numbers are counted for each override, so paragraphs with different overrides count
        // apart even if both lead to the same list.
        std::array<std::optional<int>, maxListLevel + 1>& numbers = m_listNumbers[state().para.listOverride];
        // The first item takes the level's start, later ones count on. Starting from 1, items at
        // levels 0, 0, 1, 0 get 1, 2, 1, 3.
        list->number = numbers[list->level] ? *numbers[list->level] + 1 : list->start;
        numbers[list->level] = list->number;
        // An item ends the counting of all deeper levels, so the next item below it begins at that
        // level's start again.
        std::fill(numbers.begin() + list->level + 1, numbers.end(), std::nullopt);
        if (!list->label.isEmpty()) {
            // Levels above that showed no item yet show their first number.
            const ListDef* definition = listDefinition();
            for (int level = 0; level <= list->level; ++level) {
                const ListLevelDef* def = definition && size_t(level) < definition->levels.size()
                                              ? &definition->levels[level]
                                              : nullptr;
                // One entry for each level down to the item's: a label "%1.%2." with entries 2 and
                // 3 shows "2.3.". A start shown for a level without items is not stored in
                // numbers, so that level's first real item still gets it.
                list->levelNumbers.emplace_back(def ? def->numbering : RtfList::Numbering::decimal,
                                                numbers[level] ? *numbers[level]
                                                : def          ? def->start
                                                               : 1);
            }
        }
    }
    if (m_dropListText && m_para.extras.list && m_para.listTextBegin) {
        // The marks are run indexes, and runs can be taken off again after a mark was set, as
        // beginStory does; hence the limits here and below.
        const std::size_t begin = std::min(*m_para.listTextBegin, m_para.runs.size());
        QString listText;
        for (std::size_t i = begin;
             i < std::min(m_para.listTextEnd.value_or(m_para.runs.size()), m_para.runs.size()); ++i)
            listText += m_para.runs[i].text;
        // The level says what follows the marker; a level that says
        // nothing (as our writer's) leaves it to the list text.
        const ListLevelDef* level = listLevel();
        // Read before the runs are erased, as the separator may depend on it.
        const QChar last = listText.isEmpty() ? QChar() : listText.back();
        const int follow = level ? level->follow : 2;
        // With follow 0 or 1 the level decides. Otherwise the list text does: "1." with a tab
        // gives a tab, "1." alone gives the null character, for nothing.
        m_para.extras.list->separator = follow == 0                     ? QChar(u'\t')
                                        : follow == 1                   ? QChar(u' ')
                                        : last == u'\t' || last == u' ' ? last
                                                                        : QChar();
        // Never before begin, so the range to erase is valid even if the end mark lies ahead of
        // the start.
        const std::size_t end =
            std::clamp(m_para.listTextEnd.value_or(m_para.runs.size()), begin, m_para.runs.size());
        m_para.runs.erase(m_para.runs.begin() + std::ptrdiff_t(begin),
                          m_para.runs.begin() + std::ptrdiff_t(end));
    } else {
        tidyListText();
    }
}

void Parser::endParagraph()
{
    finishParagraph();
    if (const int depth = paragraphDepth(); depth > 0) {
        // Comes before cellAt, which needs the level to exist. Deeper tables still open are closed
        // into their cells first, so they stand ahead of this paragraph.
        enterDepth(depth);
        cellAt(depth).paragraphs.push_back(std::move(m_para));
    } else {
        // A paragraph outside any table ends the open one. The table has to reach m_blocks before
        // the paragraph does, to keep the order of the text.
        closeTable();
        // A body paragraph that starts a page holds the break, as a \page
        // before it would; the first paragraph starts one anyway.
        if (state().para.pageBreakBefore && m_story == Story::none && !m_blocks.empty())
            m_para.extras.startsPage = true;
        m_blocks.push_back(std::move(m_para));
    }
    // A moved-from paragraph has no defined content, so the next one starts from a fresh value.
    m_para = Para{};
}

// 0 is the body, 1 the outermost table, 2 and more a table within a cell. A paragraph marked as in
// a table counts as at least 1, whatever depth it names.
int Parser::paragraphDepth() const
{
    const ParaState& para = m_stack.back().para;
    return para.inTable ? std::clamp(para.tableDepth, 1, maxTableDepth) : 0;
}

// m_nested holds the levels from 2 on, so the current depth is its size plus 1: depth 3 needs two
// entries. Of the two loops at most one does anything.
void Parser::enterDepth(int depth)
{
    while (int(m_nested.size()) + 1 > depth)
        closeNestedLevel();
    while (int(m_nested.size()) + 1 < depth)
        m_nested.emplace_back();
}

// The deepest nested table goes into the cell it stands in, before the
// paragraph that cell goes on with. A row its file left open ends here.
void Parser::closeNestedLevel()
{
    // Taken off the stack first, so that cellAt below finds the cell around this table and not the
    // table's own.
    NestLevel level = std::move(m_nested.back());
    m_nested.pop_back();
    if (!level.cell.paragraphs.empty() || !level.cell.tables.empty())
        level.row.cells.push_back(std::move(level.cell));
    if (!level.row.cells.empty()) {
        if (!level.table)
            level.table = Table{};
        level.table->rows.push_back(std::move(level.row));
    }
    if (!level.table)
        return;
    Cell& outer = cellAt(int(m_nested.size()) + 1);
    // Stored with the number of paragraphs already in the cell: a table filed under 2 stands after
    // the first two.
    outer.tables.push_back({outer.paragraphs.size(), std::move(*level.table)});
}

// Adds the current paragraph even when it has no runs, so a cell closed here holds at least one.
void Parser::endCell(int depth)
{
    enterDepth(depth);
    finishParagraph();
    Cell& cell = cellAt(depth);
    cell.paragraphs.push_back(std::move(m_para));
    m_para = Para{};
    rowAt(depth).cells.push_back(std::move(cell));
    // cell refers to the open cell itself, which was just moved from; the reset makes it the empty
    // start of the next one.
    cell = Cell{};
}

void Parser::endRow(int depth)
{
    enterDepth(depth);
    const Cell& open = cellAt(depth);
    // Content after the last cell end still belongs to the row, so it becomes a last cell and is
    // not lost or carried into the next row.
    if (!m_para.runs.empty() || !open.paragraphs.empty() || !open.tables.empty())
        endCell(depth);
    Row& row = rowAt(depth);
    // Copied and not moved, because the next row may rely on the same definition without stating
    // it again.
    row.defs = m_rowDefs;
    row.heightTwips = m_rowHeight;
    row.header = m_rowHeader;
    row.keep = m_rowKeep;
    row.rightToLeft = m_rowRightToLeft;
    std::optional<Table>& table = tableAt(depth);
    if (!table)
        table = Table{};
    // One row with borders, or one cell that states edges, marks the whole table; later rows do
    // not take the mark back.
    table->borders = table->borders || m_rowHasBorders;
    for (const CellDef& def : row.defs)
        table->cellEdges = table->cellEdges || def.statesEdges;
    table->rows.push_back(std::move(row));
    row = Row{};
}

// The braces fill RowDefinition by position, so their order must follow its members. A new field
// of the row definition has to be added here and in setRowDefinition, or it would not survive
// being saved and restored.
Parser::RowDefinition Parser::rowDefinition() const
{
    return {m_rowDefs,
            m_rowHeight,
            m_pendingCellBackground,
            m_pendingCellMerge,
            m_rowHasBorders,
            m_pendingCellEdges,
            m_borderTarget,
            m_rowGap,
            m_rowPadding,
            m_pendingCellPadding,
            m_rowHeader,
            m_rowKeep,
            m_rowRightToLeft};
}

void Parser::setRowDefinition(RowDefinition definition)
{
    m_rowDefs = std::move(definition.defs);
    m_rowHeight = definition.height;
    m_pendingCellBackground = definition.pendingBackground;
    m_pendingCellMerge = definition.pendingMerge;
    m_rowHasBorders = definition.hasBorders;
    m_pendingCellEdges = definition.pendingEdges;
    m_borderTarget = definition.borderTarget;
    m_rowGap = definition.gap;
    m_rowPadding = definition.padding;
    m_pendingCellPadding = definition.pendingPadding;
    m_rowHeader = definition.header;
    m_rowKeep = definition.keep;
    m_rowRightToLeft = definition.rightToLeft;
}

// May be called with no table open, and then does nothing. A row that never got its end is ended
// first; endRow(1) also folds in the nested levels.
void Parser::closeTable()
{
    if (!m_nested.empty() || !m_row.cells.empty())
        endRow(1);
    if (m_table) {
        m_blocks.push_back(std::move(*m_table));
        // Moving from an optional leaves it engaged, so without the reset the emptied table would
        // be taken for an open one.
        m_table.reset();
    }
}

void Parser::beginStory(Story story)
{
    m_noteMark.clear();
    // A note that was not numbered may have a mark of its own, such as a superscript "*" just
    // before it. The mark leaves the body's runs because the note carries it from here on; text
    // that is not superscript, or is blank, stays.
    if (story == Story::note && !std::exchange(m_noteNumbered, false) && !m_para.runs.empty()) {
        const Run& last = m_para.runs.back();
        if (last.isText() && last.format.verticalAlignment() == QTextCharFormat::AlignSuperScript &&
            !last.text.trimmed().isEmpty()) {
            m_noteMark = last.text.trimmed();
            m_para.runs.pop_back();
        }
    }
    m_story = story;
    // m_body has room for one flow, so a story must end before another begins. The members moved
    // from are then reset one by one, so that the story starts with nothing of the body's.
    m_body = Flow{std::move(m_para), std::move(m_blocks),  std::move(m_table), std::move(m_row),
                  std::move(m_cell), std::move(m_rowDefs), std::move(m_nested)};
    m_para = Para{};
    m_blocks.clear();
    m_table.reset();
    m_row = Row{};
    m_cell = Cell{};
    m_rowDefs.clear();
    m_nested.clear();
    m_noteIsEndnote = false;
}

void Parser::endStory(Story story)
{
    // Without a story begun there is no body to restore, and the call does nothing.
    if (!m_body)
        return;
    // The last paragraph of a story often has no end mark of its own. It is closed here, as is an
    // open table, while the members still hold the story; once the body is back they would land
    // there.
    if (!m_para.runs.empty())
        endParagraph();
    closeTable();
    std::vector<Block> blocks = std::move(m_blocks);
    Flow body = std::move(*m_body);
    m_body.reset();
    m_story = Story::none;
    m_para = std::move(body.para);
    m_blocks = std::move(body.blocks);
    m_table = std::move(body.table);
    m_row = std::move(body.row);
    m_cell = std::move(body.cell);
    m_rowDefs = std::move(body.rowDefs);
    m_nested = std::move(body.nested);
    // Other stories keep their blocks whole, formats and tables included; only notes and comments
    // are reduced to plain text below.
    if (story != Story::note && story != Story::annotation) {
        m_section.stories.emplace_back(story, std::move(blocks));
        return;
    }
    // The note's text as its marker keeps it, and a comment's: paragraphs
    // (a table's cells among them) joined by line feeds, without the space
    // after the number.
    QStringList paragraphs;
    const auto add = [&](const Para& para) {
        QString text;
        // A picture's run would add its replacement character, so it is left out.
        for (const Run& run : para.runs)
            text += run.picture ? QString() : run.text;
        paragraphs.push_back(text);
    };
    for (const Block& block : blocks) {
        if (const auto* para = std::get_if<Para>(&block)) {
            add(*para);
            continue;
        }
        for (const Row& row : std::get<Table>(block).rows)
            for (const Cell& cell : row.cells)
                for (const Para& para : cell.paragraphs)
                    add(para);
    }
    QString text = paragraphs.join(QLatin1Char('\n'));
    const auto trimStart = [&text] {
        while (!text.isEmpty() && text.front().isSpace())
            text.remove(0, 1);
    };
    trimStart();
    if (story == Story::annotation) {
        endAnnotation(text);
        return;
    }
    // The mark stands before the note's text as its number would.
    if (!m_noteMark.isEmpty() && text.startsWith(m_noteMark)) {
        // With the mark "*", the text "* See above" becomes "See above", since the mark is kept
        // beside the text and would otherwise show twice. The space after it goes as well.
        text.remove(0, m_noteMark.size());
        trimStart();
    }
    // The body's paragraph is back in m_para, so the note lands just where the text broke off.
    m_para.runs.push_back(Run{.format = charFormat(), .note = Note{text, m_noteIsEndnote, m_noteMark}});
    // Keeps emitText from appending the text that follows to the note's run when the formats are
    // equal.
    m_runBarrier = true;
}

} // namespace tarno::rtfreader
