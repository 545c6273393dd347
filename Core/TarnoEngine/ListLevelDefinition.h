#pragma once

#include "TarnoEngine/RichDocument.h"

#include <optional>
#include <string>

namespace tarno {

// A list level as a file defines it: its kind, the number it counts from,
// its label ("%1" to "%9" the numbers of the levels it shows; see
// ParagraphStyle::listLabel; absent: the editor's own) and the indents its
// items take unless they state their own.
struct ListLevelDefinition
{
    ParagraphStyle::ListType type = ParagraphStyle::ListType::numbered;
    int start = 1;
    std::optional<std::string> label;
    bool legal = false;                   // ParagraphStyle::legalNumbering
    std::optional<std::string> labelFont; // the face the level's label is drawn in
    std::optional<double> indent;
    std::optional<double> firstLineIndent; // negative: hanging
    // A level of a list that shows no label at any level and puts nothing
    // between label and text: its items look like plain paragraphs at its
    // indents, the first line starting where the paragraph's first line does.
    bool showsNothing = false;
};

} // namespace tarno
