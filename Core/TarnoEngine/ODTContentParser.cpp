#include "TarnoEngine/ODTContentParser.h"

#include "FormatKit/FormatKitError.h"
#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/DocumentImageStore.h"
#include "TarnoEngine/ODTError.h"
#include "TarnoEngine/ReadBudget.h"
#include "TarnoEngine/TableBorders.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <set>
#include <utility>

namespace tarno {
namespace {

// A text:s count comes from the file; past this many spaces it is taken as
// damage and clamped, so a hostile count cannot exhaust memory.
constexpr long long maxRepeatedSpaces = 10000;
// Grid columns tracked per table and repeated column definitions honoured;
// real tables stay far below, and the grid is a vector sized by them.
constexpr int maxGridColumns = 1024;
// Rows a cell may span; a larger value is clamped.
constexpr int maxRowSpan = 1 << 20;
// OpenDocument outline levels run from 1 to 10.
constexpr int maxOutlineLevel = 10;
// Far above any list a document numbers, and small enough for any label.
constexpr long long maxListStart = 32767;
// Size of an image whose frame gives none.
constexpr double defaultImageSize = 100.0;

constexpr std::size_t npos = std::numeric_limits<std::size_t>::max();

std::optional<long long> parseInteger(std::optional<std::string_view> text)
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

int clampedCount(std::optional<std::string_view> text, int maximum)
{
    const auto number = parseInteger(text);
    if (!number || *number < 1)
        return 1;
    return static_cast<int>(std::min<long long>(*number, maximum));
}

bool isCollapsibleSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The Part's fallback for lists whose style is unknown: the name decides.
ParagraphStyle::ListType listTypeFromName(const std::string& styleName)
{
    std::string lower = styleName;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find("number") != std::string::npos || lower.find("ordered") != std::string::npos)
        return ParagraphStyle::ListType::numbered;
    return ParagraphStyle::ListType::bullet;
}

std::string packagePath(std::string_view href)
{
    while (href.substr(0, 2) == "./")
        href.remove_prefix(2);
    while (!href.empty() && href.front() == '/')
        href.remove_prefix(1);
    return std::string(href);
}

// Elements whose whole subtree is not document text: deleted text kept for
// change tracking, the number a note shows, and the templates of generated
// indexes.
bool isSkippedSubtree(std::string_view local)
{
    if (local == "tracked-changes" || local == "note-citation")
        return true;
    constexpr std::string_view sourceSuffix = "-source";
    return local.size() > sourceSuffix.size() &&
           local.substr(local.size() - sourceSuffix.size()) == sourceSuffix;
}

// The band token of a field in a header or footer.
std::optional<std::string_view> zoneToken(std::string_view local)
{
    if (local == "page-number")
        return "{page}";
    if (local == "page-count")
        return "{pages}";
    if (local == "date")
        return "{date}";
    if (local == "time")
        return "{time}";
    return std::nullopt;
}

// The names the annotation ends of the part give. Whether an annotation has
// a range is known only at its end, after the text it covers was read; a
// look ahead over the bytes tells it when the annotation starts.
std::set<std::string, std::less<>> annotationEndNames(const Bytes& xml)
{
    std::set<std::string, std::less<>> names;
    const std::string_view text(reinterpret_cast<const char*>(xml.data()), xml.size());
    constexpr std::string_view tag = ":annotation-end";
    for (auto at = text.find(tag); at != std::string_view::npos; at = text.find(tag, at + tag.size())) {
        const auto close = text.find('>', at);
        const std::string_view element =
            text.substr(at, close == std::string_view::npos ? close : close - at);
        const auto name = element.find("name=");
        if (name == std::string_view::npos || name + 5 >= element.size())
            continue;
        const char quote = element[name + 5];
        const auto valueEnd = element.find(quote, name + 6);
        if (valueEnd != std::string_view::npos)
            names.emplace(element.substr(name + 6, valueEnd - name - 6));
    }
    return names;
}

} // namespace

struct ODTContentParser::State
{
    enum class ContainerKind
    {
        body,
        cell,
        noteBody,
        annotation,
        frame,
        textBox
    };

    struct Container
    {
        ContainerKind kind = ContainerKind::body;
        std::vector<Paragraph> paragraphs;     // cell and note body content
        std::vector<NestedTable> nestedTables; // cell content
        // frame: the paragraph (index into `paragraphs` of the state) it sits
        // in, and its picture
        std::size_t owner = npos;
        std::optional<double> width;
        std::optional<double> height;
        std::optional<std::string> imageHref;
        // Anchored to its paragraph (or a character of it) rather than
        // standing in the line: shown above the paragraph, placed as its
        // style says.
        bool floats = false;
        std::optional<ParagraphStyle::TextAlignment> alignment;
        std::string description;
        std::string title;
        // annotation: its author, date and the author's initials
        std::string author;
        std::string date;
        std::string initials;
    };

