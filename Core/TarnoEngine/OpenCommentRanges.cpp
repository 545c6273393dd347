/*
 * Keeps two maps in step, id to opening number and number to id, so that a range is found by its
 * id and listed in opening order.
 */
#include "TarnoEngine/OpenCommentRanges.h"

namespace tarno {

OpenCommentRanges::Order::iterator OpenCommentRanges::find(std::string_view id)
{
    // Asking for a bucket needs a map that has buckets, hence the test for an empty one.
    if (!m_order.empty())
        m_examined += m_order.bucket_size(m_order.bucket(std::string(id)));
    return m_order.find(id);
}

void OpenCommentRanges::open(std::string_view id)
{
    if (find(id) != m_order.end())
        return;
    const std::uint64_t order = m_nextOrder++;
    m_order.emplace(std::string(id), order);
    m_byOrder.emplace(order, std::string(id));
}

void OpenCommentRanges::close(std::string_view id)
{
    const auto found = find(id);
    if (found == m_order.end())
        return;
    // This goes first, as it reads the number through found, which the next erase invalidates.
    m_byOrder.erase(found->second);
    m_order.erase(found);
}

std::vector<std::string> OpenCommentRanges::runIds() const
{
    std::vector<std::string> ids;
    for (auto it = m_byOrder.begin(); it != m_byOrder.end() && ids.size() < maxPerRun; ++it)
        ids.push_back(it->second);
    return ids;
}

} // namespace tarno
