#pragma once

#include "Document/HeaderFooterZone.h"

#include <QGraphicsTextItem>

namespace tarno {

// The editor of one header or footer zone: placed over the band of the page
// being edited, hidden otherwise. Qt's editing control does the typing;
// its coordinates are the layout's points, like the page text item's.
class ZoneItem : public QGraphicsTextItem
{
    Q_OBJECT
public:
    // Does not own the text, which must outlive the item or be replaced
    // first.
    ZoneItem(HeaderFooterZone zone, QTextDocument* text, QGraphicsItem* parent = nullptr);

    HeaderFooterZone zone() const { return m_zone; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    HeaderFooterZone m_zone;
};

} // namespace tarno
