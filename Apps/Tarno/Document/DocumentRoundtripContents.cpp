#include "Document/DocumentRoundtripConverter.h"

#include "Document/Text/TableOfContentsLines.h"
#include "Document/Text/TextAttributes.h"
#include "TarnoEngine/FieldInstructions.h"

#include <QTextBlock>

namespace tarno::roundtrip {

// A table of contents goes into the model as the field other programs keep
// one in, around its lines, so that they list its entries as a table and
// an update here finds it again when the file is opened anew.

void Converter::enterTableOfContents(const QTextBlock& block)
{
    if (!isTableOfContentsLine(block)) {
        m_tableOfContents.reset();
        return;
    }
    if (m_tableOfContents && continuesTableOfContents(block))
        return;
    m_tableOfContents = tableOfContentsFieldIn(block);
    if (!m_tableOfContents)
        m_tableOfContents =
            FieldSpan{"toc" + std::to_string(++m_tablesOfContents), std::string(madeHereTableOfContents), {}};
}

void Converter::markTableOfContents(CharacterStyle& style, const QTextCharFormat& format) const
{
    if (m_tableOfContents && boolValue(format, TextKeys::tocBlock) && !tableOfContentsIn(style.fields))
        style.fields.insert(style.fields.begin(), *m_tableOfContents);
}

TextRun Converter::emptyLine() const
{
    TextRun line;
    if (m_tableOfContents)
        line.style.fields.push_back(*m_tableOfContents);
    return line;
}

} // namespace tarno::roundtrip