    struct OpenParagraph
    {
        std::vector<Run> runs;
        ParagraphStyle style;
        std::vector<CharacterStyle> formatting; // never empty
        std::string text;                       // not yet made into a run
        bool hasContent = false;
        bool endsInCollapsibleSpace = false;
        std::size_t containerDepth = 0;
        std::vector<DocumentBlock> followers; // nested content kept after it
        std::vector<DocumentBlock> leaders;   // its floating frames, kept before it
    };

    struct VerticalSpan
    {
        int columns = 1;
        int remaining = 0;
        int startRow = 0;
        std::optional<double> width;
    };

    enum class CellMode
    {
        normal,
        continues,
        covered
    };

    struct OpenTable
    {
        std::vector<TableRow> rows;
        std::vector<std::optional<double>> columnWidths;
        std::vector<std::optional<double>> columnShares; // style:rel-column-width
        std::optional<double> width;
        std::optional<double> widthPercent;
        double indent = 0;
        bool columnsSettled = false;
        bool inRow = false;
        TableRow row;
        int column = 0;
        int rowIndex = 0;
        std::map<int, VerticalSpan> verticalSpans;
        bool inCell = false;
        CellMode cellMode = CellMode::normal;
        TableCell cell;
    };

    struct OpenNote
    {
        std::vector<Paragraph> paragraphs;
        std::size_t owner = npos;
        bool endnote = false;
    };

    const ODTStyleTable& styles;
    std::shared_ptr<const OOXMLArchive> archive;
    std::shared_ptr<DocumentImageStore> imageStore;
    ReadBudget* budget = nullptr;

    std::vector<DocumentBlock> blocks;
    std::map<std::string, std::vector<Paragraph>> footnotes;
    std::map<std::string, std::vector<Paragraph>> endnotes;
    int noteCount = 0;
    int endnoteCount = 0;

    bool inBody = false;
    // Reading the first master page's headers and footers instead of a
    // body: the element of the zone being read, and what each zone held.
    bool readsZones = false;
    int masterPages = 0;
    std::string openZone;
    std::map<std::string, std::vector<DocumentBlock>, std::less<>> zones;
    int skipDepth = 0;
    std::vector<Container> containers;
    std::vector<OpenParagraph> paragraphs;
    std::vector<OpenTable> tables;
    std::vector<OpenNote> notes;
    std::vector<std::string> lists; // effective list style name per open list
    // The model's id of the outermost open list, the id each xml:id names,
    // the last id given, and where each list counts from by level.
    int listId = 0;
    int listCount = 0;
    std::map<std::string, int> listIdsByXmlId;
    std::map<std::pair<int, int>, int> listStarts;
    std::optional<int> pendingListStart; // of the list item just opened
    // The list item just opened has not had its first paragraph, the one
    // that shows its label; a header's paragraphs, and those after an
    // item's first, show none.
    bool itemLabelPending = false;
    std::vector<bool> formattingPushed;
    std::string* capture = nullptr; // svg:desc or svg:title of a frame, author or date of a comment
    std::vector<DocumentComment> comments;
    // Names of the annotations that have an end (a range); an annotation
    // without one stands at its point.
    std::set<std::string, std::less<>> rangedAnnotations;
    // The ranged comments open at the text being read, in the order they
    // opened; each run takes them.
    std::vector<std::string> activeCommentIds;
    int bodyParagraphCount = 0; // paragraph blocks delivered to the body so far
    // The number the style of the body's first block gives the first page.
    std::optional<int> firstPageNumber;
    std::map<std::string, std::optional<ParsedODTStyle>> resolved;

    State(const ODTStyleTable& styleTable, std::shared_ptr<const OOXMLArchive> package,
          std::shared_ptr<DocumentImageStore> store, ReadBudget* readBudget)
        : styles(styleTable), archive(std::move(package)), imageStore(std::move(store)), budget(readBudget)
    {
    }

    void chargeBlock()
    {
        if (budget)
            budget->addBlock();
    }

    void chargeCharacters(std::size_t count)
    {
        if (budget)
            budget->addCharacters(count);
    }

    const ParsedODTStyle* resolve(std::optional<std::string_view> name)
    {
        if (!name)
            return nullptr;
        const std::string key(*name);
        auto found = resolved.find(key);
        if (found == resolved.end())
            found = resolved.emplace(key, styles.resolve(key)).first;
        return found->second ? &*found->second : nullptr;
    }

    // The innermost paragraph, when character data and inline elements at
    // this point belong to it (no frame, note body or cell opened since).
    OpenParagraph* directParagraph()
    {
        if (paragraphs.empty() || skipDepth > 0)
            return nullptr;
        OpenParagraph& top = paragraphs.back();
        return top.containerDepth == containers.size() ? &top : nullptr;
    }

    void flush(OpenParagraph& paragraph) const
    {
        if (paragraph.text.empty())
            return;
        TextRun run{std::move(paragraph.text), paragraph.formatting.back()};
        // A note's or a comment's own text is not part of the range around it.
        if (notes.empty() &&
            std::none_of(containers.begin(), containers.end(), [](const Container& container) {
                return container.kind == ContainerKind::annotation;
            }))
            run.style.commentIds = activeCommentIds;
        paragraph.runs.emplace_back(std::move(run));
        paragraph.text.clear();
    }

