/*
 * Writes Markdown blocks at a text cursor, one method per sort of block. A method looks up or
 * builds a cached BlockKind, opens a paragraph with its formats, queues text through appendText or
 * appendInline, and closes with endParagraph, which flushes the queue. The queue holds text of a
 * single format, so it has to be flushed before the cursor moves elsewhere. m_atFreshBlock is
 * shared by all of them: it says whether the cursor stands in an unused block to take over or a
 * new one must be inserted.
 */
#include "Document/Markdown/MarkdownBlockBuilder.h"

#include "Document/Code/SyntaxHighlighter.h"
#include "Document/Markdown/MarkdownPictures.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/ListMarkers.h"
#include "Document/Text/NoteMarks.h"
#include "Document/Text/ParagraphStyleCatalog.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextColors.h"
#include "TarnoEngine/FontSizeBounds.h"

#include <QSettings>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace tarno {

namespace {

// Fixed light-appearance values of the platform's semantic colours; they are
// stored in the text, so they must be concrete colours.
QColor separatorColor()
{
    return QColor(0xC6, 0xC6, 0xC8);
}
QColor codeSpanBackground()
{
    QColor colour = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    colour.setAlphaF(0.12f);
    return colour;
}

const QString quoteBorder = QStringLiteral("888888:12");
const QString ruleBorder = QStringLiteral("999999:4");
constexpr int ruleLength = 40;
constexpr double systemFontSize = 13;

QFont makeFont(const QString& family, double size, bool bold = false, bool italic = false)
{
    QFont font(family);
    font.setPointSizeF(size);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    return font;
}

QFont codeSpanFont()
{
    return makeFont(QStringLiteral("SF Mono"), 11);
}

// Every run carries family, size, weight and italic, so each is set explicitly.
void applyFont(QTextCharFormat& format, const QFont& font)
{
    format.setFontFamilies(QStringList{font.family()});
    format.setFontPointSize(font.pointSizeF());
    format.setFontWeight(font.weight());
    format.setFontItalic(font.italic());
}

QFont settingsFont()
{
    const QSettings settings;
    QString family = settings.value(QStringLiteral("defaultFontName")).toString();
    if (family.isEmpty())
        family = defaultSansFamily();
    double size = settings.value(QStringLiteral("defaultFontSize")).toDouble();
    // A missing or unreadable setting converts to 0, and the negated test also catches NaN; both
    // end up as 14.
    if (!(size > 0))
        size = 14;
    return makeFont(family, boundedFontSize(size));
}

QFont styleFont(const ParagraphStyleDef& def)
{
    return makeFont(def.fontFamily, def.fontSize, def.isBold, def.isItalic);
}

std::optional<QColor> styleColor(const ParagraphStyleDef& def)
{
    return storedTextColor(def);
}

void setLineHeight(QTextBlockFormat& format, double multiple)
{
    // Qt takes proportional height as a percentage, so a multiple of 1.5 is stored as 150.
    format.setLineHeight(multiple * 100, QTextBlockFormat::ProportionalHeight);
}

QTextBlockFormat styledBlockFormat(const ParagraphStyleDef& def)
{
    QTextBlockFormat format;
    format.setTopMargin(def.paragraphSpacingBefore);
    format.setBottomMargin(def.paragraphSpacing);
    setLineHeight(format, def.lineHeightMultiple);
    format.setAlignment(def.alignment);
    return format;
}

// Head indent and first-line head indent, in the text system's terms.
void setIndents(QTextBlockFormat& format, double headIndent, double firstLineHeadIndent)
{
    format.setLeftMargin(headIndent);
    // Qt measures the text indent from the left margin, not from the page edge. A head indent of
    // 24 with a first-line indent of 8 gives margin 24 and text indent -16, which hangs a list
    // marker to the left of the wrapped lines.
    format.setTextIndent(firstLineHeadIndent - headIndent);
}

// An engine key describes the whole paragraph: it goes on the block format
// and on every character (the caller's `keys`, laid over each run).
template <typename Value>
void setParagraphKey(QTextBlockFormat& block, QTextCharFormat& keys, const TextKey& key, const Value& value)
{
    setValue(block, key, value);
    setValue(keys, key, value);
}

QTextBlockFormat codeBlockFormat()
{
    QTextBlockFormat format;
    setLineHeight(format, 1.0);
    format.setTopMargin(12);
    format.setBottomMargin(12);
    setIndents(format, 16, 16);
    return format;
}

} // namespace

