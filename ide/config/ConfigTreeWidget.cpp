/*
 * Empties the catalogue dock when the left button is pressed on an item, before the press gets its
 * normal handling.
 */
#include "ConfigTreeWidget.h"

#include <QDockWidget>
#include <QMouseEvent>

ConfigTreeWidget::ConfigTreeWidget(QWidget *parent) : TreeWidgetHandleComponent(parent) { }

void ConfigTreeWidget::mousePressEvent(QMouseEvent *event)
{
    if (m_catalogDock && event->button() == Qt::LeftButton) {
        QTreeWidgetItem *item = itemAt(event->pos());
        // A press on the branch area beside the item leaves the catalogue in place.
        if (item && visualItemRect(item).contains(event->pos())) {
            // Hidden, not deleted: the catalogue belongs to its node.
            if (QWidget *shown = m_catalogDock->widget()) {
                shown->hide();
                shown->setParent(nullptr);
            }
            m_catalogDock->setWidget(nullptr);
        }
    }
    TreeWidgetHandleComponent::mousePressEvent(event);
}