    void addRun(OpenParagraph& paragraph, Run run) const
    {
        flush(paragraph);
        paragraph.runs.push_back(std::move(run));
        paragraph.hasContent = true;
        paragraph.endsInCollapsibleSpace = false;
    }

    static void addCharacterData(OpenParagraph& paragraph, std::string_view data)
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
    void route(OnContainer&& toContainer, OnBody&& toBody, OnFollower&& toFollower)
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
    const Container* floatingFrame() const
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

    void deliver(Paragraph paragraph)
    {
        // A frame's text fills the frame; a frame narrower than the text
        // stands where its style puts it, and its text with it.
        if (const Container* frame = floatingFrame();
            frame && frame->alignment && paragraph.style.alignment == ParagraphStyle::TextAlignment::left)
            paragraph.style.alignment = *frame->alignment;
        route([&](Container& target) { target.paragraphs.push_back(std::move(paragraph)); },
              [&] {
                  blocks.emplace_back(std::move(paragraph));
                  ++bodyParagraphCount;
              },
              [&](std::vector<DocumentBlock>& followers) { followers.emplace_back(std::move(paragraph)); });
    }

    // A table in a note, an annotation or a text box, or nested deeper
    // than the model keeps, gives up its grid and keeps its text.
    static void flatten(const DocTable& table, std::vector<Paragraph>& target)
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

    void deliver(DocTable table)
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

    void deliver(DocumentBlock block)
    {
        if (auto* paragraph = std::get_if<Paragraph>(&block))
            deliver(std::move(*paragraph));
        else
            deliver(std::move(std::get<DocTable>(block)));
    }

    ImageRun makeImage(const std::string& href, double width, double height, std::optional<std::string> alt)
    {
        const std::string path = packagePath(href);
        if (imageStore)
            return ImageRun::lazy(imageStore, path, width, height, std::move(alt));
        Bytes bytes;
        try {
            bytes = archive->readPart(path);
        } catch (const FormatKitError&) {
            // A picture missing from the package is drawn as a placeholder.
        }
        return ImageRun::withData(std::move(bytes), width, height, std::move(alt));
    }

    // An outermost list is a list of its own unless it goes on with one
    // before it: the one its text:continue-list names, or the last one.
    void openList(const XmlAttributes& attributes)
    {
        int id = 0;
        if (const auto named = attributes.value("text:continue-list")) {
            if (const auto found = listIdsByXmlId.find(std::string(*named)); found != listIdsByXmlId.end())
                id = found->second;
        } else if (attributes.value("text:continue-numbering") == "true") {
            id = listId;
        }
        listId = id != 0 ? id : ++listCount;
        if (const auto own = attributes.value("xml:id"))
            listIdsByXmlId.insert_or_assign(std::string(*own), listId);
    }

    void startParagraph(std::string_view local, const XmlAttributes& attributes)
    {
        chargeBlock();
        OpenParagraph paragraph;
        paragraph.containerDepth = containers.size();
        CharacterStyle base;
        paragraph.style = fileFormatParagraphDefaults();
        if (styles.defaultParagraphStyle)
            ParsedODTStyle::applyParagraph(paragraph.style, *styles.defaultParagraphStyle);
        std::uint32_t paragraphFields = 0;
        if (const ParsedODTStyle* style = resolve(attributes.value("text:style-name"))) {
            ParsedODTStyle::applyParagraph(paragraph.style, *style);
            ParsedODTStyle::applyCharacter(base, *style);
            paragraphFields = style->paragraphFields;
            // A body paragraph that starts a master page after other content
            // starts a new section: the page before it ends with a section
            // break (the first page's master is the document's page).
            const bool topLevel = paragraphs.empty() && tables.empty() &&
                                  (containers.empty() || containers.back().kind == ContainerKind::body);
            if (inBody && !readsZones && topLevel && blocks.empty() && style->pageNumber)
                firstPageNumber = style->pageNumber;
            if (style->masterPageName && inBody && !readsZones && topLevel && !blocks.empty()) {
                paragraph.runs.emplace_back(TextRun{std::string(1, sectionBreakCharacter), {}});
                paragraph.style.isPageBreakBefore = false;
            }
        }
        ParsedODTStyle::tabStopsFromIndent(paragraph.style);
        if (local == "h") {
            const auto level = parseInteger(attributes.value("text:outline-level"));
            paragraph.style.headingLevel =
                level ? static_cast<int>(std::clamp<long long>(*level, 0, maxOutlineLevel)) : 1;
        }
        if (!lists.empty()) {
            const int level = std::min(static_cast<int>(lists.size()) - 1, 9);
            const std::string& listStyle = lists.back();
            std::optional<ParagraphStyle::ListType> type;
            const ListLevelDefinition* own = nullptr;
            if (const auto found = styles.listStyles.find(listStyle); found != styles.listStyles.end()) {
                // An undefined level takes the kind of the nearest level above.
                for (int l = level; l >= 0 && !type; --l) {
                    if (const auto& defined = found->second[static_cast<std::size_t>(l)])
                        type = defined->type;
                }
                if (const auto& defined = found->second[static_cast<std::size_t>(level)])
                    own = &*defined;
            }
            ParagraphStyle& style = paragraph.style;
            style.listType = type ? *type : listTypeFromName(listStyle);
            style.listLevel = level;
            style.listId = listId;
            if (pendingListStart) {
                listStarts[{listId, level}] = *pendingListStart;
                pendingListStart.reset();
            }
            const auto start = listStarts.find({listId, level});
            const int startValue = start != listStarts.end() ? start->second : own ? own->start : 1;
            if (startValue != 1)
                style.listStart = startValue;
            if (!itemLabelPending)
                style.listLabel = std::string();
            else if (own && own->label && isNumbered(*style.listType))
                style.listLabel = own->label;
            itemLabelPending = false;
            // The level places its items unless their own style does.
            if (own && own->indent && !(paragraphFields & ParsedODTStyle::indentField))
                style.indent = *own->indent;
            if (own && own->firstLineIndent && !(paragraphFields & ParsedODTStyle::firstLineIndentField))
                style.firstLineIndent = *own->firstLineIndent;
        }
        paragraph.formatting.push_back(std::move(base));
        paragraphs.push_back(std::move(paragraph));
    }

