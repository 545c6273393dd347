#include "TarnoEngine/DocumentImageStore.h"

#include "FormatKit/OOXMLArchive.h"

#include <exception>

namespace tarno {

DocumentImageStore::DocumentImageStore(std::shared_ptr<const OOXMLArchive> archive)
    : m_archive(std::move(archive))
{
}

std::shared_ptr<const Bytes> DocumentImageStore::imageData(const std::string& path)
{
    return read(path, true);
}

std::shared_ptr<const Bytes> DocumentImageStore::partData(const std::string& path)
{
    return read(path, false);
}

std::shared_ptr<const Bytes> DocumentImageStore::read(const std::string& path, bool keep)
{
    std::lock_guard guard(m_lock);
    if (auto found = m_cache.find(path); found != m_cache.end())
        return found->second;
    if (!m_archive)
        return nullptr;
    try {
        auto bytes = std::make_shared<const Bytes>(m_archive->readPart(path));
        if (keep)
            m_cache.emplace(path, bytes);
        return bytes;
    } catch (const std::exception&) {
        // A missing or damaged part: nothing is cached, so that a later
        // call tries again (an image is drawn as a placeholder meanwhile,
        // a save leaves out what needs the part).
        return nullptr;
    }
}

void DocumentImageStore::evictCache()
{
    std::lock_guard guard(m_lock);
    m_cache.clear();
}

} // namespace tarno
