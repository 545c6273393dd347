#include "Platform/RtfReader.h"

#include "Platform/RtfParser.h"
#include "Platform/RtfTableGrid.h"
#include "Platform/TextFill.h"

#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <vector>

namespace tarno {

namespace {

using namespace rtfreader;

// A covered cell as other writers leave it: one empty paragraph.
bool isEmpty(const Para& para)
{
    return para.runs.empty() ||
           (para.runs.size() == 1 && !para.runs[0].picture && para.runs[0].text.isEmpty());
}

void build(std::vector<Block>& blocks, QTextDocument& document, const RtfPictureMaker& makePicture,
           const RtfParagraphSink& paragraphSink)
{
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    bool reuseBlock = cursor.block().length() <= 1;

    const auto insertParagraph = [&](QTextCursor& at, Para& para, bool reuse, bool inCell) {
        QTextCharFormat keys;
        QString marker;
        if (paragraphSink)
            marker = paragraphSink(para.extras, para.format, keys);
        else if (para.extras.shading)
            para.format.setBackground(*para.extras.shading);
        const auto withKeys = [&](const QTextCharFormat& format) {
            QTextCharFormat merged = keys;
            merged.merge(format);
            return merged;
        };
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
        if (!marker.isEmpty())
            at.insertText(marker, blockChars);
        for (Run& run : para.runs) {
            if (run.picture) {
                QTextCharFormat format = makePicture(document, *run.picture);
                QTextCharFormat merged = withKeys(run.format);
                merged.merge(format);
                at.insertText(QString(QChar::ObjectReplacementCharacter), merged);
            } else {
                at.insertText(run.text, withKeys(run.format));
            }
        }
    };

    for (Block& block : blocks) {
        if (auto* para = std::get_if<Para>(&block)) {
            insertParagraph(cursor, *para, reuseBlock, false);
            reuseBlock = false;
            continue;
        }
        Table& table = std::get<Table>(block);
        int columns = 0;
        const std::vector<PlacedCell> cells = placeCells(table, columns);
        if (table.rows.empty() || columns == 0)
            continue;
        QTextTableFormat format;
        format.setCellPadding(4);
        format.setCellSpacing(0);
        format.setBorder(table.borders ? 1 : 0);
        format.setBorderStyle(table.borders ? QTextFrameFormat::BorderStyle_Solid
                                            : QTextFrameFormat::BorderStyle_None);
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
        QTextTable* qtable = cursor.insertTable(int(table.rows.size()), columns, format);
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
            if (placed.background) {
                QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
                cellFormat.setBackground(*placed.background);
                cell.setFormat(cellFormat);
            }
            QTextCursor at = cell.firstCursorPosition();
            bool first = true;
            for (std::size_t i = 0; i < placed.paragraphs.size(); ++i) {
                Para& para = *placed.paragraphs[i];
                // The cells merged into this one are empty as we and others
                // write them; only text someone put there is kept.
                if (i >= placed.ownParagraphs && isEmpty(para))
                    continue;
                insertParagraph(at, para, first, true);
                first = false;
            }
        }
        cursor = qtable->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
        reuseBlock = true;
    }
}

QTextCharFormat defaultPicture(QTextDocument& document, const RtfPicture& picture)
{
    static std::atomic<int> counter = 0;
    QImage image;
    image.loadFromData(picture.data);
    const QUrl name(QStringLiteral("rtf-picture:%1").arg(++counter));
    document.addResource(QTextDocument::ImageResource, name, image);
    QTextImageFormat format;
    format.setName(name.toString());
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
                     const RtfParagraphSink& paragraphSink)
{
    int start = 0;
    while (start < rtf.size() && std::isspace(uchar(rtf[start])))
        ++start;
    if (!rtf.mid(start, 5).startsWith("{\\rtf"))
        throw RtfError("The file is not in Rich Text Format");
    Parser parser(rtf, bool(paragraphSink));
    std::vector<Block> blocks = parser.parse();
    const TextFill fill(document);
    build(blocks, document, makePicture ? makePicture : RtfPictureMaker(defaultPicture), paragraphSink);
}

} // namespace tarno
