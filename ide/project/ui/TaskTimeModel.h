// The rows of the task timing window: one per task name, with its statistic texts.
#pragma once

#include <QAbstractTableModel>
#include <QMap>
#include <QStringList>

using TaskTimeMap = QMap<QString, QStringList>;

class TaskTimeModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TaskTimeModel(const TaskTimeMap &map, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void setTaskTimeMap(const TaskTimeMap &map);

private:
    TaskTimeMap m_map;
};
