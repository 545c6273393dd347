#pragma once

// Which children of each DOCX property element the model stands for, and
// where the others go back among those a writer writes.

#include "TarnoEngine/KeptMarkupRecorder.h"
#include "TarnoEngine/KeptProperties.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tarno::docx {

enum class PropertyElement
{
    run,       // w:rPr, of a run or a paragraph's mark
    paragraph, // w:pPr
    table,     // w:tblPr
    row,       // w:trPr
    cell,      // w:tcPr
    section,   // w:sectPr
    // Not properties of a story's content, but kept the same way: the
    // children of the settings part's root, and of its w:compat.
    settings,
    compatibility
};

// Whether the reader takes the child of this local name into the model (or
// drops it on purpose, as it does a tracked change's record), so that a save
// writes it from the model and never keeps it as read. Each element's list
// is the one place that says so: a property the model learns to hold is
// added there.
bool isModelledProperty(PropertyElement element, std::string_view localName);

// Kept markup declares the namespaces it uses on its own start tag; the
// word-processing one every part a writer writes declares on its root, so
// markup kept to be written into such a part goes without it, which saves a
// declaration on each of thousands of kept elements.
std::string withoutWordDeclaration(std::string markup);
// A recorder of such markup is told so before it records, and leaves the
// declaration out from the start when the part read declared it on its root.
void recordForWordPart(KeptMarkupRecorder& recorder);

// Puts the kept children among those written at out[childrenStart, end):
// each where the format's schema orders it, after the written ones for a
// name the schema does not know. A kept child of a name written there is
// left out, so that nothing stands twice. `out` ends with the written
// children (the element's end tag follows).
void insertKeptProperties(std::string& out, std::size_t childrenStart, PropertyElement element,
                          const KeptProperties& kept);

} // namespace tarno::docx
