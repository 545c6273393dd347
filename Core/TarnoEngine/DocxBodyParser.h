#pragma once

#include "FormatKit/Bytes.h"
#include "TarnoEngine/DocxNumberingParser.h"
#include "TarnoEngine/DocxRelationshipsParser.h"
#include "TarnoEngine/DocxStylesParser.h"
#include "TarnoEngine/MarkupPieces.h"
#include "TarnoEngine/RichDocument.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarno {

class DocumentImageStore;
class OOXMLArchive;
class ReadBudget;

// Reads one WordprocessingML story part (the main part, a header, a footer,
// or the footnotes part) into blocks, in one pass of the streaming XML
// reader.
class DocxBodyParser
{
public:
    struct Context
    {
        const DocxStyleTable& styles;
        const DocxNumberingTable& numbering;
        // The relationships of this part (images and hyperlinks).
        const DocxRelationshipTable& relationships;
        // Where the part lives; relationship targets resolve against its folder.
        std::string partPath;
        // With a store, images become lazy runs and no image part is read
        // while parsing. Without one, images are read from the archive at
        // once (and left out when that fails or there is no archive either).
        std::shared_ptr<DocumentImageStore> imageStore;
        std::shared_ptr<const OOXMLArchive> archive;
        // Header and footer parts show page numbers, page counts and dates
        // as the tokens "{page}", "{pages}" and "{date}" in place of the
        // field's last shown result; other parts keep the shown result.
        bool fieldPlaceholders = false;
        // Charged for every paragraph, table, row, cell and run text read;
        // may be null. Throws ReadBudget::Exceeded out of parse().
        ReadBudget* budget = nullptr;
        // What paragraphs and runs start from; none gives the model's defaults.
        const DocxStyleDefaults* defaults = nullptr;
        const DocxThemeFonts* themeFonts = nullptr;
        // A notes part: each note's paragraphs go to Result::notes by id, with
        // the runs formatted as in the body; separator notes are left out.
        bool notes = false;
        // Where the styles part is, for the styles kept markup names.
        std::string stylesPath = "word/styles.xml";
    };

    // A header or footer a section of the part refers to (w:headerReference,
    // w:footerReference), in document order.
    struct SectionPartReference
    {
        bool isHeader = true;
        std::string type; // "default", "first" or "even"
        std::string relationshipId;

        bool operator==(const SectionPartReference&) const = default;
    };

    // One section as its w:sectPr states it. The settings' zones stay
    // absent: the references name the parts that hold them; its page is
    // present only where the section states one (w:pgSz, w:pgMar).
    struct SectionRead
    {
        DocumentSection settings;
        std::vector<SectionPartReference> references;

        bool operator==(const SectionRead&) const = default;
    };

    struct Result
    {
        std::vector<DocumentBlock> blocks;
        // Comment id -> index of the paragraph its range starts in, among
        // the paragraph blocks of `blocks` (tables skipped). A start outside
        // a top-level paragraph (in a table, between paragraphs) counts for
        // the next top-level paragraph, or the last one when none follows.
        std::unordered_map<std::string, int> commentRangeStarts;
        // The sections in body order, the last one closing the body. Every
        // section but the last ends with a section break character at the
        // end of its last paragraph.
        std::vector<SectionRead> sections;
        // Of a notes part: note id -> paragraphs.
        std::map<std::string, std::vector<Paragraph>> notes;
        // What the part held that the model does not keep.
        UnkeptContent unkept;
    };

    DocxBodyParser() = delete;

    // Throws DocxError::xmlParsingFailed when the part is not well-formed;
    // of a notes part, the notes completed before the error are returned.
    static Result parse(const Bytes& xml, const Context& context);

    // One body part read a few blocks at a time: the same blocks, in the
    // same order, as parse() gives, the rest of its result at the end. The
    // context, and what it refers to, must outlive it.
    class Slices
    {
    public:
        // The markup is parsed `pieceBytes` at a time: a read stops at most
        // a piece after the blocks it was asked for.
        Slices(std::shared_ptr<const Bytes> xml, const Context& context,
               std::size_t pieceBytes = MarkupPieces::defaultPieceBytes);
        // The markup as the pieces hand it out.
        Slices(MarkupPieces markup, const Context& context);
        ~Slices();
        Slices(const Slices&) = delete;
        Slices& operator=(const Slices&) = delete;

        // Appends at least `count` more blocks to `into`, fewer only at the
        // end of the part; true once the part has ended, and then rest()
        // holds the part's result but its blocks. Throws as parse() does
        // (and ReadBudget::Exceeded, and what the pieces throw); after a
        // throw the part is not read on.
        bool read(std::vector<DocumentBlock>& into, std::size_t count);
        const Result& rest() const { return m_rest; }

    private:
        struct State;
        std::unique_ptr<State> m_state;
        Result m_rest;
    };
};

} // namespace tarno
