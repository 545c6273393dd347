#pragma once

// Where the caret may rest beside a page or section break. A break ends its
// line and its page, so the place right after a break that closes its
// paragraph's text is drawn at that line's end while what is typed there
// starts the next page (and the next section). Caret moves never stop
// there when the paragraph has one after it: the end of a line stops before
// the breaks that end it, a move forward goes on to the next paragraph's
// start, any other move stops before the breaks. Only an edit (a break just
// inserted) leaves the caret after them.

class QTextDocument;

namespace tarno {

enum class CaretMove
{
    lineEnd, // End, Shift+End
    forward, // a character or word on
    other,   // back, up, down, a click
};

// Where a move of `kind` that Qt ended at `position` stops instead; the
// position itself when it may stay. Looks at the position's paragraph only.
int caretBesideBreaks(const QTextDocument& document, int position, CaretMove kind);

struct TextSpan
{
    int from = 0;
    int to = 0;
};

// A triple click selects the paragraph under it; in a paragraph that
// breaks, only the text between the breaks around the clicked position, as
// each part stands on a page of its own. `selected` is what Qt selected
// (the paragraph with its end); the result lies within it. The paragraph's
// end is left out where a table, or the next table cell, follows it: a
// selection reaching there takes in the whole table or whole cells.
TextSpan tripleClickSpan(const QTextDocument& document, int clicked, TextSpan selected);

} // namespace tarno
