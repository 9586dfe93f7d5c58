// The model of the library tree: a block drags its standard name as "newBlock",
// a contact or coil instruction the drag of its catalogue entry.
#pragma once

#include <QByteArray>
#include <QStandardItemModel>

class LibraryTreeModel : public QStandardItemModel
{
    Q_OBJECT
public:
    using QStandardItemModel::QStandardItemModel;

    QMimeData *mimeData(const QModelIndexList &indexes) const override;
};

// The payload of "newBlock" and "FavoriteItemMove": the name through the data stream.
QByteArray libraryDragPayload(const QString &standardName);
