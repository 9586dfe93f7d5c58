// How tree nodes of the four pages present themselves: every node is a QObject
// that implements these interfaces; holders of one reach the others by a
// run-time cross-cast.
#pragma once

#include <QString>
#include <QtPlugin>

class QTreeWidgetItem;
class QMdiSubWindow;

enum ComponentType {
    ComponentNone = 0,
    ComponentProject,
    ComponentFolder,
    ComponentPou,
    ComponentVariableList,
    ComponentTaskConfig,
    ComponentDevice,
    ComponentDisplayPage
};

class ComponentBaseInterface
{
public:
    virtual ~ComponentBaseInterface() = default;
    virtual ComponentType componentType() const = 0;
    virtual QString componentName() const = 0;
};

class ForProjectTreeInterface
{
public:
    virtual ~ForProjectTreeInterface() = default;
    virtual QTreeWidgetItem *treeItem() const = 0;
    virtual void refreshTreeItem() {}
};

class ForHandleSubWindowInterFace
{
public:
    virtual ~ForHandleSubWindowInterFace() = default;
    virtual QMdiSubWindow *openSubWindow() = 0;
    virtual void closeSubWindow() {}
};

Q_DECLARE_INTERFACE(ComponentBaseInterface, "noxa.vantrel.ComponentBaseInterface")
Q_DECLARE_INTERFACE(ForProjectTreeInterface, "noxa.vantrel.ForProjectTreeInterface")
Q_DECLARE_INTERFACE(ForHandleSubWindowInterFace, "noxa.vantrel.ForHandleSubWindowInterFace")
