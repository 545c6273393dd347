#pragma once

#include "FormatKit/Bytes.h"
#include "TarnoEngine/DocxThemeParser.h"
#include "TarnoEngine/RichDocument.h"
#include "TarnoEngine/XmlReader.h"

#include <optional>
#include <string>
#include <unordered_map>

namespace tarno {

// One style of "word/styles.xml" as the body reader applies it. The
// character formatting has that of its base styles merged in; the paragraph
// formatting is the style's own (it is not inherited), and carries no
// heading level or list type.
struct ParsedStyle
{
    ParagraphStyle paragraphStyle;
    CharacterStyle characterStyle;
    std::optional<std::string> basedOn;
};

// A style's paragraph formatting over `style`: alignment always, the
// spacing, line spacing and indent where the style sets them.
void mergeDocxParagraphStyle(ParagraphStyle& style, const ParagraphStyle& own);

// The family of a w:rFonts: a theme attribute resolved through `theme`,
// else w:ascii, else w:hAnsi; absent when it names none (East Asian and
// complex-script fonts only).
std::optional<std::string> docxFontOf(const XmlAttributes& attributes, const DocxThemeFonts& theme);

// w:spacing's w:line under its w:lineRule: "exact" and "atLeast" give points
// (twentieths), anything else a multiple of single spacing (240ths). Sets
// the style's line spacing and rule; leaves them for an unreadable value.
void applyDocxLineSpacing(ParagraphStyle& style, std::string_view line, std::optional<std::string_view> rule);

using DocxStyleTable = std::unordered_map<std::string, ParsedStyle>;

// What every paragraph and run starts from before its own styles: the
// document defaults (w:docDefaults), and beneath a paragraph without a style
// the default paragraph style as well. A file that sets none of them gives
// the model's defaults.
struct DocxStyleDefaults
{
    // w:rPrDefault alone: beneath a paragraph style, which brings its own
    // base styles.
    CharacterStyle documentCharacter;
    // w:rPrDefault with the default paragraph style over it.
    CharacterStyle paragraphCharacter;
    // w:pPrDefault with the default paragraph style's own properties over it.
    ParagraphStyle paragraph;
};

// Reads the styles part into a table by w:styleId, with w:basedOn inheritance
// resolved. Malformed XML keeps the styles completed before the error.
class DocxStylesParser
{
public:
    DocxStylesParser() = delete;

    // Theme attributes of w:rFonts resolve through `theme`. With `defaults`,
    // the document and default paragraph style's formatting go there.
    static DocxStyleTable parse(const Bytes& xml, const DocxThemeFonts& theme = {},
                                DocxStyleDefaults* defaults = nullptr);
};

} // namespace tarno
