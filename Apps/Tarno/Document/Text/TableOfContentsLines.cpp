/*
 * Recognises the lines of a table of contents by a flag on their characters and block char
 * formats, and finds the field that flagged text carries.
 */
#include "Document/Text/TableOfContentsLines.h"

#include "Document/Text/FieldSpans.h"
#include "Document/Text/TextAttributes.h"
#include "TarnoEngine/FieldInstructions.h"

#include <QTextBlock>

namespace tarno {

namespace {

bool marked(const QTextCharFormat& format)
{
    return boolValue(format, TextKeys::tocBlock);
}

} // namespace

bool isTableOfContentsLine(const QTextBlock& block)
{
    // An empty line has no fragments, so its block's char format is the one place its mark can be.
    if (marked(block.charFormat()))
        return true;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (marked(it.fragment().charFormat()))
            return true;
    }
    return false;
}

bool continuesTableOfContents(const QTextBlock& block)
{
    // The first block of the text has no valid predecessor and so never continues a table.
    const QTextBlock before = block.previous();
    return marked(block.charFormat()) && before.isValid() && isTableOfContentsLine(before);
}

std::optional<FieldSpan> tableOfContentsFieldIn(const QTextBlock& block)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (!marked(format))
            continue;
        if (const auto value = stringValue(format, TextKeys::fieldSpans)) {
            const std::vector<FieldSpan> fields = fieldSpansFrom(*value);
            // Returned as a copy, since the vector lives only for this pass.
            if (const FieldSpan* field = tableOfContentsIn(fields))
                return *field;
        }
    }
    return std::nullopt;
}

} // namespace tarno
