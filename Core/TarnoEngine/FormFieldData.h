#pragma once

// What a form field's kept settings (FieldSpan::formData) say about the
// field, for the places that show or write it.

#include "TarnoEngine/RichDocument.h"

#include <optional>
#include <string_view>

namespace tarno {

// A check box form field.
struct CheckBoxForm
{
    bool checked = false;
    // The box's side in points where the field states one; else the box is
    // as large as the text it stands in.
    std::optional<double> size;

    bool operator==(const CheckBoxForm&) const = default;
};

// The check box the settings describe; none for any other form field or
// settings that do not read.
std::optional<CheckBoxForm> checkBoxForm(std::string_view formData);

// The check box a run's innermost field is: that run is the box alone.
std::optional<CheckBoxForm> checkBoxOf(const CharacterStyle& style);

} // namespace tarno
