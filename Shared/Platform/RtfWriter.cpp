#include "Platform/RtfDocumentWriter.h"

#include "Platform/ComplexScript.h"
#include "Platform/RtfMetafile.h"
#include "Platform/TableRowHeight.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

namespace tarno::rtfwriter {

namespace {

// The editor draws a left or right paragraph border this far outside the text.
constexpr int sideBorderSpacingTwips = 80;

// Single-byte code pages of scripts written left to right, with the
// \fcharset of their fonts: readers decode the text of a font by its
// character set, and only some by the document's code page where the
// font states none.
constexpr std::pair<int, int> codePages[] = {{1252, 0},   {1250, 238}, {1251, 204},
                                             {1253, 161}, {1254, 162}, {1257, 186}};

// Each character the code page has, with its byte.
QHash<char16_t, char> codePageBytes(int codePage)
{
    QHash<char16_t, char> bytes;
    QStringDecoder decoder(QByteArray("windows-" + QByteArray::number(codePage)).constData());
    if (!decoder.isValid())
        return bytes;
    for (int value = 0x80; value <= 0xFF; ++value) {
        const char byte = char(value);
        const QString decoded = decoder.decode(QByteArrayView(&byte, 1));
        if (decoded.size() == 1 && decoded.at(0) != QChar::ReplacementCharacter)
            bytes.insert(decoded.at(0).unicode(), byte);
    }
    return bytes;
}

QTextCharFormat firstFragmentFormat(const QTextBlock& block)
{
    const auto it = block.begin();
    return it.atEnd() ? block.charFormat() : it.fragment().charFormat();
}

// \levelnfc values.
int numberFormatCode(RtfList::Numbering numbering)
{
    switch (numbering) {
    case RtfList::Numbering::decimal:
        return 0;
    case RtfList::Numbering::upperRoman:
        return 1;
    case RtfList::Numbering::lowerRoman:
        return 2;
    case RtfList::Numbering::upperLetter:
        return 3;
    case RtfList::Numbering::lowerLetter:
        return 4;
    case RtfList::Numbering::fullWidthDecimal:
        return 14;
    case RtfList::Numbering::bullet:
        break;
    }
    return 23;
}

} // namespace

DocumentWriter::DocumentWriter(const QTextDocument& document, const RtfWriteHooks& hooks,
                               const RtfPages& pages)
    : m_document(document), m_hooks(hooks), m_pages(pages), m_text(&document)
{
    m_fonts.push_back(document.defaultFont().family());
    chooseCodePage();
    chooseDirectionWords();
}

void DocumentWriter::chooseCodePage()
{
    // Text mostly in one script spells its letters in one byte each, not as
    // a Unicode word of six or seven: the code page that has the most of
    // them is the document's.
    const QString text = m_document.toPlainText();
    QHash<char16_t, qsizetype> counts;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            ++counts[c.unicode()];
    }
    if (counts.isEmpty())
        return;
    qsizetype best = 0;
    for (const auto& [codePage, characterSet] : codePages) {
        QHash<char16_t, char> bytes = codePageBytes(codePage);
        qsizetype covered = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            covered += bytes.contains(it.key()) ? it.value() : 0;
        if (covered > best) {
            best = covered;
            m_codePage = codePage;
            m_characterSet = characterSet;
            m_codePageBytes = std::move(bytes);
        }
    }
}