    void endParagraph()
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
            if (first && !paragraph.runs.empty()) {
                auto* text = std::get_if<TextRun>(&paragraph.runs.front());
                if (text && !text->text.empty() && text->text.front() == sectionBreakCharacter) {
                    first->runs.insert(first->runs.begin(),
                                       TextRun{std::string(1, sectionBreakCharacter), {}});
                    text->text.erase(0, 1);
                    if (text->text.empty())
                        paragraph.runs.erase(paragraph.runs.begin());
                }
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
        deliver(Paragraph{std::move(paragraph.runs), paragraph.style});
        for (DocumentBlock& follower : paragraph.followers)
            deliver(std::move(follower));
    }

    void startCell(const XmlAttributes& attributes, bool covered)
    {
        chargeBlock();
        OpenTable& table = tables.back();
        table.inCell = true;
        table.cell = TableCell();
        const int column = table.column;
        if (covered) {
            const auto span = table.verticalSpans.find(column);
            if (span != table.verticalSpans.end() && span->second.remaining > 0) {
                table.cellMode = CellMode::continues;
                table.cell.verticalMerge = TableCell::VerticalMerge::continues;
                table.cell.columnSpan = span->second.columns;
                table.cell.width = span->second.width;
            } else {
                table.cellMode = CellMode::covered;
            }
            table.column = std::min(column + 1, maxGridColumns);
        } else {
            table.cellMode = CellMode::normal;
            const int columns =
                clampedCount(attributes.value("table:number-columns-spanned"), maxGridColumns);
            const int rows = clampedCount(attributes.value("table:number-rows-spanned"), maxRowSpan);
            table.cell.columnSpan = columns;
            double width = 0;
            bool widthKnown = true;
            for (int c = column; c < column + columns; ++c) {
                const auto index = static_cast<std::size_t>(c);
                if (index < table.columnWidths.size() && table.columnWidths[index])
                    width += *table.columnWidths[index];
                else
                    widthKnown = false;
            }
            if (widthKnown)
                table.cell.width = width;
            else
                table.cell.widthPercent = sharePercent(table, column, columns);
            if (const ParsedODTStyle* style = resolve(attributes.value("table:style-name"))) {
                table.cell.backgroundColor = style->cellBackgroundColor;
                table.cell.borders = style->cellBorders;
                table.cell.margins = style->cellPadding;
            }
            if (rows > 1) {
                table.cell.verticalMerge = TableCell::VerticalMerge::restart;
                table.verticalSpans[column] =
                    VerticalSpan{columns, rows - 1, table.rowIndex, table.cell.width};
            }
            // The columns under a span are taken by the covered cells that
            // follow, one grid column for every cell element.
            table.column = std::min(column + 1, maxGridColumns);
        }
        Container cell;
        cell.kind = ContainerKind::cell;
        containers.push_back(std::move(cell));
    }

    void endCell()
    {
        OpenTable& table = tables.back();
        std::vector<Paragraph> content = std::move(containers.back().paragraphs);
        std::vector<NestedTable> nestedTables = std::move(containers.back().nestedTables);
        containers.pop_back();
        table.inCell = false;
        if (table.cellMode == CellMode::covered) {
            // A cell hidden under a horizontal span: its text, if any, joins
            // the cell that covers it.
            const bool hasText = !nestedTables.empty() ||
                                 std::any_of(content.begin(), content.end(), [](const Paragraph& paragraph) {
                                     return !paragraph.runs.empty();
                                 });
            if (!hasText)
                return;
            if (!table.row.cells.empty()) {
                TableCell& target = table.row.cells.back();
                const std::size_t offset = target.paragraphs.size();
                for (NestedTable& nested : nestedTables) {
                    nested.beforeParagraph += offset;
                    target.nestedTables.push_back(std::move(nested));
                }
                target.paragraphs.insert(target.paragraphs.end(), std::make_move_iterator(content.begin()),
                                         std::make_move_iterator(content.end()));
                return;
            }
        }
        table.cell.paragraphs = std::move(content);
        table.cell.nestedTables = std::move(nestedTables);
        table.row.cells.push_back(std::move(table.cell));
    }

