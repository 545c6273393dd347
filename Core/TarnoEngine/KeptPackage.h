#pragma once

// What a DOCX package held beside its stories that a save does not make
// afresh: the parts it writes no form of (document properties, custom XML,
// the theme, the font table), the style definitions and settings the model
// has no field for. A DOCX save writes them back as they were read; other
// formats leave them out.

#include "TarnoEngine/KeptMarkup.h"
#include "TarnoEngine/KeptProperties.h"
#include "TarnoEngine/KeptStylesPart.h"

#include <memory>
#include <string>
#include <vector>

namespace tarno {

struct KeptPackage
{
    // The package the parts are read from.
    std::shared_ptr<DocumentImageStore> store;
    // Each part once, its relationships naming others of them by index.
    std::vector<KeptPart> parts;
    // The relationships of the package itself and of its main part that
    // lead to them (or outside).
    std::vector<KeptRelationship> packageRelationships;
    std::vector<KeptRelationship> documentRelationships;

    // The styles part, when the file had one: its document defaults and
    // latent styles (each a whole element, empty when absent) and every
    // style in the file's order, each a whole w:style.
    bool hasStyles = false;
    KeptStylesPart stylesPart;
    const std::string& styleDefaults() const { return stylesPart.styles().defaults; }
    const std::string& latentStyles() const { return stylesPart.styles().latent; }
    const std::vector<KeptStyle>& styles() const { return stylesPart.styles().styles; }
    const std::vector<std::optional<std::string>>& styleNames() const { return stylesPart.styles().names; }

    // The settings part's children that no field of the document stands
    // for, and those of its compatibility options.
    KeptProperties settings;
    KeptProperties compatibility;
    // The format version whose layout rules the settings ask for (0 none):
    // it decides what a table's indent is measured to.
    long long compatibilityMode = 0;

    bool operator==(const KeptPackage&) const = default;
};

} // namespace tarno
