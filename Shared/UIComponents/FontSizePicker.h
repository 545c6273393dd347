#pragma once

#include <QWidget>

#include <array>
#include <optional>

namespace tarno {

class FontSizePopUpButton;

// Pop-up of the standard point sizes. It shows the whole-number part of the
// owner's size (12.4 shows "12"); a size that is not in the list is appended
// after "96" and stays. A pick that differs from the shown size by more than
// 0.1 becomes the picker's size and is then reported; other picks do nothing.
class FontSizePicker : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::array<int, 13> standardSizes{9, 10, 11, 12, 13, 14, 18, 24, 36, 48, 64, 72, 96};

    explicit FontSizePicker(double fontSize = 12, int width = 60, QWidget* parent = nullptr);

    double fontSize() const { return m_fontSize; }
    void setFontSize(double size);

    FontSizePopUpButton* popUpButton() const { return m_popUp; }
    void pick(const QString& title);

    // The item title that stands for a size; empty when the size has no
    // whole-number form (not finite, or beyond any font size).
    static QString titleFor(double size);

signals:
    void fontSizeEdited(double size);
    void sizeChange(double size);

private:
    void syncSelection();
    void itemPicked(int index);

    double m_fontSize;
    FontSizePopUpButton* m_popUp;
};

} // namespace tarno