MarkdownBlockBuilder::MarkdownBlockBuilder(QTextDocument& document) : m_settingsFont(settingsFont())
{
    setDocument(document);
}

void MarkdownBlockBuilder::setDocument(QTextDocument& document)
{
    // Queued text belongs to the document being left, so it goes in before the cursor is replaced.
    // When the constructor calls this the queue is still empty and nothing is inserted through the
    // unset cursor.
    flushText();
    m_cursor = QTextCursor(&document);
    m_cursor.movePosition(QTextCursor::End);
    // An empty document already has one block, which the first paragraph takes over. In a document
    // with content the next paragraph gets a new block after the last one.
    m_atFreshBlock = document.isEmpty();
}

QString MarkdownBlockBuilder::extensionForLanguageName(const QString& word)
{
    const QString lower = word.toLower();
    // Each extension with the words that stand for it, separated by spaces.
    static const std::pair<const char*, const char*> aliases[] = {
        {"js", "javascript js mjs cjs"}, {"ts", "typescript ts tsx"},
        {"py", "python py python3"},     {"rb", "ruby rb"},
        {"cs", "csharp c# cs"},          {"cpp", "cpp c++ cc cxx"},
        {"sh", "bash shell sh zsh"},     {"kt", "kotlin kt kts"},
        {"h", "objective-c objc"},       {"yaml", "yaml yml"},
        {"md", "markdown md"},
    };
    // Splitting compares whole words, so "C++" gives "cpp", while "c" matches none of the lists
    // and comes back unchanged. An unlisted word is thus treated as being its own extension, in
    // lower case.
    for (const auto& [extension, words] : aliases)
        if (QString::fromLatin1(words).split(u' ').contains(lower))
            return QString::fromLatin1(extension);
    return lower;
}

// Returns the cached kind for `key`, calling `make` just on the first request. The key has to name
// everything `make` captures that can differ between calls, such as level or checked state, or a
// later block would get another block's formats. References stay valid when more kinds are added,
// because std::unordered_map does not move its elements; blockquote relies on this.
template <typename Make>
MarkdownBlockBuilder::BlockKind& MarkdownBlockBuilder::blockKind(const QString& key, Make make)
{
    auto found = m_kinds.find(key);
    if (found == m_kinds.end())
        found = m_kinds.emplace(key, make()).first;
    return found->second;
}

MarkdownBlockBuilder::BlockKind MarkdownBlockBuilder::makeKind(BlockStyle style,
                                                               const QTextBlockFormat& blockFormat) const
{
    BlockKind kind;
    // Has to come before the move below, which leaves `style` without its contents.
    kind.lineEnd = blockAttributes(style);
    kind.style = std::move(style);
    kind.blockFormat = blockFormat;
    return kind;
}

// Opens a paragraph at the cursor. Text queued for the previous paragraph must already be flushed,
// since insertBlock moves the cursor into the new block. Reusing a fresh block avoids an empty
// paragraph at the start of a document or after a table.
void MarkdownBlockBuilder::beginParagraph(const QTextBlockFormat& blockFormat, const QTextCharFormat& lineEnd)
{
    if (m_atFreshBlock) {
        m_cursor.setBlockFormat(blockFormat);
        m_cursor.setBlockCharFormat(lineEnd);
        m_atFreshBlock = false;
    } else {
        m_cursor.insertBlock(blockFormat, lineEnd);
    }
}

void MarkdownBlockBuilder::appendText(QStringView text, const QTextCharFormat& format)
{
    if (text.isEmpty())
        return;
    // One format is held for the whole queue, so a differing one forces the earlier text out
    // first. Two plain pieces "ab" and "cd" become a single insertion of "abcd"; a bold piece
    // between them would make three.
    if (!m_pendingText.isEmpty() && !(m_pendingFormat == format))
        flushText();
    if (m_pendingText.isEmpty())
        m_pendingFormat = format;
    m_pendingText += text;
}

void MarkdownBlockBuilder::flushText()
{
    if (m_pendingText.isEmpty())
        return;
    m_cursor.insertText(m_pendingText, m_pendingFormat);
    // An empty queue is also what lets appendText take a new format without flushing.
    m_pendingText.truncate(0);
}

