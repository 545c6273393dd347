#pragma once

// The small pieces every inspector section is built from: texts in the
// inspector's tones, number fields that commit on Return or on leaving,
// steppers, switches, labelled rows and disclosure groups. None of them keeps
// a value of its own: each shows what its owner last gave it and hands what
// the user enters to a callback, so a value only stays on screen once the
// owner reads it back.

#include "Themes/AppearanceColor.h"
#include "UIComponents/TextFields.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <limits>
#include <optional>

class QVBoxLayout;

namespace tarno {

class PopUpButton;
class SymbolLabel;

namespace InspectorTone {
AppearanceColor primary();
AppearanceColor secondary();
AppearanceColor tertiary();
AppearanceColor separator();
} // namespace InspectorTone

// One line of text in a tone, resolved each time it is drawn so it follows
// light and dark. Elided at the right when it does not fit.
class InspectorText : public QWidget
{
    Q_OBJECT
public:
    InspectorText(const QString& text, qreal points, QFont::Weight weight, const AppearanceColor& tone,
                  QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // Extra space between letters, in points.
    void setTracking(qreal points);
    // Breaks the text into lines at the width it is given instead of eliding.
    void setWordWrap(bool wrap);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_wrap; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    AppearanceColor m_tone;
    bool m_wrap = false;
};

// A number field in the current locale's number form: the shortest decimal
// form, or a fixed number of fraction digits. A commit (Return, or leaving
// the field after an edit) parses the text; a number goes to the callback
// unchanged, anything else (or a number below the field's minimum) is
// dropped. Either way the field then shows its value again until the owner
// gives it a new one.
class InspectorNumberField : public LineField
{
    Q_OBJECT
public:
    using Commit = std::function<void(double)>;

    // `fractionDigits` empty: the shortest form that reads back as the value.
    explicit InspectorNumberField(Commit commit, std::optional<int> fractionDigits = std::nullopt,
                                  QWidget* parent = nullptr);

    double value() const { return m_value; }
    // Shown at once, unless the user is typing in the field.
    void setValue(double value);
    // Numbers below it are refused as text that is no number is.
    void setMinimum(double minimum) { m_minimum = minimum; }

    QString format(double value) const;
    // The number a text stands for in the current locale.
    static std::optional<double> parse(const QString& text);

private:
    void commit();
    void showValue();

    Commit m_commit;
    std::optional<int> m_fractionDigits;
    double m_value = 0;
    double m_minimum = -std::numeric_limits<double>::infinity();
};

// A field and two arrows. The arrows, and Up and Down in the field, step
// the value (from the number being typed, when there is one) and keep it
// within the range; the field passes whatever number is typed.
class InspectorStepper : public QWidget
{
    Q_OBJECT
public:
    InspectorStepper(double minimum, double maximum, double step, InspectorNumberField::Commit commit,
                     QWidget* parent = nullptr);

    void setValue(double value) { m_field->setValue(value); }
    double value() const { return m_field->value(); }
    InspectorNumberField* field() const { return m_field; }
    // A click on the upper or lower arrow.
    void stepUp() { stepBy(1); }
    void stepDown() { stepBy(-1); }
    QAbstractButton* upButton() const { return m_up; }
    QAbstractButton* downButton() const { return m_down; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stepBy(int direction);

    InspectorNumberField* m_field;
    QAbstractButton* m_up;
    QAbstractButton* m_down;
    double m_minimum;
    double m_maximum;
    double m_step;
    InspectorNumberField::Commit m_commit;
};

// Two stacked arrow buttons, never a focus target.
QWidget* makeStepArrows(QAbstractButton*& up, QAbstractButton*& down, QWidget* parent = nullptr);

// A small switch; a click reports the wanted state through clicked(bool),
// and setChecked shows a state without reporting it.
class InspectorSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit InspectorSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {28, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A push button in the small size that leaves the keyboard focus where it
// is, so a press acts on the text being edited.
QAbstractButton* makeSmallButton(const QString& title, QWidget* parent = nullptr);
// A pop-up menu of titles that never takes focus.
PopUpButton* makeInspectorMenu(const QStringList& titles, int width = 0, QWidget* parent = nullptr);

// A label 76 points wide, then `content`.
QWidget* inspectorRow(const QString& label, QWidget* content);
// A label, flexible space, then `toggle`.
QWidget* inspectorToggleRow(const QString& label, InspectorSwitch* toggle);
// A label above a field that takes the whole width.
QWidget* inspectorEditableField(const QString& label, InspectorNumberField* field);
// A one-letter label, then a field 48 points wide.
QWidget* inspectorMarginField(const QString& label, InspectorNumberField* field);
// A label, flexible space, then the value text.
QWidget* statRow(const QString& label, InspectorText* value);
// A vertical stack on `owner`, leading-aligned, no margins.
QVBoxLayout* inspectorColumn(QWidget* owner, int spacing = 10);
// A horizontal row of the given widgets with `spacing` between them.
QWidget* inspectorHBox(std::initializer_list<QWidget*> widgets, int spacing, bool stretchLast = false);

// A filled circle 12 points wide with a faint ring, then a word.
class ColorSwatchRow : public QWidget
{
    Q_OBJECT
public:
    explicit ColorSwatchRow(QWidget* parent = nullptr);
    void setColor(const QColor& color, const QString& word);
    QColor color() const { return m_color; }
    QString word() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    InspectorText* m_word;
};

// A titled group inside a section with a disclosure arrow; its content is
// shown while it is expanded. The expansion belongs to the owner.
class InspectorDisclosure : public QWidget
{
    Q_OBJECT
public:
    InspectorDisclosure(const QString& title, QWidget* parent = nullptr);

    QVBoxLayout* contentLayout() const { return m_contentLayout; }
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    QAbstractButton* header() const { return m_header; }

signals:
    void expandedEdited(bool expanded);

private:
    QAbstractButton* m_header;
    SymbolLabel* m_chevron;
    QWidget* m_content;
    QVBoxLayout* m_contentLayout;
    bool m_expanded = false;
};

} // namespace tarno
