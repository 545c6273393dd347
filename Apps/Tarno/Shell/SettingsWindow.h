#pragma once

// The settings window: one per application, four tabs (General, Editor,
// Formats, About). Its controls are bound to the preferences: a change is
// stored at once and every window that reads the key follows it.

#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

class QFontDialog;
class QMenuBar;
class QTabWidget;

namespace tarno {

class DefaultApplication;
class Preferences;

class SettingsWindow : public QWidget
{
    Q_OBJECT

public:
    static const QString title; // "Settings"
    static constexpr int width = 480;
    static constexpr int height = 460;

    // `iconPath` names the About tab's icon (a monogram when it is missing).
    SettingsWindow(Preferences& preferences, DefaultApplication& defaultApplication, const QString& iconPath,
                   QWidget* parent = nullptr);
    ~SettingsWindow() override;

    // Opens the About tab's links; the desktop's browser when empty.
    void setOpenUrl(std::function<void(const QUrl&)> open) { m_openUrl = std::move(open); }

    QTabWidget* tabs() const { return m_tabs; }
    // Shortens the tabs (their pages scroll) so that the window and a
    // title bar fit in `available`, a screen's free area, and moves a
    // window already placed back inside it. A window the desktop has yet
    // to place is left to it.
    void fitInto(const QRect& available);
    // The application's menus, filled by the application.
    QMenuBar* menuBar() const { return m_menuBar; }
    bool isDefaultApp() const { return m_isDefaultApp; }
    // Asks the desktop again whether Tarno opens .docx files (each time the
    // General tab appears).
    void checkIfDefault();
    void setAsDefault();
    // The font dialog on the current default font; its choice is stored.
    void openFontPanel();
    QFontDialog* fontDialog() const { return m_fontDialog; }

signals:
    // The default-application row shows a fresh answer.
    void defaultAppChecked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeGeneralTab();
    QWidget* makeEditorTab();
    QWidget* makeFormatsTab();
    QWidget* makeAboutTab(const QString& iconPath);
    void showDefaultAppState();

    Preferences& m_preferences;
    DefaultApplication& m_defaultApplication;
    std::function<void(const QUrl&)> m_openUrl;
    QMenuBar* m_menuBar = nullptr;
    QTabWidget* m_tabs = nullptr;
    QWidget* m_generalPage = nullptr;
    bool m_isDefaultApp = false;
    // The types the desktop says Tarno opens, of those the settings claim.
    QStringList m_defaultTypes;
    bool m_registering = false;
    QString m_failure;
    QFontDialog* m_fontDialog = nullptr;
    std::function<void()> m_refreshDefaultRow;
};

} // namespace tarno