    void endRow()
    {
        OpenTable& table = tables.back();
        table.rows.push_back(std::move(table.row));
        table.row = TableRow();
        table.inRow = false;
        for (auto it = table.verticalSpans.begin(); it != table.verticalSpans.end();) {
            if (it->second.startRow < table.rowIndex && --it->second.remaining <= 0)
                it = table.verticalSpans.erase(it);
            else
                ++it;
        }
        ++table.rowIndex;
    }

    // Columns that give only their share of the table's width take it from
    // a table width the table states; without one they keep the shares as
    // percentages, set on the cells.
    static void settleColumns(OpenTable& table)
    {
        if (table.columnsSettled)
            return;
        table.columnsSettled = true;
        const bool allKnown = std::all_of(table.columnWidths.begin(), table.columnWidths.end(),
                                          [](const auto& width) { return width.has_value(); });
        const bool allShares =
            !table.columnShares.empty() && std::all_of(table.columnShares.begin(), table.columnShares.end(),
                                                       [](const auto& share) { return share.has_value(); });
        if (allKnown || !allShares || !table.width)
            return;
        double total = 0;
        for (const auto& share : table.columnShares)
            total += *share;
        for (std::size_t i = 0; i < table.columnWidths.size(); ++i)
            table.columnWidths[i] = *table.width * *table.columnShares[i] / total;
    }

    static std::optional<double> sharePercent(const OpenTable& table, int column, int columns)
    {
        double total = 0;
        for (const auto& share : table.columnShares) {
            if (!share)
                return std::nullopt;
            total += *share;
        }
        double part = 0;
        for (int c = column; c < column + columns; ++c) {
            const auto index = static_cast<std::size_t>(c);
            if (index >= table.columnShares.size())
                return std::nullopt;
            part += *table.columnShares[index];
        }
        return total > 0 ? std::optional<double>(100 * part / total) : std::nullopt;
    }

    void endTable()
    {
        OpenTable table = std::move(tables.back());
        tables.pop_back();
        DocTable result;
        result.rows = std::move(table.rows);
        result.width = table.width;
        result.widthPercent = table.widthPercent;
        result.indent = table.indent;
        if (!table.columnWidths.empty() && std::all_of(table.columnWidths.begin(), table.columnWidths.end(),
                                                       [](const auto& width) { return width.has_value(); })) {
            for (const auto& width : table.columnWidths)
                result.gridColumns.push_back(*width);
        }
        // The lines are the cells' own: a cell without border properties
        // draws none, as the format has no table-wide edges.
        result.borders = BorderEdges{};
        result.hasBorders = showsBorders(result);
        // Likewise the room inside them: a cell whose style gives none has
        // none.
        result.cellMargins = CellMargins{0.0, 0.0, 0.0, 0.0};
        deliver(std::move(result));
    }

    void startFrame(const XmlAttributes& attributes)
    {
        Container frame;
        frame.kind = ContainerKind::frame;
        if (directParagraph())
            frame.owner = paragraphs.size() - 1;
        const auto anchor = attributes.value("text:anchor-type");
        // A header or footer keeps its frames in its lines: the band is laid
        // out as its text.
        frame.floats = !readsZones && (anchor == "paragraph" || anchor == "char");
        if (const ParsedODTStyle* style = resolve(attributes.value("draw:style-name")))
            frame.alignment = style->frameAlignment;
        if (const auto width = attributes.value("svg:width"))
            frame.width = parseODTLength(*width);
        if (const auto height = attributes.value("svg:height"))
            frame.height = parseODTLength(*height);
        containers.push_back(std::move(frame));
    }

    void endFrame()
    {
        Container frame = std::move(containers.back());
        containers.pop_back();
        capture = nullptr;
        if (!frame.imageHref)
            return;
        std::optional<std::string> alt;
        if (!frame.description.empty())
            alt = frame.description;
        else if (!frame.title.empty())
            alt = frame.title;
        Run run = makeImage(*frame.imageHref, frame.width.value_or(defaultImageSize),
                            frame.height.value_or(defaultImageSize), std::move(alt));
        if (frame.owner != npos && frame.owner + 1 == paragraphs.size() && directParagraph()) {
            if (!frame.floats) {
                addRun(paragraphs.back(), std::move(run));
                return;
            }
            Paragraph picture;
            picture.style = fileFormatParagraphDefaults();
            picture.style.alignment = frame.alignment.value_or(ParagraphStyle::TextAlignment::left);
            picture.runs.push_back(std::move(run));
            paragraphs.back().leaders.emplace_back(std::move(picture));
        } else if (inBody) {
            // A picture anchored to the page rather than to a paragraph.
            Paragraph paragraph;
            paragraph.runs.push_back(std::move(run));
            deliver(std::move(paragraph));
        }
    }

