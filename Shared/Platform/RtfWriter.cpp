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

// The text width of a Letter page with one-inch margins, for tables whose
// columns have no fixed width.
constexpr double defaultTableWidth = 468;
constexpr int hexBytesPerLine = 64;
// The side of a metafile that states no size of its own, in points.
constexpr double defaultMetafileSide = 72;
// The editor draws a left or right paragraph border this far outside the text.
constexpr int sideBorderSpacingTwips = 80;

bool isPng(const QByteArray& data)
{
    return data.startsWith("\x89PNG\r\n\x1a\n");
}

bool isJpeg(const QByteArray& data)
{
    return data.startsWith("\xFF\xD8\xFF");
}

// Single-byte code pages of scripts written left to right, which readers
// decode \'xx by when a font states no character set of its own.
constexpr int codePages[] = {1252, 1250, 1251, 1253, 1254, 1257};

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

std::optional<RtfPicture> resourcePicture(const QTextDocument& document, const QTextCharFormat& format)
{
    if (!format.isImageFormat())
        return std::nullopt;
    const QTextImageFormat image = format.toImageFormat();
    const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(image.name()));
    QImage picture = resource.value<QImage>();
    if (picture.isNull())
        return std::nullopt;
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QSizeF size(image.width() > 0 ? image.width() : picture.width(),
                      image.height() > 0 ? image.height() : picture.height());
    return RtfPicture{data, size};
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
    for (const int codePage : codePages) {
        QHash<char16_t, char> bytes = codePageBytes(codePage);
        qsizetype covered = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            covered += bytes.contains(it.key()) ? it.value() : 0;
        if (covered > best) {
            best = covered;
            m_codePage = codePage;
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
        rtf += "{\\f" + number(i) + "\\fnil " + escaped(m_fonts[i]) + ";}";
    rtf += "}\n{\\colortbl;";
    for (const QRgb rgb : std::as_const(m_colors))
        rtf += "\\red" + number(qRed(rgb)) + "\\green" + number(qGreen(rgb)) + "\\blue" + number(qBlue(rgb)) +
               ";";
    rtf += "}\n";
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

int DocumentWriter::listNumberFor(const QTextBlock& block, const RtfList& list)
{
    const int levelIndex = std::clamp(list.level, 0, listLevels - 1);
    const QString marker = block.text().left(std::max(0, list.markerLength));
    ListLevel level;
    level.list = list;
    level.list.level = levelIndex;
    level.followCode = marker.endsWith(QLatin1Char('\t')) ? 0 : marker.endsWith(QLatin1Char(' ')) ? 1 : 2;
    const QTextBlockFormat format = block.blockFormat();
    level.leftTwips = twips(format.leftMargin());
    level.firstTwips = twips(format.textIndent());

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
            return int(*candidate) + 1;
        }
    }
    m_lists.emplace_back();
    m_lists.back().levels[levelIndex] = level;
    m_openList = m_lists.size() - 1;
    if (list.listId != 0)
        m_listsById[list.listId] = *m_openList;
    return int(*m_openList) + 1;
}

void DocumentWriter::writeFrame(const QTextFrame* frame, bool inTable)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame* child = it.currentFrame()) {
            if (const auto* table = qobject_cast<const QTextTable*>(child); table && !inTable)
                writeTable(table);
            else
                writeFrame(child, inTable); // nested tables are flattened into their cell
        } else {
            writeBlock(it.currentBlock(), inTable);
        }
    }
}