QByteArray DocumentWriter::write()
{
    writeFrame(m_document.rootFrame(), false);
    for (auto open = m_openComments.begin(); open != m_openComments.end(); open = m_openComments.begin())
        closeComment(open->first);
    const QByteArray zoneText = zones();

    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg" + number(m_codePage) + "\\deff0\\uc1\n{\\fonttbl";
    for (int i = 0; i < m_fonts.size(); ++i)
        rtf += "{\\f" + number(i) + "\\fnil\\fcharset" + number(m_characterSet) + ' ' + escaped(m_fonts[i]) +
               ";}";
    rtf += "}\n{\\colortbl;";
    for (const QRgb rgb : std::as_const(m_colors))
        rtf += "\\red" + number(qRed(rgb)) + "\\green" + number(qGreen(rgb)) + "\\blue" + number(qBlue(rgb)) +
               ";";
    rtf += "}\n";
    writeStyleSheet(rtf);
    writeListTables(rtf);
    writePage(rtf);
    rtf += zoneText;
    rtf += m_body;
    rtf += "}\n";
    return rtf;
}

void DocumentWriter::writeListTables(QByteArray& rtf)
{
    if (m_lists.empty())
        return;
    rtf += "{\\*\\listtable";
    for (std::size_t i = 0; i < m_lists.size(); ++i) {
        const ListDefinition& definition = m_lists[i];
        // Levels no paragraph used follow the kind of the first level that one did.
        const ListLevel* model = nullptr;
        for (const auto& level : definition.levels)
            model = model ? model : (level ? &*level : nullptr);
        rtf += "\n{\\list\\listtemplateid" + number(long(i) + 1);
        for (int n = 0; n < listLevels; ++n) {
            ListLevel level;
            if (definition.levels[n]) {
                level = *definition.levels[n];
            } else {
                level.list.numbering = model ? model->list.numbering : RtfList::Numbering::bullet;
                level.list.bullet = model ? model->list.bullet : QString();
                level.followCode = model ? model->followCode : 0;
                level.leftTwips = 720 * (n + 1);
                level.firstTwips = -360;
                if (const auto start = definition.unusedStarts.find(n);
                    start != definition.unusedStarts.end())
                    level.list.start = start->second;
            }
            const int code = numberFormatCode(level.list.numbering);
            rtf += "{\\listlevel\\levelnfc" + number(code) + "\\levelnfcn" + number(code) +
                   "\\leveljc0\\leveljcn0\\levelfollow" + number(level.followCode) + "\\levelstartat" +
                   number(std::max(0, level.list.start));
            if (level.list.numbering == RtfList::Numbering::bullet) {
                const QString glyph =
                    level.list.bullet.isEmpty() ? QString(QChar(0x2022)) : level.list.bullet;
                rtf += "{\\leveltext\\'" + QByteArray::number(int(glyph.size()), 16).rightJustified(2, '0') +
                       escaped(glyph) + ";}{\\levelnumbers;}";
            } else {
                rtf += levelText(level.list.label, n);
            }
            if (level.font >= 0)
                rtf += "\\f" + number(level.font);
            rtf += "\\fi" + number(level.firstTwips) + "\\li" + number(level.leftTwips) + "\\lin" +
                   number(level.leftTwips) + "}";
        }
        rtf += "{\\listname ;}\\listid" + number(long(i) + 1) + "}";
    }
    rtf += "}\n{\\*\\listoverridetable";
    for (std::size_t i = 0; i < m_lists.size(); ++i)
        rtf += "{\\listoverride\\listid" + number(long(i) + 1) + "\\listoverridecount0\\ls" +
               number(long(i) + 1) + "}";
    rtf += "}\n";
}

// A level's \leveltext and \levelnumbers from its label: each "%1" to
// "%9" becomes the placeholder of that level's number, whose places the
// numbers list; the rest is text. No label is "%n." for level n.
QByteArray DocumentWriter::levelText(const QString& label, int level) const
{
    const QString shown =
        label.isEmpty() ? QLatin1Char('%') + QString::number(level + 1) + QLatin1Char('.') : label;
    QString text;
    QByteArray places;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar next = i + 1 < shown.size() ? shown.at(i + 1) : QChar();
        if (shown.at(i) == QLatin1Char('%') && next >= QLatin1Char('1') && next <= QLatin1Char('9')) {
            text += QChar(next.unicode() - u'1');
            places += "\\'" + QByteArray::number(int(text.size()), 16).rightJustified(2, '0');
            ++i;
        } else {
            text += shown.at(i);
        }
    }
    QByteArray out = "{\\leveltext\\'" + QByteArray::number(int(text.size()), 16).rightJustified(2, '0');
    for (const QChar c : std::as_const(text)) {
        if (c.unicode() < listLevels)
            out += "\\'0" + number(c.unicode());
        else if (c == QLatin1Char(';'))
            out += "\\'3b"; // a ";" of its own ends the text
        else
            out += escaped(QStringView(&c, 1));
    }
    return out + ";}{\\levelnumbers" + places + ";}";
}

