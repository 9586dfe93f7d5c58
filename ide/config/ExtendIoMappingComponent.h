// One expansion module's node: opens the module's IO table; Delete, MoveUp, MoveDown.
#pragma once

#include "core/ComponentInterfaces.h"
#include "ConfigComponentTypes.h"

#include <QObject>

class ExtendIoMapping;
class ExtendIoMappingRootComponent;
class HandleSubWindow;
class QMenu;

// The root component owns these nodes through its list, not as a QObject parent. After a confirmed
// deletion the root has dropped the node, which then frees itself with deleteLater.
class ExtendIoMappingComponent : public QObject,
                                 public ComponentBaseInterface,
                                 public ForProjectTreeInterface,
                                 public ForHandleSubWindowInterFace
{
    Q_OBJECT
public:
    ExtendIoMappingComponent(ExtendIoMapping *mapping, ExtendIoMappingRootComponent *parent);
    ~ExtendIoMappingComponent() override;
    TreeItemWithComponent *treeItem() override;
    // Answers without creating the item, which treeItem() would do.
    bool hasTreeItem() const { return m_item != nullptr; }
    int componentType() const override { return ExtendIoMappingComponentType; }
    void clicked() override;
    void showContextMenu(const QPoint &position) override;
    QMenu *createContextMenu();
    QWidget *createSubWindowWidget(QWidget *parent) override;
    bool canCloseSubWindow() override { return true; }
    QPair<QString, QIcon> subWindowTitleAndIcon() override;
    // Null from a confirmed deleteMyself until the node is gone.
    ExtendIoMapping *mapping() const { return m_mapping; }
    // A copy taken at construction, so it stays valid without the mapping.
    QString name() const { return m_name; }
    HandleSubWindow *subWindowHolder() const { return m_subWindow; }

public slots:
    // Asks first; false when the module stays.
    bool deleteMyself();
    void moveUp();
    void moveDown();

private:
    TreeItemWithComponent *m_item = nullptr;
    // Not owned: the destructor leaves it alone.
    ExtendIoMapping *m_mapping;
    HandleSubWindow *m_subWindow;
    ExtendIoMappingRootComponent *m_parent;
    QString m_name;
};
