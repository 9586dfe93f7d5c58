/*
 * Keeps the table's delegate on the same model as the view and turns single keys into edit, undo
 * and redo.
 */
#include "CommissioningTableView.h"

#include "ConfigParamDelegate.h"
#include "ConfigParamModel.h"

#include <QHeaderView>
#include <QKeyEvent>

CommissioningTableView::CommissioningTableView(QWidget *parent)
    : QTableView(parent), m_delegate(new ConfigParamDelegate(this))
{
    setItemDelegate(m_delegate);
    verticalHeader()->hide();
}

void CommissioningTableView::setModel(QAbstractItemModel *model)
{
    // The cast gives null for no model or one of another class, and the delegate is told before
    // the view switches.
    m_delegate->setParamModel(qobject_cast<ConfigParamModel *>(model));
    QTableView::setModel(model);
}

void CommissioningTableView::keyPressEvent(QKeyEvent *event)
{
    // Null without a ConfigParamModel; Z and Y then undo and redo nothing.
    auto *m = qobject_cast<ConfigParamModel *>(model());
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (currentIndex().isValid())
            edit(currentIndex());
        break;
    case Qt::Key_Z:
        if (m)
            m->undo();
        break;
    case Qt::Key_Y:
        if (m)
            m->redo();
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}
