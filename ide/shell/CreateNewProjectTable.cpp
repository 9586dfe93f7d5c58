/*
 * Styles a table for picking one whole row at a time and keeps a pointer to the model it was
 * given.
 */
#include "CreateNewProjectTable.h"

#include <QHeaderView>

CreateNewProjectTable::CreateNewProjectTable(QWidget *parent) : QTableView(parent)
{
    setStyleSheet(QStringLiteral("QTableView::item:selected {background-color: yellow;color: black;}"));
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: lightgray; }"));
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void CreateNewProjectTable::setTableModel(QAbstractItemModel *model)
{
    // The pointer is only borrowed; the view does not take ownership of the model.
    m_model = model;
    // Comes before the resize mode, because the header has no section 0 until a model with columns
    // is set.
    setModel(model);
    // The reference names the model: it is shown whole.
    if (model && model->columnCount() > 0)
        horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}
