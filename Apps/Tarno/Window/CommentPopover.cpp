/*
 * Lets the user type a comment in a small form and passes the trimmed text to a callback. Each
 * opening starts with an empty field, whose height follows its text. The Add button and
 * keepAndClose() share one path, which reads the text, closes the form and then runs the callback;
 * Cancel only closes.
 */
#include "Window/CommentPopover.h"

#include "Themes/SuiteTheme.h"
#include "UIComponents/TextFields.h"
#include "Window/PopoverForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

namespace tarno {

namespace {
constexpr int minimumLines = 3;
constexpr int maximumLines = 6;
} // namespace

CommentPopover::CommentPopover(AddStep add, QWidget* parent) : PopoverFrame(parent), m_addStep(std::move(add))
{
    setObjectName(QStringLiteral("commentPopover"));
    QVBoxLayout* column = PopoverForm::column(this);
    m_field = new PlainTextField(this);
    m_field->setPlaceholderText(QStringLiteral("Comment"));
    m_field->setFont(SuiteTheme::systemFont(12));
    // Tab moves on to the buttons instead of typing a tab character.
    m_field->setTabChangesFocus(true);
    m_field->setFixedWidth(fieldWidth);
    m_cancel = PopoverForm::button(QStringLiteral("Cancel"), this);
    m_add = PopoverForm::prominentButton(QStringLiteral("Add"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_add);

    column->addWidget(PopoverForm::title(QStringLiteral("Add Comment"), this));
    column->addWidget(m_field);
    column->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_add, &QPushButton::clicked, this, &CommentPopover::add);
    connect(m_field, &QPlainTextEdit::textChanged, this, &CommentPopover::fitField);
    fitField();
}

void CommentPopover::open(QWidget* anchor)
{
    // Clearing text left from last time also shrinks the field, through textChanged and
    // fitField().
    m_field->clear();
    // The keys typed next write the comment.
    m_field->setFocus(Qt::PopupFocusReason);
    showBelow(anchor);
}

void CommentPopover::fitField()
{
    // The field grows with its text from three lines to six, then scrolls.
    int lines = 0;
    // Counts lines as wrapped, not just paragraphs; one that is empty or not yet laid out counts
    // as one.
    for (QTextBlock block = m_field->document()->begin(); block.isValid(); block = block.next())
        lines += block.layout() ? std::max(1, block.layout()->lineCount()) : 1;
    const int shown = std::clamp(lines, minimumLines, maximumLines);
    const int lineHeight = m_field->fontMetrics().lineSpacing();
    const QMargins margins = m_field->contentsMargins();
    const int frame =
        2 * static_cast<int>(m_field->document()->documentMargin()) + margins.top() + margins.bottom();
    // With a line spacing of 15 and a frame of 8, one line counts as three and gives 53, raised to
    // 60; eight count as six and give 98.
    m_field->setFixedHeight(std::max(fieldMinimumHeight, shown * lineHeight + frame));
}

void CommentPopover::hideEvent(QHideEvent* event)
{
    PopoverFrame::hideEvent(event);
    emit closed();
}

void CommentPopover::add()
{
    const QString text = m_field->toPlainText().trimmed();
    close();
    // Blank text still closes the form but adds nothing. The callback is tested because calling an
    // empty std::function throws.
    if (!text.isEmpty() && m_addStep)
        m_addStep(text);
}

} // namespace tarno
