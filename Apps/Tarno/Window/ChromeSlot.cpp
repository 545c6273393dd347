/*
 * Slides a bar or side panel open and shut and fades it, by resizing the slot around an inner
 * sheet that keeps its full size and is clipped. A slide animates one fraction, which scales the
 * size hints; the parent's layout then resizes the slot, and the sheet is placed again on that
 * resize. The fade runs apart from the slide, on a single opacity effect over the whole slot.
 * While the opacity is below 1, widgets that fill their own opaque background lose that fill, and
 * the event filter paints it for them.
 */
#include "Window/ChromeSlot.h"

#include "Themes/LiquidGlassBackground.h"
#include "Themes/SuiteTheme.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace tarno {

namespace {

// A hairline thinner than a pixel, painted anti-aliased.
class LeadingLine : public QWidget
{
public:
    LeadingLine(qreal width, QWidget* parent) : QWidget(parent), m_width(width)
    {
        // The line lies on top of the content, so clicks must pass through to what is under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The widget is one unit wide and only part of it is filled: at a width of 0.5, a
        // whole-pixel column is half covered and so painted at about half strength.
        painter.fillRect(QRectF(0, 0, m_width, height()), SuiteTheme::dividerColor().resolved(this));
    }

private:
    qreal m_width;
};

// Marks a widget whose background fill the slot paints.
constexpr char paintedFillProperty[] = "tarnoSlotPaintsFill";

QVariantAnimation* makeAnimation(QObject* parent)
{
    auto* animation = new QVariantAnimation(parent);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    return animation;
}

} // namespace

ChromeSlot::ChromeSlot(Kind kind, qreal extent, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_extent(extent), m_sheet(new QWidget(this)),
      m_sheetLayout(new QHBoxLayout(m_sheet)), m_effect(new QGraphicsOpacityEffect(this)),
      m_slide(makeAnimation(this)), m_fade(makeAnimation(this))
{
    m_sheetLayout->setContentsMargins(0, 0, 0, 0);
    m_sheetLayout->setSpacing(0);
    // The slot has no layout of its own, so this filter is how it learns that the sheet's content
    // wants another size.
    m_sheet->installEventFilter(this);
    if (kind == Kind::bar) {
        // Rounded up so that a fractional extent is never cut: 27.5 gives 28.
        m_sheet->setMinimumHeight(int(std::ceil(extent)));
        // Fixed along the sliding axis, so the parent's layout takes exactly the size hint, which
        // the slide scales.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    } else {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    m_effect->setOpacity(1.0);
    setGraphicsEffect(m_effect);

    connect(m_slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setFraction(value.toReal()); });
    // Runs only when a slide reaches its end, not when setRevealed() stops it midway. A closing
    // slot is therefore hidden only here, after its last step.
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        setFraction(m_revealed ? 1.0 : 0.0);
        setVisible(m_revealed);
    });
    connect(m_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyOpacity(value.toReal()); });
}

void ChromeSlot::setContent(QWidget* content)
{
    // Returning early matters: going on would delete the widget that is being set.
    if (m_content == content)
        return;
    delete m_content;
    m_content = content;
    if (content)
        m_sheetLayout->addWidget(content);
    updateGeometry();
}

LiquidGlassBackground* ChromeSlot::setGlassBackground(VisualEffectView::Material material,
                                                      VisualEffectView::BlendingMode blending)
{
    if (!m_glass) {
        m_glass = LiquidGlassBackground::placeBehind(m_sheet, material, blending);
    } else {
        m_glass->setMaterial(material);
        m_glass->setBlendingMode(blending);
    }
    return m_glass;
}

void ChromeSlot::setPaletteBackground(QPalette::ColorRole role)
{
    m_sheet->setBackgroundRole(role);
    m_sheet->setAutoFillBackground(true);
}

void ChromeSlot::setLeadingLine(qreal width)
{
    delete m_leadingLine;
    // Created after the content, so it stacks above it. A child added to a sheet already on screen
    // stays hidden until show().
    m_leadingLine = new LeadingLine(width, m_sheet);
    placeSheet();
    m_leadingLine->show();
}

void ChromeSlot::setRevealed(bool revealed, int milliseconds)
{
    // At rest on the same target, only the visibility is set again. During a slide, the same
    // target goes on below: it restarts from the present fraction, or jumps to the end when no
    // time is given.
    if (revealed == m_revealed && m_slide->state() != QAbstractAnimation::Running) {
        setVisible(revealed);
        return;
    }
    m_revealed = revealed;
    m_slide->stop();
    const qreal target = revealed ? 1.0 : 0.0;
    if (milliseconds <= 0) {
        setFraction(target);
        setVisible(revealed);
        return;
    }
    // A hidden widget gets no room in a layout, so it must be shown before an opening can be seen.
    show();
    m_slide->setDuration(milliseconds);
    // Starting from the present fraction lets a slide turn round without a jump: closed again at
    // 0.4, it runs from 0.4 to 0.
    m_slide->setStartValue(m_fraction);
    m_slide->setEndValue(target);
    m_slide->start();
}