void DocumentWriter::writeTable(const QTextTable* table)
{
    m_openList.reset();
    const QTextTableFormat format = table->format();
    const int columns = table->columns();
    const QList<QTextLength> constraints = format.columnWidthConstraints();
    std::vector<double> widths(columns, defaultTableWidth / std::max(1, columns));
    for (int c = 0; c < columns && c < constraints.size(); ++c) {
        const QTextLength& length = constraints[c];
        if (length.type() == QTextLength::FixedLength)
            widths[c] = length.rawValue();
        else if (length.type() == QTextLength::PercentageLength)
            widths[c] = length.rawValue() * defaultTableWidth / 100;
    }

    QByteArray lastDefinition;
    for (int r = 0; r < table->rows(); ++r) {
        // A row defined as the one before it keeps that definition, which
        // readers carry over: a long table's cells are defined once, not
        // once a row.
        const QByteArray definition = rowDefinition(*table, r, widths);
        if (definition != lastDefinition) {
            m_body += definition;
            m_body += '\n';
            lastDefinition = definition;
        }
        // Each row starts its paragraphs afresh.
        m_openCellParagraph.clear();
        m_openLook.reset();
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.column() != c)
                continue; // the cell across the columns before is one cell
            if (cell.row() != r) {
                // A row a cell merged down covers: an empty paragraph, and
                // no list item.
                const QByteArray plain = "\\pard\\plain\\intbl";
                if (std::exchange(m_openCellParagraph, plain) != plain)
                    m_body += plain;
                m_openLook = QByteArray();
                m_body += "\\cell\n";
                continue;
            }
            // A cursor would lay the cell out to find its place.
            m_lastCellBlock = m_text->findBlock(cell.lastPosition());
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                if (const QTextFrame* child = it.currentFrame())
                    writeFrame(child, true);
                else
                    writeBlock(it.currentBlock(), true);
            }
        }
        m_body += "\\row\n";
    }
    m_openCellParagraph.clear();
    m_openLook.reset();
    m_lastCellBlock = QTextBlock();
    m_openList.reset();
}

