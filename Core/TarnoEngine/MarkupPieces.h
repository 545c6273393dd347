#pragma once

#include "FormatKit/Bytes.h"
#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/XmlCharacterFilter.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarno {

// The markup of one part handed out a piece at a time: cut from a buffer,
// or inflated out of the package as it is asked for, so that the part is
// never held whole.
class MarkupPieces
{
public:
    static constexpr std::size_t defaultPieceBytes = 16 * 1024;

    MarkupPieces(std::shared_ptr<const Bytes> xml, std::size_t pieceBytes = defaultPieceBytes);
    // The entry `path` of the package. `cleaned` removes the characters
    // XML does not allow as they go (XmlCharacterPieces), for a part whose
    // whole text was found to need it. Throws as OOXMLArchive::PartStream
    // does.
    MarkupPieces(std::shared_ptr<const OOXMLArchive> archive, const std::string& path, bool cleaned,
                 std::size_t pieceBytes = defaultPieceBytes);
    MarkupPieces(MarkupPieces&&) noexcept;
    MarkupPieces& operator=(MarkupPieces&&) noexcept;
    ~MarkupPieces();

    // The next piece, valid until the next call; empty once the part has
    // ended. Throws a FormatKitError when the part proves damaged.
    std::string_view next();

private:
    std::size_t m_pieceBytes;
    std::shared_ptr<const Bytes> m_xml;
    std::size_t m_offset = 0;
    // Declared before the stream, which must not outlive it.
    std::shared_ptr<const OOXMLArchive> m_archive;
    std::unique_ptr<OOXMLArchive::PartStream> m_stream;
    std::optional<XmlCharacterPieces> m_characters;
    std::string m_piece;
    std::string m_cleaned;
};

} // namespace tarno
