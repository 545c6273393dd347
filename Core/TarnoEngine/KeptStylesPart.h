#pragma once

// The style definitions of a DOCX package's styles part as a save writes them
// back. Only a DOCX save needs them, so they are read from the part's markup
// the first time one asks, not when the file is opened: a file of thousands
// of styles opens as fast as before its styles were kept.

#include "FormatKit/Bytes.h"
#include "TarnoEngine/KeptMarkup.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarno {

struct KeptStyles
{
    // The document defaults and latent styles, each a whole element, empty
    // when absent; every style in the file's order, each a whole w:style.
    std::string defaults;
    std::string latent;
    std::vector<KeptStyle> styles;
    // Each style's w:name, in the same order; none where it has none.
    std::vector<std::optional<std::string>> names;

    bool operator==(const KeptStyles&) const = default;
};

class KeptStylesPart
{
public:
    KeptStylesPart() = default;
    // The part's markup, as read.
    explicit KeptStylesPart(std::shared_ptr<const Bytes> markup);

    // Read at the first call, from any thread; none without a part.
    const KeptStyles& styles() const;

    bool operator==(const KeptStylesPart& other) const { return styles() == other.styles(); }

private:
    struct Reading;
    // Shared by the copies of a document: whichever asks first reads.
    std::shared_ptr<Reading> m_reading;
};

} // namespace tarno
