#pragma once

// What a DOCX story holds that the model has no form for (a shape drawn in a
// header, a chart, a text box's frame): its markup as it was read, with the
// package parts and outside addresses it names, so that a DOCX save writes
// it back unchanged. The markup is complete XML: every namespace prefix it
// uses is declared on its outermost element.

#include "FormatKit/Bytes.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarno {

class DocumentImageStore;
struct Paragraph;

// A relationship kept markup names: to an outside address, or to one of the
// kept parts.
struct KeptRelationship
{
    std::string type;   // the full relationship type
    std::string target; // the address, of an outside one
    bool isExternal = false;
    std::size_t part = 0; // index into KeptMarkup::parts, of an inside one

    bool operator==(const KeptRelationship&) const = default;
};

// A part of the package the markup leads to, directly or through another
// kept part.
struct KeptPart
{
    std::string path; // in the package read, read through KeptMarkup::store
    std::string contentType;
    // The part's own relationships, by the ids its markup uses.
    std::vector<std::pair<std::string, KeptRelationship>> relationships;

    bool operator==(const KeptPart&) const = default;
};

// A style kept markup names (a text box's paragraph style), as its file's
// styles part defined it: the whole w:style element.
struct KeptStyle
{
    std::string id;
    std::string markup;

    bool operator==(const KeptStyle&) const = default;
};

struct KeptMarkup
{
    // What a writer fills into a hole between two pieces of the markup.
    struct Hole
    {
        enum class Kind
        {
            relationship, // the id of relationships[index]
            drawingId     // a drawing's id, unique in the document written
        };
        Kind kind = Kind::relationship;
        std::size_t index = 0;

        bool operator==(const Hole&) const = default;
    };

    // The markup: pieces[0], holes[0], pieces[1], ... pieces[holes.size()].
    std::vector<std::string> pieces;
    std::vector<Hole> holes;
    std::vector<KeptRelationship> relationships;
    std::vector<KeptPart> parts;
    // The package the parts are read from.
    std::shared_ptr<DocumentImageStore> store;
    // The text of the paragraphs its text boxes hold, which the reader shows
    // after the paragraph the markup stands in, each naming the markup
    // (Paragraph::shownBy): a save that writes the markup leaves out those
    // that still read so (shownText of each).
    std::vector<std::string> shownParagraphs;
    // The styles the markup names and the styles those are based on, bases
    // first: a save whose own styles lack one writes it as it was, so that
    // other programs lay the markup out as its file did.
    std::vector<KeptStyle> styles;
};

// A paragraph's text as kept markup compares its shown paragraphs: text
// runs as they are, a tab as U+0009, a line break as U+2028.
std::string shownText(const Paragraph& paragraph);

} // namespace tarno
