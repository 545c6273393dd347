#include "Document/DocxPartReader.h"

#include "Document/DocumentPartRenderer.h"

#include <QTextDocument>

#include <variant>

namespace tarno {

namespace {

// Blocks read between two checks of the reading.
constexpr std::size_t docxBodySlice = 1000;

} // namespace

DocxPartReader::DocxPartReader(std::unique_ptr<DocxParser::InParts> reading)
    : m_reading(std::move(reading)), m_renderer(std::make_unique<DocumentPartRenderer>(m_reading->document()))
{
}

DocxPartReader::~DocxPartReader() = default;

std::unique_ptr<QTextDocument> DocxPartReader::nextPart(std::size_t blocks)
{
    const std::vector<DocumentBlock>& read = m_reading->document().blocks;
    const auto isParagraph = [&](std::size_t index) {
        return std::holds_alternative<Paragraph>(read[index]);
    };
    // A part ends where a paragraph follows a paragraph: the text after a
    // table is the block Qt keeps after it, which the next part's first
    // paragraph must fill as it does in a whole text.
    std::size_t cut = m_written + std::max<std::size_t>(blocks, 1);
    for (;;) {
        if (read.size() <= cut && !m_reading->atEnd()) {
            m_reading->read(cut + 1 - read.size());
            continue;
        }
        if (cut >= read.size()) {
            cut = read.size();
            break;
        }
        if (isParagraph(cut - 1) && isParagraph(cut))
            break;
        ++cut;
    }
    auto part = m_renderer->render(m_written, cut, m_reading->atEnd() && cut == read.size());
    m_written = cut;
    return part;
}

void DocxPartReader::readBody()
{
    while (!m_reading->read(docxBodySlice)) {
    }
}

bool DocxPartReader::atEnd() const
{
    return m_reading->atEnd() && m_written == m_reading->document().blocks.size();
}

const RichDocument& DocxPartReader::model() const
{
    return m_reading->document();
}

RichDocument DocxPartReader::takeModel()
{
    m_renderer.reset();
    return m_reading->take();
}

} // namespace tarno
