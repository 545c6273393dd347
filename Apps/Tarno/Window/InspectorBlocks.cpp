/*
 * Supplies the small parts the inspector's sections are built from: painted text, number fields,
 * steppers, switches, menus, row layouts, a colour swatch and a disclosure. The editing parts do
 * not decide the value themselves. A number field or stepper passes an entry to its commit
 * callback and shows a new value when its owner calls setValue, and the disclosure likewise waits
 * for setExpanded. The row functions return widgets without a parent, which the caller has to
 * place in a layout.
 */
#include "Window/InspectorBlocks.h"

#include "Commands/CommandTarget.h"
#include "Themes/SuiteTheme.h"
#include "UIComponents/PaintedButton.h"
#include "UIComponents/PopUpButton.h"
#include "UIComponents/SymbolImage.h"
#include "UIComponents/SymbolLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarno {

namespace {

constexpr int rowLabelWidth = 76;
constexpr int marginLabelWidth = 12;
constexpr int marginFieldWidth = 48;
constexpr int stepperFieldWidth = 40;
constexpr int arrowWidth = 13;
constexpr int arrowHeight = 10;
// Stepped values are rounded to this many decimals, so repeated steps of
// 0.05 read 1.55 rather than 1.5500000000000003.
constexpr double stepRounding = 1e6;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

namespace InspectorTone {

AppearanceColor primary()
{
    return {withAlpha(Qt::black, 0.85), withAlpha(Qt::white, 0.85)};
}
AppearanceColor secondary()
{
    return {withAlpha(Qt::black, 0.5), withAlpha(Qt::white, 0.55)};
}
AppearanceColor tertiary()
{
    return {withAlpha(Qt::black, 0.26), withAlpha(Qt::white, 0.25)};
}
AppearanceColor separator()
{
    return {withAlpha(Qt::black, 0.2), withAlpha(Qt::white, 0.2)};
}

} // namespace InspectorTone

// ---- InspectorText

InspectorText::InspectorText(const QString& text, qreal points, QFont::Weight weight,
                             const AppearanceColor& tone, QWidget* parent)
    : QWidget(parent), m_text(text), m_font(SuiteTheme::systemFont(points, weight)), m_tone(tone)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Clicks pass through to the widget underneath, so a label inside a clickable header does not
    // block it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void InspectorText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The hinted size depends on the text, so the layout has to measure again as well as repaint.
    updateGeometry();
    update();
}

void InspectorText::setTracking(qreal points)
{
    m_font.setLetterSpacing(QFont::AbsoluteSpacing, points);
    updateGeometry();
}

void InspectorText::setWordWrap(bool wrap)
{
    m_wrap = wrap;
    QSizePolicy policy = sizePolicy();
    // Layouts ask for heightForWidth only when the size policy says so. Without this flag wrapped
    // text would keep the height hinted for 200 points, whatever width it was given.
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    updateGeometry();
}

int InspectorText::heightForWidth(int width) const
{
    const QFontMetrics metrics(m_font);
    if (!m_wrap)
        return metrics.height();
    // The rectangle is tall enough to act as no limit on the height, and the width is kept at 1 or
    // more in case the layout asks with zero.
    return metrics.boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, m_text).height();
}

QSize InspectorText::sizeHint() const
{
    if (m_wrap)
        return {200, heightForWidth(200)};
    const QFontMetrics metrics(m_font);
    // The extra point keeps the text from being elided when it gets exactly its hinted width.
    return {metrics.horizontalAdvance(m_text) + 1, metrics.height()};
}

QSize InspectorText::minimumSizeHint() const
{
    if (m_wrap)
        return {24, QFontMetrics(m_font).height()};
    // Unwrapped text may be squeezed to 24 points, where painting elides it. Shorter text keeps
    // its own width as the minimum.
    return {std::min(sizeHint().width(), 24), QFontMetrics(m_font).height()};
}

void InspectorText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(m_tone.resolved(this));
    if (m_wrap) {
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_text);
        return;
    }
    const QFontMetrics metrics(m_font);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(m_text, Qt::ElideRight, width()));
}

// ---- InspectorNumberField

InspectorNumberField::InspectorNumberField(Commit commit, std::optional<int> fractionDigits, QWidget* parent)
    : LineField(parent), m_commit(std::move(commit)), m_fractionDigits(fractionDigits)
{
    setFont(SuiteTheme::systemFont(13));
    connect(this, &QLineEdit::editingFinished, this, &InspectorNumberField::commit);
    showValue();
}

