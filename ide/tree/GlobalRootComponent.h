// The branch "Global Variable Tables": one node per user global variable list;
// its menu appends a list.
#pragma once

#include "VariableBranchComponent.h"

class GlobalRootManager;
class GlobalVarTableComponent;
class ProjectManager;

class GlobalRootComponent : public VariableBranchComponent
{
    Q_OBJECT
public:
    GlobalRootComponent(GlobalRootManager *manager, ProjectManager *projectManager, QMdiArea *mdiArea);
    int componentType() const override { return GlobalRootComponentType; }
    GlobalRootManager *manager() const { return m_manager; }
    ProjectManager *projectManager() const { return m_projectManager; }
    void showContextMenu(const QPoint &position) override;
    QList<GlobalVarTableComponent *> listComponents() const;
    QStringList tableNames() const;
    // Takes the list node out and deletes it.
    void removeTable(GlobalVarTableComponent *node);

public slots:
    GlobalVarTableComponent *appendGlobalVarsTable();

protected:
    int itemType() const override { return GlobalRootItemType; }
    QString itemText() const override { return QStringLiteral("Global Variable Tables"); }
    void fillItem(TreeItemWithComponent *item) override;

private:
    GlobalRootManager *m_manager;
    ProjectManager *m_projectManager;
};