QByteArray DocumentWriter::rowDefinition(const QTextTable& table, int row, const std::vector<double>& widths)
{
    const QTextTableFormat format = table.format();
    const bool borders = format.border() > 0 && format.borderStyle() != QTextFrameFormat::BorderStyle_None;
    const int gap = twips(format.cellPadding());
    const int columns = table.columns();

    // The room inside each cell, top, left, bottom and right: its own, or
    // the table's at its sides. The row states the most common once; a
    // cell that differs states its own.
    using Padding = std::array<int, 4>;
    const Padding tableGap{0, gap, 0, gap};
    std::vector<QTextTableCell> cells;
    std::vector<QTextTableCellFormat> formats;
    std::vector<Padding> paddings(std::size_t(columns), tableGap);
    std::map<Padding, int> counts;
    for (int c = 0; c < columns; ++c) {
        cells.push_back(table.cellAt(row, c));
        formats.push_back(cells.back().format().toTableCellFormat());
        const QTextTableCellFormat& cell = formats.back();
        Padding& padding = paddings[std::size_t(c)];
        if (cell.hasProperty(QTextFormat::TableCellLeftPadding))
            padding = {twips(cell.topPadding()), twips(cell.leftPadding()), twips(cell.bottomPadding()),
                       twips(cell.rightPadding())};
        if (cells.back().column() == c)
            ++counts[padding];
    }
    Padding rowPadding = tableGap;
    int most = 0;
    for (const auto& [padding, count] : counts) {
        if (count > most) {
            most = count;
            rowPadding = padding;
        }
    }

    QByteArray out = "\\trowd\\trgaph" + number(gap);
    if (const double height = signedRowHeight(table, row))
        out += "\\trrh" + number(twips(height));
    if (rowPadding != tableGap) {
        out += "\\trpaddt" + number(rowPadding[0]) + "\\trpaddl" + number(rowPadding[1]) + "\\trpaddb" +
               number(rowPadding[2]) + "\\trpaddr" + number(rowPadding[3]) +
               "\\trpaddft3\\trpaddfl3\\trpaddfb3\\trpaddfr3";
    }
    double right = 0;
    for (int c = 0; c < columns; ++c) {
        // A cell merged across columns is one cell as wide as they are,
        // as readers make of the grid its rows' edges draw: it is defined
        // once, not once for each column it covers. A cell merged down
        // says in each row whether it starts there.
        const QTextTableCell& cell = cells[std::size_t(c)];
        right += widths[std::size_t(c)];
        if (cell.column() + cell.columnSpan() - 1 != c)
            continue;
        const int first = cell.column();
        const QTextTableCellFormat& cellFormat = formats[std::size_t(first)];
        if (cellFormat.tableCellRowSpan() > 1)
            out += cell.row() == row ? "\\clvmgf" : "\\clvmrg";
        if (cellFormat.hasProperty(QTextFormat::TableCellTopBorder)) {
            // The cell's own lines, edge by edge. An edge left unsaid has
            // none, so a cell that draws any says only those it draws, and
            // one that draws none says it of one edge. A line the next
            // cell in the row starting here draws at its left is drawn by
            // that cell alone, as readers join the two.
            QByteArray edges[] = {cellEdge("\\clbrdrt", cellFormat, QTextFormat::TableCellTopBorder),
                                  cellEdge("\\clbrdrl", cellFormat, QTextFormat::TableCellLeftBorder),
                                  cellEdge("\\clbrdrb", cellFormat, QTextFormat::TableCellBottomBorder),
                                  cellEdge("\\clbrdrr", cellFormat, QTextFormat::TableCellRightBorder)};
            const bool drawsAny = std::any_of(std::begin(edges), std::end(edges), [](const QByteArray& edge) {
                return !edge.endsWith("\\brdrnone");
            });
            if (!drawsAny) {
                out += edges[0];
            } else {
                // A cell merged down keeps its own: the cells beside it in
                // the rows below may not draw the line.
                if (c + 1 < columns && cell.rowSpan() == 1) {
                    const QTextTableCell& next = cells[std::size_t(c) + 1];
                    const QTextTableCellFormat& nextFormat = formats[std::size_t(c) + 1];
                    if (next.row() == row && next.column() == c + 1 &&
                        nextFormat.hasProperty(QTextFormat::TableCellTopBorder) &&
                        cellEdge("\\clbrdrr", nextFormat, QTextFormat::TableCellLeftBorder) == edges[3])
                        edges[3] = "\\brdrnone";
                }
                for (const QByteArray& edge : edges) {
                    if (!edge.endsWith("\\brdrnone"))
                        out += edge;
                }
            }
        } else if (borders) {
            // Readers draw the lines each cell states, not the row's. A
            // line between two cells is drawn once, by the cell after it or
            // below it: only the table's last column and row state their
            // right and bottom lines.
            out += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10";
            if (cell.row() + cell.rowSpan() == table.rows())
                out += "\\clbrdrb\\brdrs\\brdrw10";
            if (cell.column() + cell.columnSpan() == columns)
                out += "\\clbrdrr\\brdrs\\brdrw10";
        }
        if (const Padding& padding = paddings[std::size_t(first)]; padding != rowPadding) {
            // The top as \clpadl and the left as \clpadt, as Word writes them
            // and readers take them.
            out += "\\clpadl" + number(padding[0]) + "\\clpadfl3\\clpadt" + number(padding[1]) +
                   "\\clpadft3\\clpadb" + number(padding[2]) + "\\clpadfb3\\clpadr" + number(padding[3]) +
                   "\\clpadfr3";
        }
        const QBrush background = cellFormat.background();
        if (background.style() != Qt::NoBrush)
            out += "\\clcbpat" + number(colorIndex(background.color()));
        out += "\\cellx" + number(twips(right));
    }
    return out;
}

