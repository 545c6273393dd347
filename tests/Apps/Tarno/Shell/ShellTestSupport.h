#pragma once

// The application as the shell tests run it: preferences, recent documents,
// the user folders and the temporary folder in a temporary folder, and helpers to find the windows it shows.

#include "Document/Preferences.h"
#include "Editor/PagedDocumentView.h"
#include "Shell/DefaultAppQuestion.h"
#include "Shell/DocumentController.h"
#include "Shell/DocumentWindow.h"
#include "Shell/OpenDocument.h"
#include "Shell/SessionEnd.h"
#include "Shell/TarnoApp.h"
#include "Shell/WelcomeWindow.h"
#include "Window/TarnoEditorView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>

namespace tarno::test {

// Sends the user folders of the whole test binary into one temporary folder,
// before anything reads them.
inline const QString& userFolders()
{
    static QTemporaryDir folder;
    static const bool set = [] {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(name, folder.filePath(QString::fromLatin1(name)).toUtf8());
        qputenv("XDG_RUNTIME_DIR", folder.path().toUtf8());
        // The launch sweeps stale package copies out of the temporary folder.
        const QString temp = folder.filePath(QStringLiteral("tmp"));
        QDir().mkpath(temp);
        qputenv("TMPDIR", temp.toUtf8());
        return true;
    }();
    (void)set;
    static const QString path = folder.path();
    return path;
}

template <typename T> QList<T*> visibleWindows()
{
    QList<T*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<T*>(widget); window && window->isVisible())
            found.push_back(window);
    }
    return found;
}

inline void turns(int count = 3)
{
    for (int i = 0; i < count; ++i)
        QCoreApplication::processEvents();
}

// Waits (events running) until `condition` holds; false after a long bound.
template <typename F> bool waitFor(F condition)
{
    return QTest::qWaitFor(condition, 20000);
}

inline TarnoEditorView* editorOf(QWidget* window)
{
    return window ? qobject_cast<TarnoEditorView*>(static_cast<QMainWindow*>(window)->centralWidget())
                  : nullptr;
}

// A menu bar's menu as the bar shows it, without the mark of its key letter
// ("&File" is "File").
inline QString shownTitle(const QAction* menu)
{
    return QString(menu->text()).remove(QLatin1Char('&'));
}

inline QString bodyText(QWidget* window)
{
    return editorOf(window)->pageView()->document()->toPlainText();
}

// Asks the desktop to make `window` the active one; false when it never
// gets the keyboard.
inline bool activate(QWidget* window)
{
    window->windowHandle()->requestActivate();
    return waitFor([window] { return QGuiApplication::focusWindow() == window->windowHandle(); });
}

// Presses `key` in the focused window and lets the application answer it.
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QGuiApplication::focusWindow(), key, modifiers);
    turns();
}

// `popup` while it shows; null when there is none or it is hidden.
inline QWidget* shown(QWidget* popup)
{
    return popup && popup->isVisible() ? popup : nullptr;
}

// Types `text` a key at a time into the focused window, as fast as a quick
// typist; false when some key found no window or a file dialog came up.
inline bool typeIntoFocus(const QString& text)
{
    for (const QChar c : text) {
        QWindow* focus = QGuiApplication::focusWindow();
        if (!focus || !visibleWindows<QFileDialog>().isEmpty())
            return false;
        if (c == QLatin1Char('\n'))
            QTest::keyClick(focus, Qt::Key_Return);
        else
            QTest::keyClick(focus, c.toLatin1());
        QTest::qWait(15);
    }
    return true;
}

// Keys the desktop still sends to `window` before it has moved the
// keyboard: a quick typist's first letters, delivered one after the other
// while the application has not yet heard that another window is active.
inline void typeBeforeTheDesktopMoves(QWindow* window, const QString& text)
{
    for (const QChar c : text) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, QKeySequence(c)[0].key(), Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(window, &key);
        }
    }
}

// Opens `path` and returns its window once it shows and has the keyboard;
// null when it never does.
inline DocumentWindow* openToType(TarnoApp& app, const QString& path)
{
    app.documents().openFiles({path});
    DocumentWindow* window = nullptr;
    const bool shown = waitFor([&] {
        const auto windows = visibleWindows<DocumentWindow>();
        window = windows.isEmpty() ? nullptr : windows.front();
        return window && QGuiApplication::focusWindow() == window->windowHandle();
    });
    return shown ? window : nullptr;
}

// The launch question whether Tarno should open the desktop's documents,
// while a window shows it.
inline DefaultAppQuestion* defaultAppQuestion()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        for (DefaultAppQuestion* question : window->findChildren<DefaultAppQuestion*>()) {
            if (question->isVisible())
                return question;
        }
    }
    return nullptr;
}

// An xdg-mime that writes each call's arguments, a line each, into
// `dir`/calls, knows no handler and fails every registration.
inline QString loggingXdgMime(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("xdg-mime"));
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    script.write(
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\n[ \"$1\" = query ] && exit 0\nexit 4\n")
            .arg(dir.filePath(QStringLiteral("calls")))
            .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The calls the logging xdg-mime of `dir` received.
inline QStringList xdgMimeCalls(const QTemporaryDir& dir)
{
    QFile log(dir.filePath(QStringLiteral("calls")));
    log.open(QIODevice::ReadOnly);
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class ShellFixture : public ::testing::Test
{
protected:
    void SetUp() override { (void)userFolders(); }

    void TearDown() override
    {
        app.reset();
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            widget->setAttribute(Qt::WA_DeleteOnClose);
            widget->close();
        }
        turns();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TarnoApp& start(const std::map<QString, QVariant>& values = {})
    {
        auto settings = Preferences::jsonSettings(dir.filePath(QStringLiteral("Tarno.json")));
        settings->clear();
        for (const auto& [key, value] : values)
            settings->setValue(key, value);
        preferences = std::make_unique<Preferences>(std::move(settings));
        app = std::make_unique<TarnoApp>(*preferences, dir.filePath(QStringLiteral("recent.json")));
        // A test asserts what a session's end keeps, not how soon: on a
        // loaded machine the deadline must not end the process the tests
        // run in.
        app->sessionEnd().setTimes(std::chrono::minutes(2), std::chrono::seconds(5));
        return *app;
    }

    QString file(const QString& name, const QByteArray& contents) const
    {
        const QString path = dir.filePath(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(contents);
        return path;
    }

    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<TarnoApp> app;
};

} // namespace tarno::test
