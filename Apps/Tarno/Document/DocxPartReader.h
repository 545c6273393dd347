#pragma once

#include "TarnoEngine/DocxParser.h"

#include <cstddef>
#include <memory>

class QTextDocument;

namespace tarno {

class DocumentPartRenderer;

// A DOCX file's text built a few blocks at a time while its body is read:
// each part begins and ends with a paragraph (a table never opens or ends
// one), and the parts appended in order are the text of the whole file.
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
    // Reads the rest of the body now, so that the file's markup is let go
    // before the rest of the text is built.
    void readBody();
    // The model read so far: all but the body blocks not read yet.
    const RichDocument& model() const;
    // Once atEnd(): the whole model, as reading the file whole gives it.
    RichDocument takeModel();

private:
    std::unique_ptr<DocxParser::InParts> m_reading;
    std::unique_ptr<DocumentPartRenderer> m_renderer;
    std::size_t m_written = 0;
};

} // namespace tarno
