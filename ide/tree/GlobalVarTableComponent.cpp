/*
 * Keeps the tree leaves of a global variable list in step with its table. Renaming or deleting a
 * variable and importing go from here to the table; the table's signals come back to the slots,
 * which refresh, insert, delete or rebuild leaves. The row numbers in those signals are used
 * directly as indices into m_leaves. Deleting the list ends in the branch, which deletes this
 * node.
 */
#include "GlobalVarTableComponent.h"
#include "foundation/UserPrompts.h"

#include "GlobalRootComponent.h"
#include "variables/GlobalVariableTableManager.h"
#include "core/HandleSubWindow.h"
#include "ProjectManager.h"
#include "foundation/Utils.h"
#include "VariableLeafComponents.h"

#include <QMenu>

GlobalVarTableComponent::GlobalVarTableComponent(GlobalRootComponent *branch, GlobalVariableTableManager *table,
                                                 QMdiArea *mdiArea)
    : VariableTableComponent(table, mdiArea), m_branch(branch)
{
    m_iconPath = QStringLiteral("://VantrelIcon/global_variable_table.png");
    // The leaves exist with the node; the item shows them when it is made.
    rebuildLeaves();
    // Without a table the node stays without connections, and its actions on variables do nothing.
    if (table) {
        connect(table, &VariableTableManager::variablePropertyChanged, this,
                &GlobalVarTableComponent::refreshVariableComponent);
        connect(table, &VariableTableManager::variableInserted, this,
                &GlobalVarTableComponent::syncTreeItemInsertedVariable);
        connect(table, &VariableTableManager::variableDeleted, this,
                &GlobalVarTableComponent::syncTreeItemDeletdVariable);
        // A reset replaces every row: no leaf may keep a deleted variable.
        connect(table, &VariableTableManager::variablesReset, this, [this] {
            rebuildLeaves();
        });
    }
}

GlobalVariableTableManager *GlobalVarTableComponent::variableTableManager() const
{
    // The cast is unchecked: the constructor takes no other kind of table. The result is null once
    // the table is gone or deleteOneSelf has let go of it.
    return static_cast<GlobalVariableTableManager *>(m_table.data());
}

QString GlobalVarTableComponent::tableName() const { return m_table ? m_table->tableName() : QString(); }

VariableLeafComponent *GlobalVarTableComponent::makeLeaf(const Variable &, Variable *tableVariable)
{
    // The leaf gets the table's own variable and not the value, because renameVariable and
    // deleteVariable find the row by that pointer.
    return new VariableComponent(this, tableVariable);
}

void GlobalVarTableComponent::showContextMenu(const QPoint &position)
{
    QMenu menu;
    // Export is offered only when the list has variables; import is offered for an empty list too.
    if (m_table && !m_table->variablesRef().isEmpty())
        connect(menu.addAction(QIcon(QStringLiteral(":/VantrelIcon/output.png")), tr("Export")), &QAction::triggered,
                this, &GlobalVarTableComponent::exportGlobarVar);
    connect(menu.addAction(QIcon(QStringLiteral(":/VantrelIcon/import.png")), tr("Import")), &QAction::triggered, this,
            &GlobalVarTableComponent::importGlobarVar);
    connect(menu.addAction(tr("Delete")), &QAction::triggered, this, &GlobalVarTableComponent::deleteOneSelf);
    connect(menu.addAction(tr("Rename")), &QAction::triggered, this, &GlobalVarTableComponent::renameOneSelf);
    // Choosing Delete can delete this node before the call returns, so nothing after it may touch
    // a member.
    prompts().menu(&menu, position);
}

void GlobalVarTableComponent::renameVariable(Variable *variable, const QString &newName)
{
    const int row = m_table ? m_table->indexOf(variable) : -1;
    // As a cell edit of the table: its model records it, or refuses it with a warning.
    if (row >= 0) {
        m_table->createModel(prompts());
        m_table->renameVariableAt(row, newName);
    }
}

void GlobalVarTableComponent::deleteVariable(Variable *variable)
{
    // Without a table the row is -1 and nothing happens.
    const int row = m_table ? m_table->indexOf(variable) : -1;
    if (row >= 0) {
        // The model is asked for first, as in renameVariable, because the tree can delete a
        // variable while no view of the table is open.
        m_table->createModel(prompts());
        m_table->deleteVariableAt(row);
    }
}

void GlobalVarTableComponent::refreshVariableComponent(int row, Variable *)
{
    if (row >= 0 && row < m_leaves.size())
        static_cast<VariableComponent *>(m_leaves.at(row))->refresh();
}

void GlobalVarTableComponent::syncTreeItemInsertedVariable(int row, Variable *variable)
{
    auto *leaf = new VariableComponent(this, variable);
    // Keeps the position inside the list: with 3 leaves, row 5 becomes 3 (append) and row -1
    // becomes 0.
    const int at = qBound(0, row, m_leaves.size());
    m_leaves.insert(at, leaf);
    // Bounded again by the item's own child count, which may be smaller than the number of leaves;
    // insertChild ignores an index beyond it and the leaf would be missing from the tree.
    if (m_item && leaf->treeItem())
        m_item->insertChild(qMin(at, m_item->childCount()), leaf->treeItem());
}

void GlobalVarTableComponent::syncTreeItemDeletdVariable(int row)
{
    // takeAt removes the pointer from the list before the leaf is deleted, so later rows move up
    // and none refers to the deleted leaf.
    if (row >= 0 && row < m_leaves.size())
        delete m_leaves.takeAt(row);
}

void GlobalVarTableComponent::exportGlobarVar()
{
    if (variableTableManager())
        variableTableManager()->exportCsv(prompts());
}

void GlobalVarTableComponent::importGlobarVar()
{
    // The import is one undo step of the table's model.
    if (GlobalVariableTableManager *table = variableTableManager()) {
        // Needed before importCsv, so that there is a model to record the step.
        table->createModel(prompts());
        table->importCsv(prompts());
    }
}

void GlobalVarTableComponent::deleteOneSelf()
{
    if (GlobalVariableTableManager *table = variableTableManager()) {
        // Let go of the table before it is removed, so that code reached during the removal finds
        // no table here; the local pointer is still used for the call itself.
        m_table = nullptr;
        table->removeFromProject();
    }
    if (m_branch)
        m_branch->removeTable(this);
}

ProjectManager *GlobalVarTableComponent::projectManager() const
{
    return m_branch ? m_branch->projectManager() : nullptr;
}

bool GlobalVarTableComponent::renameOneSelf()
{
    ProjectManager *manager = projectManager();
    QString name;
    // False when there is no project or the user cancels. A manager also implies a branch, which
    // is why m_branch is used unchecked below.
    if (!manager || !manager->askText(tr("Rename"), tr("New Name:"), &name))
        return false;
    // Only the copy is stripped, to see whether anything but whitespace was entered: three blanks
    // are refused, while "My list" keeps its blank.
    QString stripped = name;
    if (stripAllWhitespace(stripped)) {
        manager->warn(tr("Warning"), tr("The global variable table cannot be named empty."));
        return false;
    }
    // The comparison is exact and case-sensitive. The list's own present name is among the names,
    // so entering it unchanged brings the warning as well.
    if (m_branch->tableNames().contains(name)) {
        manager->warn(tr("Warning"), tr("The global variable table ") + name + tr(" already exists."));
        return false;
    }
    treeItem()->setText(0, name);
    if (m_table)
        m_table->setTableName(name);
    // Comes after setTableName, so that an open window does not take its title from the old name.
    if (m_subWindow)
        m_subWindow->updateTitle();
    return true;
}
