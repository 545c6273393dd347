#pragma once

#include "FormatKit/Bytes.h"
#include "TarnoEngine/ListLevelDefinition.h"
#include "TarnoEngine/RichDocument.h"

#include <string>
#include <unordered_map>

namespace tarno {

// A level of a numbering instance; its label is the w:lvlText, without the
// level's own number where the level counts in the format "none".
using DocxListLevel = ListLevelDefinition;

// Levels by numbering instance: the key is the w:numId, ":" and the w:ilvl
// as written ("3:0"); level "0" is also stored under the bare w:numId ("3").
using DocxNumberingTable = std::unordered_map<std::string, DocxListLevel>;

// Reads "word/numbering.xml". An instance is resolved when its w:num ends, so
// its abstract definition must come first, as the format prescribes.
// Malformed XML keeps the instances completed before the error.
class DocxNumberingParser
{
public:
    DocxNumberingParser() = delete;

    static DocxNumberingTable parse(const Bytes& xml);
};

} // namespace tarno
