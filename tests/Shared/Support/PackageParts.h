#pragma once

#include "FormatKit/Bytes.h"
#include "FormatKit/OOXMLArchive.h"

#include <string>
#include <utility>
#include <vector>

namespace tarno::test {

// A package's parts in order, as read back: two saves of the same document
// a moment apart differ in their bytes only by the time stamped on each
// entry.
inline std::vector<std::pair<std::string, Bytes>> packageParts(const Bytes& package)
{
    const OOXMLArchive archive(package);
    std::vector<std::pair<std::string, Bytes>> parts;
    for (const std::string& name : archive.listEntries())
        parts.emplace_back(name, archive.readPart(name));
    return parts;
}

} // namespace tarno::test
