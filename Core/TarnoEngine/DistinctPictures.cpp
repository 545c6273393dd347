/*
 * Gives equal picture bytes one index, which stays valid because pictures are only ever appended.
 * A lookup goes by pointer first, then by hash and full comparison, and adds a picture when both
 * fail. The bytes pointer must not be null.
 */
#include "TarnoEngine/DistinctPictures.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace tarno {

std::size_t DistinctPictures::add(const std::shared_ptr<const Bytes>& bytes, bool* added)
{
    if (added)
        *added = false;
    if (const auto known = m_byPointer.find(bytes.get()); known != m_byPointer.end())
        return known->second;
    const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    const std::size_t hash = std::hash<std::string_view>{}(view);
    const auto [first, last] = m_byHash.equal_range(hash);
    // Different bytes can share a hash, so each candidate is compared.
    for (auto it = first; it != last; ++it) {
        const Bytes& other = *m_pictures[it->second].bytes;
        if (other.size() == bytes->size() && std::equal(other.begin(), other.end(), bytes->begin())) {
            // The next lookup of this copy ends at the pointer.
            m_byPointer.emplace(bytes.get(), it->second);
            m_held.push_back(bytes);
            return it->second;
        }
    }
    const std::size_t index = m_pictures.size();
    m_pictures.push_back({bytes, ImageFormat::detect(*bytes)});
    m_byPointer.emplace(bytes.get(), index);
    m_byHash.emplace(hash, index);
    if (added)
        *added = true;
    return index;
}

} // namespace tarno
