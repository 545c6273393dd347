#pragma once

#include "Editor/TextSelectionState.h"

#include <QColor>
#include <QObject>
#include <QString>

class QTextDocument;

namespace tarno {

class PagedLayout;

// Focus mode's dimming: everything but the sentence at the caret is drawn
// in the text colour at low alpha. The dimming is a set of the layout's
// extra selections, never a format in the text, so nothing of it is saved,
// copied or undone.
class FocusDimming
{
public:
    static constexpr qreal dimAlpha = 0.35;

    // The sentence of `text` holding `index`, by the Unicode sentence rules;
    // the whole text when none holds it.
    static TextRange sentenceRange(const QString& text, int index);

    // The range left undimmed for a caret at `position` of the body: the
    // sentence in the caret's paragraph, or the paragraph when it has no
    // sentence around the caret or is one sentence. A caret at the very end
    // counts as on the last character. Location -1 for an empty text.
    static TextRange undimmedRange(const QTextDocument& body, int position);

    // Dims the layout's text outside the range at `position`. Redraws only
    // when that range differs from `current`, which it updates.
    static void update(PagedLayout& layout, const QColor& textColor, int position, TextRange& current);
    // Removes the dimming; `current` becomes (-1, 0).
    static void clear(PagedLayout& layout, TextRange& current);
};

} // namespace tarno
