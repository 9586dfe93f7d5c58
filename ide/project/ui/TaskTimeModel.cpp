/*
 * Presents a map from task name to statistic texts as a read-only table in the key order of the
 * map. The model works on its own copy, which setTaskTimeMap replaces as a whole within a model
 * reset, so attached views fetch everything again.
 */
#include "TaskTimeModel.h"

TaskTimeModel::TaskTimeModel(const TaskTimeMap &map, QObject *parent) : QAbstractTableModel(parent), m_map(map) { }

int TaskTimeModel::rowCount(const QModelIndex &) const { return m_map.size(); }

int TaskTimeModel::columnCount(const QModelIndex &) const { return 7; }

QVariant TaskTimeModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_map.size() || index.column() < 0
        || index.column() > 6)
        return {};
    auto it = m_map.cbegin() + index.row();
    if (index.column() == 0)
        return it.key();
    // Column 0 was the key, so column 1 reads text 0 and column 6 reads text 5; a shorter list
    // gives an empty string.
    return it.value().value(index.column() - 1);
}

QVariant TaskTimeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *headers[] = {"name", "time(ms)", "period(ms)", "count(uint32)", "averageTime(ms)",
                                    "maxRunTime(ms)", "minRunTime(ms)"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 6)
        return {};
    return QString::fromLatin1(headers[section]);
}

void TaskTimeModel::setTaskTimeMap(const TaskTimeMap &map)
{
    beginResetModel();
    m_map = map;
    endResetModel();
}
