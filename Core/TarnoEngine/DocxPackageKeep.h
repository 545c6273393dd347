#pragma once

// Reads what a DOCX save keeps of a package as it was (KeptPackage): the
// parts it writes no form of, every style definition, and the settings the
// model has no field for.

#include "FormatKit/Bytes.h"
#include "TarnoEngine/DocxRelationshipsParser.h"
#include "TarnoEngine/KeptPackage.h"

#include <memory>
#include <optional>
#include <string>

namespace tarno {

class OOXMLArchive;

namespace docx {

// `styles` and `settings` are those parts' markup, where the package has
// them; `compatibilityMode` what its settings state. Parts that cannot be
// read are left out, with the relationships that lead to them. The styles
// are read from their markup when a save first asks for them.
std::shared_ptr<const KeptPackage>
readKeptPackage(const OOXMLArchive& archive, std::shared_ptr<DocumentImageStore> store,
                const std::string& mainPath, const DocxRelationshipTable& mainRelationships,
                std::shared_ptr<const Bytes> styles, const std::optional<Bytes>& settings,
                long long compatibilityMode);

// The style definitions a styles part's markup holds, as a save keeps them.
KeptStyles readKeptStyles(const Bytes& styles);

} // namespace docx
} // namespace tarno
