#pragma once

#include <QEvent>
#include <QObject>

// Installed on a viewport, counts the paints a key or an edit leads to, so a
// benchmark can wait for the repaint it measures.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
