#pragma once

// How the DOCX reader reads attribute values that come from the file: on/off
// switches, numbers, colours, and the bounds every count and size is clamped
// to where it enters the model.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarno {
class XmlAttributes;
}

namespace tarno::docx {

// Bounds on what a file may ask for; past them a value is clamped.
// A cell covers at most this many grid columns: more than any page shows,
// few enough that a hostile span costs a save little.
constexpr long long maxGridSpan = 1024;
// Word's nine list levels, counted from 0.
constexpr int maxListLevel = 8;
// Larger images are still drawn, at a size that fits any page and canvas.
constexpr double maxImageExtentPoints = 10'000;
// The largest number a section's first page can be given.
constexpr long long maxPageNumberStart = 32'767;

// The read budget of one document, DOCX and ODT alike (see ReadBudget). The
// generated 500-page document of the reading benchmark holds about 1 million
// characters in 5,000 blocks and 7 MB of markup; real documents stay far
// below each limit, hostile ones pass one long before memory runs out.
// The markup of every part read, counted from the sizes the package declares
// before a part is inflated: each part is held whole while parsed, so this
// bounds that memory, and a zipped flood of empty paragraphs (256 MB from
// 400 KB) is refused before it is read.
constexpr std::uint64_t maxDocumentMarkupBytes = 128ull * 1024 * 1024;
// Text in runs, in UTF-8 bytes: some 30,000 pages of prose, and at most
// 64 MB of strings, so a repeated-space element cannot ask for gigabytes.
constexpr std::size_t maxDocumentCharacters = 64'000'000;
// Paragraphs, tables, rows and cells, wherever they are. Each costs some
// 350 bytes of model even when empty, so half a million (100 times the
// benchmark document) keeps the model of an empty-paragraph flood near
// 170 MB.
constexpr std::size_t maxDocumentBlocks = 500'000;

// Word's on/off switches (w:b, w:i, w:strike, ...): without a value, or with
// any value but "0", "false" and "off", the switch is on.
bool isOn(std::optional<std::string_view> value);

// A finite decimal number written as the whole text (sign, digits, point,
// exponent); anything else, including "inf" and "nan", is nothing.
std::optional<double> parseDecimal(std::string_view text);
// A whole decimal integer with an optional sign; nothing when it does not fit.
std::optional<long long> parseInteger(std::string_view text);

// One property of a VML shape's CSS style ("position" of
// "position:absolute;width:10pt"), spaces around it trimmed.
std::optional<std::string_view> vmlStyleValue(std::string_view style, std::string_view property);
// One length of a VML shape's CSS style ("width:1.5in;height:72pt") in
// points: pt, pc, in, cm, mm, and px or no unit at 96 to the inch. Nothing
// when the property is absent, not a length, or not above zero.
std::optional<double> vmlStyleLength(std::string_view style, std::string_view property);

// Whether UTF-8 text holds a letter of a script Word formats with a run's
// complex-script properties: Hebrew, Arabic and the other right-to-left
// scripts, the Indic scripts, Thai, Lao and Tibetan.
bool holdsComplexScript(std::string_view text);

// A font size in points from half-points, held to the bounds of every
// font size (FontSizeBounds.h).
std::optional<double> fontSizeFromHalfPoints(std::string_view text);

// Six hexadecimal digits, upper-cased ("d9d9d9" -> "D9D9D9"); "auto", "none"
// and anything malformed are nothing.
std::optional<std::string> normalizedColor(std::string_view text);

// A w:highlight colour name (any letter case) as six hexadecimal digits;
// other values are returned unchanged.
std::string highlightHexFromName(std::string_view name);
// The highlight colour a w:highlight value means: nothing for "none" and for
// values that name no colour.
std::optional<std::string> highlightColor(std::string_view value);

// Elements whose whole content is not part of the document as it reads with
// every tracked change accepted (deleted and moved-away text, the previous
// formatting of changed properties), and alternative-content fallbacks, which
// repeat what their choice already holds.
bool isSkippedContent(std::string_view localName);

// The markup-compatibility namespace (mc:AlternateContent, mc:Ignorable).
inline constexpr std::string_view compatibilityNamespace =
    "http://schemas.openxmlformats.org/markup-compatibility/2006";

// The namespace declarations an element carries ("xmlns:wps" gives the
// prefix "wps"), as (prefix, URI) pairs in document order.
std::vector<std::pair<std::string, std::string>> namespaceDeclarations(const XmlAttributes& attributes);

} // namespace tarno::docx
