#pragma once

// Controls bound to one preference each: a control shows the stored value
// (or the declared default while the key is absent; a stored 0 shows as 0),
// stores what the user sets at once, and follows every later change of the
// key, wherever it came from.

#include <QString>
#include <QVariant>

#include <functional>
#include <limits>

#include <utility>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLineEdit;

namespace tarno {

class Preferences;

namespace PreferenceBinding {

// A check box; `inverted` shows and stores the negation of the flag.
void bindToggle(QAbstractButton& toggle, Preferences& preferences, const QString& key, bool inverted = false);

// A pop-up of (title, stored value) options. A stored value matching no
// option selects nothing.
using Options = std::vector<std::pair<QString, QVariant>>;
void bindChoice(QComboBox& choice, Preferences& preferences, const QString& key, const Options& options);

// A number field in the user's locale. It shows stored / `divisor` (with
// `fractionDigits` digits, or as few as the value needs when negative) and,
// when editing ends, stores entered x `divisor` unrounded. Text that is not
// a number, or a number below `minimum`, is never stored: the field shows
// the stored value again, and a stored value below `minimum` shows as
// `minimum`, which is what its readers use.
// `accepts`, when given, refuses a value (as stored) that cannot take effect
// as well.
void bindNumber(QLineEdit& field, Preferences& preferences, const QString& key, double divisor = 1,
                int fractionDigits = -1, double minimum = -std::numeric_limits<double>::infinity(),
                std::function<bool(double stored)> accepts = {});
// Gives a bound number field a new divisor (a change of unit), which
// changes only what it shows.
void setDivisor(QLineEdit& field, double divisor);

} // namespace PreferenceBinding

} // namespace tarno
