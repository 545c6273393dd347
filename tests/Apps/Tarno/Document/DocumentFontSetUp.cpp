// Documents here are drawn with the fonts the application substitutes at
// start-up, so the test binary installs them too.
#include "Document/Text/DocumentFonts.h"

#include "QtTestEnvironment.h"

namespace {

[[maybe_unused]] const bool fontsRegistered =
    tarno::test::addApplicationSetUp(&tarno::installFontSubstitutions);

} // namespace
