#include "Editor/CaretScroller.h"

#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"

#include <QPropertyAnimation>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace tarno {

CaretScroller::CaretScroller(PagedDocumentView* view) : QObject(view), m_view(view)
{
    // Whatever else scrolls the view meanwhile wins: an undo step showing
    // the text it changed, a key's own scroll, the wheel. A glide aimed
    // where the caret stood while an edit was under way would otherwise
    // take the view back there once that scroll is done.
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (m_glide && value != m_glide->currentValue().toInt()) {
            m_glide->stop();
        }
    });
}

bool CaretScroller::ensureCursorVisible(int position)
{
    const QRectF caret = m_view->pagedLayout()->caretRect(position);
    if (caret.isNull() || caret.height() <= 0) {
        return false;
    }
    const qreal scale = m_view->transform().m11();
    if (scale <= 0) {
        return false;
    }
    const qreal visibleTop = m_view->mapToScene(QPoint(0, 0)).y();
    const qreal visibleHeight = m_view->viewport()->height() / scale;
    if (visibleHeight <= 0) {
        return false;
    }
    // The caret line's lower edge decides, as the eye follows the baseline.
    const qreal caretY = caret.bottom();
    const qreal relative = (caretY - visibleTop) / visibleHeight;
    if (relative >= bandTop && relative <= bandBottom) {
        return false;
    }
    // Clamped to what the scroll bar can reach: the top of the pages, and the
    // bottom, which wins in a text shorter than the view.
    QScrollBar* bar = m_view->verticalScrollBar();
    const qreal target = caretY - targetPosition * visibleHeight;
    const int endValue = std::clamp(bar->value() + int(std::lround((target - visibleTop) * scale)),
                                    bar->minimum(), bar->maximum());
    if (std::abs(endValue - bar->value()) <= minimumMove * scale) {
        return false;
    }
    if (m_glide) {
        m_glide->stop(); // which deletes it
    }
    auto* glide = new QPropertyAnimation(bar, "value", this);
    glide->setDuration(glideMilliseconds);
    glide->setEasingCurve(QEasingCurve::InOutQuad);
    glide->setStartValue(bar->value());
    glide->setEndValue(endValue);
    m_glide = glide;
    glide->start(QAbstractAnimation::DeleteWhenStopped);
    return true;
}

void CaretScroller::finish()
{
    if (m_glide) {
        // Reaching its end stops the glide, which deletes it.
        m_glide->setCurrentTime(m_glide->totalDuration());
    }
}

} // namespace tarno
