#pragma once

// The welcome window: a fixed 720 x 460 window holding the WelcomeView. Its
// title is also its identity: the window decoration leaves a window of this
// title alone. The application's menus sit above the view.

#include "Shell/WelcomeView.h"

#include <QWidget>

class QMenuBar;

namespace tarno {

class WelcomeWindow : public QWidget
{
    Q_OBJECT

public:
    static const QString title; // "Welcome to Tarno"
    static constexpr int width = 720;
    static constexpr int height = 460;

    WelcomeWindow(Preferences& preferences, const RecentDocuments& recents, WelcomeView::Actions actions,
                  QWidget* parent = nullptr);

    WelcomeView* view() const { return m_view; }
    QMenuBar* menuBar() const { return m_menuBar; }
    // Puts `strip` above the view (the window grows by its height) and owns
    // it; the keyboard focus does not move.
    void addNotice(QWidget* strip);

protected:
    // Centred on the screen each time it is shown by the application.
    void showEvent(QShowEvent* event) override;

private:
    WelcomeView* m_view;
    QMenuBar* m_menuBar;
};

} // namespace tarno
