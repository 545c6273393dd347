#pragma once

#include <string_view>

namespace tarno {

// Names of the paragraph-level attributes that carry decorations and
// Markdown block structure through the editor's text. The engine only names
// them; each name is its own raw value. Value formats:
//   paragraph background: "RRGGBB"
//   borders: "RRGGBB:size" with size in eighths of a point
//   list type: "bullet|numbered|task:level" (level from 0)
//   code language: the word after the opening fence
//   task state: "checked" or "unchecked"
//   blockquote level: an integer, 1 for a single ">"
namespace EngineAttributeKeys {
inline constexpr std::string_view tarnoParagraphBg = "tarnoParagraphBg";
inline constexpr std::string_view tarnoTopBorder = "tarnoTopBorder";
inline constexpr std::string_view tarnoLeftBorder = "tarnoLeftBorder";
inline constexpr std::string_view tarnoBottomBorder = "tarnoBottomBorder";
inline constexpr std::string_view tarnoRightBorder = "tarnoRightBorder";
inline constexpr std::string_view tarnoListType = "tarnoListType";
inline constexpr std::string_view tarnoCodeLanguage = "tarnoCodeLanguage";
inline constexpr std::string_view tarnoTaskListState = "tarnoTaskListState";
inline constexpr std::string_view tarnoBlockquoteLevel = "tarnoBlockquoteLevel";
} // namespace EngineAttributeKeys

// Border sizes a consumer falls back to when the model has none.
inline constexpr int defaultTopBorderSize = 4;
inline constexpr int defaultBottomBorderSize = 4;
inline constexpr int defaultLeftBorderSize = 16;
inline constexpr int defaultRightBorderSize = 4;

} // namespace tarno