void DocumentWriter::writeBlock(const QTextBlock& block, bool inTable)
{
    RtfParagraphExtras extras = m_hooks.paragraphs ? m_hooks.paragraphs(block) : RtfParagraphExtras{};
    const QTextBlockFormat blockFormat = block.blockFormat();
    if (!extras.shading && blockFormat.hasProperty(QTextFormat::BackgroundBrush) &&
        blockFormat.background().style() != Qt::NoBrush)
        extras.shading = blockFormat.background().color();
    int listNumber = 0;
    int markerLength = 0;
    if (extras.list) {
        markerLength = std::clamp(extras.list->markerLength, 0, block.length() - 1);
        listNumber = listNumberFor(block, *extras.list);
    } else {
        m_openList.reset();
    }

    const bool rightToLeft = block.textDirection() == Qt::RightToLeft;
    const qsizetype start = m_body.size();
    m_body += "\\pard";
    if (inTable)
        m_body += "\\intbl";
    writeParagraphProperties(blockFormat, rightToLeft);
    writeTabStops(blockFormat, extras.tabs);
    writeParagraphExtras(extras, listNumber);
    // The look of the paragraph's first text is the paragraph's own: its
    // mark takes it, which other programs size its last line by (an empty
    // paragraph's whole line), and runs that look so need no group.
    m_paragraphLook = paragraphLook(block, markerLength, rightToLeft);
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
        writeText(QStringView(block.text()).left(markerLength));
        m_body += '}';
    }

    QString openLink;
    bool endedBySection = false;
    int skip = markerLength;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        QString text = fragment.text();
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
                    m_body += "\\pard\\plain";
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

RtfRunExtras DocumentWriter::runExtras(const QTextCharFormat& format) const
{
    if (!m_hooks.runs)
        return RtfRunExtras{{}, {}, format};
    RtfRunExtras extras = m_hooks.runs(format);
    // Headers and footers hold neither notes nor comments.
    if (m_inZone) {
        extras.note.reset();
        extras.comments.clear();
    }
    return extras;
}

void DocumentWriter::writeRun(const QTextCharFormat& format, const QString& text)
{
    const RtfRunExtras extras = runExtras(format);
    commentsBefore(extras.comments);
    if (extras.note) {
        // RTF numbers the notes itself: the marker's own digits stay out.
        writeNote(*extras.note);
        writePointComments(extras.comments, RtfCommentAt::Place::after);
        return;
    }
    const QByteArray properties = charProperties(
        extras.format, {extras.rightToLeft, extras.rightToLeft || containsComplexScript(text)});
    // A run that looks as its paragraph does is written as it stands.
    const bool grouped = properties != m_paragraphLook;
    if (grouped) {
        m_body += '{';
        // Its own look only, not the paragraph's with its own over it.
        if (!m_paragraphLook.isEmpty())
            m_body += "\\plain";
        m_body += properties;
        if (!properties.isEmpty() || !m_paragraphLook.isEmpty())
            m_body += ' '; // ends the last control word; a space anywhere else is text
    }
    if (format.objectType() != QTextFormat::NoObject || format.isImageFormat()) {
        for (const QChar c : text) {
            if (c == QChar::ObjectReplacementCharacter)
                writePicture(format);
        }
    } else if (m_inZone) {
        writeZoneText(text);
    } else {
        writeText(text);
    }
    if (grouped)
        m_body += '}';
    writePointComments(extras.comments, RtfCommentAt::Place::after);
}

QByteArray DocumentWriter::paragraphLook(const QTextBlock& block, int markerLength, bool rightToLeft)
{
    int skip = markerLength;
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
        return charProperties(extras.format,
                              {extras.rightToLeft, extras.rightToLeft || containsComplexScript(text)});
    }
    // No text: the paragraph mark's own look.
    return charProperties(runExtras(block.charFormat()).format, {rightToLeft, rightToLeft});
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
    if (inTable && block == m_lastCellBlock)
        m_body += "\\cell\n";
    else if (block != m_text->lastBlock())
        m_body += "\\par\n";
    else
        m_body += "\n";
}

