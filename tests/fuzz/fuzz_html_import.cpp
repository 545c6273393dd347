// Feeds arbitrary bytes to the HTML importer as the application does when it
// opens an HTML file (read as UTF-8). Crashing, hanging, leaking or any
// sanitizer report is a bug.
//
// A useful start corpus is tests/fixtures/fuzz/html.

#include "Document/Html/HTMLImporter.h"

#include "FuzzQtApplication.h"

#include <QString>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarno::fuzz::ensureQtApplication();
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)tarno::HTMLImporter::parse(html);
    return 0;
}
