#pragma once

// The welcome window's content: on the left the product, the document
// templates and "Open existing"; on the right the recent documents, or a
// first-run welcome, or an empty state. Every action records that the user
// has started working ("hasOpenedDocument"), asks the application for it
// and closes the window.

#include "Shell/DocumentTemplate.h"
#include "Shell/RecentFileItem.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace tarno {

class PaintedButton;
class Preferences;
class RecentDocuments;

class WelcomeView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maximumRecentCount = 15;

    struct Actions
    {
        // Makes a new untitled document and returns its window (or null).
        std::function<QWidget*()> newDocument;
        std::function<void()> showOpenDialog;
        std::function<void(const QString& path)> openFile;
        // Closes the welcome window once an action is taken; by default at once.
        std::function<void()> dismiss;
    };

    enum class RightState
    {
        firstRun,
        list,
        empty,
    };

    WelcomeView(Preferences& preferences, const RecentDocuments& recents, Actions actions,
                QWidget* parent = nullptr);
    ~WelcomeView() override;

    // Reads the facts of each recent document; runs on worker threads.
    void setFileFactsReader(FileFactsReader reader) { m_readFacts = std::move(reader); }
    // The icon shown in the header; the application's own unless replaced
    // before the view is first shown.
    void setIconPath(const QString& path);

    const std::vector<DocumentTemplate>& templates() const { return m_templates; }
    // A template's name and subtitle as its row shows them, shortened where
    // the row has no room for them.
    QStringList templateRowText(const QString& name) const;
    const std::vector<RecentFileItem>& recentFiles() const { return m_recentFiles; }
    RightState rightState() const;

    // Refills the recent documents (each time the view comes on screen).
    void loadRecentFiles();
    void createFromTemplate(const DocumentTemplate& chosen);
    void openRecentFile(const RecentFileItem& item);
    void openExisting();
    void startTyping();

signals:
    // The facts of recentFiles()[index] have arrived.
    void recentFileUpdated(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* makeLeftColumn();
    QWidget* makeRightColumn();
    PaintedButton* makeTemplateRow(const DocumentTemplate& item);
    PaintedButton* makeRecentRow(int index);
    void rebuildRecentRows();
    void updateRightState();
    void factsArrived(int generation, int index, const FileFacts& facts);
    void dismiss();

    Preferences& m_preferences;
    const RecentDocuments& m_recents;
    Actions m_actions;
    FileFactsReader m_readFacts;
    std::vector<DocumentTemplate> m_templates;
    std::vector<RecentFileItem> m_recentFiles;
    std::vector<PaintedButton*> m_recentRows;
    int m_generation = 0;
    QString m_iconPath;
    QWidget* m_iconSlot = nullptr;
    QStackedWidget* m_states = nullptr;
    QVBoxLayout* m_recentList = nullptr;
};

} // namespace tarno
