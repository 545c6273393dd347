/*
 * Chooses each version text at compile time and tidies it once, on the first call, into a static
 * that later calls copy.
 */
#include "Shell/TarnoVersion.h"

namespace tarno::TarnoVersion {

namespace {

QString configured(const char* value, const char* fallback)
{
    // A macro that holds only blanks trims to empty and so takes the fallback.
    const QString text = QString::fromUtf8(value).trimmed();
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

} // namespace

QString shortVersion()
{
#ifdef TARNO_VERSION_SHORT
    static const QString text = configured(TARNO_VERSION_SHORT, "dev");
#else
    static const QString text = QStringLiteral("dev");
#endif
    return text;
}

QString build()
{
#ifdef TARNO_VERSION_BUILD
    static const QString text = configured(TARNO_VERSION_BUILD, "0");
#else
    static const QString text = QStringLiteral("0");
#endif
    return text;
}

} // namespace tarno::TarnoVersion
