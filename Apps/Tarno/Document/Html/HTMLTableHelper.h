#pragma once

// Pasted HTML that holds tables becomes editor text with real tables: the
// tables are parsed here into rows of cells, everything between them goes
// through Qt's HTML reader.
//
// Diagnostics: with the environment variable TARNO_PASTE_DEBUG set to a
// non-empty value other than "0", each conversion writes its log to
// "tarno_table_debug.log" and each table paste a copy of the HTML to
// "tarno_clipboard_dump.html", both in a private folder of the user
// (diagnosticsFolder()). Both hold the user's pasted content, so by default
// nothing is written.

#include <QFont>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class QTextDocument;
class QTextTable;

namespace tarno {

class HTMLTableHelper
{
public:
    HTMLTableHelper() = delete;

    struct Segment
    {
        bool isTable = false;
        QString html;
        bool operator==(const Segment&) const = default;
    };

    struct TagMatch
    {
        QString tag; // as searched for, lower case
        QString content;
    };

    struct CellData
    {
        QString text;
        bool isHeader = false;
        bool operator==(const CellData&) const = default;
    };

    // Rows in document order; after parsing every row has the same number of
    // cells.
    using ParsedTable = std::vector<std::vector<CellData>>;

    // The pasted text with each table built as a QTextTable, or null when
    // nothing could be converted. The caller owns the result.
    static std::unique_ptr<QTextDocument> convertHTML(const QString& html, const QFont& defaultFont);

    // The look of a pasted table: the full text width with even columns,
    // light collapsed half-point borders, 6 points of padding and a shaded
    // first row.
    static void applyPastedTableLook(QTextTable& table);

    // Keeps a copy of the pasted HTML when diagnostics are on; else nothing.
    static void dumpClipboardHTML(const QString& html);

    // Table segments run from "<table" through the first "</table>" after it
    // (tags in any letter case); stretches that are only white space are no
    // segment.
    static std::vector<Segment> splitIntoSegments(const QString& html);
    // Rows of "tr" elements and their "th"/"td" cells; null when no row has
    // a cell. Short rows are filled with empty cells.
    static std::optional<ParsedTable> parseTable(const QString& html);
    // Tag-free cell text: line breaks for <br> and closing block tags, five
    // character references decoded once.
    static QString stripHTML(const QString& html);

    // Whether the environment asks for diagnostics, and their folder (made
    // with mode 0700 on first use; null when it cannot be made safely).
    static bool diagnosticsEnabled();
    static std::optional<std::filesystem::path> diagnosticsFolder();
};

} // namespace tarno
