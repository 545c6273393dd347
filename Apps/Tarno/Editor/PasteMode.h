#pragma once

namespace tarno {

// How a paste treats what the clipboard holds.
enum class PasteMode
{
    // Tables, formulas and pictures converted, then cleaned to fit the page
    // (light colours, hidden system fonts, wide pictures, tables, code).
    Clean,
    // Read as it stands, with no conversion or clean-up.
    Original,
    // The plain text only, in the format at the caret.
    MatchStyle,
};

} // namespace tarno
