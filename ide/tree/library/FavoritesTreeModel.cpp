/*
 * Packs the first dragged index as block or folder data, and remembers that object so the view can
 * recognise its own drags.
 */
#include "FavoritesTreeModel.h"

#include "LibTreeStandardItem.h"
#include "LibraryTreeModel.h"

QMimeData *FavoritesTreeModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    const LibTreeStandardItem *item = libTreeItem(itemFromIndex(indexes.first()));
    if (!item || (item->isFolder() && item->isFixed()))
        return nullptr;
    auto *data = new QMimeData;
    data->setData(item->isFolder() ? QStringLiteral("FavoriteItemMove") : QStringLiteral("newBlock"),
                  libraryDragPayload(item->standardName()));
    // The QPointer becomes null once the data is deleted, leaving no stale address.
    m_lastDragData = data;
    return data;
}
