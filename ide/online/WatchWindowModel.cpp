/*
 * Presents the manager's tree of watch items as a two-column Qt model without keeping a copy of
 * it. Each index carries a raw WatchItem pointer, so data and flags read the item itself, and an
 * item's row is found by searching the list that holds it. Items must therefore be added, removed
 * or moved between the matching begin and end calls, or views keep indexes to items that are gone.
 * Edits and row commands go on to the manager, while the announcing methods at the end tell views
 * which value cells to read again.
 */
#include "WatchWindowModel.h"

#include "WatchWindowManager.h"

#include <QBrush>
#include <QIcon>

// Q_INIT_RESOURCE declares a function of its own, so it has to be used outside any namespace.
static void initOnlineResources() { Q_INIT_RESOURCE(online); }

WatchWindowModel::WatchWindowModel(WatchWindowManager *manager) : QAbstractItemModel(nullptr), watchManager(manager)
{
    // A static local runs its initialiser once, so the icons are registered with the first model
    // and not again; the comma expression gives it a value to hold.
    static const bool loaded = (initOnlineResources(), true);
    Q_UNUSED(loaded);
}

WatchItem *WatchWindowModel::itemOf(const QModelIndex &index)
{
    return index.isValid() ? static_cast<WatchItem *>(index.internalPointer()) : nullptr;
}

QModelIndex WatchWindowModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return QModelIndex();
    if (row < 0)
        return QModelIndex();
    const QList<WatchItem *> *list = &watchManager->topLevelItems;
    if (parent.isValid()) {
        WatchItem *p = itemOf(parent);
        if (!p)
            return QModelIndex();
        list = &p->children;
    }
    if (row >= list->size())
        return QModelIndex();
    return createIndex(row, column, list->at(row));
}

QModelIndex WatchWindowModel::parent(const QModelIndex &index) const
{
    WatchItem *item = itemOf(index);
    if (!item || !item->parent)
        return QModelIndex();
    WatchItem *p = item->parent;
    // The row of the parent within its own siblings. A parent found in neither list gives -1 and
    // so an invalid index.
    const int row = p->parent ? p->parent->children.indexOf(p) : watchManager->topLevelItems.indexOf(p);
    return row < 0 ? QModelIndex() : createIndex(row, 0, p);
}

int WatchWindowModel::rowCount(const QModelIndex &parent) const
{
    // Answered before the parent's item pointer is read: once the list is empty, a leftover index
    // may point to a deleted item.
    if (watchManager->topLevelItems.isEmpty())
        return 0;
    if (parent.isValid()) {
        WatchItem *p = itemOf(parent);
        return p && parent.column() == 0 ? p->children.size() : 0;
    }
    return watchManager->topLevelItems.size();
}

int WatchWindowModel::columnCount(const QModelIndex &) const { return 2; }

QVariant WatchWindowModel::data(const QModelIndex &index, int role) const
{
    WatchItem *item = itemOf(index);
    if (!item)
        return QVariant();
    if (role == Qt::DisplayRole)
        return index.column() == 0 ? item->name : item->valueText;
    if (role == Qt::DecorationRole && index.column() == 0 && item->itemType == PouItem)
        return QIcon(QStringLiteral(":/VantrelIcon/pou.png"));
    if (role == Qt::ForegroundRole && index.column() == 1 && !item->canWrite)
        return QBrush(Qt::darkGray);
    return QVariant();
}

bool WatchWindowModel::setData(const QModelIndex &index, const QVariant &value, int)
{
    WatchItem *item = itemOf(index);
    if (!index.isValid() || value.toString().isEmpty() || index.column() != 1 || !item || item->itemType != VarItem)
        return false;
    watchManager->writeValue(item->varIndex, value.toString(), item->varName);
    // False even after the value was handed over: the item's text is not changed here, so the cell
    // goes on showing what the item holds.
    return false;
}

QVariant WatchWindowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return QStringLiteral("Symbol");
    if (section == 1)
        return QStringLiteral("Value");
    return QVariant();
}

Qt::ItemFlags WatchWindowModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    WatchItem *item = itemOf(index);
    if (index.column() == 1 && item && item->itemType == VarItem && item->canWrite)
        f |= Qt::ItemIsEditable;
    return f;
}

void WatchWindowModel::removeItem(const QModelIndex &index)
{
    if (WatchItem *item = itemOf(index))
        watchManager->removeItem(item, index.row());
}

void WatchWindowModel::moveItemUp(const QModelIndex &index)
{
    if (WatchItem *item = itemOf(index))
        watchManager->moveUp(item, index.row());
}

void WatchWindowModel::moveItemDown(const QModelIndex &index)
{
    if (WatchItem *item = itemOf(index))
        watchManager->moveDown(item, index.row());
}

// Announces the top-level value cells in up to two ranges around the row being edited. With 5 rows
// and editing 2 these are rows 0 to 1 and 3 to 4; a negative editing gives one range, and an empty
// list none.
void WatchWindowModel::valuesRefreshed(int editing)
{
    const int n = rowCount();
    auto announce = [this](int first, int last) {
        if (first <= last)
            emit dataChanged(index(first, 1), index(last, 1));
    };
    if (editing < 0) {
        announce(0, n - 1);
        return;
    }
    if (editing > 0)
        announce(0, editing - 1);
    if (editing < n - 1)
        announce(editing + 1, n - 1);
}

void WatchWindowModel::valueChanged(WatchItem *item)
{
    const QList<WatchItem *> &siblings = item->parent ? item->parent->children : watchManager->topLevelItems;
    const int row = siblings.indexOf(item);
    // editingRow counts top-level rows, so a group member with the same row number is still
    // announced.
    if (row < 0 || (!item->parent && row == editingRow))
        return;
    const QModelIndex at = createIndex(row, 1, item);
    emit dataChanged(at, at);
}

void WatchWindowModel::allValuesChanged(const QModelIndex &parent)
{
    const int n = rowCount(parent);
    if (n <= 0)
        return;
    emit dataChanged(index(0, 1, parent), index(n - 1, 1, parent));
    // Each dataChanged covers the rows of one parent, so groups need their own. Column 0 is passed
    // down because the other column has no children; the recursion ends at items without any.
    for (int row = 0; row < n; ++row)
        allValuesChanged(index(row, 0, parent));
}
