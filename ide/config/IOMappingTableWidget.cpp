/*
 * Drives the mapping's undo and redo from the table's key presses, and passes every key on to
 * QTableView afterwards.
 */
#include "IOMappingTableWidget.h"

#include "IoMapping.h"

#include <QKeyEvent>

IOMappingTableWidget::IOMappingTableWidget(IoMapping *mapping, QWidget *parent)
    : QTableView(parent), m_mapping(mapping)
{
}

void IOMappingTableWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Z)
        m_mapping->undo();
    else if (event->key() == Qt::Key_Y)
        m_mapping->redo();
    QTableView::keyPressEvent(event);
}
