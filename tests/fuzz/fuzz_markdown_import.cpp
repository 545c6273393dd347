// Feeds arbitrary bytes to the Markdown importer as the application does when
// it opens a file, then writes the text back as Markdown and reads that
// again, so the writer meets whatever the importer can build. Crashing,
// hanging, leaking or any sanitizer report is a bug.
//
// A useful start corpus is tests/fixtures/markdown.

#include "Document/Markdown/MarkdownImporter.h"
#include "Document/Markdown/MarkdownWriter.h"

#include "FuzzQtApplication.h"

#include <QString>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarno::fuzz::ensureQtApplication();
    const QString markdown = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto document = tarno::MarkdownImporter::parse(markdown);
    const QString written = tarno::MarkdownWriter::write(*document);
    (void)tarno::MarkdownImporter::parse(written);
    return 0;
}
