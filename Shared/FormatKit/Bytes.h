#pragma once

#include <cstdint>
#include <vector>

namespace tarno {

// Raw bytes of a package part, an image or a whole file.
using Bytes = std::vector<std::uint8_t>;

} // namespace tarno
