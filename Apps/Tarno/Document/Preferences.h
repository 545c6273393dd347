#pragma once

// The user's preferences, stored in QSettings under their documented key
// names, read with their documented defaults. A stored 0 for a numeric key
// counts as unset and reads as the default. Every write through this object
// emits changed(key).

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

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
// Followed by the untitled document's number.
inline constexpr char autosavePromptShownPrefix[] = "autosavePromptShown_";
} // namespace PreferenceKeys

class Preferences : public QObject
{
    Q_OBJECT

public:
    // Over the application's own QSettings (organisation and application
    // name as set on the QCoreApplication).
    explicit Preferences(QObject* parent = nullptr);
    // Over the given settings, e.g. an INI file of a test.
    explicit Preferences(std::unique_ptr<QSettings> settings, QObject* parent = nullptr);
    ~Preferences() override;

    // The process-wide instance over the application's QSettings.
    static Preferences& shared();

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
    bool autosavePromptShown(int documentNumber) const;

    // Raw access by key name, for settings controls bound to a key.
    bool contains(const QString& key) const;
    QVariant value(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    void setAutosavePromptShown(int documentNumber, bool shown);

signals:
    void changed(const QString& key);

private:
    bool boolValue(const char* key, bool fallback) const;
    double numberValue(const char* key, double fallback) const;
    QString stringValue(const char* key, const char* fallback) const;

    std::unique_ptr<QSettings> m_settings;
};

} // namespace tarno
