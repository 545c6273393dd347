#pragma once

#include "FormatKit/Bytes.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tarno {

class OOXMLArchive;

// The lazy image source of one open package, shared by the document and
// every image run taken from it; it keeps the archive (and so its temporary
// copy) alive. Safe to call from any thread: one lock guards the cache and
// is held while a part is read, so concurrent first reads are serialised
// and each path is read from the package once.
class DocumentImageStore
{
public:
    explicit DocumentImageStore(std::shared_ptr<const OOXMLArchive> archive);

    DocumentImageStore(const DocumentImageStore&) = delete;
    DocumentImageStore& operator=(const DocumentImageStore&) = delete;

    // The part's bytes, read on first use and then kept; null when the part
    // is missing or damaged (not cached, so a later call tries again). The
    // path is used exactly as given.
    std::shared_ptr<const Bytes> imageData(const std::string& path);
    // A part read for a save: a cached copy when there is one, else read
    // and not kept (a chart's workbook is needed once); null when missing.
    std::shared_ptr<const Bytes> partData(const std::string& path);

    void evictCache();

private:
    // The cached copy, else the part read now and kept when `keep`.
    std::shared_ptr<const Bytes> read(const std::string& path, bool keep);

    std::shared_ptr<const OOXMLArchive> m_archive;
    std::mutex m_lock;
    std::map<std::string, std::shared_ptr<const Bytes>> m_cache;
};

} // namespace tarno
