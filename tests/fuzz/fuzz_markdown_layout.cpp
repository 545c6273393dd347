// Opens arbitrary bytes as the application opens a Markdown file and lays the
// first pages out in the page layout. Crashing, hanging, leaking or any
// sanitizer report is a bug.

#include "FuzzPagedLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarno::fuzz::layOutFirstPages(tarno::ContentType::markdown(), data, size);
    return 0;
}
