#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

namespace tarno {

class PagedDocumentView;

// Typewriter scrolling after an edit: while the caret line stays inside the
// middle band of the visible height nothing moves, so ordinary typing never
// scrolls; once it leaves the band the view glides until the caret sits a
// little above the middle.
class CaretScroller : public QObject
{
    Q_OBJECT
public:
    // Fractions of the visible height, from its top.
    static constexpr qreal bandTop = 0.2;
    static constexpr qreal bandBottom = 0.8;
    static constexpr qreal targetPosition = 0.38;
    // Points; a smaller move would only jitter.
    static constexpr qreal minimumMove = 2;
    static constexpr int glideMilliseconds = 200;

    // A child of the view.
    explicit CaretScroller(PagedDocumentView* view);

    // Scrolls so that the caret at a document position shows, as described
    // above. Returns whether a glide was started.
    bool ensureCursorVisible(int position);

    // Ends a running glide where it was going, at once: whatever opens at
    // the caret next (a note's editor) opens where the caret will stay.
    void finish();

    // The running glide, or null; tests step it with setCurrentTime.
    QVariantAnimation* glide() const { return m_glide; }

private:
    PagedDocumentView* m_view;
    QPointer<QVariantAnimation> m_glide;
};

} // namespace tarno
