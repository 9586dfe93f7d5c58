// The online side of the assembled IDE as the road tests reach it: the watch
// window shown, a live value dragged into it from an editor, a value written in
// it as the user types it.
#pragma once

#include "AssembledApp.h"

#include <QModelIndex>
#include <QString>

#include <functional>

class QAbstractItemModel;
class QTableView;
class WatchWindowView;

namespace road {

// The programming page's watch window, shown as its dock's menu entry shows it.
WatchWindowView *shownWatchView();
// The value cell of the top-level watch row of that name; invalid when there is none.
QModelIndex watchValueCell(QAbstractItemModel *rows, const QString &name);
// The drags that start runs: each handed to the watch window under the pointer, as
// the window system hands it. The number of drags that came.
int dragIntoWatch(WatchWindowView *watch, const std::function<void()> &starts);
// The variable of that name chosen in a POU's variable table and dropped into the
// watch window with what the table's start of a drag carries.
void dropFromVarTable(QTableView *table, WatchWindowView *watch, const QString &name);
// The cell chosen, F2, the text typed over its value, Return.
void writeWatchCell(WatchWindowView *watch, const QModelIndex &cell, const QString &text);

} // namespace road
