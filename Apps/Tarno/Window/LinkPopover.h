#pragma once

#include "Editor/TextSelectionState.h"
#include "UIComponents/PopoverFrame.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarno {

// The link form: links the selection saved when it opened, inserts a linked
// text at a saved caret, or removes the link there. Opening fills it from the
// window's selection state; Cancel, Escape and a click outside close it
// running nothing, and the typed values stay until the next opening replaces
// them. Return in a field applies. Every button closes it. Closing its window
// applies an address typed, among the edits the window asks about.
class LinkPopover : public PopoverFrame
{
    Q_OBJECT
public:
    static constexpr int fieldWidth = 260;

    LinkPopover(const TextSelectionState& selection, QWidget* parent);

    // The opener: the URL field takes the link at the selection (else
    // "https://"), the display text empties, the selection is saved; then
    // the form shows below `anchor` with the URL field, selected whole,
    // taking the keys.
    void open(QWidget* anchor);

    // Applies the address typed since the form opened; an address left as
    // it opened is not a choice the user made, and nothing is applied.
    void keepAndClose() override;

    std::optional<TextRange> savedRange() const { return m_savedRange; }
    bool savedHasSelection() const { return m_savedHasSelection; }

    QLabel& title() const { return *m_title; }
    QLineEdit& urlField() const { return *m_url; }
    QLineEdit& displayField() const { return *m_display; }
    QLabel& note() const { return *m_note; }
    QPushButton& removeButton() const { return *m_remove; }
    QPushButton& cancelButton() const { return *m_cancel; }
    QPushButton& applyButton() const { return *m_apply; }

private:
    void apply();
    void removeLink();
    void updateRemoveButton();

    const TextSelectionState& m_selection;
    std::optional<TextRange> m_savedRange;
    bool m_savedHasSelection = false;
    QLabel* m_title;
    QLineEdit* m_url;
    QLineEdit* m_display;
    QLabel* m_note;
    QPushButton* m_remove;
    QPushButton* m_cancel;
    QPushButton* m_apply;
};

} // namespace tarno
