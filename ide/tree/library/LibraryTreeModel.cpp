/*
 * Turns the dragged item into the data an editor receives: the stored drag of a ladder
 * instruction, or a block's standard name.
 */
#include "LibraryTreeModel.h"

#include "LibTreeStandardItem.h"

#include <QDataStream>
#include <QMimeData>

QByteArray libraryDragPayload(const QString &standardName)
{
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    // The stream writes the length in bytes before the UTF-16 text, so "AB" takes 4 + 4 bytes and
    // must be read back through a QDataStream.
    stream << standardName;
    return payload;
}

QMimeData *LibraryTreeModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    // Only the first index counts.
    const LibTreeStandardItem *item = libTreeItem(itemFromIndex(indexes.first()));
    if (!item || item->isFolder())
        return nullptr;
    auto *data = new QMimeData;
    if (item->kind() == Instruction) {
        data->setData(item->data(LibTreeStandardItem::DragFormatRole).toString(),
                      item->data(LibTreeStandardItem::DragDataRole).toByteArray());
        return data;
    }
    data->setData(QStringLiteral("newBlock"), libraryDragPayload(item->standardName()));
    return data;
}
