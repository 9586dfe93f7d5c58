/*
 * Ties one variable table to its tree item, its sub-window and its leaves. A double click opens
 * the window through the holder, which gets this node to build the view from the table; filling
 * the item rebuilds the leaves from variables(). The table is watched by a QPointer, so once it is
 * destroyed the title is empty, the variable list is empty and no view is made. The node owns the
 * window holder and the leaves, not the table.
 */
#include "VariableTableComponent.h"

#include "foundation/UserPrompts.h"
#include "core/HandleSubWindow.h"
#include "TreeIcons.h"
#include "variables/ui/VarTableView.h"
#include "VariableLeafComponents.h"
#include "variables/VariableTableManager.h"

#include "foundation/SharedTables.h"

QMultiMap<QString, QString> variablesOfTypes(const QList<Variable> &variables, const QList<int> &typeNumbers)
{
    QMultiMap<QString, QString> result;
    // The type text is turned into its number for the test, but the result keeps the text.
    for (const Variable &v : variables)
        if (typeNumbers.contains(varTypeIndexOf(v.type())))
            result.insert(v.name(), v.type());
    return result;
}

VariableTableComponent::VariableTableComponent(VariableTableManager *table, QMdiArea *mdiArea) : m_table(table)
{
    initTreeIcons();
    setMdiArea(mdiArea);
}

VariableTableComponent::~VariableTableComponent()
{
    // The window is closed before the holder is deleted, while this node still has its table
    // pointer and leaves.
    if (m_subWindow) {
        m_subWindow->destroySubWindow();
        delete m_subWindow;
    }
    clearLeaves();
}

void VariableTableComponent::setMdiArea(QMdiArea *mdiArea)
{
    m_mdiArea = mdiArea;
    // The holder is bound to one area, so a change of area closes an open window and starts with a
    // new holder. The constructor comes here too, with no holder yet.
    if (m_subWindow) {
        m_subWindow->destroySubWindow();
        delete m_subWindow;
    }
    m_subWindow = new HandleSubWindow(this, mdiArea);
}

QString VariableTableComponent::itemText() const { return m_table ? m_table->tableName() : QString(); }

void VariableTableComponent::fillItem(TreeItemWithComponent *item)
{
    item->setIcon(0, QIcon(m_iconPath));
    if (m_leavesWithItem)
        rebuildLeaves();
}

void VariableTableComponent::doubleClicked()
{
    if (m_subWindow)
        m_subWindow->showSubWindow();
}

QWidget *VariableTableComponent::createSubWindowWidget(QWidget *parent)
{
    if (!m_table)
        return nullptr;
    VarTableView *view = m_table->createView(prompts());
    view->setParent(parent);
    return view;
}

UserPrompts &VariableTableComponent::prompts() const { return handedPrompts(m_prompts, "A variable table node"); }

QPair<QString, QIcon> VariableTableComponent::subWindowTitleAndIcon()
{
    TreeItemWithComponent *item = treeItem();
    return {item->text(0), item->icon(0)};
}

QList<Variable> VariableTableComponent::variables() const
{
    QList<Variable> values;
    // The values are copies, so callers may keep them after the table changes, but editing them
    // does not reach the table.
    if (m_table)
        for (const Variable *v : m_table->variablesRef())
            values << *v;
    return values;
}

bool VariableTableComponent::locateVariable(const QString &name)
{
    for (const Variable &v : variables()) {
        if (v.name() != name)
            continue;
        if (m_expandOnLocate)
            treeItem()->setExpanded(true);
        // The table is opened before the row is selected. The comparison is case-sensitive, and
        // the first match ends the search.
        doubleClicked();
        if (m_table)
            m_table->selectVariable(name);
        return true;
    }
    return false;
}

QMultiMap<QString, QString> VariableTableComponent::variablesOfTypes(const QList<int> &typeNumbers) const
{
    return ::variablesOfTypes(variables(), typeNumbers);
}

void VariableTableComponent::clearLeaves()
{
    while (!m_leaves.isEmpty())
        delete m_leaves.takeLast();
}

void VariableTableComponent::addLeaf(VariableLeafComponent *leaf)
{
    // The list owns the leaf from here on, even when there is no item to show it under;
    // clearLeaves deletes it.
    m_leaves << leaf;
    if (!m_item || !leaf->treeItem())
        return;
    if (m_sortLeaves)
        insertChildItemSorted(m_item, leaf->treeItem());
    else
        m_item->addChild(leaf->treeItem());
}

void VariableTableComponent::rebuildLeaves()
{
    clearLeaves();
    const QList<Variable> values = variables();
    // Values and table variables are paired by position. With three values and two table
    // variables, the third leaf is made from its value and a null pointer, so each makeLeaf must
    // accept null. As makeLeaf is pure virtual here, this must not run from this class's
    // constructor or destructor.
    const QList<Variable *> tableVariables = m_table ? m_table->variableList() : QList<Variable *>();
    for (int i = 0; i < values.size(); ++i)
        addLeaf(makeLeaf(values.at(i), i < tableVariables.size() ? tableVariables.at(i) : nullptr));
}