int DocumentWriter::listNumberFor(QStringView marker, const QTextBlockFormat& format, const RtfList& list)
{
    const int levelIndex = std::clamp(list.level, 0, listLevels - 1);
    ListLevel level;
    level.list = list;
    level.list.level = levelIndex;
    level.followCode = marker.endsWith(QLatin1Char('\t')) ? 0 : marker.endsWith(QLatin1Char(' ')) ? 1 : 2;
    level.leftTwips = twips(format.leftMargin());
    level.firstTwips = twips(format.textIndent());
    if (!list.bulletFont.isEmpty())
        level.font = fontIndex(list.bulletFont);

    // The list the caller names, which goes on past other paragraphs, or
    // the one of the paragraph before.
    std::optional<std::size_t> candidate = m_openList;
    if (list.listId != 0) {
        const auto named = m_listsById.find(list.listId);
        candidate = named != m_listsById.end() ? std::optional(named->second) : std::nullopt;
    }
    if (candidate) {
        std::optional<ListLevel>& slot = m_lists[*candidate].levels[levelIndex];
        if (!slot)
            slot = level;
        if (slot->sameDefinition(level.list)) {
            m_openList = candidate;
            m_lists[*candidate].unusedStarts.insert(list.levelStarts.begin(), list.levelStarts.end());
            return int(*candidate) + 1;
        }
    }
    m_lists.emplace_back();
    m_lists.back().levels[levelIndex] = level;
    m_lists.back().unusedStarts = list.levelStarts;
    m_openList = m_lists.size() - 1;
    if (list.listId != 0)
        m_listsById[list.listId] = *m_openList;
    return int(*m_openList) + 1;
}

BlockPlace placeAmongTables(const QTextFrame::iterator& at, bool first, bool afterTable)
{
    auto next = at;
    ++next;
    if (first && !next.atEnd() && qobject_cast<const QTextTable*>(next.currentFrame()))
        return BlockPlace::opensTable;
    if (afterTable && next.atEnd())
        return BlockPlace::closesStory;
    return BlockPlace::amongParagraphs;
}

void DocumentWriter::writeFrame(const QTextFrame* frame, bool inTable)
{
    const bool story = frame == m_text->rootFrame();
    bool afterTable = false;
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame* child = it.currentFrame()) {
            if (story)
                closeTableOfContents();
            const auto* table = qobject_cast<const QTextTable*>(child);
            if (table)
                writeTable(table);
            else
                writeFrame(child, inTable);
            afterTable = table != nullptr;
        } else {
            writeBlock(it.currentBlock(), inTable,
                       story ? placeAmongTables(it, it == frame->begin(), afterTable)
                             : BlockPlace::amongParagraphs);
            afterTable = false;
        }
    }
    if (story)
        closeTableOfContents();
}

void DocumentWriter::openTableOfContents(const RtfParagraphExtras& extras)
{
    // Each line of a table of contents stands in the result of its field:
    // other programs list them as the table, and update it.
    if (m_inZone)
        return;
    if (m_tableOfContentsOpen && !(extras.tableOfContents && extras.continuesTableOfContents))
        closeTableOfContents();
    if (!extras.tableOfContents || m_tableOfContentsOpen)
        return;
    m_body += "{\\field{\\*\\fldinst " + escaped(*extras.tableOfContents) + "}{\\fldrslt ";
    m_tableOfContentsOpen = true;
}

void DocumentWriter::closeTableOfContents()
{
    if (!std::exchange(m_tableOfContentsOpen, false))
        return;
    m_body += "}}\n";
    // The group's end sets the characters' look back to the one before it.
    m_openLook.reset();
}

bool DocumentWriter::startsPage(const QTextBlock& block) const
{
    return block.isValid() && block.text().startsWith(QChar(0x000C)) && m_hooks.paragraphs &&
           m_hooks.paragraphs(block).startsPage;
}