// Gives the character format of one inline run inside a block of this kind, building it on first
// use. The order of the steps decides conflicts: the run's look is set first, the block's keys are
// laid over it, and a done task's strike and grey come last. The result refers into the kind's
// hash, so use it before asking for another format of the same kind, as an insertion may move the
// entries.
const QTextCharFormat& MarkdownBlockBuilder::runFormat(BlockKind& kind, const InlineRun& run) const
{
    // The run kind takes the low three bits and the flags start at 8, so kind values must stay
    // below 8 or different runs would share a format. A kind of value 1 that is bold and struck
    // through gives 1 + 8 + 32 = 41. Target and title belong to the key because they are stored in
    // the format.
    const RunKey key{int(run.kind) | (run.bold ? 8 : 0) | (run.italic ? 16 : 0) |
                         (run.strikethrough ? 32 : 0),
                     run.target, run.title};
    const auto cached = kind.runFormats.constFind(key);
    if (cached != kind.runFormats.constEnd())
        return *cached;

    const BlockStyle& style = kind.style;
    QTextCharFormat format;
    QFont font = style.font;
    if (run.kind == InlineRun::Kind::code) {
        // A code span keeps its face in every block, or saving would lose it.
        font = codeSpanFont();
        // The block's own weight does not carry over: a code span in a bold header cell is of
        // normal weight unless the run itself is bold.
        font.setWeight(run.bold ? QFont::Bold : QFont::Normal);
        font.setItalic(run.italic);
    } else if (style.mergeTraits) {
        // Emphasis is added to the block's font and not taken away, so a plain run in a header
        // cell stays bold.
        if (run.bold)
            font.setWeight(QFont::Bold);
        if (run.italic)
            font.setItalic(true);
    }
    applyFont(format, font);

    // Blocks that keep their own look also keep their own colour on links and pictures; a link
    // there still shows by its underline.
    if (style.mergeTraits) {
        if (run.kind == InlineRun::Kind::link)
            format.setForeground(linkColor());
        else if (run.kind == InlineRun::Kind::image)
            format.setForeground(secondaryLabelColor());
    } else if (style.foreground) {
        format.setForeground(*style.foreground);
    }
    if (run.strikethrough)
        format.setFontStrikeOut(true);
    if (run.kind == InlineRun::Kind::code)
        format.setBackground(codeSpanBackground());
    // The visible text is a placeholder, so the picture's path has to travel with the characters.
    if (run.kind == InlineRun::Kind::image)
        setValue(format, TextKeys::imageSource, run.target);
    if (run.kind == InlineRun::Kind::link) {
        format.setAnchor(true);
        format.setAnchorHref(run.target);
        if (!run.title.isEmpty())
            format.setToolTip(run.title);
        format.setFontUnderline(true);
    }
    format.merge(style.keys);
    // Set last so that links and code spans in a done task are greyed and struck too. The box in
    // front is queued with the kind's lineEnd and does not get this look.
    if (style.checkedTask) {
        format.setFontStrikeOut(true);
        format.setForeground(secondaryLabelColor());
    }
    return *kind.runFormats.insert(key, format);
}

// Splits the text into inline runs and queues them with this kind's formats. Pictures and footnote
// references are handled apart, and both fall back to ordinary text when the file or the note
// cannot be found. The last run stays queued, so the caller has to flush.
void MarkdownBlockBuilder::appendInline(const QString& text, BlockKind& kind)
{
    for (const InlineRun& run : scanInlineMarkdown(text)) {
        if (run.kind == InlineRun::Kind::image && !m_pictureFolder.isEmpty()) {
            const std::optional<QString> file = localMarkdownPicture(m_pictureFolder, run.target);
            // Without a usable file or picture format the run falls through to the code below and
            // appears as its placeholder text.
            if (std::optional<QTextCharFormat> picture =
                    file ? markdownPictureFormat(*file, run.alt) : std::nullopt) {
                // The picture is a single character of the paragraph and needs the block's keys
                // like its neighbours.
                picture->merge(kind.style.keys);
                appendText(QString(QChar::ObjectReplacementCharacter), *picture);
                continue;
            }
        }
        if (run.kind != InlineRun::Kind::footnote) {
            appendText(run.text, runFormat(kind, run));
            continue;
        }
        // Keeps the reference's bold, italic and strikethrough but drops its label, which would
        // otherwise create a separate cached format per footnote.
        InlineRun plain = run;
        plain.kind = InlineRun::Kind::plain;
        plain.target.clear();
        const auto note = m_footnoteTexts.constFind(run.target);
        if (note == m_footnoteTexts.constEnd()) {
            appendText(run.text, runFormat(kind, plain));
            continue;
        }
        // The note's mark, as the renderer writes one: its number, raised.
        const int number =
            m_footnoteNumbers.try_emplace(run.target, int(m_footnoteNumbers.size()) + 1).first->second;
        appendText(QString::number(number), footnoteMarkerFormat(runFormat(kind, plain), number, *note));
    }
}

