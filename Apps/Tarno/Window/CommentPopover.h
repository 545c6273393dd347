#pragma once

#include "UIComponents/PopoverFrame.h"

#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace tarno {

// The comment form: a multi-line field of three to six lines and Cancel and
// Add. Add hands the text, trimmed, to the window's add step when it is not
// blank; both buttons close the form. A click outside closes it too, running
// nothing; closing its window adds the comment typed, as Add does, among the
// edits the window asks about.
class CommentPopover : public PopoverFrame
{
    Q_OBJECT
public:
    static constexpr int fieldWidth = 260;
    static constexpr int fieldMinimumHeight = 60;

    using AddStep = std::function<void(const QString& text)>;

    CommentPopover(AddStep add, QWidget* parent);

    // The opener: empties the field and shows the form below `anchor`, the
    // field taking the keys.
    void open(QWidget* anchor);

    // Adds the comment typed, as Add does.
    void keepAndClose() override { add(); }

    QPlainTextEdit& commentField() const { return *m_field; }
    QPushButton& cancelButton() const { return *m_cancel; }
    QPushButton& addButton() const { return *m_add; }

signals:
    // The form went, whatever closed it.
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void add();
    void fitField();

    AddStep m_addStep;
    QPlainTextEdit* m_field;
    QPushButton* m_cancel;
    QPushButton* m_add;
};

} // namespace tarno
