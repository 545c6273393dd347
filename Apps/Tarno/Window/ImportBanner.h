#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;

namespace tarno {

// The thin strip over the page of an imported document: where it came from,
// how to keep its formatting, and a close button. Closing changes nothing
// in the document.
class ImportBanner : public QWidget
{
    Q_OBJECT
public:
    explicit ImportBanner(QWidget* parent = nullptr);

    void setSource(const QString& source);
    // What the opened file holds that a save will not keep: shown in place
    // of the advice, after the source when there is one.
    void setNotice(const QString& notice);
    QLabel& sourceLabel() const { return *m_source; }
    QLabel& adviceLabel() const { return *m_advice; }
    QAbstractButton& closeButton() const { return *m_close; }

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_source;
    QLabel* m_advice;
    QAbstractButton* m_close;
};

} // namespace tarno