// Font, colour and keys of the block without any inline emphasis. The result serves as the line
// end's format and also for typed text such as list markers, quote bars and plain code.
QTextCharFormat MarkdownBlockBuilder::blockAttributes(const BlockStyle& style)
{
    QTextCharFormat format;
    applyFont(format, style.font);
    if (style.foreground)
        format.setForeground(*style.foreground);
    format.merge(style.keys);
    return format;
}

// Writes a paragraph in a named catalogue style. The style's font and colour win over bold and
// italic in the Markdown, and its name is stored on the characters. A name the catalogue lacks
// gives an unspaced paragraph in the system font that keeps inline emphasis.
void MarkdownBlockBuilder::styledParagraph(const QString& text, const QString& styleName)
{
    BlockKind& kind = blockKind(QStringLiteral("style/") + styleName, [&] {
        const ParagraphStyleDef* def = paragraphStyleNamed(styleName);
        if (!def) {
            BlockKind plain =
                makeKind({systemFont(systemFontSize), std::nullopt, {}, true}, QTextBlockFormat());
            // Removes the font that makeKind has just put there, so the line end of an unknown
            // style carries no attributes.
            plain.lineEnd = QTextCharFormat();
            return plain;
        }
        QTextBlockFormat blockFormat = styledBlockFormat(*def);
        // The other named styles get no indents here, whatever their definition says about
        // spacing.
        if (styleName == QLatin1String("Definition")) {
            const ParagraphIndents indents = indentExtras(styleName);
            setIndents(blockFormat, indents.headIndent, indents.firstLineHeadIndent);
        }
        BlockStyle style{styleFont(*def), styleColor(*def), {}, false};
        setValue(style.keys, TextKeys::paragraphStyleName, styleName);
        return makeKind(std::move(style), blockFormat);
    });
    beginParagraph(kind);
    appendInline(text, kind);
    endParagraph();
}

void MarkdownBlockBuilder::term(const QString& text)
{
    styledParagraph(text, QStringLiteral("Term"));
}

void MarkdownBlockBuilder::definition(const QString& text)
{
    styledParagraph(text, QStringLiteral("Definition"));
}

// Writes one quoted paragraph, with its nesting shown by bar characters typed into the text. Two
// kinds are used per level: one formats the bars, the other the paragraph and its words. Levels
// below 1 count as 1.
void MarkdownBlockBuilder::blockquote(const QString& text, int level)
{
    level = std::max(level, 1);
    const ParagraphStyleDef* def = paragraphStyleNamed(QStringLiteral("Quote"));
    if (!def) {
        styledParagraph(text, QString());
        return;
    }
    const QString levelKey = QString::number(level);
    BlockKind& marker = blockKind(QStringLiteral("quote-marker/") + levelKey, [&] {
        QTextBlockFormat blockFormat = styledBlockFormat(*def);
        // Equal indents keep wrapped lines flush with the first; level 2 puts both at 64.
        setIndents(blockFormat, 32.0 * level, 32.0 * level);
        BlockStyle style{systemFont(def->fontSize), separatorColor(), {}, false};
        setParagraphKey(blockFormat, style.keys, TextKeys::tarnoLeftBorder, quoteBorder);
        setParagraphKey(blockFormat, style.keys, TextKeys::tarnoBlockquoteLevel, level);
        return makeKind(std::move(style), blockFormat);
    });
    BlockKind& quote = blockKind(QStringLiteral("quote/") + levelKey, [&] {
        // Starts from a copy of the marker's keys, so border and level cover bars and words alike.
        // The style name is added for the words and the line end and is absent from the bars.
        BlockStyle style{styleFont(*def), styleColor(*def), marker.style.keys, false};
        setValue(style.keys, TextKeys::paragraphStyleName, QStringLiteral("Quote"));
        return makeKind(std::move(style), marker.blockFormat);
    });
    beginParagraph(quote);
    appendText(QString(level, QChar(quoteBar)) + u' ', marker.lineEnd);
    appendInline(text, quote);
    endParagraph();
}

