/*
 * Maps a zoom factor to an integer slider and a percentage label, and back. m_zoom is the value
 * that counts: setZoom() stores it and syncSlider() shows it without a signal, while a move of the
 * slider goes through sliderMoved(), which recomputes m_zoom, updates the label and emits
 * zoomEdited.
 */
#include "UIComponents/ZoomControl.h"

#include "Themes/SuiteTheme.h"
#include "Themes/ThemeColorBinding.h"
#include "UIComponents/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

#include <cmath>

namespace tarno {

namespace {
// The slider is continuous to the eye: a thousand steps across its range.
constexpr int sliderSteps = 1000;
constexpr int sliderWidth = 100;
constexpr int percentageWidth = 36;
} // namespace

ZoomControl::ZoomControl(double zoom, double minZoom, double maxZoom, QWidget* parent)
    : QWidget(parent), m_zoom(zoom), m_minZoom(minZoom), m_maxZoom(maxZoom),
      m_slider(new QSlider(Qt::Horizontal, this)), m_percentage(new QLabel(this))
{
    setFocusPolicy(Qt::NoFocus);
    // Keeps its parts together in a wide status bar.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* zoomOut =
        new SymbolLabel(QStringLiteral("minus.magnifyingglass"), 11, SuiteTheme::textSecondary(), this);
    auto* zoomIn =
        new SymbolLabel(QStringLiteral("plus.magnifyingglass"), 11, SuiteTheme::textSecondary(), this);
    m_slider->setRange(0, sliderSteps);
    m_slider->setFixedWidth(sliderWidth);
    m_slider->setFocusPolicy(Qt::NoFocus);
    ThemeColorBinding::bind(m_slider, QPalette::Highlight, SuiteTheme::accentBlue());
    m_percentage->setFont(SuiteTheme::captionFont());
    m_percentage->setFixedWidth(percentageWidth);
    m_percentage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ThemeColorBinding::bind(m_percentage, QPalette::WindowText, SuiteTheme::textSecondary());

    layout->addWidget(zoomOut, 0, Qt::AlignVCenter);
    layout->addWidget(m_slider, 0, Qt::AlignVCenter);
    layout->addWidget(zoomIn, 0, Qt::AlignVCenter);
    layout->addWidget(m_percentage, 0, Qt::AlignVCenter);

    // Runs before the connection is made, with m_zoom already set by the initialiser list.
    syncSlider();
    connect(m_slider, &QSlider::valueChanged, this, &ZoomControl::sliderMoved);
}

QString ZoomControl::percentageText() const
{
    // Truncated, not rounded: 0.29 is 28.999... percent and shows 28%.
    return tr("%1%").arg(static_cast<long long>(std::trunc(m_zoom * 100.0)));
}

void ZoomControl::setZoom(double zoom)
{
    m_zoom = zoom;
    syncSlider();
}

void ZoomControl::syncSlider()
{
    m_percentage->setText(percentageText());
    const double span = m_maxZoom - m_minZoom;
    // With the range 0.25 to 4.0, a zoom of 1.0 gives 0.75 / 3.75 = 0.2 and so position 200. A
    // zoom of 5.0 puts the slider at 1000 while the label still reads 500%. An empty or reversed
    // range gives 0 rather than a division by zero.
    const double fraction = span > 0 ? std::clamp((m_zoom - m_minZoom) / span, 0.0, 1.0) : 0.0;
    // Without the blocker, setValue() would call sliderMoved(), which would replace the owner's
    // zoom with the nearest slider step, turning 5.0 into 4.0, and report it as an edit.
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(static_cast<int>(std::lround(fraction * sliderSteps)));
}

void ZoomControl::sliderMoved(int position)
{
    // The product is a double before the division, so no fraction is lost: position 201 gives 0.25
    // + 3.75 * 201 / 1000 = 1.00375.
    m_zoom = m_minZoom + (m_maxZoom - m_minZoom) * position / sliderSteps;
    m_percentage->setText(percentageText());
    emit zoomEdited(m_zoom);
}

} // namespace tarno
