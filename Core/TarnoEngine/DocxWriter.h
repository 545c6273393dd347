#pragma once

// Writes a RichDocument as a word-processing package (.docx). The body
// comes from DocxBodyWriter; this class adds the other parts and puts them
// into the package in a fixed order: "[Content_Types].xml", "_rels/.rels",
// "word/document.xml", "word/styles.xml", "word/numbering.xml",
// "word/_rels/document.xml.rels", then when needed "word/footnotes.xml",
// "word/comments.xml", the header and footer parts with their
// relationships, and last the images under "word/media/".

#include "FormatKit/Bytes.h"
#include "TarnoEngine/DocxBodyWriter.h"
#include "TarnoEngine/DocxListDefinitions.h"
#include "TarnoEngine/FontFaceDescription.h"
#include "TarnoEngine/KeptMarkup.h"
#include "TarnoEngine/KeptPackage.h"
#include "TarnoEngine/RichDocument.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarno {

class DocxWriter
{
public:
    // One part of the package: XML text (the package writer puts the XML
    // declaration in front of it) or, for images, raw bytes.
    struct Part
    {
        std::string path;
        std::string xml;
        std::shared_ptr<const Bytes> data; // set for raw parts only

        bool isXML() const { return data == nullptr; }
    };

    // The document must outlive the writer. `fontFaces`: what is known of
    // the faces the document names, for the font table written where the
    // file had none to keep (none written when empty).
    explicit DocxWriter(const RichDocument& document, std::vector<FontFaceDescription> fontFaces = {},
                        DocxListDefinitions listDefinitions = DocxListDefinitions::shared)
        : m_document(document), m_fontFaces(std::move(fontFaces)), m_listDefinitions(listDefinitions)
    {
    }

    // Every part in package order. Each call generates afresh, so the same
    // writer gives the same parts every time.
    std::vector<Part> generateParts() const;

    // Throw what the package writer throws: FormatKitError::invalidArchive
    // when a file already exists at `url`, file-system errors otherwise.
    Bytes writeToData() const;
    void write(const std::filesystem::path& url) const;

    // The note text styles take the face and size most of the notes' text
    // is in (`footnoteText`, `endnoteText`), 10 points where they name none.
    // Kept markup's styles (`kept`) follow the writer's own, those of an id
    // the writer defines left out. A file's styles (`package`) come first,
    // with its defaults, and the writer's own only where the file has no
    // style of that id.
    static std::string generateStylesXML(const CharacterStyle& footnoteText = {},
                                         const CharacterStyle& endnoteText = {},
                                         const std::vector<KeptStyle>& kept = {},
                                         const KeptPackage* package = nullptr);
    // The face and size most of the notes' text is in, by characters.
    static CharacterStyle prevailingNoteLook(const std::map<std::string, std::vector<Paragraph>>& notes);
    static std::string generateNumberingXML(const std::vector<DocxListInstance>& instances,
                                            DocxListDefinitions form = DocxListDefinitions::shared);

private:
    bool writesFontTable() const;

    const RichDocument& m_document;
    std::vector<FontFaceDescription> m_fontFaces;
    DocxListDefinitions m_listDefinitions;
};

} // namespace tarno
