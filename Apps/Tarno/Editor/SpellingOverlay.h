#pragma once

#include <QGraphicsObject>
#include <QHash>
#include <QString>

#include <utility>
#include <vector>

class QTextBlock;

namespace tarno {

class PagedLayout;
class SpellChecker;

// Draws a wavy underline under the misspelled words of the visible text. It
// only paints over the page text: the document, its formats, its undo
// history and its layout are never touched, so checking spelling costs no
// change count, no undo step and no relayout. Paragraphs are checked when
// they are first drawn and again only after their text changed.
//
// Placed as a child of the page text item, whose coordinates (the layout's
// points) it shares. It covers the pages and follows their count: a fixed
// huge rectangle would overflow the view's integer device coordinates once
// scaled by the zoom, and the underlines would vanish.
class SpellingOverlay : public QGraphicsObject
{
    Q_OBJECT
public:
    // A null `checker` is the shared one: until its dictionary has loaded,
    // the page shows no underlines and does not wait for it.
    SpellingOverlay(PagedLayout* layout, SpellChecker* checker, QGraphicsItem* parent);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // The misspellings of a paragraph, (start, length) within its text.
    const std::vector<std::pair<int, int>>& misspellings(const QTextBlock& block);
    // Waits for the shared checker when it is still loading.
    SpellChecker& checker() const;

private:
    struct Entry
    {
        QString text;
        std::vector<std::pair<int, int>> ranges;
    };

    void followDocumentSize();

    PagedLayout* m_layout;
    SpellChecker* m_checker; // null while the shared one loads
    QRectF m_bounds;
    QHash<int, Entry> m_cache; // by the block's fragment index
    int m_checkerRevision = 0; // of the checker that made the cache
};

} // namespace tarno