void DocumentWriter::writeBlock(const QTextBlock& block, bool inTable, BlockPlace place)
{
    RtfParagraphExtras extras = m_hooks.paragraphs ? m_hooks.paragraphs(block) : RtfParagraphExtras{};
    if (extras.besideTable && block.length() <= 1) {
        // RTF opens a story or a cell with the table itself: a paragraph
        // written before it would stand above the table, a line high.
        if (place == BlockPlace::opensTable)
            return;
        // A header or footer ends with a paragraph, as every story does;
        // after its table a point high, so the zone is no taller than the
        // table.
        if (place == BlockPlace::closesStory && m_inZone && !inTable && block == m_text->lastBlock()) {
            m_body += "\\pard\\plain\\sl-20\\slmult0\\fs2 \n";
            m_openLook.reset();
            return;
        }
    }
    if (!inTable)
        openTableOfContents(extras);
    QTextBlockFormat blockFormat = block.blockFormat();
    if (extras.spaceBefore)
        blockFormat.setTopMargin(*extras.spaceBefore);
    if (extras.spaceAfter)
        blockFormat.setBottomMargin(*extras.spaceAfter);
    if (extras.leastLineHeight)
        blockFormat.setLineHeight(*extras.leastLineHeight, QTextBlockFormat::MinimumHeight);
    if (!extras.shading && blockFormat.hasProperty(QTextFormat::BackgroundBrush) &&
        blockFormat.background().style() != Qt::NoBrush)
        extras.shading = blockFormat.background().color();
    // The U+000C of a paragraph that starts a page is \pagebb, ahead of
    // the marker.
    const int pageStart = extras.startsPage && block.text().startsWith(QChar(0x000C)) ? 1 : 0;
    int listNumber = 0;
    int markerLength = 0;
    if (extras.list) {
        markerLength = std::clamp(extras.list->markerLength, 0, block.length() - 1 - pageStart);
        listNumber =
            listNumberFor(QStringView(block.text()).mid(pageStart, markerLength), blockFormat, *extras.list);
    } else {
        m_openList.reset();
    }

    const bool rightToLeft = block.textDirection() == Qt::RightToLeft;
    const qsizetype start = m_body.size();
    m_body += "\\pard";
    if (inTable)
        m_body += inTableWords();
    // A reader may take the text's last paragraph at its style's list
    // level, not its own: a last list item without a style of its own is
    // given one that says its level.
    if (extras.list && extras.styleName.isEmpty() && !inTable && !m_inZone && block == m_text->lastBlock())
        extras.styleName = QStringLiteral("List Paragraph");
    const QByteArray style = styleWords(extras);
    m_body += style;
    writeParagraphProperties(blockFormat, rightToLeft);
    writeTabStops(blockFormat, extras.tabs);
    writeParagraphExtras(extras, listNumber);
    // A frame at the page's foot in the body's own text.
    if (extras.frame && !inTable && !m_inZone)
        m_body += frameWords(*extras.frame);
    if (pageStart > 0)
        m_body += "\\pagebb";
    // The look of the paragraph's first text is the paragraph's own: its
    // mark takes it, which other programs size its last line by (an empty
    // paragraph's whole line), and runs that look so need no group.
    m_paragraphLook = paragraphLook(block, pageStart + markerLength, rightToLeft);
    // A cell's paragraph that starts as the one before it in the row goes
    // on in it: a large table's cells say it once a row.
    const QByteArray opening = m_body.mid(start) + "\\plain" + m_paragraphLook;
    if (inTable && std::exchange(m_openCellParagraph, opening) == opening) {
        m_body.truncate(start);
    } else {
        // \pard leaves the characters' look as it was: it is said again
        // only where it changes.
        if (m_openLook != m_paragraphLook)
            m_body += "\\plain" + m_paragraphLook;
        m_openLook = m_paragraphLook;
        m_body += ' ';
    }

    if (markerLength > 0) {
        // The visible marker goes out once, as the list text: readers that
        // know lists draw their own marker in its place, the others show it.
        m_body += "{\\listtext\\pard\\plain";
        m_body += charProperties(runExtras(firstFragmentFormat(block)).format);
        m_body += ' ';
        writeText(QStringView(block.text()).mid(pageStart, markerLength));
        m_body += '}';
    }

    QString openLink;
    bool endedBySection = false;
    int skip = pageStart + markerLength;
    // The page break that ends the paragraph before one that starts a page
    // is that page's start: readers would take both, \page then \pagebb,
    // as two and leave a page blank between them.
    const int textEnd = block.position() + block.length() - 1;
    const bool endsAtPageStart =
        !inTable && !m_inZone && block.text().endsWith(QChar(0x000C)) && startsPage(block.next());
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        QString text = fragment.text();
        if (endsAtPageStart && fragment.position() + fragment.length() == textEnd) {
            text.chop(1);
            if (text.isEmpty())
                continue;
        }
        if (skip > 0) {
            const int dropped = std::min(skip, int(text.size()));
            text.remove(0, dropped);
            skip -= dropped;
            if (text.isEmpty())
                continue;
        }
        const QTextCharFormat format = fragment.charFormat();
        const QString href = format.isAnchor() ? format.anchorHref() : QString();
        if (href != openLink) {
            if (!openLink.isEmpty())
                m_body += "}}";
            if (!href.isEmpty()) {
                QString quoted = href;
                quoted.replace(QLatin1Char('"'), QLatin1String("%22"));
                m_body += "{\\field{\\*\\fldinst{HYPERLINK \"" + escaped(quoted) + "\"}}{\\fldrslt ";
            }
            openLink = href;
        }
        // A section break of the body's own text ends its paragraph and its
        // section at the top level, where section words hold; text after it
        // goes on in a paragraph like this one.
        const QStringList pieces = !m_inZone && !inTable ? text.split(rtfSectionBreak) : QStringList{text};
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (!pieces[i].isEmpty()) {
                if (std::exchange(endedBySection, false)) {
                    m_body += "\\pard\\plain" + style;
                    m_openLook = QByteArray();
                    writeParagraphProperties(blockFormat, rightToLeft);
                    writeTabStops(blockFormat, extras.tabs);
                    m_body += ' ';
                    m_paragraphLook.clear();
                }
                writeRun(format, pieces[i]);
            }
            if (i + 1 < pieces.size()) {
                if (!openLink.isEmpty())
                    m_body += "}}";
                openLink.clear();
                writeSectionBreak();
                endedBySection = true;
            }
        }
    }
    if (!openLink.isEmpty())
        m_body += "}}";
    if (!m_inZone)
        closeCommentsNotOn(block.next());
    if (endedBySection)
        return; // \sect ended it
    // A last paragraph that is not ended is dropped when it holds no text:
    // a line or shading of its own (a rule) ends it, as other writers end
    // every paragraph.
    if (!inTable && block == m_text->lastBlock() &&
        (extras.top || extras.left || extras.bottom || extras.right || extras.shading)) {
        m_body += "\\par\n";
        return;
    }
    endBlock(block, inTable);
}

