/*
 * Strokes a red zigzag under the misspelled words of the exposed pages. paint() turns the exposed
 * rectangle into pages, those into a span of text positions, and walks the blocks in it;
 * misspellings() supplies each block's ranges from a cache that lasts while the paragraph's text
 * and the checker's revision stay the same. Painting draws nothing until the shared checker
 * arrives through whenLoaded(), whereas checker() may wait for it.
 */
#include "Editor/SpellingOverlay.h"

#include "Editor/LinePieces.h"
#include "Editor/PagedLayout.h"
#include "Editor/SpellChecker.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionGraphicsItem>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace tarno {

namespace {

// Room around the pages, in points, for waves that reach past the text area.
constexpr qreal overhang = 8;

// Wave period and amplitude in points.
constexpr qreal wavePeriod = 3;
constexpr qreal waveHeight = 1;

// Steps half a period (1.5 points) at a time, the last step cut short at `right`: from 0 to 4 the
// points lie at 0, 1.5, 3 and 4. Peaks rise above `y`.
void drawWave(QPainter* painter, qreal left, qreal right, qreal y)
{
    QPainterPath path(QPointF(left, y));
    bool up = true;
    for (qreal x = left + wavePeriod / 2; x < right + wavePeriod / 2; x += wavePeriod / 2) {
        path.lineTo(std::min(x, right), up ? y - waveHeight : y);
        up = !up;
    }
    painter->drawPath(path);
}

} // namespace

SpellingOverlay::SpellingOverlay(PagedLayout* layout, SpellChecker* checker, QGraphicsItem* parent)
    : QGraphicsObject(parent), m_layout(layout), m_checker(checker)
{
    // Without this flag Qt passes the whole bounding rectangle as exposedRect, and paint() would
    // walk every page.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    followDocumentSize();
    connect(m_layout, &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &SpellingOverlay::followDocumentSize);
    if (!m_checker) {
        // With `this` as context, the call is dropped if the overlay is deleted first. It may also
        // run at once, inside the constructor.
        SpellChecker::whenLoaded(this, [this] {
            m_checker = &SpellChecker::shared();
            update();
        });
    }
}

SpellChecker& SpellingOverlay::checker() const
{
    return m_checker ? *m_checker : SpellChecker::shared();
}

QRectF SpellingOverlay::boundingRect() const
{
    return m_bounds;
}

void SpellingOverlay::followDocumentSize()
{
    const QSizeF size = m_layout->documentSize();
    const QRectF bounds(-overhang, -overhang, size.width() + 2 * overhang, size.height() + 2 * overhang);
    if (bounds != m_bounds) {
        // Must come while boundingRect() still returns the old value.
        prepareGeometryChange();
        m_bounds = bounds;
    }
}

// The reference points into the cache, which the next call may clear or rehash: finish with it
// before asking for another block.
const std::vector<std::pair<int, int>>& SpellingOverlay::misspellings(const QTextBlock& block)
{
    const QTextDocument* document = block.document();
    if (m_cache.size() > 2 * document->blockCount() + 64) {
        m_cache.clear(); // entries of removed paragraphs
    }
    const SpellChecker& spelling = checker();
    if (m_checkerRevision != spelling.revision()) {
        m_cache.clear(); // words ignored or learnt since
        m_checkerRevision = spelling.revision();
    }
    Entry& entry = m_cache[block.fragmentIndex()];
    QString text = block.text();
    // A new entry's text is null, which compares equal to an empty string; the isNull() test tells
    // the two apart.
    if (entry.text != text || (entry.text.isNull() != text.isNull())) {
        entry.ranges = spelling.misspellings(text);
        entry.text = std::move(text);
    }
    return entry.ranges;
}

void SpellingOverlay::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const QTextDocument* document = m_layout->document();
    if (!document || !m_checker || !m_checker->hasDictionary()) {
        return;
    }
    const QRectF exposed = option->exposedRect;
    const int pages = m_layout->pageCount();
    const int firstPage = std::clamp(m_layout->pageAt(exposed.top()), 0, pages - 1);
    const int lastPage = std::clamp(m_layout->pageAt(exposed.bottom()), 0, pages - 1);
    int start = -1;
    // A negative start position means the page gives none, so earlier pages are tried.
    for (int page = firstPage; page >= 0 && start < 0; --page) {
        start = m_layout->pageStartPosition(page);
    }
    int end = document->characterCount();
    for (int page = lastPage + 1; page < pages; ++page) {
        if (const int next = m_layout->pageStartPosition(page); next >= 0) {
            end = next;
            break;
        }
    }

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(0xE0, 0x20, 0x20), 0.75));
    painter->setBrush(Qt::NoBrush);
    // findBlock() returns the block containing the position, so a paragraph running over from the
    // page before is included.
    for (QTextBlock block = document->findBlock(std::max(0, start));
         block.isValid() && block.position() <= end; block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout || layout->lineCount() == 0 || block.length() <= 1) {
            continue;
        }
        const auto& ranges = misspellings(block);
        if (ranges.empty()) {
            continue;
        }
        for (const auto& [from, length] : ranges) {
            for (const LinePiece& piece : linePieces(*layout, from, from + length)) {
                const qreal baseline = piece.line.y() + piece.line.ascent();
                // The wave lies 1 to 2 points below the baseline; the third point leaves room for
                // the pen's width.
                if (piece.line.y() > exposed.bottom() || baseline + 2 * waveHeight + 1 < exposed.top()) {
                    continue;
                }
                drawWave(painter, piece.left, piece.right, baseline + 2 * waveHeight);
            }
        }
    }
    painter->restore();
}

} // namespace tarno
