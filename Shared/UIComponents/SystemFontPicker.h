#pragma once

#include <QWidget>

namespace tarno {

class FontFamilyModel;
class PopUpButton;

// Pop-up of all installed font families, each drawn in its own family. A
// family that is not installed but asked for is appended at the end and
// stays. A pick becomes the picker's family and is reported.
class SystemFontPicker : public QWidget
{
    Q_OBJECT
public:
    explicit SystemFontPicker(const QString& selectedFont = {}, int width = 160, QWidget* parent = nullptr);

    QString selectedFont() const { return m_selectedFont; }
    void setSelectedFont(const QString& family);

    PopUpButton* popUpButton() const { return m_popUp; }
    void pick(const QString& title);

signals:
    // The user picked a family; selectedFont() already holds it.
    void selectedFontEdited(const QString& family);

private:
    void syncSelection();
    void itemPicked(int index);

    QString m_selectedFont;
    PopUpButton* m_popUp;
    FontFamilyModel* m_model;
};

} // namespace tarno
