// The item model over one watch list: "Symbol" and "Value", groups with their members.
#pragma once

#include <QAbstractItemModel>

class WatchItem;
class WatchWindowManager;

class WatchWindowModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit WatchWindowModel(WatchWindowManager *manager);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void removeItem(const QModelIndex &index);
    void moveItemUp(const QModelIndex &index);
    void moveItemDown(const QModelIndex &index);
    void valuesRefreshed(int editing);
    // The value of one row changed; the row being edited keeps what the user types.
    void valueChanged(WatchItem *item);
    // The values of every row, the members of groups too, changed.
    void allValuesChanged(const QModelIndex &parent = QModelIndex());

    void beginResetModelPublic() { beginResetModel(); }
    void endResetModelPublic() { endResetModel(); }
    void beginInsertTopLevelRows(int first, int last) { beginInsertRows(QModelIndex(), first, last); }
    void endInsertTopLevelRows() { endInsertRows(); }
    void beginRemoveTopLevelRows(int first, int last) { beginRemoveRows(QModelIndex(), first, last); }
    void endRemoveTopLevelRows() { endRemoveRows(); }
    void beginMoveTopLevelRowUp(int row) { beginMoveRows(QModelIndex(), row, row, QModelIndex(), row - 1); }
    void beginMoveTopLevelRowDown(int row) { beginMoveRows(QModelIndex(), row + 1, row + 1, QModelIndex(), row); }
    void endMoveTopLevelRows() { endMoveRows(); }

    qint32 editingRow = -1;
    WatchWindowManager *watchManager;

private:
    static WatchItem *itemOf(const QModelIndex &index);
};
