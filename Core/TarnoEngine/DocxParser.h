#pragma once

#include "FormatKit/Bytes.h"
#include "TarnoEngine/RichDocument.h"

#include <filesystem>
#include <memory>

namespace tarno {

class OOXMLArchive;

// Reads and writes word-processing packages (.docx). A class of static
// functions only: every call works on its own objects and keeps no state.
class DocxParser
{
public:
    DocxParser() = delete;

    // Reads a package held in memory. The bytes are copied to a temporary
    // package file that lives as long as the returned document's image store
    // (images are read from it the first time they are drawn).
    // The main part is the one the package relationship of type
    // officeDocument names, else "word/document.xml"; the parts it uses are
    // found through its own relationships, else beside it.
    // Throws FormatKitError (not a ZIP archive, no main part, damaged main
    // part), DocxError (main part not well-formed, a password-protected
    // package, or a document past the read budget) or
    // std::filesystem::filesystem_error (temporary copy not writable).
    static RichDocument parse(const Bytes& data);
    // Reads a package held in memory by a caller that keeps the bytes: the
    // document's image store reads them where they are, and no file is
    // written.
    static RichDocument parse(std::shared_ptr<const Bytes> data);
    // Reads a package file in place; the file must stay readable for as long
    // as images may be drawn from the document.
    static RichDocument parse(const std::filesystem::path& url);

    class InParts;
    // Reads a package kept by the caller with its body a few blocks at a
    // time (see InParts); everything else is read here. Null when the
    // package must be read whole: its comments anchor over the whole body.
    // Throws as parse() does for what it reads.
    static std::unique_ptr<InParts> parseInParts(std::shared_ptr<const Bytes> data);

    // Writes the document as a new package and returns its bytes.
    // Defined in DocxWriter.cpp.
    static Bytes writeToData(const RichDocument& document);
    // Writes the document as a new package file at `url`.
    // Defined in DocxWriter.cpp.
    static void write(const RichDocument& document, const std::filesystem::path& url);

private:
    static RichDocument parseArchive(const std::shared_ptr<const OOXMLArchive>& archive);
};

// A package being read with its body in parts. document() holds all but the
// body blocks not read yet: its page, headers, footers and notes from the
// start, its blocks growing with each read(); once read() has said the body
// ended, take() gives exactly what DocxParser::parse() gives, less the
// blocks takeBlocks() took.
class DocxParser::InParts
{
    struct State;
    // Only DocxParser makes one.
    class Key
    {
        friend class DocxParser;
        Key() = default;
    };

public:
    InParts(Key, std::unique_ptr<State> state);
    ~InParts();
    InParts(const InParts&) = delete;
    InParts& operator=(const InParts&) = delete;

    const RichDocument& document() const;
    // Appends at least `count` more blocks to document().blocks (fewer at
    // the end); true once the body has ended. Throws DocxError (markup not
    // well-formed, the read budget exceeded) or FormatKitError (the main
    // part's data damaged); the body is not read on. The main part is
    // inflated as it is read, never held whole, so the package's bytes
    // must not change meanwhile (they are the caller's, read-only).
    bool read(std::size_t count);
    bool atEnd() const;
    // The blocks read so far, taken out of document(): a reader that has
    // no more use for them lets them go while the rest is read.
    std::vector<DocumentBlock> takeBlocks();
    RichDocument take();

private:
    friend class DocxParser;
    std::unique_ptr<State> m_state;
};

} // namespace tarno
