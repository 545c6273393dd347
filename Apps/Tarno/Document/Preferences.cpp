/*
 * Keeps the preferences in a QSettings object that reads and writes a JSON file through a custom
 * format. The typed getters fetch the raw value under the lock, check its type and fall back to a
 * default when it is absent or of another kind, so a hand-edited file cannot pass them a wrong
 * type. Bound controls use boundValue instead, which draws on a table of declared defaults.
 * Changes go through setValue and remove, which emit `changed` after the lock is released.
 */
#include "Document/Preferences.h"

#include "Document/Text/DocumentFonts.h"
#include "TarnoEngine/FontSizeBounds.h"

#include <QCoreApplication>
#include <QHash>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace tarno {

namespace K = PreferenceKeys;

namespace {

// A zoom in percent beyond this is not a zoom; it would also overflow int.
constexpr double maximumZoomPercent = 100'000;

// The read half of the QSettings format. Returning false makes QSettings report a format error.
bool readJson(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray bytes = device.readAll();
    // A blank file means that nothing is stored yet, not that the file is malformed.
    if (bytes.trimmed().isEmpty())
        return true;
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &error);
    // The top level must be an object, since its members become the keys; an array is refused even
    // when it is valid JSON.
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return false;
    map = json.object().toVariantMap();
    return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map)
{
    // QIODevice::write returns -1 on an error, which is passed on to QSettings as a failed write.
    return device.write(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson()) >= 0;
}

// Judges the stored type and does not try a conversion: the string "14" and the value true are not
// numbers here. Several types are accepted because a value set by code may have another numeric
// type than one read from JSON.
bool isNumber(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isString(const QVariant& value)
{
    return value.metaType().id() == QMetaType::QString;
}

bool isBool(const QVariant& value)
{
    return value.metaType().id() == QMetaType::Bool;
}

// The catalogue's declared defaults, which bound controls show while a key
// is absent.
const QHash<QString, QVariant>& declaredDefaults()
{
    // Each entry also fixes the kind of value boundValue accepts for its key. The typed getters
    // carry their own fallbacks, so a changed default must be changed in both places or bound
    // controls and getters will disagree.
    static const QHash<QString, QVariant> defaults = {
        {K::showWordCount, true},
        {K::autoSaveInterval, 30.0},
        {K::spellCheckEnabled, true},
        {K::grammarCheckEnabled, false},
        {K::autocorrectEnabled, true},
        {K::smartQuotesEnabled, true},
        {K::newWindowBehavior, QStringLiteral("welcome")},
        {K::defaultZoom, 100},
        {K::showInspectorOnLaunch, true},
        {K::showLayoutGuidesDefault, false},
        {K::showColumnGuidesDefault, false},
        {K::suppressDefaultAppPrompt, false},
        {K::defaultFontName, defaultSansFamily()},
        {K::defaultFontSize, 14.0},
        {K::defaultLineSpacing, 1.5},
        {K::defaultParagraphSpacing, 8.0},
        {K::showHeaderDefault, false},
        {K::showFooterDefault, false},
        {K::defaultHeaderHeight, 50.0},
        {K::defaultFooterHeight, 50.0},
        {K::defaultPageSize, QStringLiteral("A4")},
        {K::defaultOrientation, QStringLiteral("Portrait")},
        {K::defaultMarginPreset, QStringLiteral("Normal")},
        {K::defaultMarginTop, 72.0},
        {K::defaultMarginBottom, 72.0},
        {K::defaultMarginLeft, 72.0},
        {K::defaultMarginRight, 72.0},
        {K::measurementUnit, QStringLiteral("in")},
        {K::hasOpenedDocument, false},
        {K::dimWhileWriting, true},
    };
    return defaults;
}

} // namespace

// The file's place follows from the organization and application names, which must therefore be
// set before the first call of shared().
Preferences::Preferences(QObject* parent)
    : Preferences(std::make_unique<QSettings>(jsonFormat(), QSettings::UserScope,
                                              QCoreApplication::organizationName(),
                                              QCoreApplication::applicationName()),
                  parent)
{
}

// Takes ownership of `settings`, which lets a caller use a file of its own, such as one opened by
// jsonSettings.
Preferences::Preferences(std::unique_ptr<QSettings> settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings))
{
}

