#pragma once

// The welcome window's document templates: a blank document and four with
// starter text. The text is built when a template is chosen, from the
// preferences and the date of that moment: body text in the user's default
// font, title and headings in the named paragraph styles (marked with the
// style name, so the editor treats them as those styles), dates in the
// user's locale.

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTextDocumentFragment>
#include <QUuid>

#include <vector>

namespace tarno {

class Preferences;

struct DocumentTemplate
{
    QUuid id;
    QString name;
    QString subtitle;
    // The symbol shown in the template's row.
    QString icon;
};

// "Blank", "Long Form", "Correspondence", "Report", "Scratch", each with a
// new id.
std::vector<DocumentTemplate> documentTemplates();

// The text of the template named `name`: empty for "Blank" and any name not
// in the catalogue. The date runs write `today` in `locale`'s long style.
QTextDocumentFragment templateContent(const QString& name, const Preferences& preferences,
                                      const QDate& today = QDate::currentDate(),
                                      const QLocale& locale = QLocale());

// The style of a template heading of `level`: "Heading 1" to "Heading 3",
// and "Heading 4" for every other level.
QString headingStyleName(int level);

// `date` in the long date style of `locale`, without the weekday
// ("December 14, 2026", "14. Dezember 2026").
QString longDateText(const QDate& date, const QLocale& locale = QLocale());

} // namespace tarno
