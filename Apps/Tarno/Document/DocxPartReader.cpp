/*
 * Turns a DOCX body into a series of text documents, pulling blocks from the parser only as parts
 * are asked for. Blocks wait in m_waiting until a cut is found, are rendered, then move to m_kept
 * or are dropped. Call nextPart() until atEnd(), then takeModel() once, since it destroys the
 * renderer and moves the kept blocks out.
 */
#include "Document/DocxPartReader.h"

#include "Document/DocumentPartRenderer.h"

#include <QTextDocument>

#include <iterator>
#include <span>
#include <variant>

namespace tarno {

// The renderer is built on the document inside m_reading, so m_reading has to be declared, and
// thus initialised, before it.
DocxPartReader::DocxPartReader(std::unique_ptr<DocxParser::InParts> reading)
    : m_reading(std::move(reading)), m_renderer(std::make_unique<DocumentPartRenderer>(m_reading->document()))
{
}

DocxPartReader::~DocxPartReader() = default;

std::unique_ptr<QTextDocument> DocxPartReader::nextPart(std::size_t blocks)
{
    const auto isParagraph = [&](std::size_t index) {
        return std::holds_alternative<Paragraph>(m_waiting[index]);
    };
    // A part ends where a paragraph follows a paragraph: the text after a
    // table is the block Qt keeps after it, which the next part's first
    // paragraph must fill as it does in a whole text.
    std::size_t cut = std::max<std::size_t>(blocks, 1);
    // With blocks = 2 and paragraph, table, paragraph, paragraph waiting, a cut of 2 would end on
    // the table, so it moves to 3 and the last paragraph waits for the next part.
    for (;;) {
        // One block past the cut must be read to know what follows it.
        if (m_waiting.size() <= cut && !m_reading->atEnd()) {
            m_reading->read(cut + 1 - m_waiting.size());
            std::vector<DocumentBlock> read = m_reading->takeBlocks();
            m_waiting.insert(m_waiting.end(), std::make_move_iterator(read.begin()),
                             std::make_move_iterator(read.end()));
            continue;
        }
        if (cut >= m_waiting.size()) {
            cut = m_waiting.size();
            break;
        }
        if (isParagraph(cut - 1) && isParagraph(cut))
            break;
        ++cut;
    }
    auto part = m_renderer->render(std::span<const DocumentBlock>(m_waiting.data(), cut),
                                   m_reading->atEnd() && cut == m_waiting.size());
    const auto made = m_waiting.begin() + std::ptrdiff_t(cut);
    if (m_keepBody)
        m_kept.insert(m_kept.end(), std::make_move_iterator(m_waiting.begin()),
                      std::make_move_iterator(made));
    m_waiting.erase(m_waiting.begin(), made);
    return part;
}

bool DocxPartReader::atEnd() const
{
    return m_reading->atEnd() && m_waiting.empty();
}

void DocxPartReader::letGoOfBody()
{
    m_keepBody = false;
    m_kept = {};
}

const RichDocument& DocxPartReader::model() const
{
    return m_reading->document();
}

RichDocument DocxPartReader::takeModel()
{
    // Goes before take(), as it was built on the document being handed over.
    m_renderer.reset();
    RichDocument model = m_reading->take();
    model.blocks = std::move(m_kept);
    return model;
}

} // namespace tarno
