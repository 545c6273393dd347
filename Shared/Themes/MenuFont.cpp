#include "Themes/MenuFont.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QMenu>

namespace tarno {
namespace {

// Antialiased text is what the desktop draws anyway; stating it only sets
// these fonts apart from the pages', which state nothing.
constexpr QFont::StyleStrategy menuStrategy = QFont::PreferAntialias;

class MenuFontKeeper : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Polished before a menu measures its items or a list shows.
        if (event->type() == QEvent::Polish &&
            (qobject_cast<QMenu*>(watched) || qobject_cast<QComboBox*>(watched))) {
            auto* widget = static_cast<QWidget*>(watched);
            QFont font = widget->font();
            if (font.styleStrategy() != menuStrategy) {
                font.setStyleStrategy(menuStrategy);
                widget->setFont(font);
            }
        }
        return false;
    }
};

} // namespace

void keepMenusInTheirFont()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new MenuFontKeeper(qApp));
}

} // namespace tarno
