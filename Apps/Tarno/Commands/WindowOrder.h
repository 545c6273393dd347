#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

namespace tarno {

// The application's top-level windows front to back. Qt publishes no
// stacking order, so activation stands in for it: the window activated last
// is in front. Hidden and closed windows leave the order.
//
// One object per application, a child of it, installed as an event filter on
// first use; the shell makes it at start-up so that every activation counts.
class WindowOrder : public QObject
{
    Q_OBJECT
public:
    static WindowOrder& shared();

    // Visible top-level windows, front to back: the active window first, then
    // the others by their last activation, then those never activated.
    QList<QWidget*> windows() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowOrder(QObject* parent);
    void bringToFront(QWidget* window);
    void remove(QWidget* window);

    std::vector<QPointer<QWidget>> m_order; // front first
};

} // namespace tarno
