// Feeds arbitrary bytes to the RTF reader as the application does when it
// opens an RTF file, pictures and list paragraphs included. Refusing the
// input with an exception is fine; crashing, hanging, leaking or any
// sanitizer report is a bug.
//
// A useful start corpus is tests/fixtures/fuzz/rtf. Inputs that do not start
// with "{\rtf" are refused at once, so each run also tries the bytes after
// that header.

#include "Document/DocumentRtf.h"

#include "FuzzQtApplication.h"

#include <QByteArray>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <exception>

namespace {

void readQuietly(const QByteArray& rtf)
{
    try {
        (void)tarno::readRtfText(rtf);
    } catch (const std::exception&) {
        // Refused: expected for input that is not RTF.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarno::fuzz::ensureQtApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    readQuietly(bytes);
    if (!bytes.startsWith("{\\rtf"))
        readQuietly("{\\rtf1 " + bytes);
    return 0;
}
