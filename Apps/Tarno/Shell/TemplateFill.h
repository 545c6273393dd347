#pragma once

// Puts a template's text into a new document window, and into no other:
// the window is the one the controller just made, and the fill waits for
// that window's editor to appear. The text is the document's starting point,
// so it leaves no undo step behind (and nothing older to undo into), but it
// is an edit: the document counts it and autosave sees it.

#include <QString>

class QWidget;

namespace tarno {

class Preferences;

// Fills `window`'s editor with the template named `templateName` (nothing
// for "Blank") and puts the caret in it. A window without an editor is left
// alone.
void fillWithTemplate(QWidget& window, const QString& templateName, const Preferences& preferences);

} // namespace tarno