    // A comment belongs to the body paragraph it sits in; one inside a table
    // or a note goes with the next body paragraph.
    void endAnnotation()
    {
        Container annotation = std::move(containers.back());
        containers.pop_back();
        capture = nullptr;
        std::string text;
        for (const Paragraph& paragraph : annotation.paragraphs) {
            if (!text.empty())
                text += '\n';
            for (const Run& run : paragraph.runs) {
                if (const auto* textRun = std::get_if<TextRun>(&run))
                    text += textRun->text;
                else if (std::holds_alternative<Tab>(run))
                    text += '\t';
                else if (std::holds_alternative<LineBreak>(run))
                    text += '\n';
            }
        }
        const bool ranged = !annotation.title.empty() && rangedAnnotations.contains(annotation.title);
        std::string id = annotation.title.empty() ? std::to_string(comments.size() + 1) : annotation.title;
        if (OpenParagraph* paragraph = directParagraph()) {
            if (ranged) {
                // Its range starts here and runs to its annotation-end.
                flush(*paragraph);
                if (std::find(activeCommentIds.begin(), activeCommentIds.end(), id) == activeCommentIds.end())
                    activeCommentIds.push_back(id);
            } else {
                // No end: the comment stands at this point.
                TextRun point;
                point.style.commentIds.push_back(id);
                addRun(*paragraph, std::move(point));
            }
        }
        comments.push_back(DocumentComment{std::move(id), std::move(annotation.author),
                                           std::move(annotation.date), std::move(text), bodyParagraphCount, 0,
                                           0, std::move(annotation.initials)});
    }

    void endAnnotationRange(const XmlAttributes& attributes)
    {
        const auto name = attributes.value("office:name");
        if (!name)
            return;
        if (OpenParagraph* paragraph = directParagraph())
            flush(*paragraph);
        std::erase(activeCommentIds, std::string(*name));
    }

    void startImage(const XmlAttributes& attributes)
    {
        const auto href = attributes.value("xlink:href");
        if (!href)
            return;
        if (!containers.empty() && containers.back().kind == ContainerKind::frame) {
            Container& frame = containers.back();
            // Further images of a frame are replacement renderings of the
            // first one (a bitmap beside an SVG), not pictures of their own.
            if (frame.imageHref)
                return;
            frame.imageHref = std::string(*href);
            if (!frame.width)
                if (const auto width = attributes.value("svg:width"))
                    frame.width = parseODTLength(*width);
            if (!frame.height)
                if (const auto height = attributes.value("svg:height"))
                    frame.height = parseODTLength(*height);
            return;
        }
        if (OpenParagraph* paragraph = directParagraph()) {
            const auto width = parseODTLength(attributes.value("svg:width").value_or(""));
            const auto height = parseODTLength(attributes.value("svg:height").value_or(""));
            addRun(*paragraph, makeImage(std::string(*href), width.value_or(defaultImageSize),
                                         height.value_or(defaultImageSize), std::nullopt));
        }
    }

    // A header or footer of the first master page opens like a body; one
    // the page does not show is skipped.
    void startZone(std::string_view local, const XmlAttributes& attributes)
    {
        if (local == "master-page") {
            ++masterPages;
            return;
        }
        if (masterPages != 1 || (local != "header" && local != "header-left" && local != "header-first" &&
                                 local != "footer" && local != "footer-left" && local != "footer-first"))
            return;
        if (attributes.value("style:display") == std::optional<std::string_view>("false")) {
            skipDepth = 1;
            return;
        }
        inBody = true;
        openZone = std::string(local);
        containers.push_back(Container{});
    }