void DocumentWriter::writeParagraphProperties(const QTextBlockFormat& format, bool rightToLeft)
{
    if (rightToLeft)
        m_body += "\\rtlpar";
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

// The edge's width, style and brush follow its width property in Qt's
// numbering of the cell border properties.
QByteArray DocumentWriter::cellEdge(const char* side, const QTextTableCellFormat& format,
                                    QTextFormat::Property width)
{
    const int offset = int(width) - int(QTextFormat::TableCellTopBorder);
    const auto style = QTextFormat::Property(int(QTextFormat::TableCellTopBorderStyle) + offset);
    const auto brush = QTextFormat::Property(int(QTextFormat::TableCellTopBorderBrush) + offset);
    const double points = format.doubleProperty(width);
    const int lineStyle =
        format.hasProperty(style) ? format.intProperty(style) : int(QTextFrameFormat::BorderStyle_Solid);
    QByteArray out = side;
    if (!(points > 0) || lineStyle == QTextFrameFormat::BorderStyle_None)
        return out + "\\brdrnone";
    if (lineStyle == QTextFrameFormat::BorderStyle_Double)
        out += "\\brdrdb";
    else if (lineStyle == QTextFrameFormat::BorderStyle_Dotted)
        out += "\\brdrdot";
    else if (lineStyle == QTextFrameFormat::BorderStyle_Dashed)
        out += "\\brdrdash";
    else
        out += "\\brdrs";
    out += "\\brdrw" + number(std::max(1, twips(points)));
    if (format.hasProperty(brush)) {
        const QBrush b = format.brushProperty(brush);
        if (b.style() != Qt::NoBrush && b.color().alpha() > 0)
            out += "\\brdrcf" + number(colorIndex(b.color()));
    }
    return out;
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

QByteArray DocumentWriter::charProperties(const QTextCharFormat& format, RunScript script)
{
    QByteArray out;
    QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
    if (families.isEmpty() && format.hasProperty(QTextFormat::FontFamily))
        families = {format.property(QTextFormat::FontFamily).toString()};
    const int font = !families.isEmpty() && !families.front().isEmpty() ? fontIndex(families.front()) : -1;
    const long halfPoints =
        format.hasProperty(QTextFormat::FontPointSize) ? std::lround(format.fontPointSize() * 2) : 0;
    const bool bold = format.hasProperty(QTextFormat::FontWeight) && format.fontWeight() >= QFont::DemiBold;
    if (script.complex || script.rightToLeft) {
        // Readers set text of right-to-left and complex scripts in the
        // associated face and size that follow \rtlch, the rest in those
        // after \ltrch; the last of the two says the run's direction.
        out += "\\rtlch\\fcs1";
        if (font >= 0)
            out += "\\af" + number(font);
        if (halfPoints > 0)
            out += "\\afs" + number(halfPoints);
        if (bold)
            out += "\\ab";
        if (format.fontItalic())
            out += "\\ai";
        out += "\\ltrch\\fcs0";
    }
    if (font >= 0)
        out += "\\f" + number(font);
    if (halfPoints > 0)
        out += "\\fs" + number(halfPoints);
    if (bold)
        out += "\\b";
    if (format.fontItalic())
        out += "\\i";
    if (format.fontUnderline())
        out += "\\ul";
    if (format.fontStrikeOut())
        out += "\\strike";
    if (format.fontCapitalization() == QFont::SmallCaps)
        out += "\\scaps";
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        out += "\\cf" + number(colorIndex(format.foreground().color()));
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
        out += "\\highlight" + number(colorIndex(format.background().color()));
    // Text raised or lowered by a baseline offset (a footnote's number) is
    // what other programs know as superscript or subscript.
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript || format.baselineOffset() > 0)
        out += "\\super";
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript || format.baselineOffset() < 0)
        out += "\\sub";
    if (script.rightToLeft)
        out += "\\rtlch";
    return out;
}

