// The node "System config": opens the division-by-zero settings page.
#pragma once

#include "core/ComponentInterfaces.h"
#include "ConfigComponentTypes.h"

#include <QObject>

class ConfigTreeServices;
class HandleSubWindow;
class QMdiArea;

class SystemConfigurationComponent : public QObject,
                                     public ComponentBaseInterface,
                                     public ForProjectTreeInterface,
                                     public ForHandleSubWindowInterFace
{
    Q_OBJECT
public:
    SystemConfigurationComponent(ConfigTreeServices *config, QMdiArea *mdiArea);
    ~SystemConfigurationComponent() override;
    QWidget *createSubWindowWidget(QWidget *parent) override;
    // The page never holds back the closing of its window.
    bool canCloseSubWindow() override { return true; }
    QPair<QString, QIcon> subWindowTitleAndIcon() override;
    TreeItemWithComponent *treeItem() override;
    void clicked() override;
    int componentType() const override { return SystemConfigurationComponentType; }
    HandleSubWindow *subWindowHolder() const { return m_subWindow; }

private:
    // Null until the first call of treeItem(); after that the component keeps the item until its
    // own destructor.
    TreeItemWithComponent *m_item = nullptr;
    // Not deleted here, yet used whenever a page is created, so it has to outlive those calls.
    ConfigTreeServices *m_config;
    // Made by the constructor and deleted by the destructor: the pointer from subWindowHolder() is
    // valid no longer than the component.
    HandleSubWindow *m_subWindow;
};
