#pragma once

// The user's preferences, stored in QSettings under their documented key
// names, read with their documented defaults. The file is JSON, so a flag
// stays a flag and a number a number across restarts. What the file holds
// is outside input: a flag stored as anything but a flag, a number that is
// not finite, and a stored 0 for a numeric key all read as the default.
// Every write through this object emits changed(key). Any thread may read
// (documents open on worker threads); a lock orders every access.

#include <QMutex>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

namespace tarno {

namespace PreferenceKeys {
inline constexpr char showWordCount[] = "showWordCount";
inline constexpr char autoSaveInterval[] = "autoSaveInterval";
inline constexpr char spellCheckEnabled[] = "spellCheckEnabled";
inline constexpr char grammarCheckEnabled[] = "grammarCheckEnabled";
inline constexpr char autocorrectEnabled[] = "autocorrectEnabled";
inline constexpr char smartQuotesEnabled[] = "smartQuotesEnabled";
inline constexpr char newWindowBehavior[] = "newWindowBehavior";
inline constexpr char defaultZoom[] = "defaultZoom";
inline constexpr char showInspectorOnLaunch[] = "showInspectorOnLaunch";
inline constexpr char showLayoutGuidesDefault[] = "showLayoutGuidesDefault";
inline constexpr char showColumnGuidesDefault[] = "showColumnGuidesDefault";
inline constexpr char suppressDefaultAppPrompt[] = "suppressDefaultAppPrompt";
inline constexpr char defaultFontName[] = "defaultFontName";
inline constexpr char defaultFontSize[] = "defaultFontSize";
inline constexpr char defaultLineSpacing[] = "defaultLineSpacing";
inline constexpr char defaultParagraphSpacing[] = "defaultParagraphSpacing";
inline constexpr char showHeaderDefault[] = "showHeaderDefault";
inline constexpr char showFooterDefault[] = "showFooterDefault";
inline constexpr char defaultHeaderHeight[] = "defaultHeaderHeight";
inline constexpr char defaultFooterHeight[] = "defaultFooterHeight";
inline constexpr char defaultPageSize[] = "defaultPageSize";
inline constexpr char defaultOrientation[] = "defaultOrientation";
inline constexpr char defaultMarginPreset[] = "defaultMarginPreset";
inline constexpr char defaultMarginTop[] = "defaultMarginTop";
inline constexpr char defaultMarginBottom[] = "defaultMarginBottom";
inline constexpr char defaultMarginLeft[] = "defaultMarginLeft";
inline constexpr char defaultMarginRight[] = "defaultMarginRight";
inline constexpr char measurementUnit[] = "measurementUnit";
inline constexpr char hasOpenedDocument[] = "hasOpenedDocument";
inline constexpr char dimWhileWriting[] = "dimWhileWriting";
} // namespace PreferenceKeys

class Preferences : public QObject
{
    Q_OBJECT

public:
    // Over the application's own JSON settings file (organisation and
    // application name as set on the QCoreApplication).
    explicit Preferences(QObject* parent = nullptr);
    // Over the given settings, e.g. a file of a test.
    explicit Preferences(std::unique_ptr<QSettings> settings, QObject* parent = nullptr);
    ~Preferences() override;

    // The process-wide instance over the application's settings file.
    static Preferences& shared();
    // The QSettings format that keeps value types: one JSON object.
    static QSettings::Format jsonFormat();
    // Settings in a JSON file at `path`.
    static std::unique_ptr<QSettings> jsonSettings(const QString& path);

    bool showWordCount() const;
    double autoSaveInterval() const;
    bool spellCheckEnabled() const;
    bool grammarCheckEnabled() const;
    bool autocorrectEnabled() const;
    bool smartQuotesEnabled() const;
    QString newWindowBehavior() const;
    int defaultZoom() const;
    bool showInspectorOnLaunch() const;
    bool showLayoutGuidesDefault() const;
    bool showColumnGuidesDefault() const;
    bool suppressDefaultAppPrompt() const;
    QString defaultFontName() const;
    double defaultFontSize() const;
    double defaultLineSpacing() const;
    double defaultParagraphSpacing() const;
    bool showHeaderDefault() const;
    bool showFooterDefault() const;
    double defaultHeaderHeight() const;
    double defaultFooterHeight() const;
    QString defaultPageSize() const;
    QString defaultOrientation() const;
    QString defaultMarginPreset() const;
    double defaultMarginTop() const;
    double defaultMarginBottom() const;
    double defaultMarginLeft() const;
    double defaultMarginRight() const;
    QString measurementUnit() const;
    bool hasOpenedDocument() const;
    bool dimWhileWriting() const;

    // The settings file; what else Tarno keeps for the user lives beside it.
    QString fileName() const;

    // Raw access by key name.
    bool contains(const QString& key) const;
    QVariant value(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    // What a control bound to `key` shows: the stored value when the key
    // holds one of its declared type (a stored 0 shows as 0), else the
    // declared default. An unknown key gives an invalid value.
    QVariant boundValue(const QString& key) const;
    // The default the catalogue declares for `key`, or an invalid value.
    static QVariant declaredDefault(const QString& key);

signals:
    void changed(const QString& key);

private:
    bool boolValue(const char* key, bool fallback) const;
    double numberValue(const char* key, double fallback) const;
    QString stringValue(const char* key, const char* fallback) const;

    std::unique_ptr<QSettings> m_settings;
    mutable QMutex m_lock;
};

} // namespace tarno
