#pragma once

#include <QComboBox>

namespace tarno {

// The compact pop-up button of the format bar: small system font, fixed
// width, and never a keyboard-focus target, so choosing from it leaves the
// caret in the text. Items are found by their exact titles.
class PopUpButton : public QComboBox
{
    Q_OBJECT
public:
    explicit PopUpButton(int width, QWidget* parent = nullptr);

    QString selectedTitle() const { return currentIndex() >= 0 ? itemText(currentIndex()) : QString(); }
    // Selects the item with exactly this title; with no such item nothing is
    // selected. Reports whether one was found.
    bool selectItemWithTitle(const QString& title);
    QStringList itemTitles() const;
    int indexOfTitle(const QString& title) const;

protected:
    // A title longer than the button is shortened with an ellipsis rather
    // than cut off mid-letter; the open list shows it whole.
    void paintEvent(QPaintEvent* event) override;
    // A wheel turned over a closed pop-up scrolls what holds it: choosing
    // takes a click, so a pass over the inspector never changes a setting.
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace tarno
