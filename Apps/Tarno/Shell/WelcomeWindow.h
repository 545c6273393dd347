#pragma once

// The small window shown at launch when no document opens: New and Open.
// Its title is also its identity: the window decoration leaves a window of
// this title alone. It has no menu bar.

#include <QWidget>

namespace tarno {

class WelcomeWindow : public QWidget
{
    Q_OBJECT

public:
    static const QString title; // "Welcome to Tarno"
    static constexpr int width = 720;
    static constexpr int height = 460;

    explicit WelcomeWindow(QWidget* parent = nullptr);

signals:
    void newDocumentRequested();
    void openDocumentRequested();
};

} // namespace tarno