QByteArray DocumentWriter::paragraphLook(const QTextBlock& block, int skipped, bool rightToLeft)
{
    int skip = skipped;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        QString text = it.fragment().text();
        const int dropped = std::min(skip, int(text.size()));
        skip -= dropped;
        text.remove(0, dropped);
        const QTextCharFormat format = it.fragment().charFormat();
        if (text.isEmpty() || format.objectType() != QTextFormat::NoObject || format.isImageFormat())
            continue;
        const RtfRunExtras extras = runExtras(format);
        if (extras.note)
            continue;
        return charProperties(
            extras.format,
            {extras.rightToLeft, extras.rightToLeft || containsComplexScript(text), extras.effects});
    }
    // No text: the paragraph mark's own look.
    const RtfRunExtras mark = runExtras(block.charFormat());
    return charProperties(mark.format, {rightToLeft, rightToLeft, mark.effects});
}

void DocumentWriter::writeZoneText(const QString& text)
{
    if (!m_hooks.fields) {
        writeText(text);
        return;
    }
    for (const RtfTextPiece& piece : m_hooks.fields(text)) {
        if (piece.instruction.isEmpty()) {
            writeText(piece.text);
            continue;
        }
        m_body += "{\\field{\\*\\fldinst " + escaped(piece.instruction) + "}{\\fldrslt ";
        writeText(piece.text);
        m_body += "}}";
    }
}

void DocumentWriter::endBlock(const QTextBlock& block, bool inTable)
{
    // The body's last paragraph ends as every other, so that no reader
    // takes it with properties other than its own; readers make no
    // paragraph of what follows it. An empty one is left open, and readers
    // drop it: the text keeps a last paragraph wherever it ends (after a
    // table, a page break), which would add a line to the pages.
    if (inTable && block == m_lastCellBlock)
        m_body += m_tableDepth > 1 ? "\\nestcell\n" : "\\cell\n";
    else if (block != m_text->lastBlock() || (!m_inZone && block.length() > 1))
        m_body += "\\par\n";
    else
        m_body += "\n";
}

