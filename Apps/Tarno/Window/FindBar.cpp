/*
 * Builds the find and replace row and ties it to FindState and EditorState. Typing, key presses
 * and clicks go out to FindState; its change signals come back to refresh(), which writes text,
 * checks, counter and button states from what FindState now holds. The widgets are therefore a
 * picture of that state, and a change made elsewhere shows up in the same way. Closing lowers the
 * flag in EditorState and clears the search.
 */
#include "Window/FindBar.h"

#include "Window/EditorState.h"
#include "Window/FindState.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace tarno {

// Catches its keys before the base class sees them, so Escape and Return leave this field only as
// its own signals. Other keys are edited as usual.
void FindField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        emit escapePressed();
        return;
    }
    // The keys stay here while the bar is open: Return steps through the
    // matches and never reaches the text.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        // Plain Return gives true, a step forward; with Shift held it gives false, a step back.
        emit stepRequested(!(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    LineField::keyPressEvent(event);
}

namespace {

// Puts the items into a rounded frame, from left to right. Adding them to the layout makes the
// frame their parent, whatever parent they were created with.
QWidget* box(QWidget* parent, std::initializer_list<QWidget*> items, int spacing)
{
    auto* frame = new QFrame(parent);
    // The style rule selects by this name, so the border and background stay on the frame and are
    // not taken over by the widgets inside it.
    frame->setObjectName(QStringLiteral("findBox"));
    frame->setStyleSheet(QStringLiteral("#findBox { background: palette(base); border: 0.5px solid "
                                        "palette(mid); border-radius: 6px; }"));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(spacing);
    for (QWidget* item : items)
        row->addWidget(item);
    return frame;
}

// Styles the field it is given and returns the same pointer, so creation and styling fit in one
// expression. The result is only a QLineEdit, which is why the constructor keeps its own FindField
// pointer for the find field.
QLineEdit* plainField(QLineEdit* field, const QString& placeholder, int minimumWidth)
{
    field->setFrame(false);
    field->setPlaceholderText(placeholder);
    field->setMinimumWidth(minimumWidth);
    QFont font = field->font();
    font.setPointSizeF(13);
    field->setFont(font);
    return field;
}

QToolButton* symbolButton(QWidget* parent, const QString& icon, const QString& fallback, QSize size,
                          const QString& help)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(QIcon::fromTheme(icon));
    // An icon theme may lack the name; the fallback character then keeps the button from being
    // blank.
    if (button->icon().isNull())
        button->setText(fallback);
    button->setFixedSize(size);
    button->setToolTip(help);
    return button;
}

QPushButton* labelButton(QWidget* parent, const QString& label, const QString& help)
{
    auto* button = new QPushButton(label, parent);
    button->setFlat(true);
    button->setToolTip(help);
    QFont font = button->font();
    font.setPointSizeF(11);
    font.setWeight(QFont::Medium);
    button->setFont(font);
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 3px 6px; border: 0.5px solid palette(mid); "
                                         "border-radius: 4px; background: palette(base); }"
                                         "QPushButton:disabled { color: palette(mid); }"));
    return button;
}

} // namespace

