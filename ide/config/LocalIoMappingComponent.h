// The node "Local": opens the local IO mapping's table.
#pragma once

#include "core/ComponentInterfaces.h"
#include "ConfigComponentTypes.h"

#include <QObject>

class HandleSubWindow;
class IoMapping;
class QMdiArea;

class LocalIoMappingComponent : public QObject,
                                public ComponentBaseInterface,
                                public ForProjectTreeInterface,
                                public ForHandleSubWindowInterFace
{
    Q_OBJECT
public:
    LocalIoMappingComponent(IoMapping *mapping, QMdiArea *mdiArea);
    ~LocalIoMappingComponent() override;
    QWidget *createSubWindowWidget(QWidget *parent) override;
    bool canCloseSubWindow() override { return true; }
    QPair<QString, QIcon> subWindowTitleAndIcon() override;
    TreeItemWithComponent *treeItem() override;
    void clicked() override;
    int componentType() const override { return LocalIoMappingComponentType; }
    HandleSubWindow *subWindowHolder() const { return m_subWindow; }

private:
    // Null until treeItem() is first called, which then returns the same item each time.
    TreeItemWithComponent *m_item = nullptr;
    // Not deleted here; the mapping must outlive this component, which asks it for a table view
    // whenever window content is created.
    IoMapping *m_mapping;
    // Made in the constructor and deleted in the destructor, so it is valid for the component's
    // whole life.
    HandleSubWindow *m_subWindow;
};