    void start(std::string_view name, const XmlAttributes& attributes)
    {
        if (skipDepth > 0) {
            ++skipDepth;
            return;
        }
        const std::string_view local = XmlReader::localName(name);
        if (readsZones && !inBody) {
            startZone(local, attributes);
            return;
        }
        if (local == "body") {
            if (!inBody) {
                inBody = true;
                containers.push_back(Container{});
            }
            return;
        }
        if (!inBody)
            return;
        if (isSkippedSubtree(local)) {
            skipDepth = 1;
            return;
        }
        // A header's fields become the tokens the bands fill in; the
        // number a field shows is what a program last drew.
        if (readsZones) {
            if (const auto token = zoneToken(local)) {
                if (OpenParagraph* paragraph = directParagraph()) {
                    paragraph->text += *token;
                    paragraph->hasContent = true;
                    paragraph->endsInCollapsibleSpace = false;
                }
                skipDepth = 1;
                return;
            }
        }
        if (local == "p" || local == "h") {
            startParagraph(local, attributes);
        } else if (local == "span" || local == "a") {
            OpenParagraph* paragraph = directParagraph();
            formattingPushed.push_back(paragraph != nullptr);
            if (!paragraph)
                return;
            flush(*paragraph);
            CharacterStyle next = paragraph->formatting.back();
            if (local == "span") {
                if (const ParsedODTStyle* style = resolve(attributes.value("text:style-name")))
                    ParsedODTStyle::applyCharacter(next, *style);
            } else if (const auto href = attributes.value("xlink:href")) {
                next.hyperlinkURL = std::string(*href);
            }
            paragraph->formatting.push_back(std::move(next));
        } else if (local == "s") {
            if (OpenParagraph* paragraph = directParagraph()) {
                const auto count = parseInteger(attributes.value("text:c"));
                const long long spaces = count && *count >= 0 ? std::min(*count, maxRepeatedSpaces) : 1;
                chargeCharacters(static_cast<std::size_t>(spaces));
                paragraph->text.append(static_cast<std::size_t>(spaces), ' ');
                if (spaces > 0) {
                    paragraph->hasContent = true;
                    paragraph->endsInCollapsibleSpace = false;
                }
            }
        } else if (local == "tab") {
            if (OpenParagraph* paragraph = directParagraph())
                addRun(*paragraph, Tab{});
        } else if (local == "line-break") {
            if (OpenParagraph* paragraph = directParagraph())
                addRun(*paragraph, LineBreak{});
        } else if (local == "list") {
            std::string styleName;
            if (const auto own = attributes.value("text:style-name"))
                styleName = std::string(*own);
            else if (!lists.empty())
                styleName = lists.back();
            if (lists.empty())
                openList(attributes);
            lists.push_back(std::move(styleName));
        } else if (local == "list-item" || local == "list-header") {
            itemLabelPending = local == "list-item";
            if (const auto start = parseInteger(attributes.value("text:start-value")))
                pendingListStart = static_cast<int>(std::clamp<long long>(*start, 0, maxListStart));
            else
                pendingListStart.reset();
        } else if (local == "note") {
            OpenNote note;
            note.endnote = attributes.value("text:note-class") == std::optional<std::string_view>("endnote");
            if (directParagraph())
                note.owner = paragraphs.size() - 1;
            notes.push_back(std::move(note));
        } else if (local == "note-body") {
            if (!notes.empty()) {
                Container body;
                body.kind = ContainerKind::noteBody;
                containers.push_back(std::move(body));
            } else {
                skipDepth = 1;
            }
        } else if (local == "table") {
            chargeBlock();
            tables.emplace_back();
            if (const ParsedODTStyle* style = resolve(attributes.value("table:style-name"))) {
                if (inBody && !readsZones && tables.size() == 1 && paragraphs.empty() && blocks.empty() &&
                    (containers.empty() || containers.back().kind == ContainerKind::body) &&
                    style->pageNumber)
                    firstPageNumber = style->pageNumber;
                tables.back().width = style->tableWidth;
                tables.back().widthPercent = style->tableWidthPercent;
                tables.back().indent = style->tableIndent.value_or(0);
            }
        } else if (local == "table-column") {
            if (!tables.empty() && !tables.back().inRow) {
                OpenTable& table = tables.back();
                const int repeat =
                    clampedCount(attributes.value("table:number-columns-repeated"), maxGridColumns);
                const ParsedODTStyle* style = resolve(attributes.value("table:style-name"));
                for (int i = 0; i < repeat && table.columnWidths.size() < maxGridColumns; ++i) {
                    table.columnWidths.push_back(style ? style->columnWidth : std::nullopt);
                    table.columnShares.push_back(style ? style->relativeColumnWidth : std::nullopt);
                }
            }
        } else if (local == "table-row") {
            if (!tables.empty() && !tables.back().inRow) {
                chargeBlock();
                settleColumns(tables.back());
                tables.back().inRow = true;
                tables.back().column = 0;
            }
        } else if (local == "table-cell" || local == "covered-table-cell") {
            if (!tables.empty() && tables.back().inRow && !tables.back().inCell)
                startCell(attributes, local == "covered-table-cell");
        } else if (local == "frame") {
            startFrame(attributes);
        } else if (local == "text-box") {
            Container box;
            box.kind = ContainerKind::textBox;
            containers.push_back(std::move(box));
        } else if (local == "image") {
            startImage(attributes);
        } else if ((local == "desc" || local == "title") && !containers.empty() &&
                   containers.back().kind == ContainerKind::frame) {
            capture = local == "desc" ? &containers.back().description : &containers.back().title;
        } else if (local == "annotation") {
            Container annotation;
            annotation.kind = ContainerKind::annotation;
            annotation.title = std::string(attributes.value("office:name").value_or(""));
            containers.push_back(std::move(annotation));
        } else if ((local == "creator" || local == "date") && !containers.empty() &&
                   containers.back().kind == ContainerKind::annotation) {
            capture = local == "creator" ? &containers.back().author : &containers.back().date;
        } else if ((local == "creator-initials" || local == "sender-initials") && !containers.empty() &&
                   containers.back().kind == ContainerKind::annotation) {
            capture = &containers.back().initials;
        } else if (local == "annotation-end") {
            endAnnotationRange(attributes);
        }
    }

