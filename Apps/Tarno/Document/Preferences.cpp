#include "Document/Preferences.h"

#include <QSettings>

namespace tarno {

namespace K = PreferenceKeys;

Preferences::Preferences(QObject* parent) : Preferences(std::make_unique<QSettings>(), parent) {}

Preferences::Preferences(std::unique_ptr<QSettings> settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings))
{
}

Preferences::~Preferences() = default;

Preferences& Preferences::shared()
{
    static Preferences* const instance = new Preferences(); // lives for the whole process
    return *instance;
}

bool Preferences::boolValue(const char* key, bool fallback) const
{
    const QVariant value = m_settings->value(QLatin1String(key));
    if (!value.isValid())
        return fallback;
    return value.toBool();
}

double Preferences::numberValue(const char* key, double fallback) const
{
    bool ok = false;
    const double value = m_settings->value(QLatin1String(key)).toDouble(&ok);
    // A stored 0 means "unset", as does anything that is not a number.
    if (!ok || value == 0)
        return fallback;
    return value;
}

QString Preferences::stringValue(const char* key, const char* fallback) const
{
    const QVariant value = m_settings->value(QLatin1String(key));
    if (!value.isValid())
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
    return int(numberValue(K::defaultZoom, 100));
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
    return stringValue(K::defaultFontName, "SF Pro");
}
double Preferences::defaultFontSize() const
{
    return numberValue(K::defaultFontSize, 14);
}
double Preferences::defaultLineSpacing() const
{
    return numberValue(K::defaultLineSpacing, 1.5);
}
double Preferences::defaultParagraphSpacing() const
{
    return numberValue(K::defaultParagraphSpacing, 8);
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
    return numberValue(K::defaultHeaderHeight, 36);
}
double Preferences::defaultFooterHeight() const
{
    return numberValue(K::defaultFooterHeight, 36);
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
double Preferences::defaultMarginTop() const
{
    return numberValue(K::defaultMarginTop, 72);
}
double Preferences::defaultMarginBottom() const
{
    return numberValue(K::defaultMarginBottom, 72);
}
double Preferences::defaultMarginLeft() const
{
    return numberValue(K::defaultMarginLeft, 72);
}
double Preferences::defaultMarginRight() const
{
    return numberValue(K::defaultMarginRight, 72);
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

bool Preferences::autosavePromptShown(int documentNumber) const
{
    const QString key = QLatin1String(K::autosavePromptShownPrefix) + QString::number(documentNumber);
    return m_settings->value(key, false).toBool();
}

bool Preferences::contains(const QString& key) const
{
    return m_settings->contains(key);
}

QVariant Preferences::value(const QString& key) const
{
    return m_settings->value(key);
}

void Preferences::setValue(const QString& key, const QVariant& value)
{
    if (m_settings->contains(key) && m_settings->value(key) == value)
        return;
    m_settings->setValue(key, value);
    emit changed(key);
}

void Preferences::remove(const QString& key)
{
    if (!m_settings->contains(key))
        return;
    m_settings->remove(key);
    emit changed(key);
}

void Preferences::setAutosavePromptShown(int documentNumber, bool shown)
{
    setValue(QLatin1String(K::autosavePromptShownPrefix) + QString::number(documentNumber), shown);
}

} // namespace tarno