void DocumentWriter::writeParagraphProperties(const QTextBlockFormat& format, bool rightToLeft)
{
    if (rightToLeft)
        m_body += "\\rtlpar";
    else if (m_statesLeftToRight)
        m_body += "\\ltrpar";
    // RTF names the side of the page; Qt puts a right-to-left paragraph's
    // leading edge, its left alignment, at the right.
    const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    const bool mirrored = rightToLeft && !(format.alignment() & Qt::AlignAbsolute);
    if (alignment & Qt::AlignHCenter)
        m_body += "\\qc";
    else if (alignment & Qt::AlignJustify)
        m_body += "\\qj";
    else if (bool(alignment & Qt::AlignRight) != mirrored)
        m_body += "\\qr";
    else if (rightToLeft)
        m_body += "\\ql"; // not the start, which a reader takes when nothing is said
    // The indents at the paragraph's start and end: a right-to-left one's
    // start is the page's right. \lin and \rin say so to readers that take
    // \li and \ri for the page's sides.
    const double start = rightToLeft ? format.rightMargin() : format.leftMargin();
    const double end = rightToLeft ? format.leftMargin() : format.rightMargin();
    if (start != 0)
        m_body += "\\li" + number(twips(start));
    if (end != 0)
        m_body += "\\ri" + number(twips(end));
    if (rightToLeft && start != 0)
        m_body += "\\lin" + number(twips(start));
    if (rightToLeft && end != 0)
        m_body += "\\rin" + number(twips(end));
    if (format.textIndent() != 0)
        m_body += "\\fi" + number(twips(format.textIndent()));
    if (format.topMargin() != 0)
        m_body += "\\sb" + number(twips(format.topMargin()));
    if (format.bottomMargin() != 0)
        m_body += "\\sa" + number(twips(format.bottomMargin()));
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        // Single spacing is what a paragraph that says none has.
        if (format.lineHeight() != 100)
            m_body += "\\sl" + number(std::lround(format.lineHeight() * 240 / 100)) + "\\slmult1";
        break;
    case QTextBlockFormat::MinimumHeight:
        m_body += "\\sl" + number(twips(format.lineHeight())) + "\\slmult0";
        break;
    case QTextBlockFormat::FixedHeight:
        m_body += "\\sl-" + number(twips(format.lineHeight())) + "\\slmult0";
        break;
    default:
        break;
    }
}

void DocumentWriter::writeTabStops(const QTextBlockFormat& format, const std::vector<RtfTabStop>& stops)
{
    std::vector<RtfTabStop> written = stops;
    if (written.empty()) {
        for (const QTextOption::Tab& tab : format.tabPositions())
            written.push_back({tab.position, tab.type, RtfTabStop::Leader::none});
    }
    for (const RtfTabStop& stop : written) {
        if (stop.type == QTextOption::RightTab)
            m_body += "\\tqr";
        else if (stop.type == QTextOption::CenterTab)
            m_body += "\\tqc";
        else if (stop.type == QTextOption::DelimiterTab)
            m_body += "\\tqdec";
        switch (stop.leader) {
        case RtfTabStop::Leader::dot:
            m_body += "\\tldot";
            break;
        case RtfTabStop::Leader::hyphen:
            m_body += "\\tlhyph";
            break;
        case RtfTabStop::Leader::underscore:
            m_body += "\\tlul";
            break;
        case RtfTabStop::Leader::middleDot:
            m_body += "\\tlmdot";
            break;
        case RtfTabStop::Leader::none:
            break;
        }
        m_body += "\\tx" + number(twips(stop.position));
    }
}

void DocumentWriter::writeParagraphExtras(const RtfParagraphExtras& extras, int listNumber)
{
    if (listNumber > 0)
        m_body += "\\ls" + number(listNumber) + "\\ilvl" +
                  number(std::clamp(extras.list->level, 0, listLevels - 1));
    if (extras.top)
        writeBorder("\\brdrt", *extras.top, 0);
    if (extras.left)
        writeBorder("\\brdrl", *extras.left, sideBorderSpacingTwips);
    if (extras.bottom)
        writeBorder("\\brdrb", *extras.bottom, 0);
    if (extras.right)
        writeBorder("\\brdrr", *extras.right, sideBorderSpacingTwips);
    if (extras.shading && extras.shading->isValid())
        m_body += "\\cbpat" + number(colorIndex(*extras.shading));
}

void DocumentWriter::writeBorder(const char* side, const RtfBorder& border, int spacingTwips)
{
    m_body += side;
    m_body += "\\brdrs";
    if (border.width > 0)
        m_body += "\\brdrw" + number(std::max(1, twips(border.width)));
    if (border.color.isValid())
        m_body += "\\brdrcf" + number(colorIndex(border.color));
    if (spacingTwips > 0)
        m_body += "\\brsp" + number(spacingTwips);
}

} // namespace tarno::rtfwriter

namespace tarno {

QByteArray RtfWriter::write(const QTextDocument& document, const RtfPictureSource& pictureSource,
                            const RtfParagraphSource& paragraphSource)
{
    return write(document, RtfWriteHooks{pictureSource, paragraphSource, {}, {}});
}

QByteArray RtfWriter::write(const QTextDocument& document, const RtfWriteHooks& hooks, const RtfPages& pages)
{
    return rtfwriter::DocumentWriter(document, hooks, pages).write();
}

} // namespace tarno