#pragma once

#include "TarnoEngine/DocxParser.h"

#include <cstddef>
#include <memory>
#include <vector>

class QTextDocument;

namespace tarno {

class DocumentPartRenderer;

// A DOCX file's text built a few blocks at a time while its body is read:
// each part begins and ends with a paragraph (a table never opens or ends
// one), and the parts appended in order are the text of the whole file.
// Once letGoOfBody() is called, a part's blocks are dropped as soon as its
// text is made, so that a long file's body never lives in memory whole
// beside its text; the file's bytes still hold it.
class DocxPartReader
{
public:
    explicit DocxPartReader(std::unique_ptr<DocxParser::InParts> reading);
    ~DocxPartReader();
    DocxPartReader(const DocxPartReader&) = delete;
    DocxPartReader& operator=(const DocxPartReader&) = delete;

    // The next part: at least `blocks` blocks, or what is left. Throws what
    // reading the body throws; nothing more is read after that.
    std::unique_ptr<QTextDocument> nextPart(std::size_t blocks);
    bool atEnd() const;
    // From now on the blocks of the parts made are not kept, nor those
    // kept so far.
    void letGoOfBody();
    // The model read so far, without its body blocks.
    const RichDocument& model() const;
    // Once atEnd(): the whole model, as reading the file whole gives it, but
    // with no body blocks once the body was let go.
    RichDocument takeModel();

private:
    std::unique_ptr<DocxParser::InParts> m_reading;
    std::unique_ptr<DocumentPartRenderer> m_renderer;
    // Read and not yet made into a part.
    std::vector<DocumentBlock> m_waiting;
    // Made into parts, while the body is kept.
    std::vector<DocumentBlock> m_kept;
    bool m_keepBody = true;
};

} // namespace tarno