// Uses the default locale, as parse does, so what is shown can be read back. With two fraction
// digits 1.5 reads 1.50 in an English locale; with none given it is the shortest form, 1.5.
QString InspectorNumberField::format(double value) const
{
    const QLocale locale;
    if (m_fractionDigits)
        return locale.toString(value, 'f', *m_fractionDigits);
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> InspectorNumberField::parse(const QString& text)
{
    bool ok = false;
    const double number = QLocale().toDouble(text.trimmed(), &ok);
    // An infinite or undefined number is refused just like text that is no number, so callers can
    // calculate with any result they get.
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

void InspectorNumberField::setValue(double value)
{
    // Stored even while the user is typing, so if that entry is rejected the field falls back to
    // the newest value, not to the one from before typing began.
    m_value = value;
    // Typing in progress is not overwritten by a refresh.
    if (hasFocus() && isModified())
        return;
    showValue();
}

void InspectorNumberField::showValue()
{
    const QString shown = format(m_value);
    // Setting the text would move the cursor and clear the undo history, so an unchanged text is
    // left alone.
    if (text() != shown)
        setText(shown);
    // Needed even when the text was not replaced: typing over 12 with 12 leaves the same text but
    // marks the field as modified, and later values would then be held back while it has the
    // focus.
    setModified(false);
}

void InspectorNumberField::commit()
{
    // Return on an untouched field, or the focus leaving it after a commit,
    // is no new entry.
    if (!isModified()) {
        showValue();
        return;
    }
    // Read before showValue, which puts the stored value back over what was typed.
    const std::optional<double> number = parse(text());
    // Cleared before the callback runs, so that a setValue made from inside it is shown, and a
    // second editingFinished for the same entry commits nothing.
    setModified(false);
    showValue();
    // Entries below the minimum are dropped, and the field already shows the old value again. An
    // accepted number is not stored here; it appears once the owner hands it back through
    // setValue.
    if (number && *number >= m_minimum && m_commit)
        m_commit(*number);
}

// ---- InspectorStepper

namespace {

// One half of a stepper: a chevron that repeats while held.
class ArrowButton : public QAbstractButton
{
public:
    ArrowButton(const QString& symbol, QWidget* parent) : QAbstractButton(parent), m_symbol(symbol)
    {
        // Pressing an arrow leaves the focus in the field. If it moved, editingFinished would
        // commit the typed number before stepBy could start from it.
        setFocusPolicy(Qt::NoFocus);
        // While the button is held, Qt emits clicked again and again, and each one is a step.
        setAutoRepeat(true);
        setFixedSize(arrowWidth, arrowHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppearanceColor tone = isDown() ? InspectorTone::primary() : InspectorTone::secondary();
        SymbolImage::paint(painter, m_symbol, rect(), tone.resolved(this), 8, QFont::DemiBold);
    }

private:
    QString m_symbol;
};

// The field look shared by the number fields: no frame, the control
// background, rounded corners.
void styleField(QLineEdit* field, int radius, int vertical, int horizontal, Qt::Alignment alignment)
{
    field->setFrame(false);
    field->setAlignment(alignment);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: palette(base); border: none;"
                                        " border-radius: %1px; padding: %2px %3px; }")
                             .arg(radius)
                             .arg(vertical)
                             .arg(horizontal));
}

QHBoxLayout* bareRow(QWidget* owner, int spacing)
{
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

} // namespace

// The two arrows are handed back through the reference parameters for the caller to connect. The
// returned box owns them, so the pointers are good only as long as it lives.
QWidget* makeStepArrows(QAbstractButton*& up, QAbstractButton*& down, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    up = new ArrowButton(QStringLiteral("chevron.up"), box);
    down = new ArrowButton(QStringLiteral("chevron.down"), box);
    column->addWidget(up);
    column->addWidget(down);
    return box;
}

// Typed entries and steps reach the same callback: the field gets a copy and the stepper keeps the
// original. Members are initialised in the order they are declared, so m_field has to be declared
// before m_commit, or it would copy a callback that has been moved away.
InspectorStepper::InspectorStepper(double minimum, double maximum, double step,
                                   InspectorNumberField::Commit commit, QWidget* parent)
    : QWidget(parent), m_field(new InspectorNumberField(commit, std::nullopt, this)), m_minimum(minimum),
      m_maximum(maximum), m_step(step), m_commit(std::move(commit))
{
    auto* row = bareRow(this, 2);
    m_field->setFixedWidth(stepperFieldWidth);
    styleField(m_field, 4, 2, 4, Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_field);
    row->addWidget(makeStepArrows(m_up, m_down, this));
    row->addStretch(1);
    connect(m_up, &QAbstractButton::clicked, this, [this] { stepUp(); });
    connect(m_down, &QAbstractButton::clicked, this, [this] { stepDown(); });
    // A one-line field would take Up and Down as moves to its ends.
    m_field->installEventFilter(this);
}

bool InspectorStepper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Qt marks keypad keys, and on macOS the ordinary arrow keys too, with the keypad
        // modifier, so it is masked out. Arrows with Shift, Control or another modifier are left
        // to the field.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            stepBy(key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void InspectorStepper::stepBy(int direction)
{
    // A number being typed is where the step starts, and the field then
    // shows the stepped value rather than what was typed.
    double base = value();
    if (m_field->isModified()) {
        // Text that does not parse is ignored, and the step starts from the stored value.
        if (const std::optional<double> typed = InspectorNumberField::parse(m_field->text()))
            base = *typed;
        // With the mark gone, setValue can show the stepped value although the field still has the
        // focus.
        m_field->setModified(false);
    }
    // Clamping comes after the step: with a maximum of 10 and a step of 1, 9.5 goes to 10, not
    // 10.5. At a limit the callback still runs, with the limit as its value.
    const double stepped = std::clamp(base + direction * m_step, m_minimum, m_maximum);
    const double rounded = std::round(stepped * stepRounding) / stepRounding;
    if (m_commit)
        m_commit(rounded);
}

// ---- InspectorSwitch

InspectorSwitch::InspectorSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

void InspectorSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn half a point inside the widget, so the smoothed edge is not cut off.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    const QColor on = SuiteTheme::accentBlue().resolved(this);
    const QColor off = InspectorTone::tertiary().resolved(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? on : off);
    painter.drawRoundedRect(track, radius, radius);
    // The knob keeps a gap of 1.5 above, below and at its outer end: a track 19 high gets a knob
    // of 16.
    const qreal knob = track.height() - 3;
    const qreal x = isChecked() ? track.right() - 1.5 - knob : track.left() + 1.5;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 1.5, knob, knob));
}

