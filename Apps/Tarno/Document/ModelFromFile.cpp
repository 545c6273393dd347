/*
 * Runs the builder at most once, on the first request and under the mutex, then hands out a
 * pointer into the kept model.
 */
#include "Document/ModelFromFile.h"

#include <exception>
#include <utility>

namespace tarno {

const RichDocument* ModelFromFile::model()
{
    const std::lock_guard lock(m_mutex);
    if (m_build) {
        // Emptied before the call, so a build that throws or returns nothing is not tried again.
        const Build build = std::exchange(m_build, nullptr);
        try {
            m_model = build();
        } catch (const std::exception&) {
            m_model.reset();
        }
    }
    return m_model ? &*m_model : nullptr;
}

} // namespace tarno
