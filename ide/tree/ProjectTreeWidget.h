// The project tree of the programming page: routes the tree's events to the
// nodes, answers which item and node are selected, and starts the drags of the
// nodes with the copy action only, so the view never takes an item that a node owns.
#pragma once

#include "core/TreeWidgetHandleComponent.h"

class ComponentBaseInterface;
class QMimeData;

class ProjectTreeWidget : public TreeWidgetHandleComponent
{
    Q_OBJECT
public:
    explicit ProjectTreeWidget(QWidget *parent = nullptr);
    // The item type of the first selected item, 0 when nothing is selected.
    int currentItemType() const;
    // The node of the first selected item, none when nothing is selected.
    ComponentBaseInterface *currentComponent() const;
    // The data a drag of the current item carries; none when it starts no drag.
    QMimeData *dragData() const;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};
