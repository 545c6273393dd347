#include "UIComponents/FontSizePicker.h"

#include "UIComponents/FontSizePopUpButton.h"

#include <QHBoxLayout>

#include <cmath>

namespace tarno {

namespace {
// Far above any usable font size, well inside the range of an int.
constexpr double largestTitledSize = 1e6;
// Picks closer than this to the current size change nothing.
constexpr double sizeTolerance = 0.1;
} // namespace

FontSizePicker::FontSizePicker(double fontSize, int width, QWidget* parent)
    : QWidget(parent), m_fontSize(fontSize), m_popUp(new FontSizePopUpButton(width, this))
{
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_popUp);
    for (int size : standardSizes)
        m_popUp->addItem(QString::number(size));
    syncSelection();
    connect(m_popUp, &QComboBox::activated, this, &FontSizePicker::itemPicked);
}

QString FontSizePicker::titleFor(double size)
{
    if (!std::isfinite(size) || std::fabs(size) >= largestTitledSize)
        return {};
    return QString::number(static_cast<long long>(std::trunc(size)));
}

void FontSizePicker::setFontSize(double size)
{
    m_fontSize = size;
    syncSelection();
}

void FontSizePicker::syncSelection()
{
    const QString wanted = titleFor(m_fontSize);
    // A size without a whole-number form leaves the shown item as it is.
    if (wanted.isEmpty())
        return;
    if (m_popUp->currentIndex() >= 0 && m_popUp->selectedTitle() == wanted)
        return;
    if (m_popUp->selectItemWithTitle(wanted))
        return;
    m_popUp->addItem(wanted);
    m_popUp->setCurrentIndex(m_popUp->count() - 1);
}

void FontSizePicker::pick(const QString& title)
{
    const int index = m_popUp->indexOfTitle(title);
    if (index < 0)
        return;
    m_popUp->setCurrentIndex(index);
    emit m_popUp->activated(index);
}

void FontSizePicker::itemPicked(int index)
{
    if (index < 0)
        return;
    bool ok = false;
    const double size = m_popUp->itemText(index).toDouble(&ok);
    if (!ok || size <= 0 || std::fabs(size - m_fontSize) <= sizeTolerance)
        return;
    m_fontSize = size;
    emit fontSizeEdited(size);
    emit sizeChange(size);
}

} // namespace tarno
