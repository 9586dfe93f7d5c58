// The model of the favourites: a block drags its standard name as "newBlock", a
// folder as "FavoriteItemMove"; the root is not dragged.
#pragma once

#include <QMimeData>
#include <QPointer>
#include <QStandardItemModel>

class FavoritesTreeModel : public QStandardItemModel
{
    Q_OBJECT
public:
    using QStandardItemModel::QStandardItemModel;

    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    // The data of the last drag that started here, while it lives: a drop carrying
    // other data comes from another view.
    const QMimeData *lastDragData() const { return m_lastDragData; }

private:
    mutable QPointer<QMimeData> m_lastDragData;
};
