#pragma once

#include <QWidget>

namespace tarno {

class PopUpButton;

// Pop-up of the named paragraph styles, each item drawn in its style. It
// shows the style its owner sets and never changes that itself: a pick is
// only reported (styleChange), and the pop-up returns to the owner's style
// until the owner sets the new one, so a pick that could not be applied
// does not linger on screen.
class ParagraphStylePicker : public QWidget
{
    Q_OBJECT
public:
    explicit ParagraphStylePicker(const QString& selectedStyle = {}, int width = 110,
                                  QWidget* parent = nullptr);

    QString selectedStyle() const { return m_selectedStyle; }
    // The owner's style; empty shows "Body".
    void setSelectedStyle(const QString& style);

    PopUpButton* popUpButton() const { return m_popUp; }
    // Picks the item with this title as the user would (for tests and menus).
    void pick(const QString& title);

signals:
    void styleChange(const QString& style);

private:
    void syncSelection();
    void itemPicked(int index);

    QString m_selectedStyle;
    PopUpButton* m_popUp;
};

} // namespace tarno
