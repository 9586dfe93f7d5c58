// A category of the commissioning tree: its item, its child categories and the table model
// of every parameter below it, which a double click opens in the page's single sub-window.
#pragma once

#include "core/ComponentInterfaces.h"

#include <QList>
#include <QObject>

class CommissioningManager;
class CommissioningMdiArea;
class ConfigParam;
class ConfigParamModel;
struct CommissioningCategoryNode;

class ConfigParamComponent : public QObject, public ComponentBaseInterface, public ForProjectTreeInterface
{
    Q_OBJECT
public:
    static constexpr int ComponentType = 29;
    static constexpr int ItemType = 23;

    ConfigParamComponent(CommissioningCategoryNode *node, CommissioningManager *manager, CommissioningMdiArea *mdiArea);
    ~ConfigParamComponent() override;

    int componentType() const override { return ComponentType; }
    TreeItemWithComponent *treeItem() override;
    void doubleClicked() override;

    void refreshFromCache();
    bool isOnlineEditing() const;
    void writeParameter(ConfigParam *param);
    void readParameter(ConfigParam *param);
    // Both look at the table on show; the manager asks only while it is this component's.
    QList<ConfigParam *> visibleParameters() const;
    QList<ConfigParam *> selectedParameters() const;

    CommissioningCategoryNode *node() const { return m_node; }
    ConfigParamModel *model() const { return m_model; }
    QList<ConfigParamComponent *> children() const { return m_children; }

private:
    QList<ConfigParamComponent *> m_children;
    CommissioningCategoryNode *m_node;
    ConfigParamModel *m_model;
    CommissioningManager *m_manager;
    CommissioningMdiArea *m_mdiArea;
    TreeItemWithComponent *m_item = nullptr;
};