    void end(std::string_view name)
    {
        if (skipDepth > 0) {
            --skipDepth;
            return;
        }
        if (!inBody)
            return;
        const std::string_view local = XmlReader::localName(name);
        if (readsZones && local == openZone && containers.size() == 1 && paragraphs.empty()) {
            zones[openZone] = std::move(blocks);
            blocks.clear();
            containers.clear();
            openZone.clear();
            inBody = false;
            return;
        }
        if (local == "p" || local == "h") {
            if (!paragraphs.empty() && paragraphs.back().containerDepth == containers.size())
                endParagraph();
        } else if (local == "span" || local == "a") {
            if (formattingPushed.empty())
                return;
            const bool pushed = formattingPushed.back();
            formattingPushed.pop_back();
            if (pushed && !paragraphs.empty() && paragraphs.back().formatting.size() > 1) {
                flush(paragraphs.back());
                paragraphs.back().formatting.pop_back();
            }
        } else if (local == "list") {
            if (!lists.empty())
                lists.pop_back();
        } else if (local == "note-body") {
            if (!containers.empty() && containers.back().kind == ContainerKind::noteBody && !notes.empty()) {
                auto& target = notes.back().paragraphs;
                for (Paragraph& paragraph : containers.back().paragraphs)
                    target.push_back(std::move(paragraph));
                containers.pop_back();
            }
        } else if (local == "note") {
            if (notes.empty())
                return;
            OpenNote note = std::move(notes.back());
            notes.pop_back();
            const std::string id = std::to_string(note.endnote ? ++endnoteCount : ++noteCount);
            (note.endnote ? endnotes : footnotes)[id] = std::move(note.paragraphs);
            if (note.owner != npos && note.owner + 1 == paragraphs.size() && directParagraph())
                addRun(paragraphs.back(), FootnoteReference{id, note.endnote});
        } else if (local == "table-cell" || local == "covered-table-cell") {
            if (!tables.empty() && tables.back().inCell && !containers.empty() &&
                containers.back().kind == ContainerKind::cell)
                endCell();
        } else if (local == "table-row") {
            if (!tables.empty() && tables.back().inRow && !tables.back().inCell)
                endRow();
        } else if (local == "table") {
            if (!tables.empty())
                endTable();
        } else if (local == "frame") {
            if (!containers.empty() && containers.back().kind == ContainerKind::frame)
                endFrame();
        } else if (local == "text-box") {
            if (!containers.empty() && containers.back().kind == ContainerKind::textBox)
                containers.pop_back();
        } else if (local == "desc" || local == "title" || local == "creator" || local == "date" ||
                   local == "creator-initials" || local == "sender-initials") {
            capture = nullptr;
        } else if (local == "annotation") {
            if (!containers.empty() && containers.back().kind == ContainerKind::annotation)
                endAnnotation();
        }
    }

    void text(std::string_view data)
    {
        if (capture) {
            capture->append(data);
            return;
        }
        if (OpenParagraph* paragraph = directParagraph()) {
            chargeCharacters(data.size());
            addCharacterData(*paragraph, data);
        }
    }
};

ODTContentParser::ODTContentParser(const ODTStyleTable& styles, std::shared_ptr<const OOXMLArchive> archive,
                                   std::shared_ptr<DocumentImageStore> imageStore, ReadBudget* budget)
    : m_state(std::make_unique<State>(styles, std::move(archive), std::move(imageStore), budget))
{
}

ODTContentParser::~ODTContentParser() = default;

RichDocument ODTContentParser::parse(const Bytes& contentXml)
{
    m_state->rangedAnnotations = annotationEndNames(contentXml);
    const XmlReader::Result result = XmlReader::parse(contentXml, *this);
    if (!result.ok)
        throw ODTError::xmlParsingFailed(result.errorDescription);
    RichDocument document(std::move(m_state->blocks));
    document.footnotes = std::move(m_state->footnotes);
    document.endnotes = std::move(m_state->endnotes);
    document.comments = std::move(m_state->comments);
    if (m_state->firstPageNumber)
        document.pageNumbering.start = *m_state->firstPageNumber;
    return document;
}

ODTContentParser::MasterPageZones ODTContentParser::parseMasterPageZones(const Bytes& stylesXml)
{
    m_state->readsZones = true;
    // The style part is optional: a damaged one keeps the zones read before
    // the damage.
    XmlReader::parse(stylesXml, *this);
    MasterPageZones result;
    const auto take = [&](std::string_view element) {
        const auto found = m_state->zones.find(element);
        return found == m_state->zones.end() ? std::optional<std::vector<DocumentBlock>>()
                                             : std::optional(std::move(found->second));
    };
    result.header = take("header");
    result.footer = take("footer");
    result.evenHeader = take("header-left");
    result.evenFooter = take("footer-left");
    result.firstPageHeader = take("header-first");
    result.firstPageFooter = take("footer-first");
    return result;
}

void ODTContentParser::startElement(std::string_view name, const XmlAttributes& attributes)
{
    m_state->start(name, attributes);
}

void ODTContentParser::endElement(std::string_view name)
{
    m_state->end(name);
}

void ODTContentParser::characters(std::string_view text)
{
    m_state->text(text);
}

} // namespace tarno