// ---- small controls

QAbstractButton* makeSmallButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(SuiteTheme::systemFont(11));
    // Keeps Return from pressing the button if the panel ever stands in a dialog.
    button->setAutoDefault(false);
    return button;
}

// The focus is handed back on activated, which Qt emits for a user's choice but not for
// setCurrentIndex, so showing a new value from code does not move the keyboard.
PopUpButton* makeInspectorMenu(const QStringList& titles, int width, QWidget* parent)
{
    auto* menu = new PopUpButton(width, parent);
    menu->addItems(titles);
    // The list that opened took the keyboard, and where it goes as the list
    // closes is up to the desktop. The text being written takes it back, as
    // after a choice in the format bar; queued, so that it comes after the
    // choice has been carried out.
    QObject::connect(
        menu, &QComboBox::activated, menu, [] { RichTextCommands::focusedTextView(); }, Qt::QueuedConnection);
    // A width of zero or less asks for a menu as wide as its row allows. The limits are lifted
    // after construction so that a fixed width set there cannot hold it back.
    if (width <= 0) {
        menu->setMinimumWidth(0);
        menu->setMaximumWidth(QWIDGETSIZE_MAX);
        menu->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    return menu;
}

// ---- rows

QVBoxLayout* inspectorColumn(QWidget* owner, int spacing)
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// Adding the widgets to the row makes the new box their parent, so they live as long as it does.
// With stretchLast no spacer is added, and the spare width goes to the widgets according to their
// size policies; otherwise they stay packed at the leading edge.
QWidget* inspectorHBox(std::initializer_list<QWidget*> widgets, int spacing, bool stretchLast)
{
    auto* box = new QWidget;
    auto* row = bareRow(box, spacing);
    for (QWidget* widget : widgets)
        row->addWidget(widget, 0, Qt::AlignVCenter);
    if (!stretchLast)
        row->addStretch(1);
    return box;
}

QWidget* inspectorRow(const QString& label, QWidget* content)
{
    auto* row = new QWidget;
    auto* layout = bareRow(row, 6);
    auto* text = new InspectorText(label, 11, QFont::Medium, InspectorTone::secondary(), row);
    // The fixed label width lines up the content of stacked rows, which starts at 76 + 6 = 82. A
    // longer label is elided.
    text->setFixedWidth(rowLabelWidth);
    layout->addWidget(text, 0, Qt::AlignVCenter);
    layout->addWidget(content, 1, Qt::AlignVCenter);
    return row;
}

QWidget* inspectorToggleRow(const QString& label, InspectorSwitch* toggle)
{
    auto* row = new QWidget;
    auto* layout = bareRow(row, 6);
    layout->addWidget(new InspectorText(label, 13, QFont::Normal, InspectorTone::primary(), row), 0,
                      Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

QWidget* inspectorEditableField(const QString& label, InspectorNumberField* field)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(new InspectorText(label, 11, QFont::Medium, InspectorTone::secondary(), box));
    // Replaces the field's whole style sheet, so a field should be styled by one of these
    // functions only.
    styleField(field, 5, 4, 0, Qt::AlignCenter);
    column->addWidget(field);
    return box;
}

QWidget* inspectorMarginField(const QString& label, InspectorNumberField* field)
{
    auto* box = new QWidget;
    auto* row = bareRow(box, 2);
    auto* text = new InspectorText(label, 10, QFont::Medium, InspectorTone::secondary(), box);
    text->setFixedWidth(marginLabelWidth);
    row->addWidget(text, 0, Qt::AlignVCenter);
    // Overrides the larger font the field's constructor set, so that the number fits the narrow 48
    // point field.
    field->setFont(SuiteTheme::systemFont(11));
    field->setFixedWidth(marginFieldWidth);
    row->addWidget(field, 0, Qt::AlignVCenter);
    return box;
}

QWidget* statRow(const QString& label, InspectorText* value)
{
    auto* row = new QWidget;
    auto* layout = bareRow(row, 6);
    layout->addWidget(new InspectorText(label, 13, QFont::Normal, InspectorTone::secondary(), row), 0,
                      Qt::AlignVCenter);
    layout->addStretch(1);
    // The row now owns the value text. The caller keeps its pointer to update the number, and must
    // not use it once the row is gone.
    value->setParent(row);
    layout->addWidget(value, 0, Qt::AlignVCenter);
    return row;
}

// ---- ColorSwatchRow

namespace {
constexpr int swatchDiameter = 12;
constexpr int swatchSpacing = 6;
} // namespace

ColorSwatchRow::ColorSwatchRow(QWidget* parent)
    : QWidget(parent),
      m_word(new InspectorText(QString(), 12, QFont::Normal, InspectorTone::secondary(), this))
{
    auto* row = bareRow(this, 0);
    // The circle is painted in the space the margin leaves.
    row->setContentsMargins(swatchDiameter + swatchSpacing, 0, 0, 0);
    row->addWidget(m_word, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // Leaves a point above and below the circle, even if the word's font is smaller.
    setMinimumHeight(swatchDiameter + 2);
}

void ColorSwatchRow::setColor(const QColor& color, const QString& word)
{
    m_word->setText(word);
    // The word repaints itself, so only a change of colour needs this widget painted again.
    if (color != m_color) {
        m_color = color;
        update();
    }
}

QString ColorSwatchRow::word() const
{
    return m_word->text();
}

void ColorSwatchRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset is half the 0.5 wide outline, so fill and outline together span exactly 0.25 +
    // 11.5 + 0.25 = 12. In a row 14 high the circle starts at y = 1.25.
    const QRectF circle(0.25, (height() - swatchDiameter) / 2.0 + 0.25, swatchDiameter - 0.5,
                        swatchDiameter - 0.5);
    painter.setBrush(m_color);
    // withAlpha replaces the alpha instead of scaling it, so the secondary tone's own alpha is
    // lost and the outline is drawn at 0.15 in either appearance.
    painter.setPen(QPen(withAlpha(InspectorTone::secondary().resolved(this), 0.3 * 0.5), 0.5));
    painter.drawEllipse(circle);
}

// ---- InspectorDisclosure

InspectorDisclosure::InspectorDisclosure(const QString& title, QWidget* parent)
    : QWidget(parent), m_header(new PaintedButton({}, this)),
      m_chevron(new SymbolLabel(QStringLiteral("chevron.right"), 8, InspectorTone::secondary(), m_header)),
      m_content(new QWidget(this)), m_contentLayout(new QVBoxLayout(m_content))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* headerRow = bareRow(m_header, 4);
    m_chevron->setWeight(QFont::DemiBold);
    m_chevron->setFixedWidth(10);
    headerRow->addWidget(m_chevron);
    headerRow->addWidget(new InspectorText(title, 11, QFont::Medium, InspectorTone::secondary(), m_header));
    headerRow->addStretch(1);
    m_header->setMinimumHeight(QFontMetrics(SuiteTheme::systemFont(11)).height() + 2);
    column->addWidget(m_header);
    // The indent equals the chevron's width of 10 plus the header spacing of 4, so the content
    // starts right below the title.
    m_contentLayout->setContentsMargins(14, 0, 0, 0);
    m_contentLayout->setSpacing(8);
    column->addWidget(m_content);
    // A click only reports the state the user wants, true while closed. Nothing opens until the
    // owner answers with setExpanded, which lets the expansion be stored elsewhere.
    connect(m_header, &QAbstractButton::clicked, this, [this] { emit expandedEdited(!m_expanded); });
    // Hides the content and sets the chevron from the start, so both agree with m_expanded before
    // any owner calls.
    setExpanded(false);
}

void InspectorDisclosure::setExpanded(bool expanded)
{
    m_expanded = expanded;
    m_chevron->setSymbol(expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
    // A hidden widget takes no room in the column, so closing also gives back the height of the
    // content.
    m_content->setVisible(expanded);
}

} // namespace tarno
