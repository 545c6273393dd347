#include "Window/LinkPopover.h"

#include "Commands/LinkCommands.h"
#include "Themes/SuiteTheme.h"
#include "UIComponents/TextFields.h"
#include "Window/PopoverForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarno {

namespace {
const QColor removeRed(255, 59, 48);

QLineEdit* makeField(const QString& placeholder, QWidget* parent)
{
    auto* field = new LineField(parent);
    field->setPlaceholderText(placeholder);
    field->setFont(SuiteTheme::systemFont(12));
    field->setFixedWidth(LinkPopover::fieldWidth);
    return field;
}
} // namespace

LinkPopover::LinkPopover(const TextSelectionState& selection, QWidget* parent)
    : PopoverFrame(parent), m_selection(selection)
{
    setObjectName(QStringLiteral("linkPopover"));
    QVBoxLayout* column = PopoverForm::column(this);
    m_title = PopoverForm::title(QStringLiteral("Insert Link"), this);
    m_url = makeField(QStringLiteral("URL"), this);
    m_display = makeField(QStringLiteral("Display text (optional)"), this);
    m_note = new QLabel(QStringLiteral("The selected text will become the link."), this);
    m_note->setFont(SuiteTheme::systemFont(10));
    m_note->setForegroundRole(QPalette::PlaceholderText);

    m_remove = PopoverForm::button(QStringLiteral("Remove Link"), this);
    QPalette red = m_remove->palette();
    red.setColor(QPalette::ButtonText, removeRed);
    m_remove->setPalette(red);
    m_cancel = PopoverForm::button(QStringLiteral("Cancel"), this);
    m_apply = PopoverForm::prominentButton(QStringLiteral("Apply"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_apply);

    column->addWidget(m_title);
    column->addWidget(m_url);
    column->addWidget(m_display);
    column->addWidget(m_note);
    column->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_apply, &QPushButton::clicked, this, &LinkPopover::apply);
    // Return in either field presses the default button, as in a dialog;
    // Escape closes the pop-up running nothing, as a click outside does.
    connect(m_url, &QLineEdit::returnPressed, this, &LinkPopover::apply);
    connect(m_display, &QLineEdit::returnPressed, this, &LinkPopover::apply);
    connect(m_remove, &QPushButton::clicked, this, &LinkPopover::removeLink);
    connect(&m_selection, &TextSelectionState::linkURLChanged, this, &LinkPopover::updateRemoveButton);
}

void LinkPopover::open(QWidget* anchor)
{
    m_url->setText(m_selection.linkURL().value_or(QStringLiteral("https://")));
    m_display->clear();
    m_savedRange = m_selection.selectedRange();
    m_savedHasSelection = m_selection.hasSelection();
    m_title->setText(m_savedHasSelection ? QStringLiteral("Link Selected Text")
                                         : QStringLiteral("Insert Link"));
    m_display->setVisible(!m_savedHasSelection);
    m_note->setVisible(m_savedHasSelection);
    updateRemoveButton();
    // The keys typed next fill in the address: a pop-up gives the keyboard
    // to its focus widget as it opens, and without one they would go
    // nowhere. Selected whole, the prefix or the link there is replaced by
    // what is typed or pasted.
    m_url->setFocus(Qt::PopupFocusReason);
    m_url->selectAll();
    showBelow(anchor);
}

void LinkPopover::updateRemoveButton()
{
    // Offered only where it acts: at a caret, the removal takes the link
    // the next character belongs to, and none right after a link.
    const TextRange range = m_savedRange.value_or(m_selection.selectedRange());
    m_remove->setVisible(m_selection.linkURL().has_value() &&
                         (range.length > 0 || RichTextCommands::linkAtCaret(range)));
}

void LinkPopover::apply()
{
    const QString url = m_url->text().trimmed();
    if (url.isEmpty()) {
        close();
        return;
    }
    const QString display = m_display->text().trimmed();
    // Closed first: the command then finds the window's text, not the form.
    close();
    RichTextCommands::insertLinkWithSavedRange(url, display.isEmpty() ? std::nullopt : std::optional(display),
                                               m_savedRange);
}

void LinkPopover::keepAndClose()
{
    if (m_url->isModified() || m_display->isModified())
        apply();
    else
        close();
}

void LinkPopover::removeLink()
{
    close();
    if (m_savedRange)
        RichTextCommands::restoreSelectionAndRemoveLink(*m_savedRange);
    else
        RichTextCommands::removeLink();
}

} // namespace tarno