Preferences::~Preferences() = default;

Preferences& Preferences::shared()
{
    // Never deleted, so objects destroyed late in the process can still reach it.
    static Preferences* const instance = new Preferences(); // lives for the whole process
    return *instance;
}

QSettings::Format Preferences::jsonFormat()
{
    // Registered once and remembered, because every registerFormat call takes another of the few
    // custom formats QSettings has room for.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("json"), &readJson, &writeJson);
    return format;
}

std::unique_ptr<QSettings> Preferences::jsonSettings(const QString& path)
{
    return std::make_unique<QSettings>(path, jsonFormat());
}

// Only a real boolean counts: a stored 1 or "true" gives the fallback.
bool Preferences::boolValue(const char* key, bool fallback) const
{
    const QVariant value = this->value(QLatin1String(key));
    return isBool(value) ? value.toBool() : fallback;
}

// Negative numbers pass through, so a getter that cannot use them has to check for itself.
double Preferences::numberValue(const char* key, double fallback) const
{
    const QVariant value = this->value(QLatin1String(key));
    if (!isNumber(value))
        return fallback;
    const double number = value.toDouble();
    // A stored 0 means "unset".
    if (!std::isfinite(number) || number == 0)
        return fallback;
    return number;
}

// An empty stored string is still a string and is returned as it is.
QString Preferences::stringValue(const char* key, const char* fallback) const
{
    const QVariant value = this->value(QLatin1String(key));
    if (!isString(value))
        return QString::fromLatin1(fallback);
    return value.toString();
}

bool Preferences::showWordCount() const
{
    return boolValue(K::showWordCount, true);
}
double Preferences::autoSaveInterval() const
{
    return numberValue(K::autoSaveInterval, 30);
}
bool Preferences::spellCheckEnabled() const
{
    return boolValue(K::spellCheckEnabled, true);
}
bool Preferences::grammarCheckEnabled() const
{
    return boolValue(K::grammarCheckEnabled, false);
}
bool Preferences::autocorrectEnabled() const
{
    return boolValue(K::autocorrectEnabled, true);
}
bool Preferences::smartQuotesEnabled() const
{
    return boolValue(K::smartQuotesEnabled, true);
}
QString Preferences::newWindowBehavior() const
{
    return stringValue(K::newWindowBehavior, "welcome");
}
int Preferences::defaultZoom() const
{
    const double zoom = numberValue(K::defaultZoom, 100);
    // Tested before the cast, since converting a double that does not fit an int is undefined
    // behaviour. 87.6 gives 87, while 200000 gives 100.
    return std::abs(zoom) > maximumZoomPercent ? 100 : int(zoom);
}
bool Preferences::showInspectorOnLaunch() const
{
    return boolValue(K::showInspectorOnLaunch, true);
}
bool Preferences::showLayoutGuidesDefault() const
{
    return boolValue(K::showLayoutGuidesDefault, false);
}
bool Preferences::showColumnGuidesDefault() const
{
    return boolValue(K::showColumnGuidesDefault, false);
}
bool Preferences::suppressDefaultAppPrompt() const
{
    return boolValue(K::suppressDefaultAppPrompt, false);
}
QString Preferences::defaultFontName() const
{
    const QVariant stored = value(QLatin1String(K::defaultFontName));
    // The default family comes from a function and not a literal, so stringValue is not used here.
    return isString(stored) ? stored.toString() : defaultSansFamily();
}
double Preferences::defaultFontSize() const
{
    // The file is the user's to edit: a size no font can be drawn at is
    // brought within the bounds the file readers keep.
    const double size = numberValue(K::defaultFontSize, 14);
    // A negative size counts as no choice and gives 14; only positive sizes are brought within the
    // bounds.
    return size > 0 ? boundedFontSize(size) : 14;
}
double Preferences::defaultLineSpacing() const
{
    return numberValue(K::defaultLineSpacing, 1.5);
}
double Preferences::defaultParagraphSpacing() const
{
    // Space below a paragraph cannot be taken back: a negative one would
    // draw each paragraph over the one before it.
    return std::max(0.0, numberValue(K::defaultParagraphSpacing, 8));
}
bool Preferences::showHeaderDefault() const
{
    return boolValue(K::showHeaderDefault, false);
}
bool Preferences::showFooterDefault() const
{
    return boolValue(K::showFooterDefault, false);
}
double Preferences::defaultHeaderHeight() const
{
    return numberValue(K::defaultHeaderHeight, 50);
}
double Preferences::defaultFooterHeight() const
{
    return numberValue(K::defaultFooterHeight, 50);
}
QString Preferences::defaultPageSize() const
{
    return stringValue(K::defaultPageSize, "A4");
}
QString Preferences::defaultOrientation() const
{
    return stringValue(K::defaultOrientation, "Portrait");
}
QString Preferences::defaultMarginPreset() const
{
    return stringValue(K::defaultMarginPreset, "Normal");
}
// A negative margin is replaced by the whole default and not cut to 0: -10 gives 72, while 36
// stays 36. The other three margins follow the same rule.
double Preferences::defaultMarginTop() const
{
    const double margin = numberValue(K::defaultMarginTop, 72);
    return margin < 0 ? 72 : margin;
}
double Preferences::defaultMarginBottom() const
{
    const double margin = numberValue(K::defaultMarginBottom, 72);
    return margin < 0 ? 72 : margin;
}
double Preferences::defaultMarginLeft() const
{
    const double margin = numberValue(K::defaultMarginLeft, 72);
    return margin < 0 ? 72 : margin;
}
double Preferences::defaultMarginRight() const
{
    const double margin = numberValue(K::defaultMarginRight, 72);
    return margin < 0 ? 72 : margin;
}
QString Preferences::measurementUnit() const
{
    return stringValue(K::measurementUnit, "in");
}
bool Preferences::hasOpenedDocument() const
{
    return boolValue(K::hasOpenedDocument, false);
}
bool Preferences::dimWhileWriting() const
{
    return boolValue(K::dimWhileWriting, true);
}