void MarkdownBlockBuilder::callout(const QString& text, const QString& kindWord)
{
    const std::span<const CalloutStyle> callouts = calloutStyles();
    // A word that matches no entry, compared exactly, gets the first callout, so the list must not
    // be empty. The cache key uses the chosen kind, which lets such words share that callout's
    // formats.
    const CalloutStyle* chosen = &callouts.front();
    for (const CalloutStyle& candidate : callouts)
        if (kindWord == candidate.kind)
            chosen = &candidate;

    BlockKind& kind = blockKind(QStringLiteral("callout/") + chosen->kind, [&] {
        const QString& styleName = chosen->styleName;
        const ParagraphStyleDef* def = paragraphStyleNamed(styleName);
        QTextBlockFormat blockFormat;
        blockFormat.setTopMargin(6);
        blockFormat.setBottomMargin(6);
        setLineHeight(blockFormat, def ? def->lineHeightMultiple : 1.5);
        const ParagraphIndents indents = indentExtras(styleName);
        setIndents(blockFormat, indents.headIndent, indents.firstLineHeadIndent);
        // The sign is turned because the tail indent counts inwards as a negative number while
        // Qt's right margin is positive: -12 would become 12.
        blockFormat.setRightMargin(-indents.tailIndent);

        BlockStyle style{def ? styleFont(*def) : systemFont(12), std::nullopt, {}, false};
        setValue(style.keys, TextKeys::paragraphStyleName, styleName);
        setParagraphKey(blockFormat, style.keys, TextKeys::tarnoParagraphBg, chosen->background);
        setParagraphKey(blockFormat, style.keys, TextKeys::tarnoLeftBorder, chosen->leftBorder);
        return makeKind(std::move(style), blockFormat);
    });
    beginParagraph(kind);
    appendInline(text, kind);
    endParagraph();
}

// Draws the rule as real text, a centred line of 40 box-drawing characters, and also records a
// bottom border on the paragraph and its characters.
void MarkdownBlockBuilder::horizontalRule()
{
    BlockKind& kind = blockKind(QStringLiteral("rule"), [&] {
        QTextBlockFormat blockFormat;
        blockFormat.setTopMargin(12);
        blockFormat.setBottomMargin(12);
        blockFormat.setAlignment(Qt::AlignHCenter);
        BlockStyle style{systemFont(10), separatorColor(), {}, false};
        setParagraphKey(blockFormat, style.keys, TextKeys::tarnoBottomBorder, ruleBorder);
        return makeKind(std::move(style), blockFormat);
    });
    beginParagraph(kind);
    appendText(QString(ruleLength, QChar(0x2500)), kind.lineEnd);
    endParagraph();
}

namespace {

// The cells of one table line: its outer pipes dropped, split at every
// unescaped "|", each cell trimmed. "\|" is a "|" of the cell's text, also
// inside a code span; other escapes are left to the inline scanner.
QStringList tableCells(const QString& line)
{
    // The outer characters are dropped unread, so the trimmed line must have both its pipes. "| a
    // \| b | c |" yields the cells "a | b" and "c".
    const QString inner = line.trimmed().mid(1).chopped(1);
    QStringList cells;
    QString cell;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        if (c == u'\\' && i + 1 < inner.size() && inner[i + 1] == u'|') {
            cell += inner[++i];
        } else if (c == u'\\' && i + 1 < inner.size() && isAsciiPunctuation(inner[i + 1])) {
            cell += c;
            cell += inner[++i];
        } else if (c == u'|') {
            cells.push_back(cell.trimmed());
            cell.clear();
        } else {
            cell += c;
        }
    }
    // The last cell has no pipe after it once the outer ones are gone. This also means a line
    // yields at least one cell, if an empty one.
    cells.push_back(cell.trimmed());
    return cells;
}

// True for rows such as "---" and ":-:". An empty cell makes the row count as content, because the
// inner test alone would accept an empty string.
bool isSeparatorRow(const QStringList& cells)
{
    return std::all_of(cells.begin(), cells.end(), [](const QString& cell) {
        return !cell.isEmpty() &&
               std::all_of(cell.begin(), cell.end(), [](QChar c) { return c == u'-' || c == u':'; });
    });
}

} // namespace

