#pragma once

#include "Document/Text/HeaderFooterZone.h"
#include "Editor/PasteMode.h"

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

    // The most characters a paste may leave in a zone. A header or footer
    // holds a few lines, and every page drawn lays its band out anew: past
    // this the pages no longer keep up with the keys.
    static constexpr qsizetype maximumLength = 32767;

    HeaderFooterZone zone() const { return m_zone; }
    // Replaces the text edited, under the same terms.
    void setZoneText(QTextDocument* text);
    // Puts the editor over `band` (layout points) and gives its text the
    // band's tab stops, as no edit of the zone: no change is signalled.
    // The text is laid out as wide as the band, and wider by the overhang of
    // a last letter after a right tab, which would otherwise wrap. The page's
    // paper and text area (layout points; empty: the band's) place the
    // pictures the text holds apart from its lines. The text shows as far
    // as the band drawn on the page shows it (HeaderFooterBand::textClip):
    // what does not fit is cut off, not drawn over the body or past the
    // paper.
    void place(const QRectF& band, const QRectF& paper = {}, const QRectF& textArea = {});
    // Where the text shows and takes clicks, in the item's coordinates;
    // empty before the editor is placed.
    QRectF shownRect() const { return m_shown; }

    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Pastes the clipboard as the page does. A paste whose text would take
    // the zone past maximumLength characters is refused whole, with the
    // desktop's bell, before anything of it is converted.
    void pasteFromClipboard(PasteMode mode);

    // Makes text on its way into a zone what a zone keeps, so that the band
    // shows what a save writes: no page or section break (a band has no page
    // to end), and no note or comment (see keepNoNotesOrComments).
    static void keepZoneContent(QTextDocument& text);

protected:
    // What comes in from the clipboard or a drop takes the page's paste path:
    // Qt's own would load the pictures an HTML clipboard names from disk or
    // the network.
    void keyPressEvent(QKeyEvent* event) override;
    // Keys never type a break; an input method's text is kept from one too.
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    qreal pictureWidth() const;
    void fitWidth();

    HeaderFooterZone m_zone;
    QMetaObject::Connection m_watch;
    qreal m_bandWidth = 0;
    QRectF m_paper; // in the item's coordinates
    QRectF m_textArea;
    QRectF m_shown;
};

} // namespace tarno
