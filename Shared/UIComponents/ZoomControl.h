#pragma once

#include <QWidget>

class QLabel;
class QSlider;

namespace tarno {

// A zoom slider between two magnifier symbols, with the zoom as a whole
// percentage (truncated: 0.999 shows 99%). The owner's zoom factor is shown
// as set, also outside the slider's range; moving the slider changes it and
// reports it.
class ZoomControl : public QWidget
{
    Q_OBJECT
public:
    explicit ZoomControl(double zoom = 1.0, double minZoom = 0.25, double maxZoom = 4.0,
                         QWidget* parent = nullptr);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    double minZoom() const { return m_minZoom; }
    double maxZoom() const { return m_maxZoom; }

    QString percentageText() const;
    QSlider* slider() const { return m_slider; }

signals:
    void zoomEdited(double zoom);

private:
    void sliderMoved(int position);
    void syncSlider();

    double m_zoom;
    double m_minZoom;
    double m_maxZoom;
    QSlider* m_slider;
    QLabel* m_percentage;
};

} // namespace tarno
