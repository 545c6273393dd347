#include "TarnoEngine/ODTWriter.h"

#include "FormatKit/OOXMLArchiveWriter.h"

namespace tarno {

Bytes ODTWriter::writeToData(const RichDocument& document)
{
    // The writer lands in the next step.
    OOXMLArchiveWriter writer;
    const std::string_view mimetype = "application/vnd.oasis.opendocument.text";
    writer.addPart("mimetype", Bytes(mimetype.begin(), mimetype.end()));
    return writer.writeToData();
}

} // namespace tarno
