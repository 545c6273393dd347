#pragma once

#include <QGraphicsTextItem>

namespace tarno {

class PagedLayout;

// The one editor of all pages: Qt's own editing control (keys, selection,
// input methods, undo, clipboard) over the paged layout. Its coordinates are
// the layout's points.
class PageTextItem : public QGraphicsTextItem
{
    Q_OBJECT
public:
    // The document must already carry its PagedLayout.
    PageTextItem(QTextDocument* document, PagedLayout* layout, QGraphicsItem* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Moves the caret one page stride up or down, as PageUp and PageDown do.
    void movePage(int direction, bool keepAnchor);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    PagedLayout* m_layout;
};

} // namespace tarno
