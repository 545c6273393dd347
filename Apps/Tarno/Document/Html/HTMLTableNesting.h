#pragma once

// Tables nested in table cells, held to the depth the rest of the
// application lays out cheaply. Qt's own table layout costs about twice as
// much for each level a table nests (a dozen levels take a quarter of a
// second, twenty take many seconds) and recurses once per level, so a few
// thousand levels overflow the stack; its HTML reader also slows
// quadratically with the depth. The cap is the one DOCX and ODT tables
// keep (maxTableNesting), well below where that cost turns steep.
//
// What lies deeper is kept as text: each cell of a flattened table starts a
// paragraph of the innermost cell kept, and so does the text after it.

#include "TarnoEngine/RichDocument.h"

#include <QString>

#include <cstddef>

class QTextDocument;

namespace tarno {

class HTMLTableNesting
{
public:
    HTMLTableNesting() = delete;

    // `html` with the tables Qt's reader would nest deeper than `maxDepth`
    // turned into paragraphs; everything else is left as written.
    static QString flattened(const QString& html, std::size_t maxDepth = maxTableNesting);

    // How deep tables nest in `document` (0: no table).
    static std::size_t depth(const QTextDocument& document);

    // Reads `html` into `document` with its tables held to maxTableNesting
    // and its other elements to HTMLElementNesting::maxDepth.
    // Markup that nests tables in a way the flattening does not foresee is
    // read with no tables at all; false (and `document` left empty) only
    // when even that still nests them.
    static bool setHtml(QTextDocument& document, const QString& html);
};

} // namespace tarno
