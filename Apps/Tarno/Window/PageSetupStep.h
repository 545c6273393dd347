#pragma once

// A change of the first section's page as a step of the text's own history.
// That page is the document's, not a mark in the text, yet the user expects
// Undo to take back the page turned a moment ago and not the words typed
// before it: so the change goes into the text's undo stack between the
// edits around it. Taking the step back or again raises the change count as
// any edit does, and the text's saved point stays true across it.

#include "TarnoEngine/RichDocument.h"

#include <QPointer>

#include <functional>

class QGraphicsTextItem;

namespace tarno {

namespace PageSetupStep {

// Shows a page: writes it into the document and lays the pages out anew.
using Show = std::function<void(const PageSetup&)>;

// Records the change from `before` to `after`, already made, as one step of
// the history of `text`, at its caret. `show` is called only while `owner`
// lives. Returns whether the step was recorded: not for equal pages, nor
// while the text keeps no history.
bool record(QGraphicsTextItem& text, const PageSetup& before, const PageSetup& after, QPointer<QObject> owner,
            Show show);

} // namespace PageSetupStep
} // namespace tarno