void DocumentWriter::writeText(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            m_body += '\\';
            m_body += char(u);
        } else if (u == '\t') {
            m_body += "\\tab ";
        } else if (u == QChar::LineSeparator || u == QChar::ParagraphSeparator || u == '\n') {
            m_body += "\\line ";
        } else if (u == 0x000C) {
            m_body += "\\page ";
        } else if (u == 0x00A0) {
            m_body += "\\~";
        } else if (u == QChar::ObjectReplacementCharacter) {
            continue; // an object without a picture has no RTF form
        } else if (u >= 0x20 && u < 0x80) {
            m_body += char(u);
        } else if (const auto byte = m_codePageBytes.constFind(u); byte != m_codePageBytes.cend()) {
            // The byte itself, as readers take text in the code page: its
            // \'hh form takes four, which fill a long text in another
            // script's file.
            m_body += *byte;
        } else {
            m_body += "\\u" + number(qint16(u)) + "?";
        }
    }
}

void DocumentWriter::writePicture(const QTextCharFormat& format)
{
    std::optional<RtfPicture> picture =
        m_hooks.pictures ? m_hooks.pictures(*m_text, format) : resourcePicture(*m_text, format);
    if (!picture || picture->data.isEmpty())
        return;
    QByteArray data = picture->data;
    QSizeF size = picture->size;
    QByteArray kind;
    QSize extent; // \picw and \pich: pixels, or a metafile's hundredths of a millimetre
    if (rtfmetafile::isEnhancedMetafile(data) || rtfmetafile::isWindowsMetafile(data)) {
        // Metafiles go in as they are, for the programs that draw them.
        const std::optional<QSize> stated = rtfmetafile::metafileExtent(data);
        if (size.isEmpty())
            size = stated ? QSizeF(stated->width() * 72.0 / 2540, stated->height() * 72.0 / 2540)
                          : QSizeF(defaultMetafileSide, defaultMetafileSide);
        extent = stated.value_or(
            QSize(int(std::lround(size.width() * 2540 / 72)), int(std::lround(size.height() * 2540 / 72))));
        if (rtfmetafile::isEnhancedMetafile(data)) {
            kind = "\\emfblip";
        } else {
            kind = "\\wmetafile8";
            data = rtfmetafile::windowsMetafileRecords(data);
        }
    } else {
        kind = isJpeg(data) ? "\\jpegblip" : "\\pngblip";
        if (!isJpeg(data) && !isPng(data)) {
            QImage image;
            if (!image.loadFromData(data))
                return;
            data.clear();
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        extent = QImageReader(&buffer).size();
        if (size.isEmpty())
            size = extent;
    }
    m_body += "{\\*\\shppict{\\pict";
    m_body += kind;
    m_body += "\\picw" + number(extent.width()) + "\\pich" + number(extent.height());
    m_body += "\\picwgoal" + number(twips(size.width())) + "\\pichgoal" + number(twips(size.height())) + "\n";
    const QByteArray hex = data.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 2 * hexBytesPerLine) {
        m_body += hex.mid(i, 2 * hexBytesPerLine);
        m_body += '\n';
    }
    m_body += "}}";
}

int DocumentWriter::fontIndex(const QString& family)
{
    int index = int(m_fonts.indexOf(family));
    if (index < 0) {
        index = int(m_fonts.size());
        m_fonts.push_back(family);
    }
    return index;
}

int DocumentWriter::colorIndex(const QColor& color)
{
    // RTF colours are opaque: a translucent one as it shows on the paper.
    const QRgb rgb = color.rgba();
    const int alpha = qAlpha(rgb);
    const auto onWhite = [&](int channel) { return (channel * alpha + 255 * (255 - alpha) + 127) / 255; };
    const QRgb opaque = qRgb(onWhite(qRed(rgb)), onWhite(qGreen(rgb)), onWhite(qBlue(rgb)));
    int index = int(m_colors.indexOf(opaque));
    if (index < 0) {
        index = int(m_colors.size());
        m_colors.push_back(opaque);
    }
    return index + 1; // entry 0 is the automatic colour
}

QByteArray DocumentWriter::escaped(QStringView text) const
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + number(qint16(u)) + "?";
        }
    }
    return out;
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
