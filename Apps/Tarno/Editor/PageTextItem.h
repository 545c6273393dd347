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

    // Whether the editing control may scroll the view to show the caret.
    // An editor host that scrolls the caret into view itself after each edit
    // turns this off and on around its own scrolling.
    bool autoScrollAllowed() const { return m_autoScroll; }
    void setAutoScrollAllowed(bool allowed) { m_autoScroll = allowed; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void showRequested(const QRectF& rect);

private:
    PagedLayout* m_layout;
    bool m_autoScroll = true;
};

} // namespace tarno
