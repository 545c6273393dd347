/*
 * Holds a styles part's markup unparsed until styles() is first called, then keeps only the parsed
 * result in a block that every copy of the object shares.
 */
#include "TarnoEngine/KeptStylesPart.h"

#include "TarnoEngine/DocxPackageKeep.h"

#include <mutex>

namespace tarno {

struct KeptStylesPart::Reading
{
    std::once_flag once;
    std::shared_ptr<const Bytes> markup;
    KeptStyles styles;
};

KeptStylesPart::KeptStylesPart(std::shared_ptr<const Bytes> markup) : m_reading(std::make_shared<Reading>())
{
    m_reading->markup = std::move(markup);
}

const KeptStyles& KeptStylesPart::styles() const
{
    static const KeptStyles none;
    if (!m_reading)
        return none;
    Reading& reading = *m_reading;
    // If the reader throws, the flag stays unset and the markup stays held, so a later call tries
    // again.
    std::call_once(reading.once, [&reading] {
        if (reading.markup)
            reading.styles = docx::readKeptStyles(*reading.markup);
        // Read once: the markup is not needed again.
        reading.markup.reset();
    });
    return reading.styles;
}

} // namespace tarno
