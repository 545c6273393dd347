/*
 * Finds the set of actions a menu command should reach, by looking for an editor view in the given
 * or the active window.
 */
#include "Window/TarnoEditorActions.h"

#include "Window/TarnoEditorView.h"

#include <QApplication>

namespace tarno {

TarnoEditorActions::TarnoEditorActions(QObject* parent) : QObject(parent) {}

TarnoEditorActions* TarnoEditorActions::forWindow(QWidget* window)
{
    if (!window)
        return nullptr;
    auto* view = qobject_cast<TarnoEditorView*>(window);
    // A window that merely holds the editor is searched at any depth.
    if (!view)
        view = window->findChild<TarnoEditorView*>();
    return view ? &view->editorActions() : nullptr;
}

TarnoEditorActions* TarnoEditorActions::focused()
{
    return forWindow(QApplication::activeWindow());
}

} // namespace tarno
