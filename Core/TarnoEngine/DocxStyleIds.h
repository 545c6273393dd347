#pragma once

// Which style id a DOCX save gives the styles it writes of its own (the
// default paragraph style, list paragraphs and notes) when
// the file's own styles are written back too. Word processors know a style
// by its name as well as its id, and take the last of two with one name:
// a second "Normal" would change every paragraph of the
// file's style, text written back as it was read (a text box's) included.

#include "TarnoEngine/KeptPackage.h"
#include "TarnoEngine/RichDocument.h"

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarno::docx {

// `ownId`, where the file's styles define it or no style named `name`
// (names compare without regard to case); else the id of the file's style
// of that name.
std::string styleIdFor(const KeptPackage* package, std::string_view ownId, std::string_view name);

// Whether a character style of this name is the one word processors give
// the text of links (and every entry of a table of contents they build).
bool isHyperlinkStyleName(std::string_view name);

// The heading level a paragraph of this style id is read at: "Heading1" to
// "Heading6", "Title" 1, "Subtitle" 2, and other ids that begin with
// "heading" (in any case) followed by 1 to 9.
std::optional<int> headingLevelForStyleId(std::string_view id);

// The on-or-off properties a paragraph style gives its text that a run's
// own properties undo only by stating them off.
struct RunSwitches
{
    bool bold = false;
    bool italic = false;
    bool allCaps = false;
    bool smallCaps = false;
    bool strike = false;
    bool doubleStrike = false;
    bool outline = false;
    bool shadow = false;
    bool emboss = false;
    bool imprint = false;
    bool hidden = false;
    bool underline = false;
    bool raised = false; // superscript or subscript

    bool any() const;
};

// Likewise of the paragraph itself, which its own properties undo only by
// stating them otherwise.
struct ParagraphSwitches
{
    bool startsPage = false; // w:pageBreakBefore
    bool contextualSpacing = false;
    bool rightToLeft = false; // w:bidi
    bool offLineGrid = false; // w:snapToGrid off
    bool autoSpacingBefore = false;
    bool autoSpacingAfter = false;

    bool any() const;
};

struct StyleSwitches
{
    ParagraphSwitches paragraph;
    RunSwitches run;
};

// The file's paragraph styles as a save names them: a paragraph keeps its
// reference to its style, and states where it differs from what the
// style, read through its base styles, asks.
struct FileParagraphStyles
{
    std::set<std::string, std::less<>> ids;
    // The style beneath a paragraph that names none; empty when no style
    // says it is the default.
    std::string defaultId;
    // Those that turn any switch on.
    std::map<std::string, StyleSwitches, std::less<>> switches;
    // The tab stops of those that set any, through their base styles.
    std::map<std::string, std::vector<TabStop>, std::less<>> tabStops;

    bool defines(std::string_view id) const { return ids.contains(id); }
    // None where the style turns none on.
    const StyleSwitches* switchesOf(std::string_view id) const;
    // Empty where the style sets none.
    std::span<const TabStop> tabStopsOf(std::string_view id) const;
};

FileParagraphStyles fileParagraphStyles(const KeptPackage* package);

} // namespace tarno::docx
