#include "UIComponents/FontVariantPicker.h"

#include "UIComponents/FontFamilyList.h"
#include "UIComponents/PopUpButton.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace tarno {

namespace {
constexpr int itemFontPixels = 11;
// The widest the pop-up grows for a long face name; a longer one is shown
// shortened, and whole in the open list.
constexpr int widestPopUp = 200;
const QString fallbackFace = QStringLiteral("Regular");

// Every face name of the installed families, once.
const QStringList& installedFaceNames()
{
    static const QStringList names = [] {
        QStringList all;
        for (const QString& family : FontFamilyList::families())
            all += QFontDatabase::styles(family);
        all.removeDuplicates();
        return all;
    }();
    return names;
}
} // namespace

FontVariantPicker::FontVariantPicker(const QString& fontFamily, const QString& selectedVariant, int width,
                                     QWidget* parent)
    : QWidget(parent), m_fontFamily(fontFamily), m_selectedVariant(selectedVariant),
      m_popUp(new PopUpButton(width, this)), m_width(width)
{
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_popUp);
    fitInstalledFaces();
    populateItems();
    connect(m_popUp, &QComboBox::activated, this, &FontVariantPicker::itemPicked);
}

// The selection publishes its font on every key and caret move, mostly the
// same one; looking the family's faces up again costs a font-configuration
// search each time, so the same family and face leave the items as they are.
void FontVariantPicker::setFontFamilyAndVariant(const QString& family, const QString& variant)
{
    if (family == m_fontFamily && variant == m_selectedVariant)
        return;
    m_fontFamily = family;
    m_selectedVariant = variant;
    syncItems();
}

void FontVariantPicker::setFontFamily(const QString& family)
{
    setFontFamilyAndVariant(family, m_selectedVariant);
}

void FontVariantPicker::setSelectedVariant(const QString& variant)
{
    setFontFamilyAndVariant(m_fontFamily, variant);
}

QString FontVariantPicker::facesFamily(const QString& family)
{
    if (family.isEmpty() || QFontDatabase::hasFamily(family))
        return family;
    // A family drawn through a substitute ("Helvetica") or a generic alias
    // ("Sans Serif", for which only made-up faces are known) offers the faces
    // that are drawn, so a bold run shows "Bold" rather than nothing.
    if (QFont::substitutes(family).isEmpty() && QFontDatabase::styles(family).isEmpty())
        return {};
    return QFontInfo(QFont(family)).family();
}

QStringList FontVariantPicker::faceNames() const
{
    const QString family = facesFamily(m_fontFamily);
    return family.isEmpty() ? QStringList() : QFontDatabase::styles(family);
}

QString FontVariantPicker::shownFace(const QString& family, const QString& variant)
{
    const QString faces = facesFamily(family);
    if (family.isEmpty() || faces.isEmpty() || QFontDatabase::styles(faces).contains(variant))
        return variant;
    // Text carries only a weight and a slant, so its variant has a generic
    // name ("Regular", "Bold Italic") that many families name otherwise
    // ("Book", "Bold Oblique"): show the face those are drawn with.
    QFont font(family);
    font.setWeight(variant.contains(u"Bold", Qt::CaseInsensitive) ? QFont::Bold : QFont::Normal);
    font.setItalic(variant.contains(u"Italic", Qt::CaseInsensitive) ||
                   variant.contains(u"Oblique", Qt::CaseInsensitive));
    return QFontInfo(font).styleName();
}

void FontVariantPicker::populateItems()
{
    m_popUp->clear();
    const QString family = facesFamily(m_fontFamily);
    for (const QString& face : faceNames()) {
        if (face.isEmpty())
            continue;
        m_popUp->addItem(face);
        QFont font = QFontDatabase::font(family, face, itemFontPixels);
        font.setPixelSize(itemFontPixels);
        m_popUp->setItemData(m_popUp->count() - 1, font, Qt::FontRole);
    }
    if (m_popUp->count() == 0)
        m_popUp->addItem(fallbackFace);
    m_popUp->selectItemWithTitle(shownFace());
}

void FontVariantPicker::fitInstalledFaces()
{
    // One width whatever the family, so the controls after the pop-up stay
    // where the pointer expects them: the width that shows every installed
    // face name whole ("Bold Oblique", not "Bold Obliqu"), within a limit.
    int widest = 0;
    for (const QString& face : installedFaceNames())
        widest = std::max(widest, m_popUp->fontMetrics().horizontalAdvance(face));
    QStyleOptionComboBox option;
    option.initFrom(m_popUp);
    const QSize needed = m_popUp->style()->sizeFromContents(
        QStyle::CT_ComboBox, &option, QSize(widest, m_popUp->fontMetrics().height()), m_popUp);
    m_popUp->setFixedWidth(std::max(m_width, std::min(needed.width(), widestPopUp)));
}

void FontVariantPicker::syncItems()
{
    QStringList expected = faceNames();
    expected.removeAll(QString());
    // A family with other face names gets a new list; one with the same names
    // keeps the items it has.
    if (m_popUp->itemTitles() != expected)
        populateItems();
    const QString shown = shownFace();
    if (m_popUp->currentIndex() >= 0 && m_popUp->selectedTitle() == shown)
        return;
    m_popUp->selectItemWithTitle(shown);
}

void FontVariantPicker::pick(const QString& title)
{
    const int index = m_popUp->indexOfTitle(title);
    if (index < 0)
        return;
    m_popUp->setCurrentIndex(index);
    emit m_popUp->activated(index);
}

void FontVariantPicker::itemPicked(int index)
{
    if (index < 0)
        return;
    m_selectedVariant = m_popUp->itemText(index);
    emit selectedVariantEdited(m_selectedVariant);
    emit variantChange(m_selectedVariant);
}

} // namespace tarno
