#pragma once

#include "UIComponents/TextFields.h"

#include <QWidget>

class QAbstractButton;
class QAction;
class QLabel;
class QToolButton;

namespace tarno {

class EditorState;
class FindState;

// A line edit that reports Escape, Return and Shift+Return instead of
// passing them on.
class FindField : public LineField
{
    Q_OBJECT
public:
    using LineField::LineField;

signals:
    void escapePressed();
    // Return (forward) or Shift+Return (backward).
    void stepRequested(bool forward);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The find and replace row of an editor window: the find field and its
// counter, the options menu, previous and next, the replace field and its
// three buttons, and the close button. It holds no state: it shows and
// drives the window's FindState and showFindBar.
class FindBar : public QWidget
{
    Q_OBJECT
public:
    FindBar(FindState& find, EditorState& state, QWidget* parent = nullptr);

    FindField& findField() const { return *m_findField; }
    QLineEdit& replaceField() const { return *m_replaceField; }
    QLabel& counter() const { return *m_counter; }
    QToolButton& optionsButton() const { return *m_options; }
    // Whether the gear shows its dot (an option is on).
    bool showsOptionsDot() const;
    QAbstractButton& previousButton() const { return *m_previous; }
    QAbstractButton& nextButton() const { return *m_next; }
    QAbstractButton& replaceButton() const { return *m_replace; }
    QAbstractButton& replaceAndFindButton() const { return *m_replaceAndFind; }
    QAbstractButton& replaceAllButton() const { return *m_replaceAll; }
    QAbstractButton& closeButton() const { return *m_close; }
    QAction& matchCaseAction() const { return *m_matchCase; }
    QAction& wholeWordAction() const { return *m_wholeWord; }
    QAction& regexAction() const { return *m_regex; }

    // The close button: hides the bar and clears the find text.
    void close();
    // Escape in the find field: the current match becomes the body's
    // selection, then the bar closes and the page takes the keys.
    void closeAtMatch();

private:
    void refresh();

    FindState& m_find;
    EditorState& m_state;
    FindField* m_findField;
    QLineEdit* m_replaceField;
    QLabel* m_counter;
    QToolButton* m_options;
    QWidget* m_optionsDot;
    QAbstractButton* m_previous;
    QAbstractButton* m_next;
    QAbstractButton* m_replace;
    QAbstractButton* m_replaceAndFind;
    QAbstractButton* m_replaceAll;
    QAbstractButton* m_close;
    QAction* m_matchCase;
    QAction* m_wholeWord;
    QAction* m_regex;
};

} // namespace tarno
