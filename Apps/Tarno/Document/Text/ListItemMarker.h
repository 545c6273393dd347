#pragma once

class QTextBlock;

namespace tarno {

// The length of the marker a list item's text starts with, together with
// the tab or space after it: the label the item shows, its file's or the
// editor's. 0 for a paragraph that is no list item, or whose text no longer
// starts with its marker (a word typed in front of it).
int listItemMarkerLength(const QTextBlock& block);

} // namespace tarno
