// The project tree of the programming page, as far as the page needs it: the
// type and node of the selected item.
#pragma once

#include "TreeWidgetHandleComponent.h"

class ComponentBaseInterface;

class ProjectTreeWidget : public TreeWidgetHandleComponent
{
    Q_OBJECT
public:
    explicit ProjectTreeWidget(QWidget *parent = nullptr);
    // The item type of the first selected item, 0 when nothing is selected.
    int currentItemType() const;
    // The node of the first selected item, none when nothing is selected.
    ComponentBaseInterface *currentComponent() const;
};
