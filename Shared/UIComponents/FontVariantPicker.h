#pragma once

#include <QWidget>

namespace tarno {

class PopUpButton;

// Pop-up of the faces ("Regular", "Bold", ...) of one font family, each drawn
// in its face. The list is rebuilt whenever it no longer matches the
// family's faces; a family without known faces shows the single item
// "Regular". A generic face name the family lacks shows the face drawn for
// its weight and slant. A pick becomes the picker's face and is then reported.
// Its width is fixed when it is made, whatever family it shows later.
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

    // The face name the picker shows for a family and a face: the face
    // itself when the family has one of that name, else the face drawn for
    // the weight and slant the name gives ("Regular" may be "Book"). Other
    // displays of the same text show the same name.
    static QString shownFace(const QString& family, const QString& variant);

signals:
    // The user picked a face: first the new value, then the request to apply it.
    void selectedVariantEdited(const QString& variant);
    void variantChange(const QString& variant);

private:
    static QString facesFamily(const QString& family);
    QStringList faceNames() const;
    QString shownFace() const { return shownFace(m_fontFamily, m_selectedVariant); }
    void populateItems();
    void fitInstalledFaces();
    void syncItems();
    void itemPicked(int index);

    QString m_fontFamily;
    QString m_selectedVariant;
    PopUpButton* m_popUp;
    int m_width; // the least width, as asked for
};

} // namespace tarno
