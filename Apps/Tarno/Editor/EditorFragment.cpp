#include "Editor/EditorFragment.h"

#include "Editor/FragmentFormats.h"

#include "Document/Html/RestrictedResourceDocument.h"
#include "Document/Text/BlockCharFormat.h"
#include "Platform/TextFill.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <optional>
#include <utility>

namespace tarno {

namespace {

// Any program can put data under our type on the clipboard, so what is read
// is bounded: tables nest at most this deep, and all the tables of one
// fragment hold at most this many cells, more than any document pastes.
// Bounding the cells rather than a table's sides keeps a few bytes from
// asking for a million-cell table, which took minutes and gigabytes to
// build; a long narrow table and a square one are held alike.
constexpr int maxDepth = 16;
constexpr qint64 maxCells = 100'000;

constexpr quint32 magic = 0x54524e46; // "TRNF"
// Formats are written with their property ids, which are the running
// build's: a fragment of another version is not read as one.
constexpr quint16 version = 3;

enum Record : quint8
{
    block = 'B',
    table = 'T',
    cell = 'C',
    end = 'E',
};

using fragment::readFormat;
using fragment::writeFormat;

void writeBlock(QDataStream& out, const QTextBlock& paragraph)
{
    out << quint8(block);
    writeFormat(out, paragraph.blockFormat());
    writeFormat(out, paragraph.charFormat());
    QList<QTextFragment> fragments;
    for (auto it = paragraph.begin(); !it.atEnd(); ++it)
        fragments.append(it.fragment());
    out << qint32(fragments.size());
    for (const QTextFragment& fragment : fragments) {
        out << fragment.text();
        writeFormat(out, fragment.charFormat());
    }
}

void writeItems(QDataStream& out, QTextFrame::iterator it);

void writeTable(QDataStream& out, QTextTable& source)
{
    out << quint8(table);
    writeFormat(out, source.format());
    out << qint32(source.rows()) << qint32(source.columns());
    for (int r = 0; r < source.rows(); ++r) {
        for (int c = 0; c < source.columns(); ++c) {
            const QTextTableCell place = source.cellAt(r, c);
            if (place.row() != r || place.column() != c)
                continue;
            out << quint8(cell) << qint32(r) << qint32(c) << qint32(place.rowSpan())
                << qint32(place.columnSpan());
            writeFormat(out, place.format());
            writeItems(out, place.begin());
        }
    }
    out << quint8(end);
}

void writeItems(QDataStream& out, QTextFrame::iterator it)
{
    for (; !it.atEnd(); ++it) {
        if (QTextFrame* frame = it.currentFrame()) {
            if (auto* inner = qobject_cast<QTextTable*>(frame))
                writeTable(out, *inner);
            else
                writeItems(out, frame->begin());
        } else {
            writeBlock(out, it.currentBlock());
        }
    }
    out << quint8(end);
}

class Reader
{
public:
    explicit Reader(QDataStream& in) : m_in(in) {}

    // The items up to their end record, from the cursor's empty block on:
    // the first block of a cell when `inCell`.
    bool readItems(QTextCursor& cursor, int depth, bool inCell = false)
    {
        if (depth > maxDepth)
            return false;
        bool freshBlock = true;
        bool cellStart = inCell;
        while (m_in.status() == QDataStream::Ok) {
            quint8 record = 0;
            m_in >> record;
            if (record == end)
                return m_in.status() == QDataStream::Ok;
            const bool atCellStart = std::exchange(cellStart, false);
            if (record == block) {
                if (!readBlock(cursor, freshBlock, atCellStart))
                    return false;
                freshBlock = false;
            } else if (record == table) {
                if (!readTable(cursor, depth))
                    return false;
                // The table was put before the cursor's paragraph.
                freshBlock = true;
            } else {
                return false;
            }
        }
        return false;
    }

private:
    bool readBlock(QTextCursor& cursor, bool freshBlock, bool atCellStart)
    {
        const std::optional<QTextFormat> format = readFormat(m_in, QTextFormat::BlockFormat);
        if (!format)
            return false;
        const std::optional<QTextFormat> characters = readFormat(m_in, QTextFormat::CharFormat);
        if (!characters)
            return false;
        if (atCellStart) {
            // That mark is the cell's format, which its record gave: the
            // cell's spans, borders and fill stay as the table has them.
            cursor.setBlockFormat(format->toBlockFormat());
            cursor.setBlockCharFormat(
                withCellProperties(characters->toCharFormat(), cursor.blockCharFormat()));
        } else if (freshBlock) {
            cursor.setBlockFormat(format->toBlockFormat());
            setBlockCharFormat(cursor, characters->toCharFormat());
        } else {
            cursor.insertBlock(format->toBlockFormat(), characters->toCharFormat());
        }
        qint32 count = 0;
        m_in >> count;
        for (qint32 i = 0; i < count && m_in.status() == QDataStream::Ok; ++i) {
            QString piece;
            m_in >> piece;
            const std::optional<QTextFormat> pieceFormat = readFormat(m_in, QTextFormat::CharFormat);
            if (!pieceFormat)
                return false;
            cursor.insertText(piece, pieceFormat->toCharFormat());
        }
        return m_in.status() == QDataStream::Ok;
    }

