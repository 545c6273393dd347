/*
 * Joins the compile-time host and a path into an https address, adding no slash between them, so
 * paths begin with one.
 */
#include "Shell/HelpSite.h"

#ifndef TARNO_HELP_HOST
#define TARNO_HELP_HOST "tarno.example.com"
#endif

namespace tarno::HelpSite {

QString host()
{
    return QStringLiteral(TARNO_HELP_HOST);
}

QUrl pageUrl(const QString& path)
{
    const QUrl url(QStringLiteral("https://") + host() + path, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    return url;
}

} // namespace tarno::HelpSite