void ChromeSlot::setOpacity(qreal opacity, int milliseconds)
{
    m_targetOpacity = opacity;
    // Done before the first faded paint. Fills taken over are not handed back when the opacity
    // returns to 1; the event filter goes on painting them.
    if (opacity < 1.0)
        takeOverOpaqueFills();
    m_fade->stop();
    if (milliseconds <= 0 || qFuzzyCompare(m_effect->opacity(), opacity)) {
        applyOpacity(opacity);
        return;
    }
    m_fade->setDuration(milliseconds);
    m_fade->setStartValue(m_effect->opacity());
    m_fade->setEndValue(opacity);
    m_fade->start();
}

void ChromeSlot::applyOpacity(qreal opacity)
{
    m_effect->setOpacity(opacity);
    // The effect repaints the slot, but the backing store leaves out the
    // parts covered by opaque children (a filled sheet, a scroll area's
    // viewport), which would keep their unfaded pixels: repaint them all.
    m_sheet->update();
    for (QWidget* child : m_sheet->findChildren<QWidget*>())
        child->update();
}

void ChromeSlot::takeOverOpaqueFills()
{
    // The backing store never repaints what lies under a widget it takes
    // for opaque, yet under the fade such a widget is see-through: the old
    // pixels would show through its new paint, as a shifted copy of it once
    // the slot has moved (a strip appearing above it).
    QList<QWidget*> widgets = m_sheet->findChildren<QWidget*>();
    widgets.prepend(m_sheet);
    // Can be run again at no cost: a widget already taken over no longer fills itself and is
    // skipped. Separate windows are left out, as are translucent fills, which do not count as
    // opaque.
    for (QWidget* child : widgets) {
        if (child->isWindow() || !child->autoFillBackground() ||
            !child->palette().brush(child->backgroundRole()).isOpaque())
            continue;
        child->setAutoFillBackground(false);
        child->setProperty(paintedFillProperty, true);
        child->installEventFilter(this);
    }
}

qreal ChromeSlot::currentOpacity() const
{
    return m_effect->opacity();
}

QSize ChromeSlot::sizeHint() const
{
    // Only the sliding axis is scaled: a panel of extent 260 at fraction 0.25 asks for a width of
    // 65, a bar 40 high at 0.5 for a height of 20.
    const QSize sheet = m_sheet->sizeHint().expandedTo(m_sheet->minimumSizeHint());
    if (isPanel())
        return {int(std::round(m_extent * m_fraction)), sheet.height()};
    const int height = std::max(sheet.height(), m_sheet->minimumHeight());
    return {sheet.width(), int(std::round(height * m_fraction))};
}

QSize ChromeSlot::minimumSizeHint() const
{
    // The minimum equals the hint along the sliding axis, so a tight window cannot squeeze the
    // slot, and is 0 across it, so the slot never forces the window larger that way.
    if (isPanel())
        return {sizeHint().width(), 0};
    return {0, sizeHint().height()};
}

bool ChromeSlot::eventFilter(QObject* watched, QEvent* event)
{
    // The fill goes down before the widget's own painting; returning false lets that painting
    // follow on top.
    if (event->type() == QEvent::Paint && watched->property(paintedFillProperty).toBool()) {
        auto* widget = static_cast<QWidget*>(watched);
        QPainter painter(widget);
        painter.fillRect(static_cast<QPaintEvent*>(event)->rect(),
                         widget->palette().brush(widget->backgroundRole()));
        return false;
    }
    if (watched == m_sheet && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        placeSheet();
        // New content may have come in under the fade.
        if (currentOpacity() < 1.0)
            takeOverOpaqueFills();
    }
    return false;
}

void ChromeSlot::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    emit pointerEntered();
}

void ChromeSlot::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSheet();
}

void ChromeSlot::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Catches a fill switched on since the last takeover, before the move can leave old pixels
    // under it.
    if (currentOpacity() < 1.0)
        takeOverOpaqueFills();
}

void ChromeSlot::setFraction(qreal fraction)
{
    m_fraction = fraction;
    // This only asks for a new layout. The size arrives later through resizeEvent(), which places
    // the sheet again.
    updateGeometry();
    placeSheet();
}

void ChromeSlot::placeSheet()
{
    if (isPanel()) {
        const int width = int(std::round(m_extent));
        // From the leading edge, the sheet's far side shows first: a slot 65 wide with extent 260
        // puts it at x = -195. From the trailing edge it stays at 0 and its near side shows first.
        const int x = m_kind == Kind::panelFromLeading ? this->width() - width : 0;
        m_sheet->setGeometry(x, 0, width, height());
    } else {
        // With a natural height of 40, a slot 10 high puts the sheet at y = -30; a slot 50 high
        // stretches it to 50 at y = 0.
        const int natural = std::max(m_sheet->sizeHint().height(), m_sheet->minimumHeight());
        // Collapsing from the top: the bar's lower part stays in view.
        m_sheet->setGeometry(0, height() - std::max(natural, height()), width(), std::max(natural, height()));
    }
    if (m_leadingLine)
        m_leadingLine->setGeometry(0, 0, 1, m_sheet->height());
}

} // namespace tarno
