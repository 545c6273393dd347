#pragma once

// The markup pieces every file of the body writer writes alike: attributes,
// w:val elements, part roots, shading and the colour check. They live here,
// declared once, so that each part of the body writes them the same way;
// they are defined in DocxBodyWriter.cpp and meant for the DOCX writer's
// files only.

#include <optional>
#include <string>
#include <string_view>

namespace tarno::docxbodywriter {

void appendNumber(std::string& out, long long value);
void appendAttribute(std::string& out, std::string_view name, std::string_view value);
void appendAttribute(std::string& out, std::string_view name, long long value);
void appendValElement(std::string& out, std::string_view name, std::string_view value);
void appendValElement(std::string& out, std::string_view name, long long value);
// The start tag of a part's root, declaring every namespace the body uses.
void appendRootStart(std::string& out, std::string_view root);
// A colour is written only when it is six hexadecimal digits.
bool isValidColor(const std::optional<std::string>& color);
// A w:shd filled with an RRGGBB colour, without a pattern.
void appendShading(std::string& out, std::string_view fill);

} // namespace tarno::docxbodywriter
