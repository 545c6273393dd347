#include "Platform/RtfParser.h"

namespace tarno::rtfreader {

// A shape is read for the picture it shows, where the shape stands: its
// position, wrapping and other properties are passed over.
bool Parser::shapeWord(const QByteArray& word, GroupState& s)
{
    if (word == "shp") {
        m_shapeGavePicture = false;
        m_shapeProperty.clear();
        return true;
    }
    if (word == "shpinst") {
        s.destination =
            s.destination == Destination::body ? Destination::shapeInstruction : Destination::skip;
        return true;
    }
    if (word == "sn") {
        if (s.destination == Destination::shapeInstruction) {
            s.destination = Destination::value;
            s.opensValue = ValueKind::shapeProperty;
            m_value.clear();
        }
        return true;
    }
    if (word == "shprslt") {
        // The shape again for readers that know no shapes: not when its
        // picture was read.
        if (m_shapeGavePicture)
            s.destination = Destination::skip;
        return true;
    }
    return false;
}

} // namespace tarno::rtfreader
