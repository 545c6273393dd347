#pragma once

// The web host that serves the Help menu's pages, set when the build is
// configured (TARNO_HELP_HOST).

#include <QString>
#include <QUrl>

namespace tarno::HelpSite {

QString host();
// "https://" + host + path; invalid when no valid address results.
QUrl pageUrl(const QString& path);

} // namespace tarno::HelpSite
