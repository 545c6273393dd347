#pragma once

#include "TarnoEngine/RichDocument.h"

#include <functional>
#include <mutex>
#include <optional>

namespace tarno {

// The saving model of a file that opened without one: a long Markdown
// file's model takes far longer to build, and far more memory to hold, than
// the text the window shows, and only a save to another type uses it. Built
// from the file's bytes when a save first asks, on whichever thread saves,
// and kept for the saves after it.
class ModelFromFile
{
public:
    using Build = std::function<std::optional<RichDocument>()>;

    explicit ModelFromFile(Build build) : m_build(std::move(build)) {}

    // Null when the bytes give none after all (they opened a moment ago,
    // so only when building fails); a save then goes without it, as a new
    // document's does.
    const RichDocument* model();

private:
    std::mutex m_mutex;
    Build m_build;
    std::optional<RichDocument> m_model;
};

} // namespace tarno
