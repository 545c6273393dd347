#pragma once

// An editor window as the tests make it: preferences in a temporary INI
// file, a blank document, animations off so every change lands at once, and
// the window shown and exposed.

#include "Commands/WindowOrder.h"
#include "Document/Preferences.h"
#include "Document/TarnoDocument.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"
#include "Window/ChromeSlot.h"
#include "Window/EditorState.h"
#include "Window/TarnoEditorView.h"
#include "Window/WindowAnimations.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

namespace tarno::test {

class WindowHost
{
    QTemporaryDir m_dir; // first: the preferences file outlives its QSettings

public:
    explicit WindowHost(const std::map<QString, QVariant>& preferences = {})
    {
        WindowAnimations::setEnabled(false);
        auto settings =
            std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        for (const auto& [key, value] : preferences)
            settings->setValue(key, value);
        prefs = std::make_unique<Preferences>(std::move(settings));
        document = std::make_shared<TarnoDocument>(*prefs);
    }

    ~WindowHost()
    {
        view.reset();
        QCoreApplication::processEvents();
    }

    // Makes the view, with the page size given (points), and shows it.
    TarnoEditorView& show(int width = 1100, int height = 800)
    {
        view = std::make_unique<TarnoEditorView>(document, *prefs);
        if (beforeShow)
            beforeShow(*view);
        view->resize(width, height);
        view->show();
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(view.get());
        turns();
        return *view;
    }

    // Shows the view as the active window, its page taking the keys.
    TarnoEditorView& showInFront(int width = 1100, int height = 800)
    {
        WindowOrder::shared();
        TarnoEditorView& shown = show(width, height);
        shown.activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&shown);
        shown.pageView()->textItem()->setFocus();
        return shown;
    }

    EditorState& state() const { return view->state(); }
    ChromeSlot& slot(TarnoEditorView::Slot which) const { return view->chromeSlot(which); }
    QWindow* window() const { return view->windowHandle(); }

    static void turns(int count = 3)
    {
        for (int k = 0; k < count; ++k)
            QCoreApplication::processEvents();
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Runs on the new view before it is first shown.
    std::function<void(TarnoEditorView&)> beforeShow;
    std::unique_ptr<Preferences> prefs;
    std::shared_ptr<TarnoDocument> document;
    std::unique_ptr<TarnoEditorView> view;
};

// Keys typed into a window one press each, as a user types them: they go to
// whatever has the window's keyboard focus.
inline void typeIn(QWindow* window, const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// Where the character at `position` of the window's page text shows in the
// page view's viewport, just right of the caret's place before it.
inline QPoint viewportPoint(TarnoEditorView& view, int position)
{
    PagedDocumentView& pages = *view.pageView();
    const QRectF caret = pages.pagedLayout()->caretRect(position);
    return pages.mapFromScene(pages.textItem()->mapToScene(caret.center() + QPointF(2, 0)));
}

// Three clicks in a row at the character `position` of the window's page
// text, as a user selects its paragraph.
inline void tripleClick(TarnoEditorView& view, int position)
{
    const QPoint at = viewportPoint(view, position);
    QWidget* surface = view.pageView()->viewport();
    QTest::mouseClick(surface, Qt::LeftButton, {}, at);
    QTest::mouseDClick(surface, Qt::LeftButton, {}, at);
    QTest::mouseClick(surface, Qt::LeftButton, {}, at);
    WindowHost::turns();
}

// Calls `seen` at the first paint of a widget, before the widget paints.
class FirstPaintWatch : public QObject
{
public:
    FirstPaintWatch(QWidget* widget, std::function<void()> seen) : QObject(widget), m_seen(std::move(seen))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            m_seen();
        }
        return false;
    }

private:
    std::function<void()> m_seen;
};

} // namespace tarno::test