// Builds a text table from the lines, leaving out separator rows. The widest row sets the column
// count, the first remaining row is the header, and shorter rows end in empty but formatted cells.
// With no rows left it writes one empty paragraph instead.
void MarkdownBlockBuilder::table(const QStringList& lines)
{
    std::vector<QStringList> rows;
    for (const QString& line : lines) {
        QStringList cells = tableCells(line);
        if (!isSeparatorRow(cells))
            rows.push_back(std::move(cells));
    }
    int columns = 0;
    for (const QStringList& row : rows)
        columns = std::max(columns, int(row.size()));
    if (rows.empty() || columns < 1) {
        beginParagraph(QTextBlockFormat(), QTextCharFormat());
        return;
    }

    QTextTableFormat tableFormat;
    tableFormat.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    tableFormat.setColumnWidthConstraints(
        QList<QTextLength>(columns, QTextLength(QTextLength::PercentageLength, 100.0 / columns)));
    tableFormat.setBorder(0.5);
    tableFormat.setBorderBrush(separatorColor());
    tableFormat.setBorderCollapse(true);
    tableFormat.setCellSpacing(0);
    tableFormat.setCellPadding(4);

    // Puts the table after the last paragraph's text and not in the middle of it.
    if (!m_atFreshBlock)
        m_cursor.movePosition(QTextCursor::EndOfBlock);
    QTextTable* table = m_cursor.insertTable(int(rows.size()), columns, tableFormat);

    const auto cellKind = [&](bool header) -> BlockKind& {
        return blockKind(header ? QStringLiteral("cell/header") : QStringLiteral("cell"), [&] {
            QTextBlockFormat cellBlock;
            setLineHeight(cellBlock, 1.3);
            cellBlock.setBottomMargin(2);
            QFont font = m_settingsFont;
            if (header)
                font.setWeight(QFont::Bold);
            // Cells keep their runs' emphasis, links and pictures as body text does.
            return makeKind({font, std::nullopt, {}, true}, cellBlock);
        });
    };
    for (int r = 0; r < int(rows.size()); ++r) {
        BlockKind& kind = cellKind(r == 0);
        for (int c = 0; c < columns; ++c) {
            m_cursor.setPosition(table->cellAt(r, c).firstPosition());
            m_cursor.setBlockFormat(kind.blockFormat);
            m_cursor.setBlockCharFormat(kind.lineEnd);
            if (c < rows[std::size_t(r)].size()) {
                appendInline(rows[std::size_t(r)][c], kind);
                // The queue must be emptied while the cursor is still in this cell; otherwise the
                // text would land in the next one.
                flushText();
            }
        }
    }
    // One past the table's last position is the block that Qt keeps after a table. It is marked
    // fresh so that the next paragraph fills it and no blank line appears.
    m_cursor.setPosition(table->lastPosition() + 1);
    m_atFreshBlock = true;
}

// Shared by task, bullet and numbered items. The marker is typed into the text, and the keys
// record what sort of item it is. `listType` must contain the level, as in "bullet:1", because the
// cached indents depend on it. An item's number needs no place in the key, since it appears in the
// marker text alone.
void MarkdownBlockBuilder::listItem(const QString& marker, const QString& text, const QString& listType,
                                    int level, std::optional<bool> checked, ParagraphStyle::ListType type)
{
    QString key = QStringLiteral("list/") + listType;
    if (checked)
        key += *checked ? QLatin1String("/checked") : QLatin1String("/unchecked");
    // Numbered items say how they count, as the editor's own lists do, so
    // that the editor can number them on from where they start.
    const bool counted = type != ParagraphStyle::ListType::bullet;
    if (counted)
        key += u'/' + listMarkerFormatName(type);
    BlockKind& kind = blockKind(key, [&] {
        QTextBlockFormat blockFormat;
        setLineHeight(blockFormat, 1.5);
        blockFormat.setBottomMargin(4);
        // The marker starts 16 to the left of the wrapped text: 8 and 24 at level 0, 32 and 48 at
        // level 1.
        setIndents(blockFormat, 24.0 * level + 24, 24.0 * level + 8);

        BlockStyle style{m_settingsFont, std::nullopt, {}, false};
        setParagraphKey(blockFormat, style.keys, TextKeys::tarnoListType, listType);
        // Goes on the block alone, unlike the list type, which is also laid on the characters.
        if (counted)
            setValue(blockFormat, TextKeys::listMarkerFormat, listMarkerFormatName(type));
        if (checked)
            setParagraphKey(blockFormat, style.keys, TextKeys::tarnoTaskListState,
                            *checked ? QStringLiteral("checked") : QStringLiteral("unchecked"));
        style.checkedTask = checked.value_or(false);
        return makeKind(std::move(style), blockFormat);
    });
    beginParagraph(kind);
    appendText(marker, kind.lineEnd);
    appendInline(text, kind);
    endParagraph();
}

