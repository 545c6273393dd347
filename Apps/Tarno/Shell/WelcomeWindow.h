#pragma once

// The welcome window: a fixed 720 x 460 window holding the WelcomeView. Its
// title is also its identity: the window decoration leaves a window of this
// title alone. It has no menu bar.

#include "Shell/WelcomeView.h"

#include <QWidget>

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

private:
    WelcomeView* m_view;
};

} // namespace tarno
