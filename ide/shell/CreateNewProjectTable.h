// The table view of the new-project wizard's three tables (and of the
// add-extension dialog): whole rows, one at a time, the taken row in yellow.
#pragma once

#include <QTableView>

class QAbstractItemModel;

class CreateNewProjectTable : public QTableView
{
public:
    explicit CreateNewProjectTable(QWidget *parent = nullptr);
    void setTableModel(QAbstractItemModel *model);
    QAbstractItemModel *tableModel() const { return m_model; }

private:
    QAbstractItemModel *m_model = nullptr;
};
