// The node of one user global variable list: opens its table, shows one leaf
// per variable kept in step with the table's rows, and exports, imports,
// renames and deletes the list.
#pragma once

#include "VariableTableComponent.h"

class GlobalRootComponent;
class GlobalVariableTableManager;
class ProjectManager;

class GlobalVarTableComponent : public VariableTableComponent
{
    Q_OBJECT
public:
    GlobalVarTableComponent(GlobalRootComponent *branch, GlobalVariableTableManager *table, QMdiArea *mdiArea);
    int componentType() const override { return GlobalVarTableComponentType; }
    GlobalVariableTableManager *variableTableManager() const;
    QString tableName() const;
    // The project's manager, which asks the user; none outside a project.
    ProjectManager *projectManager() const;
    void showContextMenu(const QPoint &position) override;
    // Through the table, as undoable edits.
    void renameVariable(Variable *variable, const QString &newName);
    void deleteVariable(Variable *variable);

public slots:
    void refreshVariableComponent(int row, Variable *variable);
    void syncTreeItemInsertedVariable(int row, Variable *variable);
    void syncTreeItemDeletdVariable(int row);
    void exportGlobarVar();
    void importGlobarVar();
    // Deletes this node.
    void deleteOneSelf();
    bool renameOneSelf();

protected:
    int itemType() const override { return GlobalVarTableItemType; }
    VariableLeafComponent *makeLeaf(const Variable &value, Variable *tableVariable) override;

private:
    GlobalRootComponent *m_branch;
};
