/*
 * Turns RTF bytes into QTextDocument content in two steps: the parser reads them into blocks of
 * paragraphs and tables, then build() writes those blocks through a cursor, calling the caller's
 * hooks as it meets pictures, notes, run effects and tables. The read() overloads all end in the
 * one taking RtfReadHooks, which checks the signature, fills the document and, if asked, builds
 * headers and footers into documents of their own. The block a cursor stands in may be empty and
 * waiting, so a flag saying whether to reuse it passes between paragraphs and tables. Comments
 * wait until the text is filled.
 */
#include "Platform/RtfReader.h"

#include "Platform/CellVerticalAlignment.h"
#include "Platform/RtfParser.h"
#include "Platform/RtfTableGrid.h"
#include "Platform/TableRowHeight.h"
#include "Platform/TextFill.h"

#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <map>
#include <vector>

namespace tarno {

namespace {

// Top, left, bottom and right as the cell states them; an edge without a
// line gets none.
void setCellEdges(QTextTableCellFormat& format, const std::array<std::optional<RtfBorder>, 4>& edges)
{
    // Rows follow the order of the `edges` array, since the loop pairs the two by index.
    static constexpr std::array<std::array<QTextFormat::Property, 3>, 4> properties{{
        {QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle,
         QTextFormat::TableCellTopBorderBrush},
        {QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle,
         QTextFormat::TableCellLeftBorderBrush},
        {QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle,
         QTextFormat::TableCellBottomBorderBrush},
        {QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle,
         QTextFormat::TableCellRightBorderBrush},
    }};
    for (std::size_t k = 0; k < edges.size(); ++k) {
        const auto& [width, style, brush] = properties[k];
        format.setProperty(width, edges[k] ? edges[k]->width : 0.0);
        format.setProperty(style, int(edges[k] ? edges[k]->style : QTextFrameFormat::BorderStyle_None));
        // A line without a valid colour leaves the brush property as the format had it.
        if (edges[k] && edges[k]->color.isValid())
            format.setProperty(brush, QBrush(edges[k]->color));
    }
}

using namespace rtfreader;

// A covered cell as other writers leave it: one empty paragraph.
bool isEmpty(const Para& para)
{
    // Two or more runs count as content here, even if none of them holds text.
    return para.runs.empty() ||
           (para.runs.size() == 1 && !para.runs[0].picture && para.runs[0].text.isEmpty());
}

// Where the comments of the text read stand, gathered while it is filled:
// their ranges may end before or after their annotations.
struct CommentPlaces
{
    // Document positions by range id. Entries go in with try_emplace, so the first bound with a
    // given id holds and later duplicates are ignored.
    std::map<QString, int> rangeStarts, rangeEnds;
    std::vector<std::pair<Annotation, int>> annotations;

