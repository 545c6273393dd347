#pragma once

// The version texts shown by the About tab, set when the build is
// configured (TARNO_VERSION_SHORT, TARNO_VERSION_BUILD); a build configured
// without them says "dev" and "0".

#include <QString>

namespace tarno::TarnoVersion {

QString shortVersion();
QString build();

} // namespace tarno::TarnoVersion