QString Preferences::fileName() const
{
    const QMutexLocker locker(&m_lock);
    return m_settings->fileName();
}

// True only for a stored key; a declared default does not count.
bool Preferences::contains(const QString& key) const
{
    const QMutexLocker locker(&m_lock);
    return m_settings->contains(key);
}

// The typed getters all read through here. The lock covers one read, so two getters called in a
// row may see values from before and after another thread's change.
QVariant Preferences::value(const QString& key) const
{
    const QMutexLocker locker(&m_lock);
    return m_settings->value(key);
}

// Returns the stored value unconverted, so its numeric type may differ from the default's. Unlike
// numberValue it lets a stored 0 through. A key without a declared default has no kind to check
// against and is returned as stored.
QVariant Preferences::boundValue(const QString& key) const
{
    const QVariant fallback = declaredDefault(key);
    const QVariant stored = value(key);
    if (!fallback.isValid())
        return stored;
    // The default's kind decides the test. For defaultZoom, whose default is 100, a stored "150"
    // gives 100 and a stored 150.0 is kept.
    const bool sameKind = isBool(fallback)     ? isBool(stored)
                          : isString(fallback) ? isString(stored)
                                               : isNumber(stored) && std::isfinite(stored.toDouble());
    if (!sameKind)
        return fallback;
    return stored;
}

QVariant Preferences::declaredDefault(const QString& key)
{
    return declaredDefaults().value(key);
}

void Preferences::setValue(const QString& key, const QVariant& value)
{
    {
        const QMutexLocker locker(&m_lock);
        const QVariant stored = m_settings->value(key);
        // QVariant's comparison converts between numeric types, so 14 equals 14.0; the type is
        // compared too, and such a change is still written. An absent key is written even when
        // `value` equals its default.
        if (stored.isValid() && stored == value && stored.metaType() == value.metaType())
            return;
        m_settings->setValue(key, value);
    }
    // Emitted outside the locked scope, because a directly connected slot may read a preference
    // and so take the lock itself.
    emit changed(key);
}

void Preferences::remove(const QString& key)
{
    {
        const QMutexLocker locker(&m_lock);
        // Removing an absent key changes nothing and emits no signal.
        if (!m_settings->contains(key))
            return;
        m_settings->remove(key);
    }
    // From here on readers get the defaults for this key; as in setValue, the lock is already
    // released.
    emit changed(key);
}

} // namespace tarno
