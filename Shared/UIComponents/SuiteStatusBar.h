#pragma once

#include <QWidget>

class QHBoxLayout;

namespace tarno {

// A status bar container: the caller's items in a row 16 points apart,
// padded 12 points left and right and 4 above and below, on the window
// background colour with a hairline along the top.
class SuiteStatusBar : public QWidget
{
    Q_OBJECT
public:
    explicit SuiteStatusBar(QWidget* parent = nullptr);

    void addItem(QWidget* item);
    QHBoxLayout* itemLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_layout;
};

} // namespace tarno
