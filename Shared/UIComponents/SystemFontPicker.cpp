/*
 * Keeps a stored family name and a combo box over a font model in step. A family set from code
 * goes through syncSelection(), which moves the box without emitting selectedFontEdited. A pick
 * travels the other way, from the box's activated signal to itemPicked(), which stores the name
 * before reporting it.
 */
#include "UIComponents/SystemFontPicker.h"

#include "UIComponents/FontFamilyModel.h"
#include "UIComponents/PopUpButton.h"

#include <QHBoxLayout>
#include <QListView>

namespace tarno {

SystemFontPicker::SystemFontPicker(const QString& selectedFont, int width, QWidget* parent)
    : QWidget(parent), m_selectedFont(selectedFont), m_popUp(new PopUpButton(width, this)),
      m_model(new FontFamilyModel(this))
{
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_popUp);
    m_popUp->setModel(m_model);
    // Lets the view use one row's size for all rows instead of measuring each family.
    if (auto* list = qobject_cast<QListView*>(m_popUp->view()))
        list->setUniformItemSizes(true);
    m_popUp->setMaxVisibleItems(20);
    syncSelection();
    connect(m_popUp, &QComboBox::activated, this, &SystemFontPicker::itemPicked);
}

void SystemFontPicker::setSelectedFont(const QString& family)
{
    m_selectedFont = family;
    syncSelection();
}

void SystemFontPicker::syncSelection()
{
    if (m_popUp->currentIndex() >= 0 && m_popUp->selectedTitle() == m_selectedFont)
        return;
    if (m_popUp->selectItemWithTitle(m_selectedFont))
        return;
    // No family is not a family: nothing is appended for an empty name.
    if (m_selectedFont.isEmpty())
        return;
    m_model->appendExtra(m_selectedFont);
    // Relies on the model having added the extra family as its last row.
    m_popUp->setCurrentIndex(m_popUp->count() - 1);
}

void SystemFontPicker::pick(const QString& title)
{
    const int index = m_popUp->indexOfTitle(title);
    if (index < 0)
        return;
    m_popUp->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated, so it is emitted here to run itemPicked() as a
    // user's choice would.
    emit m_popUp->activated(index);
}

void SystemFontPicker::itemPicked(int index)
{
    if (index < 0)
        return;
    m_selectedFont = m_popUp->itemText(index);
    emit selectedFontEdited(m_selectedFont);
}

} // namespace tarno
