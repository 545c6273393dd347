/*
 * Measures the marker at the front of a list paragraph by trying the block's stored label, then a
 * glyph, number or letters followed by a tab, then the glyph or numbering its marker format
 * implies.
 */
#include "Document/Text/ListItemMarker.h"

#include "Document/Text/ListMarkers.h"
#include "Document/Text/TextAttributes.h"

#include <QTextBlock>

namespace tarno {

int listItemMarkerLength(const QTextBlock& block)
{
    const std::optional<QString> format = stringValue(block.blockFormat(), TextKeys::listMarkerFormat);
    if (!format || format->isEmpty())
        return 0;
    const QString text = block.text();
    const ParagraphStyle::ListType type =
        listTypeForMarkerFormat(*format).value_or(ParagraphStyle::ListType::numbered);
    int length = 0;
    if (const std::optional<QString> label = stringValue(block.blockFormat(), TextKeys::listLabel);
        label && !label->isEmpty()) {
        const std::optional<ListTypeValue> list =
            parseListType(paragraphString(block, TextKeys::tarnoListType).value_or(QString()));
        length = matchListLabel(*label, list ? list->level : 0, type, text).length;
    }
    if (length == 0) {
        // This length already includes the tab, so it returns before the separator step below
        // could count another character.
        if (const int tabbed = tabbedMarkerLength(text))
            return tabbed;
        length = !text.isEmpty() && isListGlyph(text.at(0)) ? 1 : numberedMarkerLength(type, text);
    }
    // One separator at most is counted: "1.  x" gives 3, leaving the second space in the text.
    if (length > 0 && length < text.size() && (text.at(length) == u'\t' || text.at(length) == u' '))
        ++length;
    return length;
}

} // namespace tarno
