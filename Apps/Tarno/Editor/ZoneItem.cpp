#include "Editor/ZoneItem.h"

#include "Editor/HeaderFooterBand.h"

#include <QStyleOptionGraphicsItem>

namespace tarno {

ZoneItem::ZoneItem(HeaderFooterZone zone, QTextDocument* text, QGraphicsItem* parent)
    : QGraphicsTextItem(parent), m_zone(zone)
{
    setDocument(text);
    setTextInteractionFlags(Qt::TextEditorInteraction);
    setDefaultTextColor(HeaderFooterBand::secondaryTextColor());
    // Above the page text item, whose bounds cover every page's margins.
    setZValue(1);
    hide();
}

void ZoneItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // The base class frames the whole text when focused or selected.
    QStyleOptionGraphicsItem plain(*option);
    plain.state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
    QGraphicsTextItem::paint(painter, &plain, widget);
}

} // namespace tarno
