// Opening tables: an RTF table of 200 rows through the editor's RTF path,
// and a model table of 10,000 merged cells through the renderer (a DOCX or
// ODT open after parsing). Saving one: a bordered table of 60 columns and
// 1,000 rows as RTF.

#include "Document/DocumentRtf.h"
#include "Document/TarnoDocument.h"
#include "TarnoEngine/RichDocument.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"

namespace {

QByteArray rtfTable(int rows)
{
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard before\\par\n";
    for (int r = 0; r < rows; ++r) {
        rtf += "\\trowd\\trgaph108\\clbrdrt\\brdrs\\cellx2000\\clbrdrt\\brdrs\\cellx4000\\clbrdrt\\brdrs"
               "\\cellx6000\\clbrdrt\\brdrs\\cellx8000\n";
        for (int c = 0; c < 4; ++c)
            rtf += "\\pard\\intbl\\f0\\fs20 row " + QByteArray::number(r) + " cell " + QByteArray::number(c) +
                   "\\cell\n";
        rtf += "\\row\n";
    }
    return rtf + "\\pard after\\par}";
}

void BM_RtfTable200RowsOpen(benchmark::State& state)
{
    benchApplication<QGuiApplication>();
    const QByteArray rtf = rtfTable(200);
    for (auto _ : state)
        benchmark::DoNotOptimize(tarno::readRtfText(rtf)->blockCount());
}
BENCHMARK(BM_RtfTable200RowsOpen)->Unit(benchmark::kMillisecond);

// 5,000 rows of four cells, each pair of rows merged in every column:
// 10,000 merged cells.
tarno::RichDocument mergedTable()
{
    tarno::DocTable table;
    for (int r = 0; r < 5000; ++r) {
        tarno::TableRow row;
        for (int c = 0; c < 4; ++c) {
            tarno::TableCell cell;
            cell.verticalMerge = r % 2 == 0 ? tarno::TableCell::VerticalMerge::restart
                                            : tarno::TableCell::VerticalMerge::continues;
            tarno::Paragraph paragraph;
            paragraph.runs.emplace_back(tarno::TextRun{r % 2 == 0 ? "merged" : "", {}});
            cell.paragraphs.push_back(std::move(paragraph));
            row.cells.push_back(std::move(cell));
        }
        table.rows.push_back(std::move(row));
    }
    tarno::RichDocument document;
    document.blocks.emplace_back(std::move(table));
    return document;
}

void BM_MergedCells10000Open(benchmark::State& state)
{
    benchApplication<QGuiApplication>();
    const tarno::RichDocument model = mergedTable();
    for (auto _ : state)
        benchmark::DoNotOptimize(tarno::TarnoDocument::attributedString(model)->blockCount());
}
BENCHMARK(BM_MergedCells10000Open)->Unit(benchmark::kMillisecond);

// Each cell holds its own number, as a table of figures does.
std::unique_ptr<QTextDocument> figuresTable(int rows, int columns)
{
    auto text = std::make_unique<QTextDocument>();
    QTextCursor cursor(text.get());
    QTextTableFormat format;
    format.setBorder(1);
    format.setCellPadding(5);
    cursor.beginEditBlock();
    QTextTable* table = cursor.insertTable(rows, columns, format);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            table->cellAt(r, c).firstCursorPosition().insertText(QString::number(r * columns + c));
    }
    cursor.endEditBlock();
    return text;
}

void BM_RtfTable60By1000Save(benchmark::State& state)
{
    benchApplication<QGuiApplication>();
    const auto text = figuresTable(1000, 60);
    for (auto _ : state)
        benchmark::DoNotOptimize(tarno::writeRtfText(*text).size());
}
BENCHMARK(BM_RtfTable60By1000Save)->Unit(benchmark::kMillisecond);

} // namespace
