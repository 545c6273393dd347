/*
 * Hands out markup through next(), from a source fixed by the constructor used. A buffer is cut
 * into views of its own bytes without copying. A package entry is inflated into a reused string
 * and, where asked, filtered into a second one, which is why the next call invalidates a piece.
 */
#include "TarnoEngine/MarkupPieces.h"

#include <algorithm>

namespace tarno {

// At least one byte a piece, since an empty piece means the end.
MarkupPieces::MarkupPieces(std::shared_ptr<const Bytes> xml, std::size_t pieceBytes)
    : m_pieceBytes(std::max<std::size_t>(pieceBytes, 1)), m_xml(std::move(xml))
{
}

MarkupPieces::MarkupPieces(std::shared_ptr<const OOXMLArchive> archive, const std::string& path, bool cleaned,
                           std::size_t pieceBytes)
    : m_pieceBytes(std::max<std::size_t>(pieceBytes, 1)), m_archive(std::move(archive)),
      m_stream(std::make_unique<OOXMLArchive::PartStream>(*m_archive, path))
{
    if (cleaned)
        m_characters.emplace();
}

MarkupPieces::MarkupPieces(MarkupPieces&&) noexcept = default;
MarkupPieces& MarkupPieces::operator=(MarkupPieces&&) noexcept = default;
MarkupPieces::~MarkupPieces() = default;

std::string_view MarkupPieces::next()
{
    if (m_xml) {
        // With 16384-byte pieces, a buffer of 40000 gives 16384, 16384, 7232, then 0 for the end.
        const std::size_t size = std::min(m_pieceBytes, m_xml->size() - m_offset);
        const std::string_view piece(reinterpret_cast<const char*>(m_xml->data()) + m_offset, size);
        m_offset += size;
        return piece;
    }
    while (m_stream) {
        m_piece.resize(m_pieceBytes);
        const std::size_t count =
            m_stream->read(reinterpret_cast<std::uint8_t*>(m_piece.data()), m_pieceBytes);
        if (!m_characters) {
            if (count == 0)
                m_stream.reset();
            return std::string_view(m_piece.data(), count);
        }
        m_cleaned.clear();
        // The filter may still hand over text at the end; that goes out as a last piece, and the
        // following call finds no stream and returns empty.
        if (count == 0) {
            m_stream.reset();
            m_characters->finish(m_cleaned);
        } else {
            m_characters->add(std::string_view(m_piece.data(), count), m_cleaned);
        }
        // A piece cleaned away entirely is no end.
        if (!m_cleaned.empty())
            return m_cleaned;
    }
    return {};
}

} // namespace tarno
