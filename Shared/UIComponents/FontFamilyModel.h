#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace tarno {

// The items of one family picker: the shared family list followed by the
// families this picker was asked to show that are not installed. Each item
// is drawn in its own family; fonts are made only when an item is drawn.
class FontFamilyModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit FontFamilyModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void appendExtra(const QString& family);

private:
    QStringList m_families; // an implicitly shared copy of the shared list
    QStringList m_extras;
};

} // namespace tarno
