/*
 * Serves one flat list made of two parts: the shared installed families first, then extras added
 * to this model. Row numbers run on from one part to the other.
 */
#include "UIComponents/FontFamilyModel.h"

#include "UIComponents/FontFamilyList.h"

#include <QFont>
#include <QSize>

namespace tarno {

namespace {
constexpr int itemFontPixels = 12;
constexpr int itemLineHeight = 16;
} // namespace

FontFamilyModel::FontFamilyModel(QObject* parent)
    : QAbstractListModel(parent), m_families(FontFamilyList::families())
{
}

int FontFamilyModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so a valid parent has to report 0.
    return parent.isValid() ? 0 : static_cast<int>(m_families.size() + m_extras.size());
}

QVariant FontFamilyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // With 200 installed families, row 199 is the last of them and row 200 is m_extras.at(0).
    const bool installed = index.row() < m_families.size();
    const QString& family =
        installed ? m_families.at(index.row()) : m_extras.at(index.row() - m_families.size());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return family;
    case Qt::FontRole:
        // A family that is not installed keeps the plain look of its title.
        if (!installed)
            return {};
        {
            QFont font;
            font.setFamilies({family});
            font.setPixelSize(itemFontPixels);
            return font;
        }
    case Qt::SizeHintRole:
        return QSize(0, itemLineHeight);
    default:
        return {};
    }
}

void FontFamilyModel::appendExtra(const QString& family)
{
    // The count before the append is the new row's index, and views must be told of it before the
    // list changes.
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_extras.append(family);
    endInsertRows();
}

} // namespace tarno