    bool readTable(QTextCursor& cursor, int depth)
    {
        const std::optional<QTextFormat> format = readFormat(m_in, QTextFormat::FrameFormat);
        qint32 rows = 0;
        qint32 columns = 0;
        m_in >> rows >> columns;
        if (!format || !format->isTableFormat() || m_in.status() != QDataStream::Ok || rows < 1 ||
            columns < 1)
            return false;
        m_cells += qint64(rows) * qint64(columns);
        if (m_cells > maxCells)
            return false;
        QTextTable* made = cursor.insertTable(rows, columns, format->toTableFormat());
        while (m_in.status() == QDataStream::Ok) {
            quint8 record = 0;
            m_in >> record;
            if (record == end)
                break;
            if (record != cell)
                return false;
            qint32 r = 0;
            qint32 c = 0;
            qint32 rowSpan = 1;
            qint32 columnSpan = 1;
            m_in >> r >> c >> rowSpan >> columnSpan;
            const std::optional<QTextFormat> cellFormat = readFormat(m_in, QTextFormat::CharFormat);
            if (!cellFormat || r < 0 || c < 0 || r >= rows || c >= columns || rowSpan < 1 || columnSpan < 1)
                return false;
            if (rowSpan > 1 || columnSpan > 1)
                made->mergeCells(r, c, std::min(rowSpan, rows - r), std::min(columnSpan, columns - c));
            QTextTableCell place = made->cellAt(r, c);
            place.setFormat(cellFormat->toCharFormat());
            QTextCursor inCell = place.firstCursorPosition();
            if (!readItems(inCell, depth + 1, true))
                return false;
        }
        cursor.setPosition(made->lastPosition() + 1);
        return m_in.status() == QDataStream::Ok;
    }

    QDataStream& m_in;
    // The cells of every table read so far.
    qint64 m_cells = 0;
};

} // namespace

QByteArray EditorFragment::write(const QTextCursor& selection)
{
    // A copy of the selection as a document of its own: Qt cuts partial
    // tables and paragraphs into whole ones.
    QTextDocument copy;
    copy.setUndoRedoEnabled(false);
    QTextCursor(&copy).insertFragment(QTextDocumentFragment(selection));
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << magic << version;
    writeItems(out, copy.rootFrame()->begin());
    return bytes;
}

std::unique_ptr<QTextDocument> EditorFragment::read(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 readMagic = 0;
    quint16 readVersion = 0;
    in >> readMagic >> readVersion;
    if (in.status() != QDataStream::Ok || readMagic != magic || readVersion != version)
        return nullptr;
    auto text = std::make_unique<RestrictedResourceDocument>();
    bool complete = false;
    {
        const TextFill fill(*text);
        QTextCursor cursor(text.get());
        complete = Reader(in).readItems(cursor, 0);
    }
    if (!complete)
        return nullptr;
    return text;
}

std::unique_ptr<QMimeData> EditorFragment::mimeData(const QTextCursor& selection)
{
    auto data = std::make_unique<QMimeData>();
    const QTextDocumentFragment fragment(selection);
    data->setData(mimeType(), write(selection));
    data->setHtml(fragment.toHtml());
    data->setText(fragment.toPlainText());
    return data;
}

} // namespace tarno
