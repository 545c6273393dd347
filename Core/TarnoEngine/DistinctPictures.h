#pragma once

// The distinct pictures a document shows, by their bytes, so that a writer
// stores a picture used at many places once and points every use at it.
// Bytes shared by pointer are found without reading them; other bytes are
// compared by a hash and then in full.

#include "FormatKit/Bytes.h"
#include "TarnoEngine/ImageFormat.h"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tarno {

class DistinctPictures
{
public:
    struct Picture
    {
        std::shared_ptr<const Bytes> bytes;
        ImageFormat format;
    };

    // The index of the picture holding these bytes, added when none does
    // yet; `added` says which.
    std::size_t add(const std::shared_ptr<const Bytes>& bytes, bool* added = nullptr);
    const std::vector<Picture>& pictures() const { return m_pictures; }

private:
    std::vector<Picture> m_pictures;
    // Every pointer looked up is held, so that no freed address comes back
    // as other bytes and is taken for a picture already seen.
    std::unordered_map<const Bytes*, std::size_t> m_byPointer;
    std::vector<std::shared_ptr<const Bytes>> m_held;
    std::unordered_multimap<std::size_t, std::size_t> m_byHash;
};

} // namespace tarno
