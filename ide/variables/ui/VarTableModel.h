// The table model of one variable list: one row per variable, the list's
// columns; cell edits go through the list's setters, which hold the rules.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>

#include "VariableTableManager.h"

class QTableView;
class QWidget;

class VarTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit VarTableModel(VariableTableManager *table, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    VariableTableManager *table() const { return m_table; }
    QList<VarColumn> columnIds() const { return m_columns; }
    static QString headerText(VarColumn column);
    // The row of the variable of that name, -1 without one.
    int rowOf(const QString &name) const;

signals:
    // A setter refused the edit; the view shows the reason.
    void editRefused(const QString &reason);

private:
    QPointer<VariableTableManager> m_table;
    QList<VarColumn> m_columns;
};

// The table view of a list as a POU editor or a sub-window shows it; the
// model belongs to the view.
QTableView *createVariableTableView(VariableTableManager *table, QWidget *parent);
// Selects and shows the variable's row in a view made by createVariableTableView.
bool selectVariableInView(QTableView *view, const QString &name);
