#pragma once

#include <QGraphicsTextItem>

#include <functional>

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
    // For the rest of this main-loop turn the editing control's requests to
    // show the caret are dropped: the host has scrolled for this edit
    // already, and two scrolls of one edit would fight.
    void skipAutoScrollThisTurn();

    // Ctrl+click on a link hands its target here (after the click has been
    // handled); unset, the standard LinkOpener decides. A plain click only
    // places the caret.
    using LinkHandler = std::function<void(const QUrl&)>;
    void setLinkHandler(LinkHandler handler) { m_linkHandler = std::move(handler); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private slots:
    void showRequested(const QRectF& rect);

private:
    PagedLayout* m_layout;
    bool openLinkAt(const QPointF& point);

    bool m_autoScroll = true;
    bool m_skipAutoScroll = false;
    LinkHandler m_linkHandler;
};

} // namespace tarno
