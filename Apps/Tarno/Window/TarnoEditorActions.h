#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace tarno {

// The actions of one editor window that the menus call. Each slot does
// nothing until its window fills it; the window fills all of them when it is
// first shown, each acting on that window alone. The menus reach the active
// window's object through focused().
class TarnoEditorActions : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void()>;

    explicit TarnoEditorActions(QObject* parent = nullptr);

    // The actions of the editor window that `window` is or holds, or null.
    static TarnoEditorActions* forWindow(QWidget* window);
    // The actions of the application's active window, or null when that is
    // not an editor window.
    static TarnoEditorActions* focused();

    Action toggleFind = [] {};
    Action findNextAction = [] {};
    Action findPreviousAction = [] {};
    Action toggleInspector = [] {};
    Action toggleFocusMode = [] {};
    Action zoomIn = [] {};
    Action zoomOut = [] {};
    Action zoomActual = [] {};
    Action toggleBold = [] {};
    Action toggleItalic = [] {};
    Action toggleUnderline = [] {};
    Action alignLeft = [] {};
    Action alignCenter = [] {};
    Action alignRight = [] {};
    Action alignJustify = [] {};
    Action showLinkPopover = [] {};
    Action addComment = [] {};
    Action toggleCommentsSidebar = [] {};
    // Reads the comments sidebar's list again after a comment was added.
    Action refreshComments = [] {};
};

} // namespace tarno