void MarkdownBlockBuilder::taskItem(const QString& text, bool checked, int level)
{
    listItem(QString(QChar(checked ? 0x2611 : 0x2610)) + u' ', text, QStringLiteral("task:%1").arg(level),
             level, checked);
}

void MarkdownBlockBuilder::bulletItem(const QString& text, int level)
{
    // A filled dot up to level 0, a hollow one at level 1 and a small square for deeper levels.
    const QChar bullet = level <= 0 ? QChar(0x2022) : level == 1 ? QChar(0x25E6) : QChar(0x25AA);
    listItem(QString(bullet) + QStringLiteral("  "), text, QStringLiteral("bullet:%1").arg(level), level,
             std::nullopt);
}

void MarkdownBlockBuilder::numberedItem(const QString& text, int number, int level,
                                        ParagraphStyle::ListType type)
{
    listItem(listMarker(type, level, number) + QStringLiteral("  "), text,
             QStringLiteral("numbered:%1").arg(level), level, std::nullopt, type);
}

// Writes an ordinary paragraph in the settings font. Unlike the named styles it lets bold, italic
// and link or picture colours show.
void MarkdownBlockBuilder::body(const QString& text)
{
    BlockKind& kind = blockKind(QStringLiteral("body"), [&] {
        QTextBlockFormat blockFormat;
        setLineHeight(blockFormat, 1.5);
        blockFormat.setBottomMargin(8);
        return makeKind({m_settingsFont, std::nullopt, {}, true}, blockFormat);
    });
    beginParagraph(kind);
    appendInline(text, kind);
    endParagraph();
}

// Writes one paragraph per line of code. The text goes straight to appendText and not through the
// inline scanner, so asterisks and brackets in code stay literal.
void MarkdownBlockBuilder::codeBlock(const QString& code, const std::optional<QString>& language)
{
    const LanguageSyntax* syntax =
        language ? SyntaxHighlighter::language(std::nullopt, extensionForLanguageName(*language)) : nullptr;
    // Empty lines are kept, so empty code gives one blank paragraph and "a\n" gives two
    // paragraphs.
    const QStringList lines = code.split(u'\n');

    if (!syntax) {
        BlockKind& kind = blockKind(QStringLiteral("code"), [&] {
            return makeKind({makeFont(QStringLiteral("Courier"), 13), std::nullopt, {}, false},
                            codeBlockFormat());
        });
        for (const QString& line : lines) {
            beginParagraph(kind);
            appendText(line, kind.lineEnd);
            endParagraph();
        }
        return;
    }

    // The language word is kept as written, so it is part of the key.
    BlockKind& kind = blockKind(QStringLiteral("code/") + *language, [&] {
        const SyntaxTheme& theme = SyntaxTheme::defaultTheme();
        QTextBlockFormat blockFormat = codeBlockFormat();
        QList<QTextOption::Tab> tabs;
        // Twelve left tab stops, from 28 to 336.
        for (int k = 1; k <= 12; ++k)
            tabs.append(QTextOption::Tab(28.0 * k, QTextOption::LeftTab));
        blockFormat.setTabPositions(tabs);
        // Filled in by hand because font and colour come from the theme. The `style` member stays
        // at its defaults, which is fine as long as code lines do not go through runFormat.
        BlockKind made;
        applyFont(made.lineEnd, theme.font);
        made.lineEnd.setForeground(theme.plainColor);
        setParagraphKey(blockFormat, made.lineEnd, TextKeys::tarnoCodeLanguage, *language);
        made.blockFormat = blockFormat;
        return made;
    });

    const SyntaxTheme& theme = SyntaxTheme::defaultTheme();
    // Declared outside the loop so that the state spans the lines of one block, and it starts
    // afresh with the next block.
    bool inBlockComment = false;
    for (const QString& line : lines) {
        beginParagraph(kind);
        for (const HighlightedRun& run :
             SyntaxHighlighter::highlightLine(line, *syntax, theme, kind.lineEnd, inBlockComment))
            appendText(run.text, run.format);
        endParagraph();
    }
}

} // namespace tarno
