#include "Platform/RtfParser.h"

namespace tarno::rtfreader {

// A shape is read for the picture it shows, with where the shape stands
// and whether the text goes past it; its other properties are passed over.
bool Parser::shapeWord(const QByteArray& word, std::optional<int> parameter, GroupState& s)
{
    if (word == "shp") {
        m_shapeGavePicture = false;
        m_shapeProperty.clear();
        m_shapePlacement = RtfShapePlacement{};
        return true;
    }
    using From = RtfShapePlacement::From;
    RtfShapePlacement& placement = m_shapePlacement;
    const qreal points = parameter.value_or(0) / twipsPerPoint;
    if (word == "shpleft") {
        placement.box.setLeft(points);
        return true;
    }
    if (word == "shptop") {
        placement.box.setTop(points);
        return true;
    }
    if (word == "shpright") {
        placement.box.setRight(points);
        return true;
    }
    if (word == "shpbottom") {
        placement.box.setBottom(points);
        return true;
    }
    // The ...ignore words defer to shape properties that give the same
    // frames: the one named before them stands.
    if (word == "shpbxpage" || word == "shpbxmargin" || word == "shpbxcolumn") {
        placement.horizontalFrom = word == "shpbxpage"     ? From::page
                                   : word == "shpbxmargin" ? From::margin
                                                           : From::column;
        return true;
    }
    if (word == "shpbypage" || word == "shpbymargin" || word == "shpbypara") {
        placement.verticalFrom = word == "shpbypage"     ? From::page
                                 : word == "shpbymargin" ? From::margin
                                                         : From::paragraph;
        return true;
    }
    if (word == "shpwr") {
        placement.wrap = parameter.value_or(0);
        return true;
    }
    if (word == "shpfblwtxt") {
        placement.behindText = parameter.value_or(1) != 0;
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
