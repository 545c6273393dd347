#pragma once

#include <QWidget>

namespace tarno {

class PopUpButton;

// Pop-up of the faces ("Regular", "Bold", ...) of one font family, each drawn
// in its face. The list is rebuilt whenever it no longer matches the
// family's faces; a family without known faces shows the single item
// "Regular". A generic face name the family lacks shows the face drawn for
// its weight and slant. A pick becomes the picker's face and is then reported.
class FontVariantPicker : public QWidget
{
    Q_OBJECT
public:
    FontVariantPicker(const QString& fontFamily, const QString& selectedVariant, int width = 100,
                      QWidget* parent = nullptr);

    QString fontFamily() const { return m_fontFamily; }
    QString selectedVariant() const { return m_selectedVariant; }
    // The owner's family and face, applied together as one update.
    void setFontFamilyAndVariant(const QString& family, const QString& variant);
    void setFontFamily(const QString& family);
    void setSelectedVariant(const QString& variant);

    PopUpButton* popUpButton() const { return m_popUp; }
    void pick(const QString& title);

signals:
    // The user picked a face: first the new value, then the request to apply it.
    void selectedVariantEdited(const QString& variant);
    void variantChange(const QString& variant);

private:
    QString facesFamily() const;
    QStringList faceNames() const;
    QString shownFace() const;
    void populateItems();
    void syncItems();
    void itemPicked(int index);

    QString m_fontFamily;
    QString m_selectedVariant;
    PopUpButton* m_popUp;
};

} // namespace tarno
