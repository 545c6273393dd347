/*
 * Lays out the page, word, save and zoom items in one row and rewrites each from its source when
 * that source signals a change. Data flows from the state objects to the labels, except for the
 * zoom: the slider writes it to EditorState, whose signal comes back through refreshZoom. The
 * constructor makes the widgets, connects the signals and refreshes last, so the refreshes find
 * all labels made and the bar reads right before any signal arrives.
 */
#include "Window/StatusBar.h"

#include "Document/Preferences.h"
#include "Editor/TextSelectionState.h"
#include "Themes/SuiteDivider.h"
#include "Themes/SuiteTheme.h"
#include "Window/AutoSave.h"
#include "Window/EditorState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace tarno {

namespace {

// Each step turns the arc by 30 degrees, so a full turn takes 12 steps or 960 ms.
constexpr int spinnerStepMs = 80;

// The save indicator: a 6-point dot in the status colour, or a small spinner
// while a save runs.
class SaveIndicator : public QWidget
{
public:
    explicit SaveIndicator(AutoSave& autoSave, QWidget* parent) : QWidget(parent), m_autoSave(autoSave)
    {
        setFixedSize(10, 10);
        m_spin.setInterval(spinnerStepMs);
        connect(&m_spin, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        });
    }

    // Has to run after a status change, since painting neither starts nor stops the timer. The
    // angle is kept between saves, so the next spin goes on from where the last one stopped.
    void refresh()
    {
        if (m_autoSave.status() == SaveStatus::saving)
            m_spin.start();
        else
            m_spin.stop();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect());
        if (m_autoSave.status() == SaveStatus::saving) {
            // The mini spinner at 0.6 of its size.
            QColor color = SuiteTheme::textSecondary().resolved(this);
            painter.setPen(QPen(color, 1.2, Qt::SolidLine, Qt::RoundCap));
            // Half of the 1.2 pen width falls outside the ring; the inset keeps the stroke inside
            // the 10 by 10 widget.
            const QRectF ring = box.adjusted(1.5, 1.5, -1.5, -1.5);
            // QPainter counts angles in sixteenths of a degree, counter-clockwise. The negative
            // start therefore turns the three-quarter arc clockwise: an angle of 30 starts it at
            // -480.
            painter.drawArc(ring, -m_angle * 16, 270 * 16);
            return;
        }
        QColor color;
        switch (m_autoSave.status()) {
        case SaveStatus::saved:
            color = QColor(0x34, 0xC7, 0x59);
            color.setAlphaF(0.7);
            break;
        case SaveStatus::unsavedChanges:
        case SaveStatus::keptAside: // not in the file yet
            color = QColor(0xFF, 0x95, 0x00);
            color.setAlphaF(0.7);
            break;
        default:
            color = SuiteTheme::textSecondary().resolved(this);
            color.setAlphaF(0.4);
            break;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // The centre of the 10 by 10 box is (5, 5), so the dot spans 2 to 8 on both axes.
        painter.drawEllipse(QRectF(box.center() - QPointF(3, 3), QSizeF(6, 6)));
    }

private:
    AutoSave& m_autoSave;
    QTimer m_spin;
    int m_angle = 0;
};

} // namespace

// The four objects are held by reference and not owned, so they must outlive the bar.
StatusBar::StatusBar(EditorState& state, TextSelectionState& selection, Preferences& preferences,
                     AutoSave& autoSave, QWidget* parent)
    : QWidget(parent), m_state(state), m_selection(selection), m_preferences(preferences),
      m_autoSave(autoSave)
{
    setFixedHeight(height);
    SuiteDivider::attach(this, SuiteDivider::Edge::top);
    const QFont font = SuiteTheme::systemFont(11);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, SuiteTheme::textSecondary().resolved(this));
    const auto makeLabel = [&] {
        auto* label = new QLabel(this);
        label->setFont(font);
        label->setPalette(palette);
        return label;
    };
    m_page = makeLabel();
    m_words = makeLabel();
    m_indicator = new SaveIndicator(autoSave, this);
    m_save = makeLabel();
    m_slider = new QSlider(Qt::Horizontal, this);
    // Set before valueChanged is connected below: moving the slider's initial value into the range
    // must not write the window's zoom.
    m_slider->setRange(int(EditorState::minimumZoom * sliderScale),
                       int(EditorState::maximumZoom * sliderScale));
    m_slider->setFixedWidth(sliderWidth);
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_slider->setAttribute(Qt::WA_MacMiniSize);
    m_percent = makeLabel();
    // A fixed width keeps the slider from shifting when the text grows from 75% to 100%.
    m_percent->setFixedWidth(36);
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(16);
    row->addWidget(m_page);
    row->addWidget(m_words);
    auto* saveGroup = new QHBoxLayout;
    saveGroup->setSpacing(4);
    saveGroup->addWidget(m_indicator);
    saveGroup->addWidget(m_save);
    row->addLayout(saveGroup);
    row->addStretch(1);
    auto* zoomGroup = new QHBoxLayout;
    zoomGroup->setSpacing(6);
    zoomGroup->addWidget(m_slider);
    zoomGroup->addWidget(m_percent);
    row->addLayout(zoomGroup);

    connect(&m_selection, &TextSelectionState::pageCountChanged, this, &StatusBar::refreshPages);
    connect(&m_selection, &TextSelectionState::caretPageChanged, this, &StatusBar::refreshPages);
    connect(&m_state, &EditorState::wordCountChanged, this, &StatusBar::refreshWords);
    connect(&m_preferences, &Preferences::changed, this, [this](const QString& key) {
        if (key == QLatin1String(PreferenceKeys::showWordCount))
            refreshWords();
    });
    connect(&m_autoSave, &AutoSave::statusChanged, this, &StatusBar::refreshSave);
    connect(&m_state, &EditorState::zoomChanged, this, &StatusBar::refreshZoom);
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int value) { m_state.setZoom(double(value) / sliderScale); });
    refreshPages();
    refreshWords();
    refreshSave();
    refreshZoom();
}

QString StatusBar::zoomPercentText(double zoom)
{
    // A hair above the product keeps 0.57 from reading 56%.
    return QString::number(qint64(std::trunc(zoom * 100 + 1e-9))) + QLatin1Char('%');
}

void StatusBar::refreshPages()
{
    // At least one page is claimed, which also keeps the clamp's bounds in order when the count is
    // 0. A caret page of 7 with 5 pages reads "Page 5 of 5".
    const int total = std::max(1, m_selection.pageCount());
    m_page->setText(
        QStringLiteral("Page %1 of %2").arg(std::clamp(m_selection.caretPage(), 1, total)).arg(total));
}

void StatusBar::refreshWords()
{
    // The text is set even while the label is hidden, so turning the preference on shows the
    // current count.
    m_words->setText(QStringLiteral("%1 words").arg(m_state.wordCount()));
    m_words->setVisible(m_preferences.showWordCount());
}

void StatusBar::refreshSave()
{
    m_save->setText(m_autoSave.statusText());
    m_save->setToolTip(m_autoSave.statusDetail());
    // The cast relies on the constructor storing a SaveIndicator here; the header knows it only as
    // a QWidget.
    static_cast<SaveIndicator*>(m_indicator)->refresh();
}

void StatusBar::refreshZoom()
{
    // Without the block the slider's rounded value would be written back as the zoom: 0.3333 would
    // become 0.333.
    const QSignalBlocker block(m_slider);
    m_slider->setValue(int(std::lround(m_state.zoom() * sliderScale)));
    m_percent->setText(zoomPercentText(m_state.zoom()));
}

} // namespace tarno
