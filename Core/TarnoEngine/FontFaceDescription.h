#pragma once

#include <optional>
#include <string>

namespace tarno {

// What a file says of a face it names (its font table), by which a face
// that is not installed is drawn with an installed one of its kind.
struct FontFaceDescription
{
    // The face's general design, as font tables class it.
    enum class Kind
    {
        unstated,
        roman,      // proportional, with serifs
        swiss,      // proportional, without serifs
        modern,     // fixed pitch
        script,     // like handwriting
        decorative, // display faces
    };

    enum class Pitch
    {
        unstated,
        fixed,
        variable,
    };

    std::string name;
    Kind kind = Kind::unstated;
    Pitch pitch = Pitch::unstated;
    // The ten PANOSE classification bytes as twenty hex digits; empty when
    // the file gives none.
    std::string panose;
    // The character set the face was made for (a Windows charset number:
    // 204 Cyrillic, 161 Greek, ...).
    std::optional<int> charset;

    bool operator==(const FontFaceDescription&) const = default;
};

} // namespace tarno
