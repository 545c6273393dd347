/*
 * Ties check boxes, pop-ups and number fields to preference keys in both directions. Each binding
 * shows the stored value once, shows it again when Preferences reports its key changed, and writes
 * back what the user sets. Showing a value must not count as the user setting it, so toggles and
 * pop-ups are updated with their signals blocked, and number fields store on editingFinished,
 * which setText does not emit.
 */
#include "Shell/PreferenceBinding.h"

#include "Document/Preferences.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace tarno::PreferenceBinding {

namespace {

// Numbers compare by value, so an int 12 matches a double 12.0. Strings are kept out of that path:
// QString converts to double too, and "left" and "right" would both give 0 and pass as equal.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.canConvert<double>() && b.canConvert<double>() && a.metaType().id() != QMetaType::QString &&
        b.metaType().id() != QMetaType::QString)
        return a.toDouble() == b.toDouble();
    return a == b;
}

// Shows the field's preference again when the key or the locale changes.
class NumberField : public QObject
{
public:
    NumberField(QLineEdit& field, Preferences& preferences, QString key, double divisor, int digits,
                double minimum, std::function<bool(double)> accepts)
        : QObject(&field), m_field(field), m_preferences(preferences), m_key(std::move(key)),
          m_divisor(divisor), m_digits(digits), m_minimum(minimum), m_accepts(std::move(accepts))
    {
        field.installEventFilter(this);
        connect(&preferences, &Preferences::changed, this, [this](const QString& changed) {
            if (changed == m_key)
                show();
        });
        connect(&field, &QLineEdit::editingFinished, this, &NumberField::commit);
        show();
    }

    void setDivisor(double divisor)
    {
        m_divisor = divisor;
        show();
    }

    // The minimum is in stored units, so it is applied before dividing. With a divisor of 72, a
    // stored 36 shows as 0.5.
    void show()
    {
        const double value = std::max(m_preferences.boundValue(m_key).toDouble(), m_minimum) / m_divisor;
        const QLocale locale = m_field.locale();
        m_field.setText(m_digits >= 0 ? locale.toString(value, 'f', m_digits)
                                      : locale.toString(value, 'f', QLocale::FloatingPointShortest));
    }

    // With a divisor of 72, an entered 2 is checked and stored as 144. The order of the tests
    // means m_accepts sees just finite values that reach the minimum.
    void commit()
    {
        bool ok = false;
        const double entered = m_field.locale().toDouble(m_field.text().trimmed(), &ok);
        if (!ok || !std::isfinite(entered) || entered * m_divisor < m_minimum ||
            (m_accepts && !m_accepts(entered * m_divisor))) {
            show();
            return;
        }
        m_preferences.setValue(m_key, entered * m_divisor);
        // Rewrites the typed text in the field's own format, whether or not storing the value
        // reported a change.
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LocaleChange)
            show();
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit& m_field;
    Preferences& m_preferences;
    QString m_key;
    double m_divisor;
    int m_digits;
    double m_minimum;
    std::function<bool(double)> m_accepts;
};

} // namespace

void bindToggle(QAbstractButton& toggle, Preferences& preferences, const QString& key, bool inverted)
{
    toggle.setCheckable(true);
    // Comparing with != flips the flag when `inverted` is set: a stored true then shows unchecked,
    // and checking the box stores false. Without the blocker, showing a value would emit toggled
    // and write it straight back.
    const auto show = [&toggle, &preferences, key, inverted] {
        const QSignalBlocker quiet(toggle);
        toggle.setChecked(preferences.boundValue(key).toBool() != inverted);
    };
    show();
    QObject::connect(&preferences, &Preferences::changed, &toggle, [show, key](const QString& changed) {
        if (changed == key)
            show();
    });
    QObject::connect(&toggle, &QAbstractButton::toggled, &preferences,
                     [&preferences, key, inverted](bool on) { preferences.setValue(key, on != inverted); });
}

void bindChoice(QComboBox& choice, Preferences& preferences, const QString& key, const Options& options)
{
    for (const auto& [title, value] : options)
        choice.addItem(title, value);
    // The search runs through all items, so the last of several equal values is selected; with no
    // match, index -1 clears the selection.
    const auto show = [&choice, &preferences, key] {
        const QVariant stored = preferences.boundValue(key);
        int index = -1;
        for (int i = 0; i < choice.count(); ++i) {
            if (sameValue(choice.itemData(i), stored))
                index = i;
        }
        const QSignalBlocker quiet(choice);
        choice.setCurrentIndex(index);
    };
    show();
    QObject::connect(&preferences, &Preferences::changed, &choice, [show, key](const QString& changed) {
        if (changed == key)
            show();
    });
    // Only a choice the user makes is stored.
    QObject::connect(&choice, &QComboBox::activated, &preferences, [&choice, &preferences, key](int index) {
        preferences.setValue(key, choice.itemData(index));
    });
}

void bindNumber(QLineEdit& field, Preferences& preferences, const QString& key, double divisor,
                int fractionDigits, double minimum, std::function<bool(double stored)> accepts)
{
    new NumberField(field, preferences, key, divisor, fractionDigits, minimum,
                    std::move(accepts)); // owned by the field
}

// NumberField has no Q_OBJECT macro, so dynamic_cast finds it among the field's children where
// qobject_cast could not. A field that was not bound is left as it is.
void setDivisor(QLineEdit& field, double divisor)
{
    for (QObject* child : field.children()) {
        if (auto* number = dynamic_cast<NumberField*>(child))
            number->setDivisor(divisor);
    }
}

} // namespace tarno::PreferenceBinding