// Creates the widgets first, then lays them out, then connects them. refresh() touches nearly all
// of them, so it may run only once they exist.
FindBar::FindBar(FindState& find, EditorState& state, QWidget* parent)
    : QWidget(parent), m_find(find), m_state(state)
{
    auto* magnifier = new QLabel(this);
    const QIcon glass = QIcon::fromTheme(QStringLiteral("edit-find"));
    if (glass.isNull())
        magnifier->setText(QString(QChar(0x2315)));
    else
        magnifier->setPixmap(glass.pixmap(12, 12));
    m_findField = new FindField(this);
    plainField(m_findField, QStringLiteral("Find..."), 120);
    // Read after plainField() has set the font, since the hint depends on it. A hint of 140 gives
    // a width of 140, while one of 100 gives the minimum, 120.
    m_findField->setFixedWidth(std::max(m_findField->minimumWidth(), m_findField->sizeHint().width()));
    m_counter = new QLabel(this);
    QFont small = m_counter->font();
    small.setPointSizeF(11);
    m_counter->setFont(small);
    // The counter comes, goes and changes length with each key: its room is
    // kept from the start, so neither the field nor the buttons after it
    // move as the user types. Only a count beyond thousands widens it.
    const QFontMetrics counterMetrics(small);
    m_counter->setMinimumWidth(std::max(counterMetrics.horizontalAdvance(QStringLiteral("No matches")),
                                        counterMetrics.horizontalAdvance(QStringLiteral("9999 of 9999"))));
    QSizePolicy kept = m_counter->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    m_counter->setSizePolicy(kept);

    m_options = symbolButton(this, QStringLiteral("configure"), QString(QChar(0x2699)), QSize(28, 22),
                             QStringLiteral("Search Options"));
    m_options->setPopupMode(QToolButton::InstantPopup);
    m_options->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto* menu = new QMenu(m_options);
    m_matchCase = menu->addAction(QStringLiteral("Match Case"));
    m_wholeWord = menu->addAction(QStringLiteral("Whole Word"));
    m_regex = menu->addAction(QStringLiteral("Regular Expression"));
    m_options->setMenu(menu);
    m_optionsDot = new QWidget(m_options);
    m_optionsDot->setFixedSize(6, 6);
    // The dot lies on top of the gear; mouse events pass through it to the button.
    m_optionsDot->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_optionsDot->setStyleSheet(QStringLiteral("background: palette(highlight); border-radius: 3px;"));
    // With the gear 28 wide this is 28 - 6 - 2 = 20, which leaves 2 pixels free at the right edge.
    // The dot is placed by hand, not by a layout, so the gear's fixed size must be set before.
    m_optionsDot->move(m_options->width() - 6 - 2, 0);
    for (QAction* option : {m_matchCase, m_wholeWord, m_regex}) {
        option->setCheckable(true);
        // setOptions() takes the three flags as one value, so a click on one option sends them
        // all. The clicked action has already changed its check mark when triggered arrives.
        connect(option, &QAction::triggered, this, [this] {
            m_find.setOptions({.caseSensitive = m_matchCase->isChecked(),
                               .wholeWord = m_wholeWord->isChecked(),
                               .useRegex = m_regex->isChecked()});
        });
    }

    m_previous = symbolButton(this, QStringLiteral("go-up"), QString(QChar(0x2303)), QSize(26, 22),
                              QStringLiteral("Previous Match (Ctrl+Shift+G)"));
    m_next = symbolButton(this, QStringLiteral("go-down"), QString(QChar(0x2304)), QSize(26, 22),
                          QStringLiteral("Next Match (Ctrl+G)"));
    auto* navigation = box(this, {m_previous, m_next}, 1);
    // Replaces the wider margins box() sets, which suit a text field.
    navigation->layout()->setContentsMargins(2, 0, 2, 0);

    auto* divider = new QFrame(this);
    divider->setFixedSize(1, 20);
    divider->setStyleSheet(QStringLiteral("background: palette(mid);"));

    m_replaceField = plainField(new LineField(this), QStringLiteral("Replace..."), 100);
    m_replace = labelButton(this, QStringLiteral("Replace"), QStringLiteral("Replace current match"));
    // The doubled ampersand shows as one; a single one would turn into a keyboard mnemonic.
    m_replaceAndFind = labelButton(this, QStringLiteral("Replace && Find"),
                                   QStringLiteral("Replace current match and find next"));
    m_replaceAll = labelButton(this, QStringLiteral("Replace All"),
                               QStringLiteral("Replace all matches in the document"));

    m_close = symbolButton(this, QStringLiteral("window-close"), QString(QChar(0x2715)), QSize(30, 30),
                           QStringLiteral("Close Find Bar"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(10);
    row->addWidget(box(this, {magnifier, m_findField, m_counter}, 4));
    row->addWidget(m_options);
    row->addWidget(navigation);
    row->addSpacing(2);
    row->addWidget(divider);
    row->addSpacing(2);
    row->addWidget(box(this, {m_replaceField}, 0));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    for (QAbstractButton* button : {m_replace, m_replaceAndFind, m_replaceAll})
        buttons->addWidget(button);
    row->addLayout(buttons);
    row->addStretch(1);
    row->addWidget(m_close);

    // textEdited reports only what the user types, not setText(), so the text refresh() writes
    // into the field does not come back here as an edit.
    connect(m_findField, &QLineEdit::textEdited, &m_find, &FindState::setFindText);
    connect(m_findField, &FindField::stepRequested, &m_find, [this](bool forward) {
        if (forward)
            m_find.findNext();
        else
            m_find.findPrevious();
    });
    connect(m_findField, &FindField::escapePressed, this, &FindBar::closeAtMatch);
    connect(m_replaceField, &QLineEdit::textEdited, &m_find, &FindState::setReplaceText);
    // This field is not a FindField: Return here replaces the current hit and moves on instead of
    // just stepping.
    connect(m_replaceField, &QLineEdit::returnPressed, &m_find, &FindState::replaceAndFind);
    connect(m_previous, &QAbstractButton::clicked, &m_find, &FindState::findPrevious);
    connect(m_next, &QAbstractButton::clicked, &m_find, &FindState::findNext);
    connect(m_replace, &QAbstractButton::clicked, &m_find, &FindState::replaceOne);
    connect(m_replaceAndFind, &QAbstractButton::clicked, &m_find, &FindState::replaceAndFind);
    connect(m_replaceAll, &QAbstractButton::clicked, &m_find, &FindState::replaceAllMatches);
    connect(m_close, &QAbstractButton::clicked, this, &FindBar::close);
    // One typed key can run refresh() twice: findTextChanged comes before the search, while the
    // old hits are still listed, and matchesChanged follows with the new ones.
    for (auto signal : {&FindState::findTextChanged, &FindState::replaceTextChanged,
                        &FindState::optionsChanged, &FindState::matchesChanged})
        connect(&m_find, signal, this, &FindBar::refresh);
    // FindState may already hold a text or options, and no signal announces those.
    refresh();
}

// isHidden() tells whether the dot itself was switched off. isVisible() would also be false
// whenever the bar or its window is not on screen.
bool FindBar::showsOptionsDot() const
{
    return !m_optionsDot->isHidden();
}

// Takes the place of QWidget::close() for callers that hold a FindBar. That one is not virtual, so
// a close through a QWidget pointer does not come here.
void FindBar::close()
{
    m_state.setShowFindBar(false);
    m_find.clear();
}

void FindBar::closeAtMatch()
{
    // Must come before close(), which empties the list of hits.
    m_find.selectCurrent();
    close();
}

// Each text is written only when it differs, because setText() moves the cursor to the end: a user
// typing in the middle of a word would be thrown out of place by each key.
void FindBar::refresh()
{
    if (m_findField->text() != m_find.findText())
        m_findField->setText(m_find.findText());
    if (m_replaceField->text() != m_find.replaceText())
        m_replaceField->setText(m_find.replaceText());
    const FindOptions options = m_find.options();
    m_matchCase->setChecked(options.caseSensitive);
    m_wholeWord->setChecked(options.wholeWord);
    m_regex->setChecked(options.useRegex);
    m_optionsDot->setVisible(options.caseSensitive || options.wholeWord || options.useRegex);

    const int count = int(m_find.matches().size());
    // Starts from the bar's palette on each call, not from the counter's, so the fading does not
    // add up: an alpha of 0.5 becomes 0.3 with no hits, however often this runs.
    QPalette faint = palette();
    QColor secondary = faint.color(QPalette::PlaceholderText);
    if (count == 0)
        secondary.setAlphaF(secondary.alphaF() * 0.6);
    faint.setColor(QPalette::WindowText, secondary);
    m_counter->setPalette(faint);
    m_counter->setVisible(!m_find.findText().isEmpty());
    // The index counts from 0 and the display from 1: index 2 among 7 hits reads "3 of 7".
    m_counter->setText(count == 0 ? QStringLiteral("No matches")
                                  : QStringLiteral("%1 of %2").arg(m_find.matchIndex() + 1).arg(count));
    for (QAbstractButton* button : {m_previous, m_next, m_replace, m_replaceAndFind, m_replaceAll})
        button->setEnabled(count > 0);
}

} // namespace tarno
