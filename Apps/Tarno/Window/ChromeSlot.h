#pragma once

#include "Themes/VisualEffectView.h"

#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QHBoxLayout;
class QVariantAnimation;

namespace tarno {

class LiquidGlassBackground;

// One bar or side panel of the editor window: a place that a feature fills
// with its content in one call, with the row's background, its fade and its
// slide. A bar slides open downwards by animating its height; a panel slides
// in by animating its width, its content keeping the panel's full width and
// anchored to the edge it enters from, so it moves rather than squeezes.
// The fade is one opacity effect on this widget, which never holds the page.
class ChromeSlot : public QWidget
{
    Q_OBJECT
public:
    enum class Kind
    {
        bar,
        panelFromLeading,
        panelFromTrailing,
    };

    // `extent`: a bar's least height, or a panel's width, in points.
    ChromeSlot(Kind kind, qreal extent, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }

    // Replaces the content (deleting the previous one); null leaves the slot
    // empty. The slot owns the content.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    // A translucent background under the content (created on first use).
    LiquidGlassBackground* setGlassBackground(VisualEffectView::Material material,
                                              VisualEffectView::BlendingMode blending);
    LiquidGlassBackground* glassBackground() const { return m_glass; }
    // A plain background of a palette role instead.
    void setPaletteBackground(QPalette::ColorRole role);
    // A hairline in the divider colour along the leading edge, `width`
    // points wide.
    void setLeadingLine(qreal width);

    // Shows or hides the slot, sliding over `milliseconds` (0: at once).
    // isRevealed() is the target, true as soon as an opening starts.
    void setRevealed(bool revealed, int milliseconds = 0);
    bool isRevealed() const { return m_revealed; }

    // Fades to `opacity` over `milliseconds` (0: at once); opacity() is the
    // target.
    void setOpacity(qreal opacity, int milliseconds = 0);
    qreal opacity() const { return m_targetOpacity; }
    // The opacity painted now, mid-fade included.
    qreal currentOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The pointer came over the slot.
    void pointerEntered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void setFraction(qreal fraction);
    void applyOpacity(qreal opacity);
    // See-through under the fade, no widget in the slot may count as
    // opaque: those filling their background themselves get the same fill
    // painted by the slot instead.
    void takeOverOpaqueFills();
    void placeSheet();
    bool isPanel() const { return m_kind != Kind::bar; }

    Kind m_kind;
    qreal m_extent;
    // Holds the background, the content and the leading line at the slot's
    // full size while the slot itself is being clipped by a slide.
    QWidget* m_sheet = nullptr;
    QHBoxLayout* m_sheetLayout = nullptr;
    QPointer<QWidget> m_content;
    LiquidGlassBackground* m_glass = nullptr;
    QWidget* m_leadingLine = nullptr;
    QGraphicsOpacityEffect* m_effect = nullptr;
    QVariantAnimation* m_slide = nullptr;
    QVariantAnimation* m_fade = nullptr;
    bool m_revealed = true;
    qreal m_fraction = 1.0;
    qreal m_targetOpacity = 1.0;
};

} // namespace tarno