    // With a start at 5, an end at 9 and the annotation at 12, the comment covers 5 to 9; with no
    // end it runs from 5 to the annotation at 12. With no start, or no range id, it is anchored at
    // 12 alone, whatever end was found.
    void layOver(QTextDocument& document, const RtfCommentSink& sink) const
    {
        for (const auto& [annotation, position] : annotations) {
            const auto start = rangeStarts.find(annotation.rangeId);
            const auto end = rangeEnds.find(annotation.rangeId);
            int from = position;
            int to = position;
            if (!annotation.rangeId.isEmpty() && start != rangeStarts.end()) {
                from = start->second;
                to = end != rangeEnds.end() ? end->second : position;
            }
            // An end may have been recorded ahead of its start, so the two are ordered here: the
            // sink gets from <= to.
            sink(document, std::min(from, to), std::max(from, to), annotation.comment);
        }
    }
};

// Needs `hooks.pictures` to be set, as it is called without a check; the other hooks are tested
// before use. The blocks are not const because the paragraph sink and the shading fallback work on
// each paragraph's own format.
void build(std::vector<Block>& blocks, QTextDocument& document, const RtfReadHooks& hooks)
{
    const RtfPictureMaker& makePicture = hooks.pictures;
    const RtfParagraphSink& paragraphSink = hooks.paragraphs;
    const RtfNoteSink& noteSink = hooks.notes;
    CommentPlaces comments;
    int footnotes = 0;
    int endnotes = 0;
    int numberedFootnotes = 0;
    int numberedEndnotes = 0;
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    // A block's length counts its separator, so an empty block has length 1. Text already in the
    // last block makes the first paragraph open a new one.
    bool reuseBlock = cursor.block().length() <= 1;

    // Writes one paragraph at `at`: block format first, then any page break, list marker and runs
    // in order. With `reuse` it fills the block the cursor is in, otherwise it opens a new one;
    // reusing a block that already holds a paragraph would run the two together.
    const auto insertParagraph = [&](QTextCursor& at, Para& para, bool reuse, bool inCell) {
        QTextCharFormat keys;
        QString marker;
        if (paragraphSink)
            marker = paragraphSink(para.extras, para.format, keys);
        else if (para.extras.shading)
            para.format.setBackground(*para.extras.shading);
        // The run's format is merged over the keys, so where both set a property the run's value
        // wins.
        const auto withKeys = [&](const QTextCharFormat& format) {
            QTextCharFormat merged = keys;
            merged.merge(format);
            return merged;
        };
        // An empty paragraph has no run to take its look from, so the formatting at its end stands
        // in and keeps the empty line's height and font.
        const QTextCharFormat blockChars =
            withKeys(para.runs.empty() ? para.markFormat : para.runs.front().format);
        if (reuse) {
            at.setBlockFormat(para.format);
            // A cell keeps its own format in its first block's char format.
            if (inCell)
                at.mergeBlockCharFormat(blockChars);
            else
                at.setBlockCharFormat(blockChars);
        } else {
            at.insertBlock(para.format, blockChars);
        }
        // A page starts ahead of the list marker, which shows on the
        // paragraph's first line.
        if (para.extras.startsPage)
            at.insertText(QString(QChar(0x000C)), blockChars);
        if (!marker.isEmpty())
            at.insertText(marker, blockChars);
        // Bounds and annotations put nothing in the text; they only record the position reached so
        // far. The other kinds move the cursor on.
        for (Run& run : para.runs) {
            if (run.bound) {
                (run.bound->start ? comments.rangeStarts : comments.rangeEnds)
                    .try_emplace(run.bound->rangeId, at.position());
            } else if (run.annotation) {
                comments.annotations.emplace_back(*run.annotation, at.position());
            } else if (run.note) {
                // Skipped before the counters move, and nothing is inserted for the note.
                if (!noteSink)
                    continue;
                const bool endnote = run.note->endnote;
                // Two counts run for each kind of note: `number` counts them all, `shown` only
                // those without a mark of their own. Three footnotes of which the second is marked
                // "*" get numbers 1, 2, 3 and shown numbers 1, 0, 2.
                const int number = endnote ? ++endnotes : ++footnotes;
                const int shown =
                    run.note->mark.isEmpty() ? (endnote ? ++numberedEndnotes : ++numberedFootnotes) : 0;
                const auto [marker, format] =
                    noteSink(withKeys(run.format), {run.note->text, endnote, number, run.note->mark, shown});
                at.insertText(marker, format);
            } else if (run.picture) {
                // The picture's format is merged last, so its object type, name and size win over
                // the run's properties while the rest of the run's look stays.
                QTextCharFormat format = makePicture(document, *run.picture);
                QTextCharFormat merged = withKeys(run.format);
                merged.merge(format);
                at.insertText(QString(QChar::ObjectReplacementCharacter), merged);
            } else {
                QTextCharFormat format = withKeys(run.format);
                if (run.rightToLeft && hooks.rightToLeftRuns)
                    hooks.rightToLeftRuns(format);
                if (run.effects.any() && hooks.runEffects)
                    hooks.runEffects(format, run.effects);
                at.insertText(run.text, format);
            }
        }
    };

    // Inserts the table at the cursor, which it leaves in the block after
    // it; false for a table with no cell. `unclaimed`: no paragraph of the
    // file fills the cursor's block.
    const auto insertTable = [&](auto& self, QTextCursor& where, Table& table, bool unclaimed) -> bool {
        int columns = 0;
        // placeCells also sets `columns`. A table without rows or columns returns before anything
        // is inserted, so the cursor's block stays available to whatever comes next.
        const std::vector<PlacedCell> cells = placeCells(table, columns);
        if (table.rows.empty() || columns == 0)
            return false;
        if (unclaimed && hooks.besideTables && where.block().length() <= 1) {
            QTextBlockFormat kept = where.blockFormat();
            hooks.besideTables(kept);
            where.setBlockFormat(kept);
        }
        QTextTableFormat format;
        // Each cell is padded as its row says.
        format.setCellPadding(0);
        format.setCellSpacing(0);
        // Cells that state their edges draw them alone, each as given.
        const bool grid = table.borders && !table.cellEdges;
        format.setBorder(grid ? 1 : 0);
        format.setBorderStyle(grid ? QTextFrameFormat::BorderStyle_Solid
                                   : QTextFrameFormat::BorderStyle_None);
        // The grid lines are running positions in twips, so each width is the distance from the
        // line before: lines at 1440 and 4320 give 72 and 144 points. Coinciding lines still get
        // one twip. If the count of lines differs from the count of columns, no widths are set.
        const std::vector<int> lines = gridLines(table);
        if (int(lines.size()) == columns) {
            QList<QTextLength> widths;
            int previous = 0;
            for (const int line : lines) {
                widths.push_back(
                    QTextLength(QTextLength::FixedLength, std::max(1, line - previous) / twipsPerPoint));
                previous = line;
            }
            format.setColumnWidthConstraints(widths);
        }
        // Only header rows at the top count, because the format holds just a number of leading
        // rows: header, header, body, header gives 2.
        int headerRows = 0;
        while (headerRows < int(table.rows.size()) && table.rows[std::size_t(headerRows)].header)
            ++headerRows;
        format.setHeaderRowCount(headerRows);
        // The model has one direction for the whole table: its first row's.
        if (!table.rows.empty() && table.rows.front().rightToLeft)
            format.setLayoutDirection(Qt::RightToLeft);
        if (hooks.tables)
            hooks.tables(format, !std::all_of(table.rows.begin(), table.rows.end(),
                                              [](const Row& row) { return row.keep; }));
        QTextTable* qtable = where.insertTable(int(table.rows.size()), columns, format);
        // All merges come before any filling, so that cellAt() below finds the final cells and
        // text goes into each only once. Spans are cut to the table: a row span of 5 starting at
        // row 1 of 3 rows becomes 2.
        for (const PlacedCell& placed : cells) {
            if (placed.rowSpan > 1 || placed.columnSpan > 1)
                qtable->mergeCells(placed.row, placed.column,
                                   std::min(placed.rowSpan, qtable->rows() - placed.row),
                                   std::min(placed.columnSpan, columns - placed.column));
        }
        for (const PlacedCell& placed : cells) {
            QTextTableCell cell = qtable->cellAt(placed.row, placed.column);
            if (cell.row() != placed.row || cell.column() != placed.column)
                continue; // overlapping merges in a damaged file: the first one holds
            // Starts from the format the cell already has, which carries the spans set by
            // mergeCells; a fresh format would lose them.
            QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            if (placed.background)
                cellFormat.setBackground(*placed.background);
            setCellVerticalAlignment(cellFormat, placed.verticalAlignment);
            if (table.cellEdges)
                setCellEdges(cellFormat, placed.edges);
            cellFormat.setTopPadding(placed.padding[0]);
            cellFormat.setLeftPadding(placed.padding[1]);
            cellFormat.setBottomPadding(placed.padding[2]);
            cellFormat.setRightPadding(placed.padding[3]);
            // The sign is kept, as it tells a minimum from an exact height: 400 twips become 20
            // points, -400 become -20. Zero sets no property.
            if (const int height = table.rows[std::size_t(placed.row)].heightTwips)
                cellFormat.setProperty(tableRowHeightProperty, height / twipsPerPoint);
            // The format has to be in place before the first paragraph, which merges its own
            // character format into it.
            cell.setFormat(cellFormat);
            QTextCursor at = cell.firstCursorPosition();
            // True while the cursor's block is still unfilled, as the one block of a new cell is.
            bool first = true;
            std::size_t nested = 0;
            // The cell's own tables before the paragraph they stood before;
            // the paragraph after a table goes into the block that follows it.
            const auto tablesBefore = [&](std::size_t paragraph) {
                // `nested` carries over from call to call, so each table goes in once; this relies
                // on the tables being ordered by `before`. With tables before paragraphs 0 and 2
                // of three, the cell reads table, paragraph 0, paragraph 1, table, paragraph 2.
                for (; placed.tables && nested < placed.tables->size() &&
                       (*placed.tables)[nested].before <= paragraph;
                     ++nested) {
                    // The lambda has no name inside its own body, so it gets itself as `self` to
                    // recurse. After a nested table the cursor is in the empty block behind it,
                    // which the next paragraph must fill rather than open another.
                    if (self(self, at, (*placed.tables)[nested].table, first))
                        first = true;
                }
            };
            for (std::size_t i = 0; i < placed.paragraphs.size(); ++i) {
                Para& para = *placed.paragraphs[i];
                // The cells merged into this one are empty as we and others
                // write them; only text someone put there is kept.
                if (i >= placed.ownParagraphs && isEmpty(para))
                    continue;
                if (i < placed.ownParagraphs)
                    tablesBefore(i);
                insertParagraph(at, para, first, true);
                first = false;
            }
            // Picks up tables standing after the last of the cell's own paragraphs, and those of a
            // cell with no paragraph. They land after any text kept from merged cells.
            tablesBefore(placed.ownParagraphs);
        }
        where = qtable->lastCursorPosition();
        where.movePosition(QTextCursor::NextBlock);
        return true;
    };

    for (Block& block : blocks) {
        if (auto* para = std::get_if<Para>(&block)) {
            insertParagraph(cursor, *para, reuseBlock, false);
            reuseBlock = false;
            continue;
        }
        // The cursor now stands in the empty block after the table. A second table following at
        // once finds that block unclaimed; a table that was not inserted leaves the flag as it
        // was.
        if (insertTable(insertTable, cursor, std::get<Table>(block), reuseBlock))
            reuseBlock = true;
    }
    // Left until all blocks are in, since a range's end may be read long after its annotation.
    if (hooks.comments)
        comments.layOver(document, hooks.comments);
}

// A section as the caller takes it: the document's page under its own, and
// its stories built into documents, the first of each kind kept.
RtfSection sectionOf(SectionRead& read, bool first, const Parser& parser, const RtfReadHooks& hooks)
{
    RtfSection section;
    RtfPageSetup& page = section.page;
    const RtfPageSetup& document = parser.documentPage();
    page = read.page;
    // Each measure falls back on its own, so a section stating only its width still takes its
    // height and margins from the document.
    for (auto field : {&RtfPageSetup::width, &RtfPageSetup::height, &RtfPageSetup::marginTop,
                       &RtfPageSetup::marginBottom, &RtfPageSetup::marginLeft, &RtfPageSetup::marginRight,
                       &RtfPageSetup::headerDistance, &RtfPageSetup::footerDistance}) {
        if (!(page.*field))
            page.*field = document.*field;
    }
    // The document's orientation counts only for a section that states no width itself. This asks
    // `read.page`, because `page` has by now been filled from the document.
    const bool landscape = read.landscape || (parser.documentLandscape() && !read.page.width);
    // Swaps only paper that is taller than wide: 595 by 842 becomes 842 by 595, while paper
    // already given as 842 by 595 stays.
    if (landscape && page.width && page.height && *page.width < *page.height)
        std::swap(page.width, page.height);
    // A restart without a stated number starts at 1. A later section that states a number but no
    // restart keeps what its layout says.
    section.layout = read.layout;
    // The first section's pages have no pages before them to count on from.
    if (read.pageNumberRestart || (first && read.pageNumberStarts))
        section.layout.pageNumberStart = read.pageNumberStarts.value_or(1);
    section.zones.titlePage = read.titlePage;
    section.zones.facingPages = parser.facingPages();
    section.documentFootnotes = parser.documentFootnotes();
    static constexpr std::pair<Story, RtfZones::Zone> kinds[] = {
        {Story::header, RtfZones::header},
        {Story::footer, RtfZones::footer},
        {Story::firstHeader, RtfZones::firstPageHeader},
        {Story::firstFooter, RtfZones::firstPageFooter},
        {Story::evenHeader, RtfZones::evenHeader},
        {Story::evenFooter, RtfZones::evenFooter}};
    for (auto& [story, storyBlocks] : read.stories) {
        for (const auto& [kind, zone] : kinds) {
            // A zone's pointer is null until its first story is built, so later stories of the
            // same kind are passed over.
            if (kind != story || section.zones.texts[zone])
                continue;
            auto text = std::make_unique<QTextDocument>();
            {
                // The inner scope ends the fill before the finished document is moved into its
                // zone.
                const TextFill fill(*text);
                build(storyBlocks, *text, hooks);
            }
            section.zones.texts[zone] = std::move(text);
        }
    }
    return section;
}

QTextCharFormat defaultPicture(QTextDocument& document, const RtfPicture& picture)
{
    // Shared by all calls and atomic, so resource names stay distinct across documents and threads
    // within one run of the program.
    static std::atomic<int> counter = 0;
    QImage image;
    image.loadFromData(picture.data);
    const QUrl name(QStringLiteral("rtf-picture:%1").arg(++counter));
    document.addResource(QTextDocument::ImageResource, name, image);
    QTextImageFormat format;
    format.setName(name.toString());
    // The display size comes from the file, not from the pixels of the decoded image.
    format.setWidth(picture.size.width());
    format.setHeight(picture.size.height());
    return format;
}

} // namespace

std::unique_ptr<QTextDocument> RtfReader::read(const QByteArray& rtf, const RtfPictureMaker& makePicture,
                                               const RtfParagraphSink& paragraphSink)
{
    auto document = std::make_unique<QTextDocument>();
    read(rtf, *document, makePicture, paragraphSink);
    return document;
}

void RtfReader::read(const QByteArray& rtf, QTextDocument& document, const RtfPictureMaker& makePicture,
                     const RtfParagraphSink& paragraphSink, const RtfNoteSink& noteSink, RtfZones* zones)
{
    // The three empty hooks are fields, comments and right-to-left runs; those after them default
    // to empty too.
    read(rtf, document, RtfReadHooks{makePicture, paragraphSink, noteSink, {}, {}, {}}, zones);
}

void RtfReader::read(const QByteArray& rtf, QTextDocument& document, const RtfReadHooks& hooks,
                     RtfZones* zones, std::vector<RtfSection>* sections)
{
    // Whitespace ahead of the signature is tolerated. The cast matters because isspace() is
    // undefined for negative char values.
    int start = 0;
    while (start < rtf.size() && std::isspace(uchar(rtf[start])))
        ++start;
    // Thrown before the document is touched, so a caller's existing text is unchanged.
    if (!rtf.mid(start, 5).startsWith("{\\rtf"))
        throw RtfError("The file is not in Rich Text Format");
    // Field results are settled during parsing, which is why the fields hook goes to the parser
    // and build() never uses it.
    Parser parser(rtf, bool(hooks.paragraphs), hooks.fields);
    std::vector<Block> blocks = parser.parse();
    RtfReadHooks filling = hooks;
    if (!filling.pictures)
        filling.pictures = defaultPicture;
    {
        const TextFill fill(document);
        build(blocks, document, filling);
    }
    if (!zones && !sections)
        return;
    // Headers and footers are built without the note, comment and table hooks, so notes and
    // comments in them are dropped. The initialiser goes by position and must follow the order of
    // members in RtfReadHooks.
    RtfReadHooks zoneHooks{filling.pictures,        filling.paragraphs, {}, {}, {},
                           filling.rightToLeftRuns, filling.runEffects};
    zoneHooks.besideTables = filling.besideTables;
    std::vector<RtfSection> read;
    for (SectionRead& section : parser.sections()) {
        // `read` is still empty while the first section is built, which marks it as the first.
        read.push_back(sectionOf(section, read.empty(), parser, zoneHooks));
        if (!sections)
            break; // only the first section's zones are wanted
    }
    // This moves the documents out: when both outputs are asked for, the first entry of `sections`
    // is left with null header and footer texts. It must run before `read` itself is moved.
    if (zones)
        *zones = std::move(read.front().zones);
    if (sections)
        *sections = std::move(read);
}

} // namespace tarno
